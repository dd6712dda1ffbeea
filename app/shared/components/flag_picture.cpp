/*
 * Loads local pictures through a shared in-memory cache and paints them clipped to a rounded
 * frame. A changed source replaces the image at once, and readiness follows from whether that
 * image is null.
 */
#include "shared/components/flag_picture.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

namespace tavirol {

namespace {

// The few hundred flags are small; a screen of flags reads each file once.
QImage cachedImage(const QString& file) {
    static QCache<QString, QImage> cache(400);
    if (QImage* hit = cache.object(file)) return *hit;
    QImage image(file);
    // The cache owns the inserted object, hence the heap copy, which shares its pixels with the
    // returned image. Unreadable files are not cached, so a later request tries them again.
    if (!image.isNull()) cache.insert(file, new QImage(image));
    return image;
}

}  // namespace

FlagPicture::FlagPicture(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void FlagPicture::setSource(const QUrl& source) {
    if (source == source_) return;
    const bool wasReady = ready();
    source_ = source;
    // A URL that is not a local file gives a null image, so ready() turns false.
    image_ = source.isLocalFile() ? cachedImage(source.toLocalFile()) : QImage();
    emit sourceChanged();
    if (wasReady != ready()) emit readyChanged();
    update();
}

void FlagPicture::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, radius_)) return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void FlagPicture::paint(QPainter* painter) {
    if (image_.isNull()) return;
    const QRectF frame(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(frame, radius_, radius_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(frame, image_);
}

}  // namespace tavirol
