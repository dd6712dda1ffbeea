#pragma once
// The sheet of one dictionary collection: its words page after page (every page loads,
// one after another, without scrolling), a selection of at most 100 pickable words, and one
// action that adds the selection to the current deck and files the saved terms under a word
// list named after the collection.
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "features/explore/explore_word.h"
#include "shared/components/word_card.h"
#include "services/logger/logger_service.h"
#include "shared/models/dictionary_collection.h"
#include "shared/models/explore_collection_word.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/models/user_preference.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/words_service.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

// What the sheet does with the user's deck; defaults to the words, word-lists and speech
// services.
class ExploreCollectionDeck {
public:
    virtual ~ExploreCollectionDeck() = default;
    virtual bool isTermAlreadyInDeck(std::int64_t senseId, const QString& text, const QString& translation) = 0;
    // The saved terms; empty when nothing was saved.
    virtual QCoro::Task<std::vector<WordRef>> save(std::vector<TermSaveItem> items) = 0;
    virtual QCoro::Task<void> fileUnder(std::vector<WordIsar> terms, QString listName, QString collectionId) = 0;
    virtual void playWordAdded() = 0;
};
extern const Pod<ExploreCollectionDeck> exploreCollectionDeckPod;

namespace ExploreCollectionModal {
// Opens the sheet of the collection (modal "exploreScreenCollection", 0.9 of the screen).
void openModal(const DictionaryCollection& collection);
}  // namespace ExploreCollectionModal

// Two collection words are the same word: equal positive sense ids, else equal trimmed,
// lower-cased texts and translations.
bool isSameCollectionWordIdentity(const ExploreCollectionWordViewData& a, const ExploreCollectionWordViewData& b);

class ExploreCollectionViewModel;

// The loaded words as the sheet lists them. Appending a page inserts its rows only.
class ExploreCollectionWordsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the collection sheet")
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        TranslationRole,
        PrefixRole,
        PickableRole,
        PresentRole,
        SelectedRole,
        DefinitionRole,
        ExampleRole,
        // The word's card content (a WordCardContentModel), the same object while the row lives.
        ContentRole,
        // "have", "picked", "pickable" or "plain".
        PickStateRole,
        // The text to speak, empty when the trimmed text is.
        AudioTextRole
    };
    explicit ExploreCollectionWordsModel(ExploreCollectionViewModel* owner);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void appended(int first, int last);
    void reset();
    void rowChanged(int row);
    void allChanged();
    void detailsChanged();

private:
    // Brings the rows' card contents up to date with the words and the display choices.
    void syncContents();

    ExploreCollectionViewModel* owner_;
    std::vector<std::unique_ptr<WordCardContentModel>> contents_;
};

class ExploreCollectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the collection sheet")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString collectionId READ collectionId CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl CONSTANT)
    Q_PROPERTY(int totalItems READ totalItems CONSTANT)
    Q_PROPERTY(tavirol::ExploreCollectionWordsModel* words READ wordsModel CONSTANT)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY changed)
    Q_PROPERTY(bool selectAllShown READ selectAllShown NOTIFY changed)
    Q_PROPERTY(bool selectAllEnabled READ selectAllEnabled NOTIFY changed)
    // "idle", "loading" or "success"
    Q_PROPERTY(QString submitState READ submitStateText NOTIFY changed)
    Q_PROPERTY(bool footerShown READ footerShown NOTIFY changed)
    // The full code of the learning language, for the words' pronunciation.
    Q_PROPERTY(QString learningLocale READ learningLocale NOTIFY changed)
public:
    static constexpr int kMaxSelected = 100;
    enum class SubmitState { idle, loading, success };

    explicit ExploreCollectionViewModel(DictionaryCollection collection, LanguagePair pair, QObject* parent = nullptr);
    ~ExploreCollectionViewModel() override;

    QString title() const;
    QString description() const;
    QString collectionId() const { return collection_.id; }
    QString imageUrl() const { return collection_.imageUrl.value_or(QString()); }
    QString thumbnailUrl() const { return collection_.imageThumbUrl.value_or(QString()); }
    int totalItems() const { return static_cast<int>(std::max<std::int64_t>(0, collection_.totalItems)); }
    ExploreCollectionWordsModel* wordsModel() { return &model_; }
    const std::vector<ExploreCollectionWordViewData>& words() const { return words_; }
    int wordCount() const { return static_cast<int>(words_.size()); }
    const std::set<int>& selectedIndexes() const { return selected_; }
    int selectedCount() const { return static_cast<int>(selected_.size()); }
    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool hasMore() const { return hasMore_; }
    std::int64_t page() const { return page_; }
    bool loadFailed() const { return loadError_.has_value(); }
    bool loadMoreFailed() const { return loadMoreError_.has_value(); }
    bool selectAllShown() const { return page_ >= 1 && !words_.empty(); }
    bool selectAllEnabled() const { return selectAllShown() && !isLoadingMore_ && !hasMore_; }
    SubmitState submitState() const { return submitState_; }
    QString submitStateText() const;
    bool footerShown() const { return !selected_.empty() || submitState_ != SubmitState::idle; }
    QString learningLocale() const;
    // "have" when the deck holds the word, else "picked" or "pickable" when it can be picked,
    // else "plain".
    QString pickState(int index) const;

    bool canCheckDeck(int index) const;
    bool isAlreadyInDeck(int index) const;
    bool isSelected(int index) const { return selected_.contains(index); }
    // The card content of the word at `index`: the user's display choices applied to the word
    // and its dictionary details, when they have arrived.
    WordCardContent cardContent(int index) const;
    const std::map<std::int64_t, TermInformation>& details() const { return details_; }
    // The details requests the sheet watches now.
    std::vector<ExploreWordDetailsRequest> watchedDetailRequests() const;

    // Page 1 anew (then every further page); `force` skips the page cache.
    Q_INVOKABLE void refresh() { startDetached(loadFirstPage(true)); }
    Q_INVOKABLE void retryNextPage() { startDetached(loadNextPage(true)); }
    Q_INVOKABLE void toggleWord(int index);
    Q_INVOKABLE void selectAllUnselectedWords();
    Q_INVOKABLE void addSelected() { startDetached(addToDeck()); }
    Q_INVOKABLE void openWord(int index);
    Q_INVOKABLE void openVocabularyBuilder();

    QCoro::Task<void> loadFirstPage(bool force = false);
    QCoro::Task<void> loadNextPage(bool force = false);
    QCoro::Task<void> addToDeck();
    // A term saved from the sense-details sheet of the word at `index`.
    void termAdded(int index, const WordIsar& term);
    // Drops selected words the deck now holds (or that cannot be picked).
    void pruneSelectedIndexesAgainstDeck();
    // The loaded words become `words` (page 1, or a reload); the selection is emptied.
    void resetWords(std::vector<ExploreCollectionWordViewData> words);
    // Page `requested` arrived: its words join the end, only their rows are inserted, and
    // the selection is pruned against the deck.
    void appendPage(CollectionWordsPageResult result, std::int64_t requested);
    // Watches the details of the loaded words while the display choices show a definition or
    // an example, once page 1 is in. The last batch of fewer than 100 words joins only when no
    // page is expected any more, so that the batches keep their keys while pages arrive.
    void refreshDetails();
    // How long the footer says "done" before going back to idle.
    void setSuccessHoldMs(int ms) { successHoldMs_ = ms; }

signals:
    void changed();

private:
    void startDetached(QCoro::Task<void> task);
    void setSelected(std::set<int> next);
    void tooManyWords();
    void haptic();
    QCoro::Task<void> fileTerms(std::vector<WordIsar> terms);
    void mergeDetails();
    void readPreferences();

    DictionaryCollection collection_;
    LanguagePair pair_;
    ExploreCollectionWordsModel model_;
    std::vector<ExploreCollectionWordViewData> words_;
    std::set<int> selected_;
    QSet<std::int64_t> addedSenseIds_;
    SubmitState submitState_ = SubmitState::idle;
    bool isLoading_ = true;
    bool isLoadingMore_ = false;
    std::int64_t page_ = 0;
    bool hasMore_ = false;
    std::optional<QString> loadError_;
    std::optional<QString> loadMoreError_;
    WordListPreferences preferences_;
    std::map<ExploreWordDetailsRequest, FamilySubscription> detailWatches_;
    std::map<std::int64_t, TermInformation> details_;
    bool mergeQueued_ = false;
    int generation_ = 0;
    int successHoldMs_ = 500;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("explore-collection")};
};

}  // namespace tavirol
