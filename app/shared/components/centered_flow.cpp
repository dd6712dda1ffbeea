/*
 * Computes centred rows as plain geometry and applies them to the children of a Qt Quick item.
 * Added or removed children, changed sizes or visibility, a new width and new spacing each request
 * a polish, and updatePolish then does one layout pass before the frame. That pass measures the
 * shown children, places them and publishes the implicit height. Both public functions build their
 * rows through the same helper, so positions and height agree.
 */
#include "shared/components/centered_flow.h"

#include <algorithm>

namespace tavirol {

namespace {
// The rows as index ranges [first, last) with their widths and heights.
struct CenteredRow {
    int first = 0;
    int last = 0;
    double width = 0;
    double height = 0;
};

QList<CenteredRow> centeredRowsOf(const QList<QSizeF>& sizes, double width, double spacing) {
    QList<CenteredRow> rows;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF s = sizes.at(i);
        // A row that fits exactly is kept: with width 100 and spacing 10, two items of width 40
        // make 90, and a third would need 140, so it starts a new row. The isEmpty test also
        // guards last() on the first item.
        if (rows.isEmpty() || rows.last().width + spacing + s.width() > width) {
            rows.append(CenteredRow{i, i + 1, s.width(), s.height()});
            continue;
        }
        CenteredRow& row = rows.last();
        row.last = i + 1;
        row.width += spacing + s.width();
        row.height = std::max(row.height, s.height());
    }
    return rows;
}
}  // namespace

QList<QPointF> CenteredRows::place(const QList<QSizeF>& sizes, double width, double spacing) {
    QList<QPointF> out;
    double y = 0;
    for (const auto& row : centeredRowsOf(sizes, width, spacing)) {
        // Continuing those numbers, the full row starts at x = 5 and the lone third item at x =
        // 30.
        double x = (width - row.width) / 2;
        for (int i = row.first; i < row.last; ++i) {
            const QSizeF s = sizes.at(i);
            // Points are appended in input order, one for each size, which lets updatePolish match
            // them to children by index. A lower item is centred vertically within its row.
            out.append(QPointF(x, y + (row.height - s.height()) / 2));
            x += s.width() + spacing;
        }
        y += row.height + spacing;
    }
    return out;
}

double CenteredRows::height(const QList<QSizeF>& sizes, double width, double spacing) {
    const auto rows = centeredRowsOf(sizes, width, spacing);
    double h = 0;
    for (const auto& row : rows) h += row.height;
    // There is one gap fewer than there are rows, and the empty case must not yield a negative
    // gap.
    return rows.isEmpty() ? 0 : h + spacing * (rows.size() - 1);
}

CenteredFlow::CenteredFlow(QQuickItem* parent) : QQuickItem(parent) {}

void CenteredFlow::setSpacing(double spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    emit spacingChanged();
    polish();
}

void CenteredFlow::watch(QQuickItem* child) {
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged, &QQuickItem::visibleChanged})
        connect(child, signal, this, &QQuickItem::polish);
}

void CenteredFlow::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange && data.item) watch(data.item);
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange) polish();
    QQuickItem::itemChange(change, data);
}

void CenteredFlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the width decides the rows. The height often follows implicitHeight, so reacting to it
    // would request another pass after a layout.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void CenteredFlow::updatePolish() {
    QList<QQuickItem*> shown;
    QList<QSizeF> sizes;
    for (QQuickItem* child : childItems()) {
        // the repeater that makes the children is an item of its own, never laid out
        if (!child->isVisible() || child->inherits("QQuickRepeater")) continue;
        // Hidden children take no space, and the two lists stay parallel.
        shown.append(child);
        sizes.append(child->size());
    }
    const auto points = CenteredRows::place(sizes, width(), spacing_);
    for (int i = 0; i < shown.size(); ++i) shown.at(i)->setPosition(points.at(i));
    setImplicitHeight(CenteredRows::height(sizes, width(), spacing_));
}

}  // namespace tavirol
