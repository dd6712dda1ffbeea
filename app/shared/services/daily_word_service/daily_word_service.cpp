/*
 * Fetches the word of the day for the profile's current language pair and maps the answer to the
 * view data of a collection word. The provider calls the service, which reads the pair, sends the
 * request and passes the answer to mapDailyWord; a failed request and an unusable answer both end
 * as an empty optional. A separate resolver turns a sense id into full term information.
 */
#include "shared/services/daily_word_service/daily_word_service.h"

#include "api/dictionaries/dictionaries_api.h"
#include "shared/services/profile_service.h"
#include "shared/services/term_information/dictionary_term_information_mapper.h"
#include "shared/services/term_information/term_information_service.h"

#include <QDateTime>

namespace tavirol {

const Pod<DailyWordService> dailyWordServicePod([] { return std::make_shared<DailyWordService>(); });

// The lambda does not read its key. The languages come from the profile when the service runs, and
// the key just tells one family entry from another.
const FuturePodFamily<DailyWordKey, std::optional<ExploreCollectionWordViewData>> dailyWordProvider(
    [](DailyWordKey) -> QCoro::Task<std::optional<ExploreCollectionWordViewData>> {
        auto service = dailyWordServicePod.get();
        auto word = service->getDailyWord();
        co_return co_await word;
    },
    FamilyDisposal::autoDisposeUnlessLoaded);

namespace {

class TermInformationSenseResolver final : public SenseTermResolver {
public:
    QCoro::Task<std::optional<TermInformation>> resolveFromSense(LanguagePair pair, std::int64_t senseId, QString text,
                                                                 QString translation,
                                                                 TermLexicalCategory category) override {
        // Filled by position; text and translation have the same type, so swapping them would
        // still compile.
        TermResolutionRequest request{pair, senseId, text, translation, category};
        auto resolving = termInformationServicePod().resolveTermInformation(request);
        const auto result = co_await resolving;
        // A result from another source is refused even with a bundle, since the caller asked about
        // one particular sense.
        if (!result || result->source != TermResolutionSource::senseDetails || !result->bundle) co_return std::nullopt;
        co_return std::as_const(result->bundle->main);
    }
};

}  // namespace

const Pod<SenseTermResolver> senseTermResolverPod(
    []() -> std::shared_ptr<SenseTermResolver> { return std::make_shared<TermInformationSenseResolver>(); });

DailyWordKey DailyWordKey::today(const LanguagePair& pair) {
    // Uses the device's local date, so the key changes at local midnight.
    return {QDate::currentDate(), LocaleCode::canonicalLanguage(pair.originLanguage.languageCode),
            LocaleCode::canonicalLanguage(pair.translationLanguage.languageCode)};
}

std::optional<ExploreCollectionWordViewData> DailyWordService::mapDailyWord(const DictionarySenseDetailsResponse& answer) {
    // A sense id of 0 or a lemma of blanks gives no word at all; the other fields may stay empty.
    if (answer.sense.id <= 0 || answer.lemma.trimmed().isEmpty()) return std::nullopt;
    ExploreCollectionWordViewData word;
    word.senseId = answer.sense.id;
    word.prefix = answer.prefix.trimmed();
    word.postfix = answer.postfix.trimmed();
    word.transcription = TranscriptionSelector::pickPreferredValue(answer.sense.transcriptions).value_or(QString());
    // The first entry typed exactly "latin" wins, and later ones are ignored.
    for (const auto& [type, value] : answer.sense.transcriptions)
        if (type == QLatin1String("latin")) {
            word.transliteration = value.trimmed();
            break;
        }
    word.text = answer.lemma.trimmed();
    // Just the first translation is shown; the emptiness test must come first, as front() on an
    // empty list is undefined.
    word.translation =
        answer.sense.lexemeTranslations.empty() ? QString() : answer.sense.lexemeTranslations.front().trimmed();
    word.lexicalCategory = TermLexicalCategories::fromString(answer.pos);
    word.definition = answer.sense.text.trimmed();
    word.image = answer.sense.image;
    return word;
}

QCoro::Task<std::optional<ExploreCollectionWordViewData>> DailyWordService::getDailyWord() {
    try {
        // Read once, before the request suspends, so both codes belong to the same pair. Being
        // inside the try, a failure here is also logged and gives no word.
        const LanguagePair pair = profileServicePod().currentLanguagePair();
        auto request = dictionariesApiPod().getDailySenseDetails(LocaleX::fullLanguageCode(pair.originLanguage),
                                                                 LocaleX::fullLanguageCode(pair.translationLanguage));
        const DictionarySenseDetailsResponse answer = co_await request;
        co_return mapDailyWord(answer);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to fetch daily word from public API"), LogError(e));
        co_return std::nullopt;
    }
}

}  // namespace tavirol
