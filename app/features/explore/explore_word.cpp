/*
 * Splits a word list into batched detail requests, loads each batch through a provider keyed by
 * the request, and maps a word with its optional details to card content. The card builder copes
 * without details, so cards can be drawn before a batch arrives or after it has failed.
 */
#include "features/explore/explore_word.h"

#include "services/logger/logger_service.h"
#include "shared/models/locale_code.h"
#include "shared/models/word_isar.h"
#include "shared/services/collections/collection_notifier.h"

namespace tavirol {

// Compares the pair's string form first and the sense ids lexicographically after that. The order
// of the ids matters: the same ids in another sequence make a different key.
bool ExploreWordDetailsRequest::operator<(const ExploreWordDetailsRequest& other) const {
    const QString mine = LanguagePairX::stringValue(pair);
    const QString theirs = LanguagePairX::stringValue(other.pair);
    if (mine != theirs) return mine < theirs;
    return senseIds < other.senseIds;
}

std::vector<ExploreWordDetailsRequest> exploreWordDetailsRequests(const std::vector<ExploreCollectionWordViewData>& words,
                                                                  bool includePartial, const LanguagePair& pair) {
    constexpr std::size_t kStep = 100;
    std::vector<ExploreWordDetailsRequest> out;
    // For 250 words the steps start at 0, 100 and 200. The last would end at 300, so it is dropped
    // without includePartial and holds 50 ids with it. An empty list gives no request.
    for (std::size_t start = 0; start < words.size(); start += kStep) {
        const std::size_t end = start + kStep;
        // The strict comparison lets a step that ends exactly at the list's size count as full:
        // 200 words give two requests whatever the flag.
        if (end > words.size() && !includePartial) break;
        ExploreWordDetailsRequest request{{}, pair};
        for (std::size_t i = start; i < std::min(end, words.size()); ++i) request.senseIds.push_back(words[i].senseId);
        out.push_back(std::move(request));
    }
    return out;
}

const FuturePodFamily<ExploreWordDetailsRequest, std::map<std::int64_t, TermInformation>> exploreWordDetailsProvider(
    [](ExploreWordDetailsRequest request) -> QCoro::Task<std::map<std::int64_t, TermInformation>> {
        std::map<std::int64_t, TermInformation> out;
        try {
            auto fetching = dictionaryWordsSourcePod().fetchSenseInformationBatch(request.pair, request.senseIds, std::nullopt);
            out = co_await std::move(fetching);
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("explore-word-details")).error(QStringLiteral("Failed to load Explore word details"), e);
            // The failure ends here as an ordinary empty result, so for a caller it looks the same
            // as a batch without details.
            out.clear();
        }
        co_return out;
    },
    FamilyDisposal::autoDispose);

WordCardContent exploreWordCardContent(const ExploreCollectionWordViewData& word, const WordListPreferences& preferences,
                                       const TermInformation* information, const LanguagePair& pair) {
    using WordListPreferencesX::shows;
    // A postfix is joined with one space, so "look" with "after" is headed "look after".
    const QString heading = (word.postfix.isEmpty() ? word.text : word.text + QLatin1Char(' ') + word.postfix).trimmed();
    // The term also heads the card when translations are off, even if the word itself is set to
    // hidden, because otherwise neither could serve as heading. Only a hidden word with
    // translations on gives a translation heading and an empty text.
    const bool termHeads = shows(preferences, WordCardDetail::word) || !preferences.showTranslations;
    WordCardContent c;
    c.text = termHeads ? heading : QString();
    c.headingMode = termHeads ? TermViewHeadingMode::term : TermViewHeadingMode::translation;
    c.prefix = termHeads ? word.prefix : QString();
    c.translation = preferences.showTranslations ? word.translation : QString();
    c.lexicalCategory = shows(preferences, WordCardDetail::partOfSpeech) ? word.lexicalCategory : TermLexicalCategory::unknown;
    c.language = LocaleCode::canonicalLanguage(pair.originLanguage.languageCode);
    c.transcription = shows(preferences, WordCardDetail::pronunciation) ? word.transcription : QString();
    c.soundsLike = shows(preferences, WordCardDetail::soundsLike);
    // Speech is offered only where the term is the heading, is not blank and has no postfix.
    if (termHeads && !word.text.trimmed().isEmpty() && word.postfix.isEmpty()) c.speechLocale = pair.originLanguage.languageCode;
    if (shows(preferences, WordCardDetail::picture)) c.pictureUrl = word.preferredThumbnailImageUrl();
    if (shows(preferences, WordCardDetail::definition)) {
        // The details' definition is preferred, but a missing or blank one falls back to the
        // word's own. The example below has no such fallback and starts from an empty string
        // without details.
        const QString own = information ? information->definition.trimmed() : QString();
        c.definition = own.isEmpty() ? word.definition : own;
    }
    if (shows(preferences, WordCardDetail::example))
        c.example = exampleForDisplay(information ? information->example.trimmed() : QString());
    // The bare word without its postfix, set even when the heading shows the translation.
    c.highlightedWord = word.text;
    return c;
}

}  // namespace tavirol
