#pragma once
// How much of an item is on screen: its rectangle in the window, cut by every clipping
// ancestor and by the window, as a fraction of its area. VisibilityDetector reports the
// fraction on every change (checked once a frame); VisibleCheckWidget.qml turns it into
// the visible and hidden actions with a threshold in percent.
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol {

namespace Visibility {

// The part of `item` left inside every clip rectangle (all in one coordinate system), as
// a fraction of the item's area; 0 for an empty item.
double visibleFraction(const QRectF& item, const std::vector<QRectF>& clips);
// The rule of the visible and hidden actions: visible when fraction × 100 is above the
// threshold (so exactly at the threshold counts as hidden).
bool countsAsVisible(double fraction, double thresholdPercent);

}  // namespace Visibility

class VisibilityDetector : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double visibleFraction READ visibleFraction NOTIFY visibleFractionChanged)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY reported)
public:
    explicit VisibilityDetector(QQuickItem* parent = nullptr);

    double visibleFraction() const { return fraction_; }
    double threshold() const { return threshold_; }
    void setThreshold(double t);
    bool isShown() const { return shown_; }
    // Measures now (the detector also measures once a frame by itself).
    Q_INVOKABLE void check();

signals:
    void visibleFractionChanged();
    void thresholdChanged();
    // Every change of the fraction: `shown` by the threshold rule.
    void reported(bool shown, double fraction);

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    double measure() const;
    void askForFrame();
    double fraction_ = -1;  // nothing reported yet
    double threshold_ = 0;
    bool shown_ = false;
    QMetaObject::Connection frameConnection_;
};

}  // namespace tavirol
