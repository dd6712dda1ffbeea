/*
 * Resolves the application's working folders, deletes entries below them, and passes files and
 * links to the share sheet. The temporary paths start at appTemporaryDirectory, which picks and
 * checks the base under a mutex; the getters then add one level at a time through
 * ensureTemporarySubfolder, while lasting folders go through ensureDir. Deletions end in
 * removeTree, which walks by open folder descriptors rather than by path text. The folder code
 * throws on failure, whereas the share coroutines keep the exception and hand it to a report
 * helper that logs it and shows a toast.
 */
#include "services/file_system/file_system_service.h"

#include "platform/clipboard.h"
#include "platform/share_sheet.h"
#include "platform/toast_presenter.h"
#include "services/logger/logger_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QStandardPaths>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavirol {

namespace {

// The umask can only take bits away from this mode, so a folder made with it never starts out open
// to group or others.
constexpr mode_t kPrivateFolderMode = 0700;

const DevLogger& fileSystemServiceLog() {
    static const DevLogger l(QStringLiteral("file_system"));
    return l;
}

// Callers copy errno into a local before building any text, because string allocation or another
// library call may overwrite it.
QString folderErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// mkpath makes all missing levels and also succeeds when the folder already exists, so this can be
// called repeatedly. The mode is left to the umask, unlike the mkdir calls with kPrivateFolderMode
// used for temporary folders.
QString ensureDir(const QString& path) {
    if (!QDir().mkpath(path)) throw FileSystemError(QStringLiteral("Cannot create directory: ") + path);
    return path;
}

QString appFolderName() {
    const QString name = QCoreApplication::applicationName();
    // An empty name would drop a level: the runtime path would become "<runtime>//tmp", and the
    // folder treated as the application's own would be the runtime folder itself.
    return name.isEmpty() ? QStringLiteral("tavirol") : name;
}

// Why the folder cannot hold this user's private files, or nothing when it can: it must
// be a directory itself (not a link to one), owned by the user, with no access for group
// or others.
std::optional<QString> privateFolderProblem(const QString& path) {
    struct stat st {};
    // lstat describes the entry itself; stat would describe a link's target, and the link test
    // below could never succeed.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        const int error = errno;
        return QStringLiteral("cannot be inspected (") + folderErrnoText(error) + QLatin1Char(')');
    }
    if (S_ISLNK(st.st_mode)) return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("is not a folder");
    if (st.st_uid != ::geteuid()) return QStringLiteral("is owned by another user");
    // 077 covers the read, write and search bits of group and others: 0700 & 077 is 0 and passes,
    // while 0750 & 077 is 050 and is refused.
    if ((st.st_mode & 077) != 0) {
        // 07777 strips the file type bits and base 8 prints the rest, so an st_mode of 040755 is
        // shown as "mode 0755".
        return QStringLiteral("is open to other users (mode 0%1)").arg(st.st_mode & 07777, 0, 8);
    }
    return std::nullopt;
}

// Makes the folder with mode 0700 when it is missing (mkdir never follows a link in its
// place), then checks what is there.
std::optional<QString> makePrivateFolder(const QString& path) {
    // EEXIST is not a failure here, since privateFolderProblem then judges whatever is already
    // there. mkdir makes one level only, so the parent must exist first.
    if (::mkdir(QFile::encodeName(path).constData(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        const int error = errno;
        return QStringLiteral("cannot be created (") + folderErrnoText(error) + QLatin1Char(')');
    }
    return privateFolderProblem(path);
}

// A folder under the temporary folder: made 0700 when missing; anything else in its place
// (a link, a file) is refused rather than written through.
QString ensureTemporarySubfolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        const int error = errno;
        throw FileSystemError(QStringLiteral("Cannot create directory: ") + path + QStringLiteral(" (") +
                              folderErrnoText(error) + QLatin1Char(')'));
    }
    // mkdir answers EEXIST for a file or a link as well, so the kind of entry is still unknown at
    // this point. With lstat a link to a folder does not count as a folder.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw FileSystemError(QStringLiteral("Not a folder (a link or a file is in its place): ") + path);
    }
    return path;
}

// Removes the entry `name` of the open folder `parentFd` with everything below it. A
// symbolic link is removed itself, never followed: each folder is opened with O_NOFOLLOW
// relative to its already-open parent, so a link swapped in on the way is not entered.
// Sets errno and answers false on the first failure.
bool removeEntryAt(int parentFd, const char* name) {
    // Without AT_REMOVEDIR this removes files and links but not folders, so success means the
    // entry was not a folder and the work is done.
    if (::unlinkat(parentFd, name, 0) == 0) return true;
    const int unlinkError = errno;
    // Linux answers EISDIR for a folder and POSIX names EPERM, so these two may mean a folder and
    // lead on to the walk. Another error, such as ENOENT or EACCES, is final and stays in errno
    // for the caller.
    if (unlinkError != EISDIR && unlinkError != EPERM) return false;
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Not a folder after all: the unlink's own reason is the one to tell.
        if (errno == ENOTDIR || errno == ELOOP) errno = unlinkError;
        return false;
    }
    // On success the stream owns fd and closedir closes it; only on failure must fd be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // Read the names first: removing while reading may skip entries.
    std::vector<QByteArray> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be zero before the loop.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Following "." would recurse into the same folder without end, and ".." would climb out
        // of the tree being deleted.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    bool ok = errno == 0;
    for (const QByteArray& child : names) {
        if (!ok) break;
        // The child is resolved against this open folder, so the stream must stay open until the
        // loop ends. One descriptor is held for each level of depth.
        ok = removeEntryAt(::dirfd(dir), child.constData());
    }
    // closedir may change errno, and the caller reads the reason from there.
    const int error = errno;
    ::closedir(dir);
    if (!ok) {
        errno = error;
        return false;
    }
    // This removes only an empty folder. If something was added after the names were read, it
    // fails and the folder stays.
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// Removes the file, link or folder tree at the path without following links.
void removeTree(const QString& path) {
    // cleanPath drops a trailing slash: "/x/tmp/" becomes "/x/tmp", giving parent "/x" and name
    // "tmp". With the slash left on, fileName() would be empty and there would be no entry to
    // remove.
    const QFileInfo info(QDir::cleanPath(path));
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = parentFd >= 0 && removeEntryAt(parentFd, name.constData());
    // Holds the reason from open or from removeEntryAt, whichever failed, before close can replace
    // it. It means nothing when ok is true.
    const int error = errno;
    if (parentFd >= 0) ::close(parentFd);
    if (!ok) {
        throw FileSystemError(QStringLiteral("Cannot delete ") + path + QStringLiteral(" (") + folderErrnoText(error) +
                              QLatin1Char(')'));
    }
}

// Whether a folder or a link (even a dangling one) is at the path: what deleteDirectory
// removes.
bool isFolderOrLink(const QString& path) {
    struct stat st {};
    // A plain file answers false, as does a path that cannot be inspected.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode));
}

}  // namespace

const Pod<FileSystemService> fileSystemServicePod([] { return std::make_shared<FileSystemService>(); });

UnsafePathNameError::UnsafePathNameError(const QString& name)
    : AppError("Unsafe file or folder name: \"" + name.toStdString() + "\"") {}

const QString& FileSystemService::checkedSegment(const QString& name) {
    // NUL matters because system calls stop at it: the name checked here and the name used on disk
    // would differ. The dot names are refused because they would point at the folder itself or its
    // parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        throw UnsafePathNameError(name);
    }
    // Hands back the caller's own string by reference, so the result must not outlive the
    // argument.
    return name;
}

// "$XDG_RUNTIME_DIR/<application name>/tmp" when the runtime folder is this user's
// private one, else "<cache location>/tmp". Chosen once; the reason a runtime folder that
// is set is passed over goes to the notes.
QString FileSystemService::preferredTemporaryDirectoryLocked(QStringList& notes) const {
    // The caller must hold temporaryMutex_, since this reads and writes the cached choice. The
    // early return also means the note about a refused runtime folder is made once, not on each
    // call.
    if (!preferredTemporary_.isEmpty()) return preferredTemporary_;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        std::optional<QString> problem;
        // A relative value would name a different folder whenever the working directory changed.
        if (QDir::isRelativePath(runtime)) {
            problem = QStringLiteral("is not an absolute path");
        } else if ((problem = privateFolderProblem(runtime)); !problem &&
                   ::access(QFile::encodeName(runtime).constData(), W_OK | X_OK) != 0) {
            problem = QStringLiteral("is not writable");
        }
        if (!problem) {
            preferredTemporary_ = runtime + QLatin1Char('/') + appFolderName() + QStringLiteral("/tmp");
            // Tells appTemporaryDirectory to make and check the parent as a private folder too,
            // instead of using a plain mkpath.
            preferredInRuntime_ = true;
            return preferredTemporary_;
        }
        notes.append(QStringLiteral("XDG_RUNTIME_DIR ") + runtime + QLatin1Char(' ') + *problem +
                     QStringLiteral("; the temporary folder goes to the cache folder"));
    }
    preferredTemporary_ = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tmp");
    return preferredTemporary_;
}

QString FileSystemService::makeFallbackTemporaryDirectoryLocked() const {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable buffer.
    // For example, "/tmp/tavirol-XXXXXX" may come back as "/tmp/tavirol-a1B2c3". The caller must
    // hold temporaryMutex_.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + appFolderName() + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        throw FileSystemError(QStringLiteral("Cannot create a private temporary folder in ") + QDir::tempPath() +
                              QStringLiteral(" (") + folderErrnoText(error) + QLatin1Char(')'));
    }
    const QString made = QFile::decodeName(pattern);
    if (const auto problem = privateFolderProblem(made)) {
        throw FileSystemError(QStringLiteral("The new temporary folder ") + made + QLatin1Char(' ') + *problem);
    }
    // Stored only after the check passed, so a throw above leaves the earlier value unchanged.
    // Once it is set, appTemporaryDirectory no longer tries the preferred folder.
    fallbackTemporary_ = made;
    return made;
}

QString FileSystemService::appTemporaryDirectory() const {
    // Notes are logged after the lock is let go: logging asks for this folder again.
    QStringList notes;
    QString folder;
    {
        // Choosing, checking and making happen under one lock, so two threads cannot each create a
        // fallback folder. std::mutex is not recursive: a call that came back here while the lock
        // is held would deadlock.
        std::lock_guard lock(temporaryMutex_);
        if (!fallbackTemporary_.isEmpty()) {
            folder = fallbackTemporary_;
            // A fallback that has vanished fails lstat and counts as a problem too. It is replaced
            // by a folder with a new random name, whereas a missing preferred folder is made again
            // at the same path.
            if (const auto problem = privateFolderProblem(folder)) {
                const QString gone = folder;
                folder = makeFallbackTemporaryDirectoryLocked();
                notes.append(QStringLiteral("The temporary folder ") + gone + QLatin1Char(' ') + *problem +
                             QStringLiteral("; using the new private folder ") + folder);
            }
        } else {
            const QString preferred = preferredTemporaryDirectoryLocked(notes);
            // For "/run/user/1000/tavirol/tmp" this is "/run/user/1000/tavirol". It has to exist
            // before makePrivateFolder runs on the last level, because that makes one level only.
            const QString parent = QFileInfo(preferred).absolutePath();
            std::optional<QString> problem;
            if (preferredInRuntime_) {
                // The application's own folder in the runtime folder: private like "tmp".
                if (const auto parentProblem = makePrivateFolder(parent)) {
                    problem = QStringLiteral("lies in ") + parent + QStringLiteral(", which ") + *parentProblem;
                }
            } else if (!QDir().mkpath(parent)) {
                problem = QStringLiteral("cannot be created (its folder ") + parent + QStringLiteral(" cannot be made)");
            }
            // Skipped when the parent was refused, so nothing is made inside a folder that failed
            // its check.
            if (!problem) problem = makePrivateFolder(preferred);
            if (problem) {
                folder = makeFallbackTemporaryDirectoryLocked();
                notes.append(QStringLiteral("Refused the temporary folder ") + preferred + QStringLiteral(": it ") + *problem +
                             QStringLiteral("; using the private folder ") + folder + QStringLiteral(" instead"));
            } else {
                folder = preferred;
            }
        }
    }
    for (const QString& note : notes) fileSystemServiceLog().warning(note);
    return folder;
}
QString FileSystemService::appSupportDirectory() const {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}
QString FileSystemService::appDocumentsDirectory() const {
    // mkpath makes the local data folder as well when it is missing, so appSupportDirectory need
    // not be called first.
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                     QStringLiteral("/documents"));
}
// Nothing is awaited, so the folder work is done on the calling thread. A FileSystemError is
// stored in the task and reaches whoever awaits it.
QCoro::Task<QString> FileSystemService::getAppTemporaryDirectory() const { co_return appTemporaryDirectory(); }

QString FileSystemService::termsAudioDirectory() const {
    return ensureTemporarySubfolder(appTemporaryDirectory() + QStringLiteral("/termsAudios"));
}

QString FileSystemService::voiceDirectory(const QString& voiceName) const {
    // A bad name throws before the voice's own folder is made, though the terms-audio folder above
    // it may already have been created.
    return ensureTemporarySubfolder(termsAudioDirectory() + QLatin1Char('/') + checkedSegment(voiceName));
}
QCoro::Task<QString> FileSystemService::getVoiceDirectory(QString voiceName) const { co_return voiceDirectory(voiceName); }

QString FileSystemService::termsImagesThumbsDirectory() const {
    return ensureTemporarySubfolder(appTemporaryDirectory() + QStringLiteral("/termImagesThumbs"));
}

QString FileSystemService::termImageThumb(const QString& id) const {
    // The suffix is part of what is checked: id "12" is tested as "12.webp". Doing this first
    // means a refused id creates no folder.
    const QString file = checkedSegment(id + QStringLiteral(".webp"));
    return termsImagesThumbsDirectory() + QLatin1Char('/') + file;
}

QString FileSystemService::audioRecordingsDirectory() const {
    // Kept under the support folder, so recordings do not disappear when the temporary folder is
    // emptied.
    return ensureDir(appSupportDirectory() + QStringLiteral("/audio_recordings"));
}

QString FileSystemService::recordingArtifactTempDirectory(std::int64_t recordingId, const QString& name) const {
    // Recording 5 with the name "wave" gives "audio_recordings/5/wave.tmp", and ensureDir makes
    // both missing levels. The id needs no check because its text holds only digits and perhaps a
    // minus sign.
    const QString folder = checkedSegment(name + QStringLiteral(".tmp"));
    return ensureDir(audioRecordingsDirectory() + QLatin1Char('/') + QString::number(recordingId) + QLatin1Char('/') +
                     folder);
}

void FileSystemService::deleteDirectorySync(const QString& path) const {
    // A regular file at the path is left alone and logged as a missing directory. When removal
    // fails, removeTree throws and the success line is not logged.
    if (isFolderOrLink(path)) {
        removeTree(path);
        fileSystemServiceLog().info(QStringLiteral("Deleted directory: ") + path);
    } else {
        fileSystemServiceLog().warning(QStringLiteral("Directory does not exist: ") + path);
    }
}
QCoro::Task<void> FileSystemService::deleteDirectory(QString path) const {
    deleteDirectorySync(path);
    co_return;
}

// The voice's folder is made when missing, as its getter does; when a link stands in its
// place, the link is removed and not what it points to.
void FileSystemService::deleteVoiceDirectorySync(const QString& voiceName) const {
    const QString path = termsAudioDirectory() + QLatin1Char('/') + checkedSegment(voiceName);
    // Without this step removeTree would throw for a voice that has no folder yet. EEXIST covers a
    // folder, a file or a link, and removeTree can handle each of them.
    if (::mkdir(QFile::encodeName(path).constData(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        throw FileSystemError(QStringLiteral("Cannot create directory: ") + path);
    }
    removeTree(path);
    fileSystemServiceLog().info(QStringLiteral("Deleted voice directory: ") + path);
}
QCoro::Task<void> FileSystemService::deleteVoiceDirectory(QString voiceName) const {
    deleteVoiceDirectorySync(voiceName);
    co_return;
}

int FileSystemService::deleteTermsAudiosByIdsSync(const std::vector<std::int64_t>& ids) const {
    // Ids are compared as text, so the match is exact: id 12 does not match a name that starts
    // with "012_".
    QSet<QString> idTexts;
    for (auto id : ids) idTexts.insert(QString::number(id));
    const QDir dir(termsAudioDirectory());
    int count = 0;
    // The whole list is read before the first deletion, so removing entries cannot disturb the
    // listing. The Hidden and System filters bring in dot files and special entries that a default
    // listing leaves out.
    const auto names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const qsizetype cut = name.indexOf(QLatin1Char('_'));
        // With id 12, "12_en.mp3" is cut to "12" and deleted, "123_en.mp3" gives "123" and is
        // kept, and a bare "12" is compared whole and deleted. "12.mp3" has no "_", so it is
        // compared as "12.mp3" and kept.
        if (!idTexts.contains(cut < 0 ? name : name.left(cut))) continue;
        removeTree(dir.filePath(name));
        ++count;
    }
    fileSystemServiceLog().info(QStringLiteral("Deleted ") + QString::number(count) + QStringLiteral(" audio files from temporary directory"));
    return count;
}
QCoro::Task<int> FileSystemService::deleteTermsAudiosByIds(std::vector<std::int64_t> ids) const {
    co_return deleteTermsAudiosByIdsSync(ids);
}

namespace {

// The outcomes of sharing, kept out of the coroutines (string literals inside coroutine
// handlers trip up GCC 12).
bool reportMissingFile(const QString& filePath) {
    fileSystemServiceLog().error(QStringLiteral("File does not exist: ") + filePath);
    toastPresenterPod().showTranslatedErrorToast(QStringLiteral("errors.file_not_found"));
    return false;
}

// A dismissed sheet answers true because the user chose it and nothing failed; only unavailable is
// an error with a toast.
bool reportShareStatus(ShareResultStatus status, const QString& fileName) {
    switch (status) {
    case ShareResultStatus::unavailable:
        fileSystemServiceLog().error(QStringLiteral("File download error: not found ") + fileName);
        toastPresenterPod().showErrorToast(QStringLiteral("No apps available to share file"));
        return false;
    case ShareResultStatus::dismissed:
        fileSystemServiceLog().info(QStringLiteral("User dismissed share dialog"));
        return true;
    case ShareResultStatus::success:
        fileSystemServiceLog().info(QStringLiteral("File shared successfully: ") + fileName);
        return true;
    }
    // Reached only by a value outside the three listed statuses, which then counts as not shared.
    return false;
}

void reportShareFileFailure(std::exception_ptr error) {
    // Rethrowing lets the handlers sort the stored exception by type. PlatformShareError must stay
    // ahead of the general handler, and it is the only case whose own text is shown to the user.
    // The pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const PlatformShareError& e) {
        fileSystemServiceLog().error(QStringLiteral("Platform Error: File download error"), e);
        toastPresenterPod().showErrorToast(QStringLiteral("Failed to share file: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        fileSystemServiceLog().wtf(QStringLiteral("Unknown error: File download error"), e);
        toastPresenterPod().showErrorToast(QStringLiteral("Failed to share file"));
    } catch (...) {
        fileSystemServiceLog().wtf(QStringLiteral("Unknown error: File download error"), LogError::object(QStringLiteral("unknown error")));
        toastPresenterPod().showErrorToast(QStringLiteral("Failed to share file"));
    }
}

QUrl parseShareLink(const QString& url) {
    // Strict mode rejects malformed text rather than repairing it. shareUrl calls this inside its
    // try, so the exception leads to the clipboard path and does not reach the caller.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isEmpty()) {
        throw std::invalid_argument("Invalid link: " + parsed.errorString().toStdString());
    }
    return parsed;
}

void reportShareUrlFailure(std::exception_ptr error, const QString& url) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        fileSystemServiceLog().wtf(QStringLiteral("Unknown error: Share error"), e);
    } catch (...) {
        fileSystemServiceLog().wtf(QStringLiteral("Unknown error: Share error"), LogError::object(QStringLiteral("unknown error")));
    }
    try {
        clipboardPod().setText(url);
    } catch (const std::exception& e) {
        fileSystemServiceLog().error(QStringLiteral("Could not copy the link"), e);
    }
    toastPresenterPod().showInfoToast(QStringLiteral("Deck link copied to clipboard"));
}

}  // namespace

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle while the share sheet is open.
QCoro::Task<bool> FileSystemService::shareFile(QString filePath, QString subject, std::optional<QString> text) const {
    const QString fileName = filePath.section(QLatin1Char('/'), -1);
    // Carries the exception out of the handler, so that the reporting runs as ordinary code after
    // the try block.
    std::exception_ptr failure;
    try {
        // False for a folder as well as for a missing path; a link to a regular file passes.
        if (!QFileInfo(filePath).isFile()) co_return reportMissingFile(filePath);
        QStringList files;
        files.append(filePath);
        auto sharing = shareSheetPod().shareFiles(files, subject, text, defaultSharePositionOrigin());
        const auto status = co_await std::move(sharing);
        co_return reportShareStatus(status, fileName);
    } catch (...) {
        failure = std::current_exception();
    }
    reportShareFileFailure(failure);
    co_return false;
}

QCoro::Task<bool> FileSystemService::saveOrShareFile(QString filePath) const {
    co_return co_await shareFile(filePath);
}

QCoro::Task<void> FileSystemService::shareUrl(QString url) const {
    std::exception_ptr failure;
    try {
        auto sharing = shareSheetPod().shareUri(parseShareLink(url), defaultSharePositionOrigin());
        co_await std::move(sharing);
        // Success leaves here, so the report below runs only with a stored exception.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    reportShareUrlFailure(failure, url);
}

QRectF FileSystemService::sharePositionOriginFor(std::optional<QSizeF> physicalSize, double devicePixelRatio) {
    const QRectF fallback(0, 0, 1, 1);
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios,
    // before the divisions below.
    if (!physicalSize || !(devicePixelRatio > 0)) return fallback;
    const double w = physicalSize->width() / devicePixelRatio;
    const double h = physicalSize->height() / devicePixelRatio;
    if (!(w > 0) || !(h > 0)) return fallback;
    // A physical size of 1600x1200 at ratio 2 is 800x600 logical, which gives x 399.5 and y 299.5.
    // The half steps put the middle of the 1x1 rectangle at (400, 300).
    return QRectF(w / 2 - 0.5, h / 2 - 0.5, 1, 1);
}

QRectF FileSystemService::defaultSharePositionOrigin() const {
    const auto windows = QGuiApplication::topLevelWindows();
    // The missing size alone selects the fallback rectangle, so the 0 passed as ratio is never
    // divided by.
    if (windows.isEmpty()) return sharePositionOriginFor(std::nullopt, 0);
    const QWindow* w = windows.first();
    const double dpr = w->devicePixelRatio();
    // QWindow reports a logical size, while the helper expects a physical one and divides by the
    // ratio again: 800x600 at ratio 2 goes in as 1600x1200 and is centred as 800x600.
    return sharePositionOriginFor(QSizeF(w->size()) * dpr, dpr);
}

}  // namespace tavirol
