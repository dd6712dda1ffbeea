#pragma once
// A clock that moves only when the test advances it; waits fire in order of their moments.
#include "platform/widget_clock.h"

#include <QPointer>
#include <vector>

namespace tavirol::widget::test {

class FakeWidgetClock final : public WidgetClock {
public:
    explicit FakeWidgetClock(QDateTime now = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) : now_(std::move(now)) {}

    QDateTime now() const override { return now_; }
    void after(qint64 ms, QObject* context, std::function<void()> fire) override {
        waits_.push_back({now_.addMSecs(std::max<qint64>(ms, 0)), QPointer<QObject>(context), std::move(fire), order_++});
    }

    void set(const QDateTime& now) { now_ = now; }
    // Moves the clock by `ms`, firing each wait that falls due at its own moment.
    void advance(qint64 ms) {
        const QDateTime end = now_.addMSecs(ms);
        for (;;) {
            auto next = waits_.end();
            for (auto it = waits_.begin(); it != waits_.end(); ++it)
                if (it->due <= end && (next == waits_.end() || it->due < next->due ||
                                       (it->due == next->due && it->order < next->order)))
                    next = it;
            if (next == waits_.end()) break;
            Wait wait = std::move(*next);
            waits_.erase(next);
            now_ = wait.due;
            if (wait.context) wait.fire();
        }
        now_ = end;
    }
    qsizetype pendingWaits() const { return static_cast<qsizetype>(waits_.size()); }

private:
    struct Wait {
        QDateTime due;
        QPointer<QObject> context;
        std::function<void()> fire;
        quint64 order;
    };
    QDateTime now_;
    std::vector<Wait> waits_;
    quint64 order_ = 0;
};

}  // namespace tavirol::widget::test
