#pragma once
// The create-recording screen (the term picker of a new story or audio list), its list
// selector sheet and the name sheet of an audio list. Picking lives in
// RecordingCreateNotifier; the shown list, its terms and the search text in the word-list
// context (wordListContextPod).
#include "features/audio/recording_create.h"
#include "services/logger/logger_service.h"
#include "shared/models/word_list.h"

#include <QAbstractListModel>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The picker's terms: the list's terms in the order, then those whose lower-cased display
// text or display translation contains the query (already trimmed and lower-cased); all of
// them for an empty query.
std::vector<WordRef> recordingPickerTerms(AudioWordsSortBy order, const std::vector<WordRef>& terms,
                                          const std::vector<WordRef>& picked, const QString& query);

// The rows of the list selector: "All words" always, other lists only with terms; each with
// its name, "<picked>/<count>" for a list with terms, and whether it is the current one.
struct RecordingListRow {
    std::int64_t id = 0;
    QString name;
    QString count;  // empty for a list without terms
    bool current = false;
    bool operator==(const RecordingListRow&) const = default;
};
std::vector<RecordingListRow> recordingListRows(const std::vector<WordList>& listing, const RecordingCreateState& state,
                                                std::optional<std::int64_t> currentListId);

// The shown terms for a list view. A change of the picks alone updates the rows' `picked`
// in place, so that the list keeps its place.
class RecordingTermsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TermIdRole = Qt::UserRole + 1, TextRole, TranslationRole, ExampleRole, PictureRole, PickedRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(terms_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setTerms(std::vector<WordRef> terms, const RecordingCreateState& state);
    const std::vector<WordRef>& terms() const { return terms_; }

private:
    std::vector<WordRef> terms_;
    std::vector<bool> picked_;
};

class CreateRecordingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "story" or "list", from the route.
    Q_PROPERTY(QString recordingType READ recordingTypeText WRITE setRecordingTypeText NOTIFY typeChanged)
    Q_PROPERTY(int batchSize READ batchSize NOTIFY typeChanged)
    Q_PROPERTY(bool isStory READ isStory NOTIFY typeChanged)
    Q_PROPERTY(QString title READ title NOTIFY typeChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY typeChanged)
    Q_PROPERTY(QString randomLabel READ randomLabel NOTIFY typeChanged)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY picksChanged)
    Q_PROPERTY(QString footerLabel READ footerLabel NOTIFY picksChanged)
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY picksChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY termsChanged)
    Q_PROPERTY(bool listLoaded READ listLoaded NOTIFY listChanged)
    Q_PROPERTY(QString listName READ listName NOTIFY listChanged)
    Q_PROPERTY(bool termsLoaded READ termsLoaded NOTIFY termsChanged)
    // The shown terms (roles termId, text, translation, example, picture, picked).
    Q_PROPERTY(QAbstractItemModel* termsModel READ termsModel CONSTANT)
    Q_PROPERTY(int termCount READ termCount NOTIFY termsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY termsChanged)
    // One map per selector row: id, name, count, current.
    Q_PROPERTY(QVariantList listRows READ listRows NOTIFY listRowsChanged)
public:
    explicit CreateRecordingViewModel(QObject* parent = nullptr);
    ~CreateRecordingViewModel() override;

    QString recordingTypeText() const;
    void setRecordingTypeText(const QString& type);
    RecordingType recordingType() const { return type_; }
    int batchSize() const { return recordingBatchSize(type_); }
    bool isStory() const { return type_ == RecordingType::story; }
    QString title() const;
    QString headerText() const;
    QString randomLabel() const;
    int pickedCount() const;
    QString footerLabel() const;
    bool footerEnabled() const;
    QString sortLabel() const;
    bool listLoaded() const;
    QString listName() const;
    bool termsLoaded() const;
    QVariantList terms() const;
    QAbstractItemModel* termsModel() { return &model_; }
    int termCount() const { return int(shown_.size()); }
    QString searchText() const;
    QVariantList listRows() const;

    // A tap on a shown term: a picked one is removed; at the maximum the maximum toast;
    // else it is picked. False when nothing changed (no haptic).
    Q_INVOKABLE bool toggleTerm(int index);
    Q_INVOKABLE void pickRandom();
    // The footer: "" below the batch (with the toast), else stores the type and answers
    // "loader" for a story or "name" for a list.
    Q_INVOKABLE QString continueTapped();
    // Back: the picks are emptied, then the screen goes back.
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleSort();
    Q_INVOKABLE void setSearch(const QString& text);
    // A selector row: another list becomes the shown one; false for the current row.
    Q_INVOKABLE bool chooseList(int index);

signals:
    void typeChanged();
    void picksChanged();
    void termsChanged();
    void listChanged();
    void listRowsChanged();

private:
    void recompute();
    std::vector<WordRef> shown_;
    RecordingTermsModel model_;
    std::vector<WordList> listing_;
    RecordingType type_ = RecordingType::list;
    bool watching_ = false;
    DevLogger log_{QStringLiteral("create_recording_screen")};
};

// The name sheet of an audio list.
class RecordingNameViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    explicit RecordingNameViewModel(QObject* parent = nullptr);
    QString error() const;
    int maxLength() const { return kRecordingNameMaxLength; }
    Q_INVOKABLE void updateName(const QString& name);
    // Runs the name check; `accepted(fieldText)` follows when it passed and the field holds text.
    Q_INVOKABLE void create(const QString& fieldText);
    QCoro::Task<bool> check(QString fieldText);

signals:
    void errorChanged();
    void accepted();

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("recording_name_sheet")};

public:
    ~RecordingNameViewModel() override { *alive_ = false; }
};

}  // namespace tavirol
