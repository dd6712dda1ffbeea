#pragma once
// Scripted pieces for the explore tests: a catalogue answer per request, collection pages
// that can fail, a deck that records what it saves and files, and a recorder of toasts.
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "features/explore/explore_collection_modal.h"
#include "shared/components/toast_service.h"
#include "base/errors/app_error.h"
#include "shared/services/collections/collection_notifier.h"

#include <QCoroTimer>
#include <QStringList>
#include <map>
#include <set>

namespace tavirol::test {

inline BackendCollectionSummaryDto exploreSummary(std::int64_t id, const QString& categoryCode,
                                                  const QString& categoryTitle) {
    BackendCollectionSummaryDto s;
    s.id = id;
    s.title = QStringLiteral("collection %1").arg(id);
    s.description = QStringLiteral("words of collection %1").arg(id);
    s.totalItems = 30;
    s.category = BackendCollectionCategoryDto{categoryCode, categoryTitle, std::nullopt};
    return s;
}

class ScriptedCatalogue final : public DictionaryCollectionsApi {
public:
    ScriptedCatalogue() : DictionaryCollectionsApi(nullptr) {}
    std::vector<CollectionCatalogResponse> answers;  // one per request; the last repeats
    int requests = 0;
    QCoro::Task<CollectionCatalogResponse> getCatalog(QString, std::optional<QString>) override {
        const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(requests), answers.size() - 1);
        ++requests;
        co_return std::as_const(answers[i]);
    }
};

inline ExploreCollectionWordViewData exploreWord(std::int64_t senseId, const QString& text, const QString& translation) {
    ExploreCollectionWordViewData w;
    w.senseId = senseId;
    w.text = text;
    w.translation = translation;
    w.lexicalCategory = TermLexicalCategory::noun;
    return w;
}

// Pages of `perPage` words with sense ids counting from 1.
class PagedCollection final : public DictionaryWordsSource {
public:
    int pages = 1;
    int perPage = 10;
    std::set<std::int64_t> failing;      // pages that fail (until cleared)
    std::set<std::int64_t> blankAt;      // sense ids whose translation is blank
    bool noDetails = false;
    QStringList calls;
    QStringList pairs;  // the pair of each page asked, in its text form
    QStringList detailBatches;  // the details batches asked without fallback words
    std::function<void(std::int64_t)> onPage;
    // Gives the words of a page more of a dictionary's fields.
    std::function<void(ExploreCollectionWordViewData&)> shape;
    bool answerLater = false;  // each page answers from the event loop, not at once

    QCoro::Task<CollectionWordsPageResult> fetchCollectionWordsPage(QString id, std::int64_t, LanguagePair pair,
                                                                    std::int64_t page, bool force) override {
        calls << QStringLiteral("%1 page %2%3").arg(id).arg(page).arg(force ? QStringLiteral(" forced") : QString());
        pairs << pair.toString();
        if (answerLater) {
            auto yielding = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await yielding;
        }
        if (onPage) onPage(page);
        if (failing.contains(page)) throw AppError(QStringLiteral("page failed"));
        CollectionWordsPageResult r;
        r.page = page;
        r.hasNext = page < pages;
        for (int i = 0; i < perPage; ++i) {
            const std::int64_t sense = (page - 1) * perPage + i + 1;
            r.items.push_back(exploreWord(sense, QStringLiteral("palabra%1").arg(sense),
                                          blankAt.contains(sense) ? QStringLiteral("  ") : QStringLiteral("word%1").arg(sense)));
            if (shape) shape(r.items.back());
        }
        co_return r;
    }
    QCoro::Task<CollectionWordsPageResult> fetchLexemeSenseSearchPage(std::vector<QString>, std::vector<std::int64_t>,
                                                                      std::int64_t, LanguagePair) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<CollectionWordsPageResult> fetchOnboardingPicks(std::vector<QString>, std::vector<std::int64_t>,
                                                                std::vector<QString>, LanguagePair) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair pair, std::vector<std::int64_t> ids,
        std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>> fallback) override {
        std::map<std::int64_t, TermInformation> out;
        if (noDetails) co_return out;
        if (!fallback) {
            // The tiles' details: each batch is recorded as its first and last sense id.
            detailBatches << QStringLiteral("%1-%2").arg(ids.front()).arg(ids.back());
            for (auto id : ids) {
                TermInformation info;
                info.text = QStringLiteral("palabra%1").arg(id);
                info.definition = QStringLiteral("meaning %1").arg(id);
                if (id % 2 == 1) info.example = QStringLiteral("an example of palabra%1").arg(id);
                out.emplace(id, info);
            }
            co_return out;
        }
        for (auto id : ids) {
            auto info = CollectionWords::toTermInformationFromCollectionItem(fallback->at(id), pair);
            info.dictionaryResultId = id * 10;
            out.emplace(id, info);
        }
        co_return out;
    }
};

class RecordingCollectionDeck final : public ExploreCollectionDeck {
public:
    std::set<std::int64_t> inDeck;  // sense ids the deck holds
    bool saveNothing = false;
    // A save that answers only after this pause (the view shows its saving state meanwhile).
    int saveDelayMs = 0;
    std::vector<TermSaveItem> saved;
    QStringList filed;  // "<list name>|<collection id>|<number of terms>"
    int sounds = 0;

    bool isTermAlreadyInDeck(std::int64_t senseId, const QString&, const QString&) override {
        return inDeck.contains(senseId);
    }
    QCoro::Task<std::vector<WordRef>> save(std::vector<TermSaveItem> items) override {
        std::vector<WordRef> out;
        if (saveDelayMs > 0) {
            auto pausing = QCoro::sleepFor(std::chrono::milliseconds(saveDelayMs));
            co_await std::move(pausing);
        }
        if (saveNothing) co_return out;
        for (auto& item : items) {
            auto term = std::make_shared<WordIsar>();
            term->text = item.termInfo.text;
            term->remoteSenseId = item.remoteSenseId;
            out.push_back(term);
            saved.push_back(item);
        }
        co_return out;
    }
    QCoro::Task<void> fileUnder(std::vector<WordIsar> terms, QString listName, QString collectionId) override {
        filed << QStringLiteral("%1|%2|%3").arg(listName, collectionId).arg(terms.size());
        co_return;
    }
    void playWordAdded() override { ++sounds; }
};

// Every toast shown, as "<kind>: <text>".
class ToastLog {
public:
    ToastLog() {
        QObject::connect(&toastServicePod(), &ToastService::currentChanged, &context_, [this] {
            if (toastServicePod().showing()) shown << toastServicePod().kind() + QStringLiteral(": ") + toastServicePod().text();
        });
    }
    QStringList shown;

private:
    QObject context_;
};

}  // namespace tavirol::test
