#pragma once
#include <QDateTime>
#include <QObject>
#include <functional>

namespace tavirol::widget {

// The time of the widget program and its waits.
class WidgetClock {
public:
    virtual ~WidgetClock() = default;
    virtual QDateTime now() const = 0;
    // Calls `fire` on the main thread once `ms` have passed, unless `context` is gone.
    virtual void after(qint64 ms, QObject* context, std::function<void()> fire) = 0;
};

// The system's clock, optionally started at another moment (it then runs on from there).
class SystemWidgetClock final : public WidgetClock {
public:
    SystemWidgetClock() = default;
    explicit SystemWidgetClock(const QDateTime& startAt);
    QDateTime now() const override;
    void after(qint64 ms, QObject* context, std::function<void()> fire) override;

private:
    qint64 shiftMs_ = 0;
};

}  // namespace tavirol::widget
