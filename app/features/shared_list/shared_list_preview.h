#pragma once
// The preview of a shared list opened by its code: the loading provider, the opening of
// the sheet and the sheet's view model, which holds every decision of the sheet (header,
// word controls, tiles, footer, picking and adding).
#include "api/shared_lists/shared_lists_models.h"
#include "base/di/pod_family.h"
#include "features/shared_list/data/shared_list_adder.h"
#include "features/shared_list/deck_rules.h"
#include "services/logger/logger_service.h"
#include "shared/components/word_card.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// What loading a code gave: the list, or why there is none.
struct SharedListLoad {
    enum class Problem { none, notFound, paused, failed };
    std::optional<SharedList> list;
    Problem problem = Problem::none;
};

// Per code, dropped when no sheet watches it: the list for the current course's
// translation language; "opened" is recorded for another user's list.
extern const FuturePodFamily<QString, SharedListLoad> sharedListPreviewProvider;

// Opens the preview sheet of a code, or only shows "shared_list.preview.unavailable" when
// shared-list links are off.
void openSharedListPreview(const QString& code);

namespace SharedListPreview {
// The indexes whose flag is false, in order.
std::vector<int> newWordIndexes(const std::vector<bool>& have);
// The header's owner part: own list, the trimmed owner name, or "a learner".
QString ownerText(const SharedList& list);
// `wordCount` when at least 1, else the number of words received.
std::int64_t headerWordCount(const SharedList& list);
}  // namespace SharedListPreview

class SharedListPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    // "loading", "list" or "problem".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString problemTitle READ problemTitle NOTIFY changed)
    Q_PROPERTY(QString problemText READ problemText NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString ownerLine READ ownerLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString openedText READ openedText NOTIFY changed)
    Q_PROPERTY(bool isOwn READ isOwn NOTIFY changed)
    Q_PROPERTY(bool canPick READ canPick NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int newCount READ newCount NOTIFY changed)
    Q_PROPERTY(int haveCount READ haveCount NOTIFY changed)
    Q_PROPERTY(QString showing READ showing WRITE setShowing NOTIFY changed)
    Q_PROPERTY(QString order READ order WRITE setOrder NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // The order's name key.
    Q_PROPERTY(QString orderLabel READ orderLabel NOTIFY changed)
    Q_PROPERTY(bool noneVisible READ noneVisible NOTIFY changed)
    Q_PROPERTY(bool allVisibleSelected READ allVisibleSelected NOTIFY changed)
    Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
    // One map per visible word: index, state ("plain", "pickable", "picked", "have"),
    // content (a WordCardContentModel), audioText, audioLocale, hasDetails.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // "none", "own", "otherCourse", "add" or "allAdded".
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString otherLanguageName READ otherLanguageName NOTIFY changed)
    Q_PROPERTY(QString otherCourseLabel READ otherCourseLabel NOTIFY changed)
public:
    explicit SharedListPreviewViewModel(QObject* parent = nullptr);
    ~SharedListPreviewViewModel() override;

    QString code() const { return code_; }
    void setCode(const QString& code);
    QString status() const;
    QString problemTitle() const;
    QString problemText() const;
    bool canRetry() const;
    QString title() const { return list_ ? list_->title : QString(); }
    QString ownerLine() const;
    QString description() const { return list_ ? list_->description.trimmed() : QString(); }
    QString openedText() const;
    bool isOwn() const { return list_ && list_->isOwn; }
    bool canPick() const;
    int totalCount() const { return list_ ? static_cast<int>(list_->words.size()) : 0; }
    // -1 when picking is not possible.
    int newCount() const;
    int haveCount() const;
    QString showing() const;
    void setShowing(const QString& value);
    QString order() const;
    void setOrder(const QString& value);
    QString search() const { return search_; }
    QString orderLabel() const;
    void setSearch(const QString& value);
    bool noneVisible() const { return visible_.empty(); }
    bool allVisibleSelected() const;
    bool canSelectAll() const { return !visiblePickable().empty(); }
    QVariantList tiles() const { return tiles_; }
    QString footer() const;
    QString addLabel() const;
    bool busy() const { return busy_; }
    QString otherLanguageName() const;
    QString otherCourseLabel() const;

    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void add();
    Q_INVOKABLE void retry();
    // The list-gone action: loads the code again.
    Q_INVOKABLE void reload();
    // The header's "•••": the more-actions sheet, whose report row opens the report sheet
    // while this preview is still open.
    Q_INVOKABLE void openMoreActions();
    Q_INVOKABLE void openSort();
    Q_INVOKABLE void openDetails(int index);
    Q_INVOKABLE void otherCourseAction();

    // For tests and the views: the picked indexes and the have flags.
    const QSet<int>& selection() const { return selection_; }
    const std::vector<bool>& have() const { return have_; }
    const std::optional<SharedList>& list() const { return list_; }

signals:
    void codeChanged();
    void changed();
    void closeRequested();

private:
    void watch();
    void readLoad();
    void recomputeHave();
    void rebuild();
    WordCardContent tileContent(const SharedListWord& word, const TermInformation* information, const QString& readerCode,
                                const QString& readerFullCode, const TermTileSwitches& switches) const;
    void resetView();
    std::vector<int> visiblePickable() const;
    bool sameLearningLanguage() const;
    bool sameTranslationLanguage() const;
    QCoro::Task<void> runAdd(std::vector<int> indexes);
    QCoro::Task<void> runMoreActions();
    // Files a term saved from the sense-details sheet like the list's other words.
    static QCoro::Task<void> fileAddedFromDetails(SharedList list, WordIsar term);
    QCoro::Task<void> loadDetails(std::uint64_t generation);

    QString code_;
    FamilySubscription subscription_;
    bool loading_ = true;
    SharedListLoad::Problem problem_ = SharedListLoad::Problem::none;
    std::optional<SharedList> list_;
    std::vector<bool> have_;
    SharedWordDetails details_;
    std::uint64_t detailsGeneration_ = 0;
    QSet<int> selection_;
    bool busy_ = false;
    DeckWordOrder order_ = DeckWordOrder::deck;
    DeckWordsShowing showing_ = DeckWordsShowing::all;
    QString search_;
    std::vector<int> visible_;
    QVariantList tiles_;
    std::vector<std::unique_ptr<WordCardContentModel>> contents_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("shared-list")};
};

}  // namespace tavirol
