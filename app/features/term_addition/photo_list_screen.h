#pragma once
// The photo word list page: the rows of a PhotoListController, the target word list and
// the save of the ticked words. The page ends with "added", "closed" or "newPhoto".
#include "features/term_addition/photo_list.h"
#include "shared/models/word_list.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

enum class TermAdditionPhotoListOutcome { added, closed, newPhoto };
QString toString(TermAdditionPhotoListOutcome outcome);
std::optional<TermAdditionPhotoListOutcome> photoListOutcomeFrom(const QVariant& value);

// What the opener gives the page.
struct PhotoListPageParams {
    std::vector<PhotoWord> words;
    std::optional<QByteArray> photo;
    bool reversed = false;
    // Run for each saved term, in order, before the page closes.
    std::function<QCoro::Task<void>(WordRef)> onSuccess;
};

// Sends the screen view, pushes the full-screen page "termAdditionPhotoList" and completes
// with the outcome it closes with (none when it is removed without one).
QCoro::Task<std::optional<TermAdditionPhotoListOutcome>> openPhotoListScreen(PhotoListPageParams params);

// The word lists the target sheet offers: no lists of public decks, no built-in groups but
// "Favorites", no "All words" entry (the sheet has its own).
std::vector<WordList> photoListTargetChoices(const std::vector<WordList>& lists);

class TermAdditionPhotoListScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A PhotoListPageParams; setting it builds the list.
    Q_PROPERTY(QVariant params READ params WRITE setParams NOTIFY changed)
    Q_PROPERTY(int pageKey READ pageKey WRITE setPageKey NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int foundCount READ foundCount NOTIFY changed)
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY changed)
    Q_PROPERTY(int tickableCount READ tickableCount NOTIFY changed)
    Q_PROPERTY(bool allTicked READ allTicked NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(int editingId READ editingId NOTIFY changed)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
    // The target list's name; empty for all words.
    Q_PROPERTY(QString targetName READ targetName NOTIFY changed)
public:
    explicit TermAdditionPhotoListScreenModel(QObject* parent = nullptr);
    ~TermAdditionPhotoListScreenModel() override;

    QVariant params() const { return params_; }
    void setParams(const QVariant& params);
    // Builds the list (the known words are read first); done once.
    QCoro::Task<void> start(PhotoListPageParams params);
    int pageKey() const { return pageKey_; }
    void setPageKey(int key);

    PhotoListController* controller() const { return list_.get(); }
    QVariantList rows() const;
    int foundCount() const { return list_ ? list_->state().foundCount : 0; }
    int tickedCount() const { return list_ ? list_->state().tickedCount() : 0; }
    int tickableCount() const { return list_ ? list_->state().tickableCount() : 0; }
    bool allTicked() const { return list_ && list_->state().allTicked(); }
    bool saving() const { return saving_; }
    bool canSave() const { return list_ && tickedCount() >= 1 && !list_->state().isFinding() && !saving_; }
    int editingId() const { return list_ && list_->state().editingId ? *list_->state().editingId : -1; }
    QString photoUrl() const;
    bool hasPhoto() const { return start_.photo.has_value(); }
    QString targetName() const { return target_ ? target_->wordListName : QString(); }
    const std::optional<WordList>& targetList() const { return target_; }
    void setTargetList(std::optional<WordList> list);

    Q_INVOKABLE void toggle(int id);
    Q_INVOKABLE void toggleAll();
    // Edits the row: the current edit is finished first.
    Q_INVOKABLE void edit(int id);
    Q_INVOKABLE void addMissedWord();
    // The editor's text for the row being edited.
    Q_INVOKABLE void finishEditing(const QString& text);
    Q_INVOKABLE void pickTarget();
    Q_INVOKABLE void save();
    Q_INVOKABLE void close();
    Q_INVOKABLE void newPhoto();

    // The save of the ticked rows; the page closes with "added" when it worked.
    QCoro::Task<void> add();
    // The records of the ticked rows: dictionary details by sense id where they came back
    // (one record per sense id), else a new record from the row's text and meaning.
    QCoro::Task<std::vector<PhotoListSaveRecord>> wordsToSave(std::vector<PhotoListRow> ticked);

    // The text typed into the editor, kept while the row is edited.
    Q_INVOKABLE void setEditorText(const QString& text) { editorText_ = text; }

signals:
    void changed();
    // The page closes with the outcome ("added", "closed", "newPhoto").
    void closing(const QString& outcome);
    // The editor opens with this text (the page focuses it after the next frame).
    void editorOpened(const QString& text);

private:
    void finishCurrentEdit();
    void closeWith(TermAdditionPhotoListOutcome outcome);
    QCoro::Task<void> chooseTarget();

    QVariant params_;
    PhotoListPageParams start_;
    int pageKey_ = 0;
    LanguagePair pair_;
    std::unique_ptr<PhotoListController> list_;
    std::optional<WordList> target_;
    bool saving_ = false;
    bool started_ = false;
    QString editorText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("PhotoListScreen")};
};

// The target sheet: the lists to choose from, as QML shows them.
class PhotoListTargetSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{id, name}], once the lists arrived
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
public:
    explicit PhotoListTargetSheetModel(QObject* parent = nullptr);
    QVariantList lists() const { return lists_; }
    void setLists(const std::vector<WordList>& lists);

signals:
    void changed();

private:
    QVariantList lists_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(tavirol::PhotoListPageParams)
