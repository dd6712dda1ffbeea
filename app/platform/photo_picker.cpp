/*
 * Turns a camera shot or a chosen file into the path of a picture within the asked size. pickImage
 * sends the camera to capture and the library through the chooser to fitted. capture writes a new
 * JPEG into folder_, while fitted may hand back the user's own file, so a result is not
 * necessarily a copy that may be deleted. Failures are thrown as PhotoPickerError and reach
 * whoever awaits the task.
 */
#include "platform/photo_picker.h"

#include <QCamera>
#include <QCoroSignal>
#include <QDir>
#include <QImageCapture>
#include <QImageReader>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QUuid>

namespace tavirol {

QString toString(PhotoSource source) {
    return source == PhotoSource::camera ? QStringLiteral("camera") : QStringLiteral("library");
}

const Pod<PhotoPicker> photoPickerPod;

namespace {
constexpr int kCameraTimeoutMs = 10000;

QString newJpegPath(const QString& folder) {
    if (!QDir().mkpath(folder)) throw PhotoPickerError(QStringLiteral("photo_failed"), QStringLiteral("No folder for photos"));
    // A fresh UUID as the name keeps a new picture from overwriting an earlier one.
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
}

QString writeJpeg(const QImage& image, const QString& folder) {
    const QString path = newJpegPath(folder);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(95);
    if (!writer.write(image))
        throw PhotoPickerError(QStringLiteral("photo_failed"), QStringLiteral("Could not write a photo: ") + writer.errorString());
    return path;
}

QImage scaledToFit(const QImage& image, int maxWidth, int maxHeight) {
    if (image.width() <= maxWidth && image.height() <= maxHeight) return image;
    // The tighter side decides the scale: 4000x3000 into 1000x1000 becomes 1000x750. Smaller
    // pictures returned above and are not enlarged.
    return image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

DesktopPhotoPicker::DesktopPhotoPicker(QString folder) : folder_(std::move(folder)) {}

QString DesktopPhotoPicker::fitted(const QString& path, const QString& folder, int maxWidth, int maxHeight) {
    QImageReader reader(path);
    // Turns the pixels by the orientation stored in the file, because the new JPEG is written from
    // the pixels alone.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead())
        throw PhotoPickerError(QStringLiteral("invalid_image"), QStringLiteral("Not a picture: ") + reader.errorString());
    // The size comes without decoding the pixels. A format that cannot tell it gives an invalid
    // size and goes on to the full read.
    if (size.isValid() && size.width() <= maxWidth && size.height() <= maxHeight) return path;
    const QImage image = reader.read();
    if (image.isNull())
        throw PhotoPickerError(QStringLiteral("invalid_image"), QStringLiteral("Not a picture: ") + reader.errorString());
    return writeJpeg(scaledToFit(image, maxWidth, maxHeight), folder);
}

QCoro::Task<std::optional<QString>> DesktopPhotoPicker::pickImage(PhotoSource source, int maxWidth, int maxHeight) {
    if (source == PhotoSource::camera) {
        auto capturing = capture(maxWidth, maxHeight);
        co_return co_await capturing;
    }
    if (!chooser_) co_return std::nullopt;
    auto choosing = chooser_();
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || chosen->isEmpty()) co_return std::nullopt;
    co_return fitted(*chosen, folder_, maxWidth, maxHeight);
}

QCoro::Task<std::optional<QString>> DesktopPhotoPicker::capture(int maxWidth, int maxHeight) {
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        throw PhotoPickerError(QStringLiteral("camera_unavailable"), QStringLiteral("This machine has no camera"));
    QCamera camera(inputs.front());
    QImageCapture still;
    QMediaCaptureSession session;
    session.setCamera(&camera);
    session.setImageCapture(&still);

    // Every outcome of the capture fires the timer at once; otherwise it fires at the time limit.
    std::optional<QImage> image;
    QString failure;
    QTimer timeout;
    timeout.setSingleShot(true);
    // The handlers hold references to this coroutine's locals, which stay alive across the await
    // below.
    QObject::connect(&still, &QImageCapture::imageCaptured, &still, [&](int, const QImage& captured) {
        image = captured;
        timeout.start(0);
    });
    QObject::connect(&still, &QImageCapture::errorOccurred, &still, [&](int, QImageCapture::Error, const QString& text) {
        failure = text;
        timeout.start(0);
    });
    QObject::connect(&camera, &QCamera::errorOccurred, &camera, [&](QCamera::Error, const QString& text) {
        failure = text;
        timeout.start(0);
    });
    QObject::connect(&still, &QImageCapture::readyForCaptureChanged, &still, [&](bool ready) {
        // Readiness can return after a shot, so a result or a failure already noted stops a second
        // capture.
        if (ready && !image && failure.isEmpty()) still.capture();
    });
    timeout.start(kCameraTimeoutMs);
    camera.start();
    if (still.isReadyForCapture()) still.capture();
    // An error raised inside camera.start() is not lost: even a timer of 0 ms fires from the event
    // loop, when the coroutine is already waiting here.
    co_await qCoro(&timeout, &QTimer::timeout);
    camera.stop();
    // A picture wins over an error text that came as well. After a plain timeout both are empty
    // and the general message is used.
    if (!image || image->isNull())
        throw PhotoPickerError(QStringLiteral("camera_failed"),
                               failure.isEmpty() ? QStringLiteral("The camera gave no picture") : failure);
    co_return writeJpeg(scaledToFit(*image, maxWidth, maxHeight), folder_);
}

}  // namespace tavirol
