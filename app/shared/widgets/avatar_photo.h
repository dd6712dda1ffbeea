#pragma once
// The user's photo drawn in a circle, covering its box, in grey scale when asked. The
// picture is fetched through the QML engine's network access, so it shares its cache.
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace tavirol {

class AvatarPhoto : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool greyscale READ greyscale WRITE setGreyscale NOTIFY greyscaleChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Another user's picture: only a web address (isLoadableOthersPicture) is fetched; any
    // other leaves the photo empty, so the caller's stand-in shows.
    Q_PROPERTY(bool othersPicture READ othersPicture WRITE setOthersPicture NOTIFY othersPictureChanged)
public:
    explicit AvatarPhoto(QQuickItem* parent = nullptr);
    ~AvatarPhoto() override;

    QUrl source() const { return source_; }
    void setSource(const QUrl& url);
    bool greyscale() const { return greyscale_; }
    void setGreyscale(bool on);
    bool othersPicture() const { return othersPicture_; }
    void setOthersPicture(bool on);
    // True once a picture is loaded; false while loading, without a source or after a failure.
    bool ready() const { return !image_.isNull(); }
    // True while a picture is being fetched.
    bool loading() const { return loading_; }

    void paint(QPainter* painter) override;

protected:
    // The first load waits until every property is set.
    void componentComplete() override;

signals:
    void sourceChanged();
    void greyscaleChanged();
    void readyChanged();
    void loadingChanged();
    void othersPictureChanged();

private:
    void load();
    void setImage(QImage image);
    void setLoading(bool on);

    QUrl source_;
    bool greyscale_ = false;
    bool othersPicture_ = false;
    bool loading_ = false;
    QImage image_;
    QImage grey_;
    QPointer<QNetworkReply> reply_;
};

}  // namespace tavirol
