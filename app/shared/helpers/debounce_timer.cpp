/*
 * Builds the debounce timer from one single-shot QTimer and one stored callback. Each start
 * replaces both, so only the last call of a burst fires.
 */
#include "shared/helpers/debounce_timer.h"

#include <QTimer>

namespace tavirol {

namespace {

class QtDebounceTimer final : public DebounceTimer {
public:
    QtDebounceTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Emptied before the call, so the callback can start this timer again without
            // overwriting the function that is running.
            auto fire = std::exchange(fire_, {});
            if (fire) fire();
        });
    }
    void start(int ms, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(ms);
    }
    void cancel() override {
        timer_.stop();
        fire_ = {};
    }
    bool isPending() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

}  // namespace

std::unique_ptr<DebounceTimer> QtDebounceTimers::create() { return std::make_unique<QtDebounceTimer>(); }

const Pod<DebounceTimers> debounceTimersPod([] { return std::make_shared<QtDebounceTimers>(); });

}  // namespace tavirol
