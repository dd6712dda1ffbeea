#pragma once
// The application's folders, the few shared folders and files under them, and sharing a
// file or a link through the share sheet.
//
// On the desktop: the temporary folder is "<system temp>/<application name>" (it may be
// emptied by the system), the application-support folder is the application's local data
// folder, and the documents folder is "documents" inside it. All come from
// QStandardPaths, so pointing HOME, the XDG variables and TMPDIR elsewhere moves them.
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
#include <optional>
#include <vector>

namespace tavirol {

class UnsafePathNameError : public AppError {
public:
    explicit UnsafePathNameError(const QString& name);
};

class FileSystemService {
public:
    static inline const QString kDefaultShareSubject = QStringLiteral("Tavirol Words Export");

    // Base folders, created when missing. Throw std::runtime_error when they cannot be.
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
};

extern const Pod<FileSystemService> fileSystemServicePod;

}  // namespace tavirol
