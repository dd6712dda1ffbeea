#pragma once
// DictionaryPickTermsViewModel: the logic of one pick-terms flow. It loads suggestions page
// by page (the dictionary's sense search, or one collection's items), keeps the picks, and
// saves the picked words as terms of the flow's course. One view model per distinct
// parameters value through dictionaryTermsPickerPod; a member lives while a holder keeps
// it, an onboarding member for the life of the container.
//
// Every asynchronous step checks after each wait that the view model is still there; a
// load appends its page to the state that holds when it ends, so picks made meanwhile stay.
#include "dictionary_pick_terms_search_session.h"
#include "dictionary_pick_terms_state.h"
#include "base/di/pod.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"
#include "shared/services/shared_run.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <map>
#include <memory>
#include <mutex>

namespace tavirol {

struct TermSaveItem;

// What the flow asks of the user's terms; defaults to the words service.
class PickTermsStore {
public:
    virtual ~PickTermsStore() = default;
    // The positive dictionary sense ids of the current course's deck.
    virtual std::vector<std::int64_t> knownSenseIds() = 0;
    // Whether the user has a term for the information (by sense, information or text).
    virtual QCoro::Task<bool> hasTermFor(LanguagePair pair, TermInformation information) = 0;
    // The number of new terms saved (0 when the store failed: it logs its own failures).
    virtual QCoro::Task<int> saveWordsWithInformation(WordIsarSource source, std::vector<TermSaveItem> items,
                                                      LearningCourse course) = 0;
};
extern const Pod<PickTermsStore> pickTermsStorePod;

class DictionaryPickTermsViewModel : public QObject {
    Q_OBJECT
public:
    // Starts loading at once.
    explicit DictionaryPickTermsViewModel(DictionaryPickTermsParams params);

    const DictionaryPickTermsViewModelState& state() const { return state_; }
    bool isLoading() const { return loading_; }

    // Starts the next load of the mode; ignored while one runs or after the end.
    void loadMoreSuggestions();
    // Completes when search mode holds enough suggestions; a second call shares the first.
    QCoro::Task<void> preloadUntilReady();
    // True when the call picked the word; false for an unpick or a refused pick (limit).
    bool toggleTermSelection(const QString& key);
    // The number of terms saved; failures of the details batch pass on.
    QCoro::Task<int> saveSelectedTerms(WordIsarSource source);
    // The course of the flow: the state's, else the current one.
    LearningCourse flowCourse() const;

signals:
    void stateChanged();

private:
    void publish(DictionaryPickTermsViewModelState next);
    QCoro::Task<void> runLoadMore();
    QCoro::Task<void> searchLoad();
    QCoro::Task<void> collectionLoad();
    QCoro::Task<void> runPreload(std::shared_ptr<SharedRun> run);
    QCoro::Task<std::optional<PickSuggestion>> toCollectionSuggestion(ExploreCollectionWordViewData item,
                                                                      LanguagePair pair);

    DictionaryPickTermsViewModelState state_;
    QSet<std::int64_t> knownSenseIds_;
    QSet<QString> shownKeys_;
    QSet<std::int64_t> shownSenseIds_;
    std::shared_ptr<DictionaryPickTermsSearchSession> session_;
    std::int64_t lastCollectionPage_ = 0;
    bool hasMoreCollectionPages_ = true;
    std::shared_ptr<SharedRun> preload_;
    bool loading_ = false;
};

// One view model per parameters value (compared by value).
class DictionaryTermsPickerFamily {
public:
    std::shared_ptr<DictionaryPickTermsViewModel> operator()(const DictionaryPickTermsParams& params) const;
    bool isAlive(const DictionaryPickTermsParams& params) const;

private:
    void registerReset() const;
    mutable std::mutex mutex_;
    mutable std::map<DictionaryPickTermsParams, std::weak_ptr<DictionaryPickTermsViewModel>> members_;
    mutable std::map<DictionaryPickTermsParams, std::shared_ptr<DictionaryPickTermsViewModel>> kept_;
    mutable bool registered_ = false;
};

extern const DictionaryTermsPickerFamily dictionaryTermsPickerPod;

}  // namespace tavirol
