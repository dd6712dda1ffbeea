#pragma once
// The application's folders, the few shared folders and files under them, and sharing a
// file or a link through the share sheet.
//
// On the desktop the application-support folder is the application's local data folder
// and the documents folder is "documents" inside it (both from QStandardPaths, so pointing
// HOME and the XDG variables elsewhere moves them).
//
// The temporary folder is private to the user, never a machine-wide folder that another
// user could read or create first: "$XDG_RUNTIME_DIR/<application name>/tmp" when
// XDG_RUNTIME_DIR names a folder of this user that only this user can open (a directory,
// not a link, owned by the user, nothing for group or others), else "<cache location>/tmp".
// Missing levels are made with mode 0700. A folder found in its place that is a link, not
// a directory, owned by another user or open to group or others is refused (logged): a
// freshly made "<system temp>/<application name>-XXXXXX" (mkdtemp, 0700) serves instead for
// the life of the service. The folders made under the temporary folder are 0700 too, and an
// entry in their place that is not a real directory is refused with FileSystemError.
//
// Deleting never follows a symbolic link: a link met on the way, the given folder
// included, is removed itself and what it points to stays untouched.
//
// Names that come from outside data (voice names, ids, artifact names) must be single
// path segments: an empty name, ".", "..", or one holding "/", "\" or NUL is refused with
// UnsafePathNameError, so nothing is created or deleted outside its folder.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tavirol {

class UnsafePathNameError : public AppError {
public:
    explicit UnsafePathNameError(const QString& name);
};

// A folder that cannot be made, used or deleted.
class FileSystemError : public AppError {
public:
    using AppError::AppError;
};

class FileSystemService {
public:
    static inline const QString kDefaultShareSubject = QStringLiteral("Tavirol Words Export");

    // Base folders, created when missing. Throw FileSystemError when they cannot be.
    // The temporary folder is checked on each call: one that went missing (the system may
    // empty it) is made again, one that was replaced is refused as described above.
    QString appTemporaryDirectory() const;
    QString appSupportDirectory() const;
    QString appDocumentsDirectory() const;
    QCoro::Task<QString> getAppTemporaryDirectory() const;

    // "<temp>/termsAudios", created when missing.
    QString termsAudioDirectory() const;
    // "<termsAudios>/<voice>", created when missing.
    QString voiceDirectory(const QString& voiceName) const;
    QCoro::Task<QString> getVoiceDirectory(QString voiceName) const;
    // "<temp>/termImagesThumbs", created when missing.
    QString termsImagesThumbsDirectory() const;
    // "<termImagesThumbs>/<id>.webp"; the folder is created, the file only named.
    QString termImageThumb(const QString& id) const;
    // "<support>/audio_recordings", created when missing.
    QString audioRecordingsDirectory() const;
    // "<audio_recordings>/<recording id>/<name>.tmp", created when missing.
    QString recordingArtifactTempDirectory(std::int64_t recordingId, const QString& name) const;

    // Deletes the folder with its content when it exists (logged either way).
    QCoro::Task<void> deleteDirectory(QString path) const;
    void deleteDirectorySync(const QString& path) const;
    // Deletes the voice's folder under the terms-audio folder.
    QCoro::Task<void> deleteVoiceDirectory(QString voiceName) const;
    void deleteVoiceDirectorySync(const QString& voiceName) const;
    // Deletes the direct entries of the terms-audio folder whose name, up to the first
    // "_", is one of the ids; answers how many were deleted. Stops at the first entry
    // that cannot be deleted and throws.
    QCoro::Task<int> deleteTermsAudiosByIds(std::vector<std::int64_t> ids) const;
    int deleteTermsAudiosByIdsSync(const std::vector<std::int64_t>& ids) const;

    // Shows the share sheet for the file. Failures are logged and shown as toasts, never
    // thrown; answers whether the file was handed over or the user dismissed the sheet.
    QCoro::Task<bool> shareFile(QString filePath, QString subject = kDefaultShareSubject,
                                std::optional<QString> text = std::nullopt) const;
    // shareFile with the default subject; false when the file is missing or the share
    // failed.
    QCoro::Task<bool> saveOrShareFile(QString filePath) const;
    // Shows the share sheet for a link; when that fails the link goes to the clipboard.
    QCoro::Task<void> shareUrl(QString url) const;

    // The anchor of the share sheet: a 1x1 rectangle at the centre of the first window,
    // or (0,0)-(1,1) when there is none or it reports no size.
    QRectF defaultSharePositionOrigin() const;
    // The same rule for a given physical size and device pixel ratio.
    static QRectF sharePositionOriginFor(std::optional<QSizeF> physicalSize, double devicePixelRatio);

    // Refuses names that are not a single safe path segment.
    static const QString& checkedSegment(const QString& name);

private:
    QString preferredTemporaryDirectoryLocked(QStringList& notes) const;
    QString makeFallbackTemporaryDirectoryLocked() const;

    mutable std::mutex temporaryMutex_;
    mutable QString preferredTemporary_;  // chosen on first use
    mutable bool preferredInRuntime_ = false;
    mutable QString fallbackTemporary_;   // set once the preferred folder was refused
};

extern const Pod<FileSystemService> fileSystemServicePod;

}  // namespace tavirol
