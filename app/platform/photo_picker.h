#pragma once
// The platform photo picker: one picture from the camera or from the user's pictures.
//
// The desktop's camera captures one still with Qt Multimedia on the first video input and
// writes it as a JPEG into the "photos" folder of the temporary folder; a machine without a
// video input fails with the code "camera_unavailable". Its picture library is a file
// chooser for images, which the interface layer provides (setLibraryChooser); without one
// the library answers that the user backed out.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tavirol {

enum class PhotoSource { camera, library };
QString toString(PhotoSource source);  // "camera" / "library"

// A failure that the platform reports, with its code. A refusal for lack of permission
// carries a code ending "_access_denied" ("camera_access_denied", "photo_access_denied").
class PhotoPickerError : public AppError {
public:
    PhotoPickerError(QString code, const QString& message) : AppError(message), code_(std::move(code)) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

class PhotoPicker {
public:
    virtual ~PhotoPicker() = default;
    // The path of one picture of at most maxWidth by maxHeight pixels (larger ones are
    // scaled down, keeping their proportions), or none when the user backed out. Throws
    // PhotoPickerError.
    virtual QCoro::Task<std::optional<QString>> pickImage(PhotoSource source, int maxWidth, int maxHeight) = 0;
};

class DesktopPhotoPicker final : public PhotoPicker {
public:
    // Asks the user for an image file; its path, or none when the user backed out.
    using LibraryChooser = std::function<QCoro::Task<std::optional<QString>>()>;

    // `folder` receives captured and scaled pictures.
    explicit DesktopPhotoPicker(QString folder);
    void setLibraryChooser(LibraryChooser chooser) { chooser_ = std::move(chooser); }

    QCoro::Task<std::optional<QString>> pickImage(PhotoSource source, int maxWidth, int maxHeight) override;

    // A copy of the picture scaled to fit maxWidth by maxHeight as a JPEG in `folder`, or the
    // path itself when it fits already. Throws PhotoPickerError "invalid_image" when the file
    // is no picture.
    static QString fitted(const QString& path, const QString& folder, int maxWidth, int maxHeight);

private:
    QCoro::Task<std::optional<QString>> capture(int maxWidth, int maxHeight);

    QString folder_;
    LibraryChooser chooser_;
};

extern const Pod<PhotoPicker> photoPickerPod;

}  // namespace tavirol
