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
#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavirol {

class UnsafePathNameError : public std::invalid_argument {
public:
    explicit UnsafePathNameError(const QString& name);
};

class FileSystemService {
public:
    static inline const QString kDefaultShareSubject = QStringLiteral("Tavirol Words Export");

    // Base folders, created when missing. Throw std::runtime_error when they cannot be.
    static QString appTemporaryDirectory();
    static QString appSupportDirectory();
    static QString appDocumentsDirectory();
    static QCoro::Task<QString> getAppTemporaryDirectory();
    static QCoro::Task<QString> getAppSupportDirectory();
    static QCoro::Task<QString> getAppDocumentsDirectory();

    // "<temp>/termsAudios", created when missing.
    static QString termsAudioDirectory();
    static QCoro::Task<QString> getTermsAudioDirectory();
    // "<termsAudios>/<voice>", created when missing.
    static QString voiceDirectory(const QString& voiceName);
    static QCoro::Task<QString> getVoiceDirectory(QString voiceName);
    // "<temp>/termImagesThumbs", created when missing.
    static QString termsImagesThumbsDirectory();
    static QCoro::Task<QString> getTermsImagesThumbsDirectory();
    // "<termImagesThumbs>/<id>.webp"; the folder is created, the file only named.
    static QString termImageThumb(const QString& id);
    static QCoro::Task<QString> getTermImageThumb(QString id);
    // "<support>/audio_recordings", created when missing.
    static QString audioRecordingsDirectory();
    static QCoro::Task<QString> getAudioRecordingsDirectory();
    // "<audio_recordings>/<recording id>/<name>.tmp", created when missing.
    static QString recordingArtifactTempDirectory(std::int64_t recordingId, const QString& name);
    static QCoro::Task<QString> getRecordingArtifactTempDirectory(std::int64_t recordingId, QString name);

    // Deletes the folder with its content when it exists (logged either way).
    static QCoro::Task<void> deleteDirectory(QString path);
    static void deleteDirectorySync(const QString& path);
    // Deletes the voice's folder under the terms-audio folder.
    static QCoro::Task<void> deleteVoiceDirectory(QString voiceName);
    static void deleteVoiceDirectorySync(const QString& voiceName);
    // Deletes the direct entries of the terms-audio folder whose name, up to the first
    // "_", is one of the ids; answers how many were deleted. Stops at the first entry
    // that cannot be deleted and throws.
    static QCoro::Task<int> deleteTermsAudiosByIds(std::vector<std::int64_t> ids);
    static int deleteTermsAudiosByIdsSync(const std::vector<std::int64_t>& ids);

    // Shows the share sheet for the file. Failures are logged and shown as toasts, never
    // thrown; answers whether the file was handed over or the user dismissed the sheet.
    static QCoro::Task<bool> shareFile(QString filePath, QString subject = kDefaultShareSubject,
                                       std::optional<QString> text = std::nullopt);
    // shareFile with the default subject; false when the file is missing or the share
    // failed.
    static QCoro::Task<bool> saveOrShareFile(QString filePath);
    // Shows the share sheet for a link; when that fails the link goes to the clipboard.
    static QCoro::Task<void> shareUrl(QString url);

    // The anchor of the share sheet: a 1x1 rectangle at the centre of the first window,
    // or (0,0)-(1,1) when there is none or it reports no size.
    static QRectF defaultSharePositionOrigin();
    // The same rule for a given physical size and device pixel ratio.
    static QRectF sharePositionOriginFor(std::optional<QSizeF> physicalSize, double devicePixelRatio);

    // Refuses names that are not a single safe path segment.
    static const QString& checkedSegment(const QString& name);
};

}  // namespace tavirol
