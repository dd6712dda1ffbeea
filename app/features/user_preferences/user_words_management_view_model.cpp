/*
 * Exports, resets and imports the user's terms from the settings page. A tap on the section model
 * starts a detached page coroutine, which calls the shared view model or opens a modal and then
 * reports by toast. The view model lets one operation run at a time through state_, and does its
 * work through DataManagementOperations. Failures become a false or error result there, so the
 * page only chooses a text. Page coroutines hold the section by QPointer, since it may be
 * destroyed while they wait.
 */
#include "features/user_preferences/user_words_management_view_model.h"

#include "features/user_preferences/settings_support.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "features/words_import/words_import_view_model.h"
#include "platform/share_sheet.h"
#include "services/file_system/file_system_service.h"
#include "shared/components/confirmation_modal.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"

#include <QPointer>
#include <QSaveFile>

namespace tavirol {

const Pod<DataManagementOperations> dataManagementOperationsPod(
    [] { return std::make_shared<LiveDataManagementOperations>(); });
// The sections both listen to this view model and run operations on it, so the busy state is
// common to them.
const Pod<UserWordsManagementViewModel> userWordsManagementViewModelProvider(
    [] { return std::make_shared<UserWordsManagementViewModel>(); });

// --- the live operations ------------------------------------------------------------------

std::optional<QString> LiveDataManagementOperations::signedInUserId() const {
    // Uses LiveAccountOperations directly, so binding something else to accountOperationsPod does
    // not change this answer.
    const auto user = LiveAccountOperations().currentUser();
    // An empty uid counts as signed out, so callers have a single case to test.
    if (!user || user->uid.isEmpty()) return std::nullopt;
    return user->uid;
}

QCoro::Task<ExportResult> LiveDataManagementOperations::exportUserWords(QString userId) {
    auto exporting = exporter_.exportUserWords(std::move(userId));
    co_return co_await std::move(exporting);
}

QCoro::Task<QString> LiveDataManagementOperations::temporaryDirectory() {
    auto reading = fileSystemServicePod().getAppTemporaryDirectory();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> LiveDataManagementOperations::shareFile(QString path, QString subject) {
    auto sharing = fileSystemServicePod().shareFile(std::move(path), std::move(subject));
    co_return co_await std::move(sharing);
}

QCoro::Task<void> LiveDataManagementOperations::deleteCurrentPairTerms() {
    auto deleting = wordsServicePod().deleteAllUserLanguagePairTerms();
    co_await std::move(deleting);
}

QCoro::Task<void> LiveDataManagementOperations::resetLanguages() {
    auto resetting = profileServicePod().resetLanguages();
    co_await std::move(resetting);
}

QCoro::Task<void> LiveDataManagementOperations::deleteUserTerms() {
    auto deleting = wordsServicePod().deleteUserTerms();
    co_await std::move(deleting);
}

// --- the view model -----------------------------------------------------------------------

namespace {

// Puts the state back to idle however the operation ends.
class IdleOnExit {
public:
    // The reset must not throw: it runs in a destructor, which is noexcept, and an exception
    // leaving it would end the program. In a coroutine the destructor runs on co_return before the
    // awaiting caller resumes, so that caller already finds the state idle.
    explicit IdleOnExit(std::function<void()> reset) : reset_(std::move(reset)) {}
    ~IdleOnExit() { reset_(); }
    // Not copyable, because a copy would run the reset a second time, possibly while a later
    // operation is running.
    IdleOnExit(const IdleOnExit&) = delete;
    IdleOnExit& operator=(const IdleOnExit&) = delete;

private:
    std::function<void()> reset_;
};

QString errorTextOfDataManagement(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

void UserWordsManagementViewModel::setState(DataManagementState s) {
    // Setting the same state again sends no signal. Otherwise state_ is written before the emit,
    // so a slot that reads state() gets the new value.
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

QCoro::Task<ExportResult> UserWordsManagementViewModel::exportWords() {
    // Nothing suspends between this test and the change of state, so two taps on the same thread
    // cannot both get through. The refused call gets the same error result as a failed export.
    if (state_ != DataManagementState::idle) co_return ExportResult::error();
    setState(DataManagementState::exporting);
    // Created only after the test above. Placed before it, a refused call would set the state to
    // idle while the first operation is still running.
    IdleOnExit idle([this] { setState(DataManagementState::idle); });
    try {
        auto running = runExport();
        // Awaited inside the try, so an exception thrown after any of runExport()'s waits is
        // caught here as well.
        co_return co_await std::move(running);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Export failed: ") + errorTextOfDataManagement(e), e);
    }
    co_return ExportResult::error();
}

// Expected dead ends, such as no user, no content or a share that did not go through, return an
// error result. File failures throw AppError and are logged by exportWords().
QCoro::Task<ExportResult> UserWordsManagementViewModel::runExport() {
    auto& ops = dataManagementOperationsPod();
    const auto userId = ops.signedInUserId();
    if (!userId) {
        log_.warning(QStringLiteral("Export without a signed-in user"));
        co_return ExportResult::error();
    }
    auto exporting = ops.exportUserWords(*userId);
    ExportResult result = co_await std::move(exporting);
    // The order matters: content is tested for presence before it is dereferenced. A successful
    // export with empty text also stops here, so no empty file is shared.
    if (!result.success || !result.content || result.content->isEmpty()) {
        log_.info(QStringLiteral("Nothing to export"));
        co_return ExportResult::error();
    }
    auto folderReading = ops.temporaryDirectory();
    const QString folder = co_await std::move(folderReading);
    // Plain concatenation, so the separator has to come from the end of folder or the start of the
    // file name.
    const QString path = folder + kExportFileName;
    // QSaveFile writes to a temporary file and takes the final name only in commit(). When it
    // fails before that, an earlier export at this path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw AppError(QStringLiteral("Cannot write the export file: ") + file.errorString());
    // The UTF-8 byte order mark, which lets programs such as spreadsheets recognise the encoding.
    // It has to come before the content, and the length is given because these are raw bytes.
    file.write("\xEF\xBB\xBF", 3);
    file.write(result.content->toUtf8());
    // Also covers the two writes above: QSaveFile remembers a write error, and commit() then
    // returns false. It must come before sharing, since the file does not exist under path until
    // now.
    if (!file.commit()) throw AppError(QStringLiteral("Cannot write the export file: ") + file.errorString());
    auto sharing = ops.shareFile(path, kExportSubject);
    if (!co_await std::move(sharing)) co_return ExportResult::error();
    // The exporter's own result is passed on because the page needs its count for the toast.
    co_return result;
}

QCoro::Task<bool> UserWordsManagementViewModel::resetCurrentDeck() {
    if (state_ != DataManagementState::idle) co_return false;
    setState(DataManagementState::resetting);
    IdleOnExit idle([this] { setState(DataManagementState::idle); });
    // Set to false by the catch, so an exception reaches the caller as a plain false and the page
    // needs no handling of its own.
    bool ok = true;
    try {
        auto deleting = dataManagementOperationsPod().deleteCurrentPairTerms();
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Resetting the current deck failed"), e);
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> UserWordsManagementViewModel::resetUserData() {
    if (state_ != DataManagementState::idle) co_return false;
    setState(DataManagementState::resetting);
    IdleOnExit idle([this] { setState(DataManagementState::idle); });
    bool ok = true;
    try {
        auto& ops = dataManagementOperationsPod();
        if (!ops.signedInUserId()) {
            log_.warning(QStringLiteral("Reset without a signed-in user"));
            // Leaves through idle like the other exits, so the early return does not leave the
            // state at resetting.
            co_return false;
        }
        // The languages go first and the terms second. If the first step throws, the terms are not
        // touched; if the second throws, the languages are already reset and the result is still
        // false.
        auto resetting = ops.resetLanguages();
        co_await std::move(resetting);
        auto deleting = ops.deleteUserTerms();
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Resetting the user's data failed"), e);
        ok = false;
    }
    co_return ok;
}

// --- the page's section -------------------------------------------------------------------

namespace {

// The texts of one reset: the current pair's or all.
struct ResetKeys {
    // Translation keys, not finished texts; they are translated when a toast is shown, so in the
    // interface language of that moment.
    QString prompt, promptDescription, confirm, success, error;
};

// The values are listed in the order of the struct's members. All five are QString, so a swapped
// pair would compile and show the wrong text.
ResetKeys resetKeys(bool all) {
    if (all) {
        return {QStringLiteral("userPreferences.dataManagement.resetAll.prompt"),
                QStringLiteral("userPreferences.dataManagement.resetAll.promptDescription"),
                QStringLiteral("userPreferences.dataManagement.resetAll.confirm"),
                QStringLiteral("userPreferences.dataManagement.resetAll.success"),
                QStringLiteral("userPreferences.dataManagement.resetAll.error")};
    }
    return {QStringLiteral("userPreferences.dataManagement.resetCurrent.prompt"),
            QStringLiteral("userPreferences.dataManagement.resetCurrent.promptDescription"),
            QStringLiteral("userPreferences.dataManagement.resetCurrent.confirm"),
            QStringLiteral("userPreferences.dataManagement.resetCurrent.success"),
            QStringLiteral("userPreferences.dataManagement.resetCurrent.error")};
}

// The callers drop the returned task. A QCoro task starts at once and its coroutine goes on
// without the handle, so page is taken by value and kept in the frame.
QCoro::Task<void> exportFromPage(QPointer<DataManagementSectionModel> page) {
    toastServicePod().showInfoToast(settings_support::text(QStringLiteral("userPreferences.dataManagement.export.progress")));
    auto exporting = userWordsManagementViewModelProvider().exportWords();
    const ExportResult result = co_await std::move(exporting);
    // The export has finished by now, but with the section gone its outcome is not shown.
    if (!page) co_return;
    if (result.success) {
        // Where the file went, when the share sheet put it in a folder of the user's.
        QStringList delivered;
        // Not knowing the place is no reason to call the export failed: the error is logged,
        // delivered stays empty and the plain success text is used.
        try {
            delivered = shareSheetPod().lastDelivered();
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("user_words_management")).error(QStringLiteral("Reading the shared file's place failed"), e);
        }
        if (!delivered.isEmpty()) {
            // The count serves twice: as a number it selects the plural form, as text it fills the
            // first placeholder. For 12 terms that is 12.0 and "12", followed by the first
            // delivered place.
            toastServicePod().showSuccessToast(settings_support::pluralText(
                QStringLiteral("userPreferences.dataManagement.export.savedTo"), static_cast<double>(result.count),
                {QString::number(result.count), delivered.first()}));
        } else {
            toastServicePod().showSuccessToast(settings_support::pluralText(
                QStringLiteral("userPreferences.dataManagement.export.success"), static_cast<double>(result.count),
                {QString::number(result.count)}));
        }
    } else {
        toastServicePod().showErrorToast(settings_support::text(QStringLiteral("userPreferences.dataManagement.export.error")));
    }
}

QCoro::Task<void> resetFromPage(QPointer<DataManagementSectionModel> page, bool all) {
    auto& vm = userWordsManagementViewModelProvider();
    // Only the chosen branch is evaluated, so only one of the two operations is started.
    auto resetting = all ? vm.resetUserData() : vm.resetCurrentDeck();
    const bool ok = co_await std::move(resetting);
    if (!page) co_return;
    const ResetKeys keys = resetKeys(all);
    if (ok) {
        toastServicePod().showSuccessToast(settings_support::text(keys.success));
    } else {
        toastServicePod().showErrorToast(settings_support::text(keys.error));
    }
}

QCoro::Task<void> openImportFromPage(QPointer<DataManagementSectionModel> page) {
    bool failed = false;
    try {
        auto opening = WordsImportModal::openModal();
        co_await std::move(opening);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("user_words_management")).error(QStringLiteral("Opening the import failed"), e);
        failed = true;
    }
    // Shown after the catch and only if the section still exists; a modal that opened and was
    // closed normally leaves failed at false.
    if (failed && page) toastServicePod().showErrorToast(settings_support::text(AppError::kUnknownKey));
}

QCoro::Task<void> confirmResetFromPage(QPointer<DataManagementSectionModel> page, bool all) {
    const ResetKeys keys = resetKeys(all);
    bool failed = false;
    try {
        // The callback captures page and all by value, since it runs later than this statement. It
        // starts the reset and does not wait for it, so the catch below deals with the modal
        // alone; the reset reports its own outcome.
        auto asking = ConfirmationModal::openModal(
            keys.confirm, [page, all] { [[maybe_unused]] auto running = resetFromPage(page, all); },
            ModalRouteName::confirmWordsReset, {.prompt = keys.prompt, .promptDescription = keys.promptDescription});
        co_await std::move(asking);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("user_words_management")).error(QStringLiteral("Opening the confirmation failed"), e);
        failed = true;
    }
    if (failed && page) toastServicePod().showErrorToast(settings_support::text(AppError::kUnknownKey));
}

}  // namespace

void DataManagementSectionModel::readResetCurrentLabel() {
    // When the pair cannot be read or formatted, the label becomes an empty string and the section
    // can still be built.
    resetCurrentLabel_ = guarded(log_, QStringLiteral("Reading the current pair"), [] {
        const QString pair = LanguagePairX::formatDisplayText(settings_support::currentPair(),
                                                              [](const QString& key) { return settings_support::text(key); });
        return settings_support::text(QStringLiteral("userPreferences.dataManagement.resetCurrent.label"), {pair});
    }, QString());
}

DataManagementSectionModel::DataManagementSectionModel(QObject* parent) : QObject(parent) {
    readResetCurrentLabel();
    followInterfaceLanguage(this, [this] {
        // The label is stored, not computed on reading, so it must be renewed before the signal
        // makes QML fetch it.
        readResetCurrentLabel();
        emit resetCurrentLabelChanged();
    });
    guarded(log_, QStringLiteral("Following the operations"), [this] {
        connect(&userWordsManagementViewModelProvider(), &UserWordsManagementViewModel::stateChanged, this,
                &DataManagementSectionModel::busyChanged);
    });
}

bool DataManagementSectionModel::busy() const {
    return guarded(log_, QStringLiteral("Reading the state"), [] {
        // Serves the display only and falls back to not busy. The view model makes its own test of
        // the state, so a wrong answer here cannot start two operations at once.
        return userWordsManagementViewModelProvider().state() != DataManagementState::idle;
    }, false);
}

void DataManagementSectionModel::exportWords() {
    settings_support::selectionClick();
    // The QPointer is made while this is certainly alive and turns null when the section is
    // destroyed.
    guarded(log_, QStringLiteral("Exporting the terms"),
            [this] { [[maybe_unused]] auto running = exportFromPage(QPointer<DataManagementSectionModel>(this)); });
}

void DataManagementSectionModel::openImport() {
    settings_support::selectionClick();
    guarded(log_, QStringLiteral("Opening the import"),
            [this] { [[maybe_unused]] auto running = openImportFromPage(QPointer<DataManagementSectionModel>(this)); });
}

void DataManagementSectionModel::resetCurrent() {
    settings_support::selectionClick();
    guarded(log_, QStringLiteral("Asking to reset the deck"), [this] {
        // The flag false travels through the confirmation to resetFromPage(), so the question, the
        // operation and the final toast concern the same reset. resetAll() passes true along the
        // same path.
        [[maybe_unused]] auto running = confirmResetFromPage(QPointer<DataManagementSectionModel>(this), false);
    });
}

void DataManagementSectionModel::resetAll() {
    guarded(log_, QStringLiteral("Asking to reset everything"), [this] {
        [[maybe_unused]] auto running = confirmResetFromPage(QPointer<DataManagementSectionModel>(this), true);
    });
}

}  // namespace tavirol
