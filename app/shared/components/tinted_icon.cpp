/*
 * Turns a picture file into a single-colour image at the pixel size it is shown at. The item's
 * setters store the value and ask for a repaint; paint then reads and tints the file afresh, so no
 * picture is kept between paints.
 */
#include "shared/components/tinted_icon.h"

#include "services/logger/logger_service.h"

#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>

namespace tavirol {

namespace {

const DevLogger& tintedIconLog() {
    static const DevLogger logger(QStringLiteral("tinted_icon"));
    return logger;
}

}  // namespace

QImage tintedPicture(const QString& path, const QSize& size, const QColor& color) {
    if (size.isEmpty()) return {};
    QImageReader reader(path);
    reader.setScaledSize(size);
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    // SourceIn keeps the picture's alpha and drops its colours: over a pixel of alpha 128, opaque
    // red becomes red at alpha 128.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(picture.rect(), color);
    return picture;
}

TintedIcon::TintedIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void TintedIcon::setSource(const QUrl& s) {
    if (s == source_) return;
    source_ = s;
    emit changed();
    update();
}

void TintedIcon::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit changed();
    update();
}

void TintedIcon::paint(QPainter* painter) {
    if (source_.isEmpty()) return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // In device pixels: a 24 by 24 item at ratio 2 reads a 48 by 48 picture, which stays sharp.
    const QSize box = (size() * dpr).toSize();
    // QImageReader takes paths, not URLs: qrc:/a/b.svg becomes :/a/b.svg.
    const QString path = source_.isLocalFile()                           ? source_.toLocalFile()
                         : source_.scheme() == QStringLiteral("qrc") ? QLatin1Char(':') + source_.path()
                                                                      : source_.toString();
    QImage picture = tintedPicture(path, box, color_);
    if (picture.isNull()) {
        // An item that has no size yet also gives a null picture; that is no read failure, so it
        // is not logged.
        if (!box.isEmpty()) tintedIconLog().warning(QStringLiteral("Cannot read the icon ") + source_.toString());
        return;
    }
    picture.setDevicePixelRatio(dpr);
    painter->drawImage(QRectF(QPointF(0, 0), size()), picture);
}

}  // namespace tavirol
