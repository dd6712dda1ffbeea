/*
 * Stands in for the dictionary and the user's term store by answering from plain members that a
 * test fills beforehand. The helpers build words, wrap them into pages, and the test files each
 * page in a map under its number. Page requests are logged before the lookup, so failing and
 * unanswered ones are recorded as well. Details are made from the fallback words that the caller
 * passes along, and the saved items end up in the store fake, where the test reads them back.
 */
#pragma once
// A scripted dictionary for the pick-terms tests: pages of the sense search and of
// collections by page number, a details batch that answers for chosen senses, and a
// record of every request.
#include "features/dictionary_pick_terms/dictionary_pick_terms_view_model.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/words_service.h"

#include <QStringList>
#include <map>
#include <set>
#include <stdexcept>

namespace tavirol::test {

// Nothing is checked or trimmed: blank texts and ids of zero or below pass through, as the filter
// tests need them.
inline ExploreCollectionWordViewData word(std::int64_t senseId, const QString& text, const QString& translation) {
    ExploreCollectionWordViewData w;
    w.senseId = senseId;
    w.text = text;
    w.translation = translation;
    w.lexicalCategory = TermLexicalCategory::noun;
    return w;
}

// n words with sense ids from `first`.
inline std::vector<ExploreCollectionWordViewData> words(std::int64_t first, int n) {
    // Example: first 16 and n 15 give senses 16 to 30, from "palabra16" to "palabra30". The id is
    // part of both texts, so no two words of a run are taken for repeats by text. With n at zero
    // the list is empty.
    std::vector<ExploreCollectionWordViewData> out;
    for (int i = 0; i < n; ++i)
        out.push_back(word(first + i, QStringLiteral("palabra%1").arg(first + i), QStringLiteral("word%1").arg(first + i)));
    return out;
}

class FakeDictionaryWordsSource final : public DictionaryWordsSource {
public:
    std::map<std::int64_t, CollectionWordsPageResult> searchPages;      // by page
    std::map<std::int64_t, CollectionWordsPageResult> collectionPages;  // by page
    bool failSearch = false;
    std::set<std::int64_t> detailsFor;  // senses the batch answers for (all when empty)
    QStringList calls;
    // One entry per search in the order of the requests, so front() belongs to the first search.
    std::vector<std::vector<std::int64_t>> excludedBySearch;

    QCoro::Task<CollectionWordsPageResult> fetchCollectionWordsPage(QString id, std::int64_t, LanguagePair,
                                                                    std::int64_t page, bool) override {
        calls << QStringLiteral("collection %1 %2").arg(id).arg(page);
        auto it = collectionPages.find(page);
        // A page that was not scripted answers as an empty last page, which ends the paging
        // instead of failing it.
        co_return it == collectionPages.end() ? CollectionWordsPageResult{{}, false, page} : it->second;
    }
    QCoro::Task<CollectionWordsPageResult> fetchLexemeSenseSearchPage(std::vector<QString>, std::vector<std::int64_t> ex,
                                                                      std::int64_t page, LanguagePair) override {
        calls << QStringLiteral("search %1").arg(page);
        excludedBySearch.push_back(ex);
        // Thrown inside a coroutine, the error is kept in the task and reaches the code that
        // awaits it, not the place of the call. The request is already logged by then.
        if (failSearch) throw AppError(QStringLiteral("search failed"));
        auto it = searchPages.find(page);
        co_return it == searchPages.end() ? CollectionWordsPageResult{{}, false, page} : it->second;
    }
    QCoro::Task<CollectionWordsPageResult> fetchOnboardingPicks(std::vector<QString>, std::vector<std::int64_t>,
                                                                std::vector<QString>, LanguagePair) override {
        calls << QStringLiteral("picks");
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair pair, std::vector<std::int64_t> ids,
        std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>> fallback) override {
        QStringList shown;
        for (auto id : ids) shown << QString::number(id);
        calls << QStringLiteral("batch ") + shown.join(',');
        std::map<std::int64_t, TermInformation> out;
        for (auto id : ids) {
            // A sense without details is left out of the map, so the caller notices it by the
            // missing key.
            if (!detailsFor.empty() && !detailsFor.contains(id)) continue;
            // The fallback must be given and must hold every answered id: at() throws for an
            // absent one.
            auto info = CollectionWords::toTermInformationFromCollectionItem(fallback->at(id), pair);
            // Ten times the sense id, such as 110 for 11, so a test can tell the two ids apart in
            // what was saved.
            info.dictionaryResultId = id * 10;
            out.emplace(id, info);
        }
        co_return out;
    }
};

class FakePickTermsStore final : public PickTermsStore {
public:
    std::vector<std::int64_t> known;
    std::set<QString> existingTexts;  // the user has terms with these texts
    bool failSaves = false;
    std::vector<TermSaveItem> saved;
    WordIsarSource lastSource = WordIsarSource::unknown;

    std::vector<std::int64_t> knownSenseIds() override { return known; }
    // Compares the text alone, exactly as written; the language pair plays no part.
    QCoro::Task<bool> hasTermFor(LanguagePair, TermInformation info) override { co_return existingTexts.contains(info.text); }
    QCoro::Task<int> saveWordsWithInformation(WordIsarSource source, std::vector<TermSaveItem> items,
                                              LearningCourse) override {
        // Set before the failure check, so a failed save still shows which source was given.
        lastSource = source;
        if (failSaves) co_return 0;
        // Items pile up over several saves; a test that looks at a second save clears the list
        // first.
        saved.insert(saved.end(), items.begin(), items.end());
        co_return static_cast<int>(items.size());
    }
};

inline CollectionWordsPageResult page(std::vector<ExploreCollectionWordViewData> items, bool hasNext, std::int64_t number) {
    return CollectionWordsPageResult{std::move(items), hasNext, number};
}

}  // namespace tavirol::test
