#pragma once
// A one-colour icon of the host's assets drawn in a colour of the theme: the picture's
// shape (its alpha) filled with `color`. Used where an icon sits on a coloured surface
// and must take that surface's foreground colour. A picture that cannot be read leaves
// the box empty and a line in the log.
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The picture at `path` read at `size` (vector pictures rendered at that size), every
// pixel given `color` while keeping its alpha; a null image when it cannot be read.
QImage tintedPicture(const QString& path, const QSize& size, const QColor& color);

class TintedIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit TintedIcon(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QUrl source() const { return source_; }
    void setSource(const QUrl& s);
    QColor color() const { return color_; }
    void setColor(const QColor& c);

signals:
    void changed();

private:
    QUrl source_;
    QColor color_ = Qt::black;
};

}  // namespace tavirol
