#include "shared/components/visibility_detector.h"

#include <QQuickWindow>

namespace tavirol {

namespace Visibility {

double visibleFraction(const QRectF& item, const std::vector<QRectF>& clips) {
    const double area = item.width() * item.height();
    if (area <= 0) return 0;
    QRectF left = item;
    for (const QRectF& c : clips) {
        left = left.intersected(c);
        if (left.isEmpty()) return 0;
    }
    return std::min(1.0, left.width() * left.height() / area);
}

bool countsAsVisible(double fraction, double thresholdPercent) { return fraction * 100 > thresholdPercent; }

}  // namespace Visibility

VisibilityDetector::VisibilityDetector(QQuickItem* parent) : QQuickItem(parent) {}

void VisibilityDetector::setThreshold(double t) {
    if (t == threshold_) return;
    threshold_ = t;
    emit thresholdChanged();
}

double VisibilityDetector::measure() const {
    QQuickWindow* w = window();
    if (!w || !isVisible() || !w->isVisible()) return 0;
    const QRectF self = mapRectToScene(QRectF(0, 0, width(), height()));
    std::vector<QRectF> clips{QRectF(0, 0, w->width(), w->height())};
    for (QQuickItem* p = parentItem(); p; p = p->parentItem()) {
        if (p->opacity() <= 0) return 0;
        if (p->clip()) clips.push_back(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())));
    }
    return Visibility::visibleFraction(self, clips);
}

void VisibilityDetector::check() {
    const double f = measure();
    if (f == fraction_) return;
    fraction_ = f;
    shown_ = Visibility::countsAsVisible(f, threshold_);
    emit visibleFractionChanged();
    emit reported(shown_, f);
}

// A change of place, size or visibility is measured in the next frame, once the frame's
// layouts have placed the item: a delegate that a positioner has not placed yet sits at its
// parent's corner, and measured there it could report itself shown for a moment.
void VisibilityDetector::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        disconnect(frameConnection_);
        if (data.window) {
            frameConnection_ = connect(data.window, &QQuickWindow::afterAnimating, this, &VisibilityDetector::check);
            data.window->update();
        }
    } else if (change == ItemVisibleHasChanged) {
        askForFrame();
    }
}

void VisibilityDetector::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    askForFrame();
}

void VisibilityDetector::askForFrame() {
    if (QQuickWindow* w = window()) w->update();
}

}  // namespace tavirol
