#include "shared/extensions/device_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <mutex>

namespace tavirol {

namespace {

std::mutex flagMutex;
std::optional<bool> compactFlag;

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

bool DeviceSize::isCompactDevice() {
    std::lock_guard lock(flagMutex);
    if (!compactFlag) compactFlag = isCompactHeight(firstViewLogicalHeight());
    return *compactFlag;
}

void DeviceSize::setCompactForTesting(std::optional<bool> compact) {
    std::lock_guard lock(flagMutex);
    compactFlag = compact;
}

}  // namespace tavirol
