/*
 * Loads a picture from a local file, a resource or the network and paints it clipped to an
 * ellipse. Changes of source or of the othersPicture rule go through load(), which drops the old
 * picture and any running request before starting afresh. reply_ marks the one request whose
 * answer still counts.
 */
#include "shared/widgets/avatar_photo.h"

#include "shared/utils/others_picture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace tavirol {

AvatarPhoto::AvatarPhoto(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

// abort() emits finished at once, so the handler is disconnected first; otherwise it would run on
// an object being destroyed.
AvatarPhoto::~AvatarPhoto() {
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
    }
}

void AvatarPhoto::setSource(const QUrl& url) {
    if (url == source_) return;
    source_ = url;
    emit sourceChanged();
    load();
}

void AvatarPhoto::setGreyscale(bool on) {
    if (on == greyscale_) return;
    greyscale_ = on;
    emit greyscaleChanged();
    update();
}

void AvatarPhoto::setImage(QImage image) {
    // ready() is derived from image_, so it is sampled before the swap to tell whether it changed.
    const bool wasReady = ready();
    image_ = std::move(image);
    // The grey copy is made once per picture, so painting needs no conversion.
    grey_ = image_.isNull() ? QImage() : image_.convertToFormat(QImage::Format_Grayscale8);
    if (wasReady != ready()) emit readyChanged();
    update();
}

void AvatarPhoto::setLoading(bool on) {
    if (on == loading_) return;
    loading_ = on;
    emit loadingChanged();
}

void AvatarPhoto::setOthersPicture(bool on) {
    if (on == othersPicture_) return;
    othersPicture_ = on;
    emit othersPictureChanged();
    load();
}

void AvatarPhoto::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void AvatarPhoto::load() {
    if (reply_) {
        QNetworkReply* old = reply_;
        // Cleared before abort(), so the old request's handler sees a different reply_ and only
        // schedules its deletion.
        reply_.clear();
        old->abort();
    }
    setImage({});
    setLoading(false);
    // Setters that run before the component is complete stop here; componentComplete() loads
    // again.
    if (!isComponentComplete() || source_.isEmpty() || !source_.isValid()) return;
    if (othersPicture_ && !isLoadableOthersPicture(source_)) return;
    if (source_.isLocalFile() || source_.scheme() == QLatin1String("qrc")) {
        // QImage opens resources by ":/a.png", not by "qrc:/a.png".
        const QString path = source_.isLocalFile() ? source_.toLocalFile() : QLatin1Char(':') + source_.path();
        setImage(QImage(path));
        return;
    }
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* nam = engine ? engine->networkAccessManager() : nullptr;
    if (!nam) return;
    reply_ = nam->get(QNetworkRequest(source_));
    QNetworkReply* reply = reply_;
    setLoading(true);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != reply_) return;
        reply_.clear();
        if (reply->error() == QNetworkReply::NoError) setImage(QImage::fromData(reply->readAll()));
        setLoading(false);
    });
}

void AvatarPhoto::paint(QPainter* painter) {
    const QImage& img = greyscale_ ? grey_ : image_;
    if (img.isNull()) return;
    const QRectF box = boundingRect();
    // cover the box, cropping the longer side
    const QSizeF scaled = img.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
    // Centres the scaled picture. A 200x100 picture in a 50x50 box scales to 100x50 and starts at
    // x = 25 - 50 = -25, losing 25 at each side.
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                        scaled.height());
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    painter->drawImage(target, img);
}

}  // namespace tavirol
