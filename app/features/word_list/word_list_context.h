#pragma once
// The context of a word-list view and what it derives. A WordListScope owns one context
// (WordListContextStateNotifier) and the values derived from it (WordListDerivedData): the
// current list, its terms, the terms of the tab that pass the filters, those the search
// keeps, the same in the chosen sort order, the counts per tab and the terms a lesson would
// take. wordListContextPod holds the application-wide scope of the word-list screen; a
// deck screen makes a scope of its own and hands it to the views and sheets it opens.
//
// Derived values are computed lazily and cached: the lower-cased display texts and the
// answer statistics once per terms, the sorted order once per terms and sort order, the
// tab and filter pass once per terms, tab and filters; a keystroke only searches the cached
// texts and walks the cached order.
#include "base/di/pod.h"
#include "features/word_list/word_list_state.h"
#include "services/logger/logger_service.h"
#include "shared/models/user_preference.h"
#include "shared/models/word_list.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class WordListContextStateNotifier : public QObject {
    Q_OBJECT
public:
    explicit WordListContextStateNotifier(QObject* parent = nullptr);

    const WordListContextState& state() const { return state_; }

    // None or a negative id: the all-words group. Tab, filters and search stay.
    void setCurrentWordListId(std::optional<std::int64_t> id);
    void setCurrentSpecialGroup();
    void setNewWordListError(std::optional<QString> error);
    // Stored trimmed and lower-cased.
    void setSearchQuery(const QString& text);
    void setStatusTab(WordListStatusTab tab);
    // Removes the filter when selected, else adds it at the end.
    void toggleFilter(WordListFilter filter);
    void clearFilters();
    // Back to the defaults (all words, tab all, no filters, empty search, no error).
    void reset();

    // Deletes the list; when it was the current one, the all-words group is shown.
    QCoro::Task<void> deleteWordList(std::int64_t id);
    // With `withWords`, first the list's terms (a failure toasts "wordList.errors.deleteWordsWithList"
    // and goes on); then starts the list's deletion without waiting for it.
    QCoro::Task<void> deleteWordListWithWords(std::int64_t id, bool withWords);

signals:
    // After every change; the narrower signals say which fields changed.
    void stateChanged();
    void listChanged();
    void errorChanged();
    void searchChanged();
    void tabChanged();
    void filtersChanged();

private:
    void replace(WordListContextState next);

    WordListContextState state_;
    DevLogger log_{QStringLiteral("word_list_context")};
};

// Brings learned terms back into learning and toasts the outcome; nothing for no terms.
QCoro::Task<void> bringLearnedWordsBack(std::vector<WordRef> terms);

struct ReadyToLearnTerms {
    std::vector<WordRef> terms;
    std::int64_t extraWordCount = 0;
    std::int64_t plannedWordCount = 0;
    bool hasCards = false;
};

// From the searched terms, unsorted: the lesson's terms within the limit, the ready ones
// beyond it, and the planned stack's size.
ReadyToLearnTerms computeReadyToLearnTerms(const std::vector<WordRef>& searched, const FlashcardLearningPreferences& prefs,
                                           bool isScriptBasedLanguage);

struct WordListStatusCounts {
    std::int64_t totalCount = 0;
    std::int64_t learnedCount = 0;
    std::int64_t learningCount() const { return totalCount - learnedCount; }
    static WordListStatusCounts of(const std::vector<WordRef>& terms);
    bool operator==(const WordListStatusCounts&) const = default;
};

// Public decks first, all other lists second; both keep the input order.
std::pair<std::vector<WordList>, std::vector<WordList>> splitDeckWordLists(const std::vector<WordList>& lists);
// The lists of a listing, keeping empty ones only with the flag.
std::vector<WordList> wordListsProvider(const std::vector<WordList>& listing, bool includeEmpty);
// The same without the synthetic "All words" list.
std::vector<WordList> realWordListsProvider(const std::vector<WordList>& listing, bool includeEmpty);

class WordListDerivedData : public QObject {
    Q_OBJECT
public:
    explicit WordListDerivedData(WordListContextStateNotifier* context, QObject* parent = nullptr);

    // Starts following the services (the deck, the lists, the preferences); until then the
    // terms stay loading (tests may give terms directly with setDraftWords).
    void start();

    // Draft terms take the place of the list's terms (the new-deck flow); none ends that.
    void setDraftWords(std::optional<std::vector<WordRef>> draft);
    bool hasDraftWords() const { return draft_.has_value(); }

    // ---- the current list ----
    // None while loading or after an error; the all-words group gives a list made in memory.
    const std::optional<WordList>& currentWordList() const { return currentList_; }
    bool isCurrentWordListLoading() const { return !currentList_ && !listError_; }
    const std::optional<QString>& currentWordListError() const { return listError_; }

    // ---- the terms chain (none while loading or failed) ----
    bool isLoading() const { return !terms_ && !termsError_; }
    const std::optional<QString>& termsError() const { return termsError_; }
    const std::optional<std::vector<WordRef>>& terms() const { return terms_; }
    std::optional<std::vector<WordRef>> visibleTerms();
    std::optional<std::vector<WordRef>> searchedTerms();
    std::optional<std::vector<WordRef>> shownTerms();
    std::optional<WordListStatusCounts> statusCounts();
    std::optional<ReadyToLearnTerms> readyToLearnTerms();

signals:
    void currentWordListChanged();
    void termsChanged();
    // The visible terms may have changed (terms, tab, filters).
    void visibleChanged();
    // The searched and shown terms may have changed (also the sort order).
    void shownChanged();
    void countsChanged();
    void readyToLearnChanged();

private:
    struct Entry {
        QString text;         // display text, lower-cased
        QString translation;  // display translation, lower-cased
        TermAnswerStats stats;
    };

    void followList();
    void setTerms(std::optional<std::vector<WordRef>> terms, std::optional<QString> error);
    void onDeckChanged();
    void onInformationStored(const TermInformation& record);
    QCoro::Task<void> loadListTerms(std::int64_t id, std::optional<WordList> list, std::uint64_t generation);
    std::vector<WordRef> mapToDeck(const std::vector<WordIsar>& members) const;
    void ensureEntries();
    void ensureVisible();
    void ensureSearched();
    void ensureOrder();
    void invalidateVisible();
    void invalidateSearched();

    QPointer<WordListContextStateNotifier> context_;
    bool started_ = false;
    std::optional<std::vector<WordRef>> draft_;
    std::optional<WordList> currentList_;
    std::optional<QString> listError_;
    std::optional<std::vector<WordRef>> terms_;
    std::optional<QString> termsError_;
    // The list record last read (members re-mapped to the deck when the deck changes).
    std::optional<WordList> listRecord_;
    QObject* listSubscription_ = nullptr;
    std::uint64_t listGeneration_ = 0;
    std::vector<WordRef> lastDeck_;
    WordIsarSortBy lastSort_ = WordIsarSortBy::createDateDesc;

    // caches over terms_
    bool entriesValid_ = false;
    std::vector<Entry> entries_;
    bool visibleValid_ = false;
    std::vector<bool> visibleMask_;
    bool searchedValid_ = false;
    std::vector<bool> searchedMask_;
    bool orderValid_ = false;
    WordIsarSortBy orderSort_ = WordIsarSortBy::createDateDesc;
    std::vector<std::size_t> order_;
    std::optional<ReadyToLearnTerms> ready_;
    std::optional<WordListStatusCounts> counts_;
    DevLogger log_{QStringLiteral("word_list_derived")};
};

// One context with its derived values. The word-list screen uses the application-wide
// scope (wordListContextPod); a deck screen makes its own with its list id or draft terms.
class WordListScope : public QObject {
    Q_OBJECT
public:
    explicit WordListScope(std::optional<std::int64_t> wordListId = std::nullopt,
                           std::optional<std::vector<WordRef>> draftWords = std::nullopt, QObject* parent = nullptr);

    WordListContextStateNotifier& context() { return *context_; }
    WordListDerivedData& derived() { return *derived_; }

    // The application-wide scope lives while screens watch it; when the last one goes its
    // context returns to the defaults, so the next screen starts afresh.
    void watch();
    void unwatch();
    int watchers() const { return watchers_; }

private:
    WordListContextStateNotifier* context_;
    WordListDerivedData* derived_;
    int watchers_ = 0;
};

extern const Pod<WordListScope> wordListContextPod;

}  // namespace tavirol
