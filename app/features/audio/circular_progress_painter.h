#pragma once
// A filled pie of `progress` (0 to 1) in `color`: centred, as wide as the smaller side,
// from twelve o'clock clockwise, closed through the centre.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class CircularProgressPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit CircularProgressPainter(QQuickItem* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;
    // Draws the pie into a picture of the size (transparent elsewhere); what paint() draws.
    static QImage render(QSize size, double progress, const QColor& color);

signals:
    void progressChanged();
    void colorChanged();

private:
    static void draw(QPainter& painter, QSizeF size, double progress, const QColor& color);

    double progress_ = 0.0;
    QColor color_ = QColor(0xFF5976E8);
};

}  // namespace tavirol
