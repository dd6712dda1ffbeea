#pragma once
// Paints the activity grid: one rounded cell per day, weeks as columns (oldest on the
// left), Monday at the top; entries -1 (after today) are not drawn, 0 to 3 are levels and
// 4 a frozen day. Repaints only when the entries or the cell width change.
#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class StreakRecentPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(double cellWidth READ cellWidth WRITE setCellWidth NOTIFY cellWidthChanged)
public:
    static constexpr double kGap = 2;
    static constexpr double kRowStep = 13;
    static constexpr double kCellHeight = 11;

    explicit StreakRecentPainter(QQuickItem* parent = nullptr);

    QVariantList entries() const { return entries_; }
    void setEntries(const QVariantList& entries);
    double cellWidth() const { return cellWidth_; }
    void setCellWidth(double width);

    static QColor colorOf(int entry);
    void paint(QPainter* painter) override;

signals:
    void entriesChanged();
    void cellWidthChanged();

private:
    QVariantList entries_;
    double cellWidth_ = 10;
};

}  // namespace tavirol
