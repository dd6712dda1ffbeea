#pragma once
// The My words page's work: exporting every term of the user to a CSV file for the share
// sheet, and wiping terms (the current pair's, or all terms with every other course).
//
// UserWordsManagementViewModel lives for the whole run (userWordsManagementViewModelProvider),
// so an operation still running when the user leaves the page completes. It lets one
// operation run at a time: the state is tested and set before the first wait, and any other
// call meanwhile fails at once without disturbing the running one.
//
// The export file is "tavirol_words_export.csv" in the application's temporary folder: the
// UTF-8 byte-order mark, then the CSV text in UTF-8; each export overwrites it.
//
// Reset all fails when deleting the terms fails: the term store's own error toast is not
// shown, the page shows its reset error instead.
//
// DataManagementSectionModel is the page's side: haptics, the confirmation sheets, the
// import sheet, and the toasts, which it skips once the page is gone.
#include "base/di/pod.h"
#include "features/words_import/user_words_export_service.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

enum class DataManagementState { idle, exporting, resetting };

// What the view model needs of the term store, the profile, the identity and the files.
class DataManagementOperations {
public:
    virtual ~DataManagementOperations() = default;
    // The signed-in account's id (cloud identity); none without one.
    virtual std::optional<QString> signedInUserId() const = 0;
    virtual QCoro::Task<ExportResult> exportUserWords(QString userId) = 0;
    virtual QCoro::Task<QString> temporaryDirectory() = 0;
    // Whether the file was handed to the share sheet.
    virtual QCoro::Task<bool> shareFile(QString path, QString subject) = 0;
    // The three below throw on failure.
    virtual QCoro::Task<void> deleteCurrentPairTerms() = 0;
    virtual QCoro::Task<void> resetLanguages() = 0;
    virtual QCoro::Task<void> deleteUserTerms() = 0;
};

class LiveDataManagementOperations final : public DataManagementOperations {
public:
    std::optional<QString> signedInUserId() const override;
    QCoro::Task<ExportResult> exportUserWords(QString userId) override;
    QCoro::Task<QString> temporaryDirectory() override;
    QCoro::Task<bool> shareFile(QString path, QString subject) override;
    QCoro::Task<void> deleteCurrentPairTerms() override;
    QCoro::Task<void> resetLanguages() override;
    QCoro::Task<void> deleteUserTerms() override;

private:
    UserWordsExportService exporter_;
};

extern const Pod<DataManagementOperations> dataManagementOperationsPod;

class UserWordsManagementViewModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kExportFileName = QStringLiteral("/tavirol_words_export.csv");
    static inline const QString kExportSubject = QStringLiteral("Tavirol Words Export");

    DataManagementState state() const { return state_; }

    // Each answers at once with a failure while another operation runs.
    QCoro::Task<ExportResult> exportWords();
    QCoro::Task<bool> resetCurrentDeck();
    QCoro::Task<bool> resetUserData();

signals:
    void stateChanged();

private:
    void setState(DataManagementState s);
    QCoro::Task<ExportResult> runExport();

    DataManagementState state_ = DataManagementState::idle;
    DevLogger log_{QStringLiteral("user_words_management")};
};

extern const Pod<UserWordsManagementViewModel> userWordsManagementViewModelProvider;

// The section of four rows on the My words page.
class DataManagementSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The current pair's row title, read when the page is built and again in a new
    // interface language.
    Q_PROPERTY(QString resetCurrentLabel READ resetCurrentLabel NOTIFY resetCurrentLabelChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit DataManagementSectionModel(QObject* parent = nullptr);

    QString resetCurrentLabel() const { return resetCurrentLabel_; }
    bool busy() const;

    Q_INVOKABLE void exportWords();
    Q_INVOKABLE void openImport();
    Q_INVOKABLE void resetCurrent();
    Q_INVOKABLE void resetAll();

signals:
    void resetCurrentLabelChanged();
    void busyChanged();

private:
    void readResetCurrentLabel();
    QString resetCurrentLabel_;
    DevLogger log_{QStringLiteral("user_words_management")};
};

}  // namespace tavirol
