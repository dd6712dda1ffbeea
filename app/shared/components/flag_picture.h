#pragma once
// FlagPicture: a local picture stretched to fill the item and clipped to rounded corners
// (flags are drawn 10:7 whatever the picture's own proportion). `ready` is false when
// the file cannot be read, so the caller can draw its badge instead.
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class FlagPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    explicit FlagPicture(QQuickItem* parent = nullptr);

    QUrl source() const { return source_; }
    void setSource(const QUrl& source);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    bool ready() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void readyChanged();

private:
    QUrl source_;
    qreal radius_ = 0;
    QImage image_;
};

}  // namespace tavirol
