/*
 * Judges whether the device is compact by the first window's height, or the primary screen's when
 * no window gives a usable one.
 */
#include "shared/extensions/device_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tavirol {

namespace {

double firstViewLogicalHeight() {
    const auto windows = QGuiApplication::topLevelWindows();
    if (!windows.isEmpty()) {
        const QWindow* w = windows.first();
        const double dpr = w->devicePixelRatio();
        // Physical height divided by the ratio: the logical height.
        if (dpr > 0) return (w->height() * dpr) / dpr;
    }
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->size().height();
    return 0;
}

}  // namespace

const Pod<DeviceSize> deviceSizePod([] { return std::make_shared<DeviceSize>(); });

bool DeviceSize::isCompactDevice() const {
    std::lock_guard lock(mutex_);
    // The first call measures and stores the answer; later calls reuse it, so resizing the window
    // does not change it here.
    if (!compact_) compact_ = isCompactHeight(firstViewLogicalHeight());
    return *compact_;
}

}  // namespace tavirol
