/*
 * Serves two kinds of picture to QML through image URLs: symbols rendered from SVG resources, and
 * picture files cropped to rounded squares. A symbol request splits its id into name and colour,
 * takes the SVG text from a process-wide cache, colours it and renders it at the wanted size. A
 * rounded request decodes the file path that sourceFor encoded and always answers with a square.
 */
#include "symbol_images.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QSvgRenderer>

namespace tavirol::widget {

SymbolImages::SymbolImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

QByteArray SymbolImages::svgOf(const QString& name) {
    // Each file is read once per process.
    static QMutex mutex;
    static QHash<QString, QByteArray> loaded;
    // Qt may ask a provider for images from several threads, so the lookup, the read and the
    // insert happen under one lock.
    const QMutexLocker locker(&mutex);
    if (const auto found = loaded.constFind(name); found != loaded.constEnd()) return found.value();
    QByteArray bytes;
    // A name with a slash is not opened. It is remembered with empty bytes, as is a file that
    // can't be read, so neither is tried again.
    if (!name.contains(QLatin1Char('/'))) {
        QFile file(QStringLiteral(":/TavirolWidget/icons/") + name + QStringLiteral(".svg"));
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    }
    loaded.insert(name, bytes);
    return bytes;
}

QImage SymbolImages::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString name = id.section(QLatin1Char('?'), 0, 0);
    const QString colour = id.section(QLatin1Char('?'), 1);
    QByteArray svg = svgOf(name);
    // Changes this call's own copy; the cached text keeps "currentColor" for the next colour.
    if (!colour.isEmpty()) svg.replace("currentColor", colour.toLatin1());
    QSvgRenderer renderer(svg);
    if (svg.isEmpty() || !renderer.isValid()) {
        // A missing picture leaves its place empty.
        QImage empty(1, 1, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        if (size) *size = empty.size();
        return empty;
    }
    // With one side given, the huge bound on the other lets the given side decide: a 24x24 symbol
    // asked for at width 48 becomes 48x48.
    QSize target = renderer.defaultSize() * 3;
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = renderer.defaultSize().scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        target = renderer.defaultSize().scaled(requestedSize.width(), 1 << 20, Qt::KeepAspectRatio);
    else if (requestedSize.height() > 0)
        target = renderer.defaultSize().scaled(1 << 20, requestedSize.height(), Qt::KeepAspectRatio);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (size) *size = image.size();
    return image;
}

}  // namespace tavirol::widget

namespace tavirol::widget {

RoundedPictures::RoundedPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString RoundedPictures::sourceFor(const QString& file) {
    // Encoding turns "/" and "?" in the path into %2F and %3F, so the whole path stays one piece
    // of the URL.
    return QStringLiteral("image://rounded/") + QString::fromLatin1(QUrl::toPercentEncoding(file));
}

QImage RoundedPictures::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QImage picture(QUrl::fromPercentEncoding(id.toLatin1()));
    const int side = requestedSize.width() > 0 ? requestedSize.width() : 330;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!picture.isNull()) {
        // Fills the square and centres the overflow: at side 330 a 400x200 picture becomes 660x330
        // and is drawn from x = -165, losing 165 pixels on the left and right. The corner radius
        // is then 54.
        const QImage filled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath corners;
        const qreal radius = side * kRadiusShare;
        corners.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
        painter.setClipPath(corners);
        painter.drawImage(QPointF((side - filled.width()) / 2.0, (side - filled.height()) / 2.0), filled);
    }
    if (size) *size = image.size();
    return image;
}

}  // namespace tavirol::widget
