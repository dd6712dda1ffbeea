/*
 * Tells a time that may be shifted: now() is the system clock plus a fixed offset, while waits
 * last their real length whatever the offset.
 */
#include "widget_clock.h"

#include <QTimer>

namespace tavirol::widget {

SystemWidgetClock::SystemWidgetClock(const QDateTime& startAt)
    : shiftMs_(startAt.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) {}

QDateTime SystemWidgetClock::now() const {
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + shiftMs_, Qt::UTC);
}

void SystemWidgetClock::after(qint64 ms, QObject* context, std::function<void()> fire) {
    // QTimer takes an int: longer waits are chained.
    constexpr qint64 kLongest = 24LL * 3600 * 1000;
    if (ms > kLongest) {
        // A wait of 60 hours runs as 24, 24 and 12; if `context` goes away, the chain ends there.
        QTimer::singleShot(static_cast<int>(kLongest), context, [this, ms, context, fire = std::move(fire)]() mutable {
            after(ms - kLongest, context, std::move(fire));
        });
        return;
    }
    // A negative wait is treated as zero and still fires from the event loop, not inside this
    // call.
    QTimer::singleShot(static_cast<int>(std::max<qint64>(ms, 0)), context, std::move(fire));
}

}  // namespace tavirol::widget
