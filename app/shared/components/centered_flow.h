#pragma once
// CenteredFlow: lays its visible children out in rows like a flow, left to right, a new row
// whenever the next child does not fit the width, and centres each row on its own. The
// height follows the rows (implicitHeight).
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

namespace CenteredRows {
// The top-left corner of each item of `sizes` in rows of at most `width`, `spacing` between
// items and rows; an item wider than the width has a row of its own.
QList<QPointF> place(const QList<QSizeF>& sizes, double width, double spacing);
// The height the rows of `place` take.
double height(const QList<QSizeF>& sizes, double width, double spacing);
}  // namespace CenteredRows

class CenteredFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
public:
    explicit CenteredFlow(QQuickItem* parent = nullptr);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);
    double spacing_ = 0;
};

}  // namespace tavirol
