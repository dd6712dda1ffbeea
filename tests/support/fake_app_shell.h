#pragma once
// Fakes of the application shell's platform layers: a lifecycle that reports what the test
// says, a store review that records its calls, and job timers that tick when told.
#include "platform/app_lifecycle.h"
#include "platform/store_review.h"
#include "shared/services/jobs_service.h"

#include <QStringList>
#include <map>
#include <stdexcept>

namespace tavirol::test {

class FakeAppLifecycle final : public AppLifecycle {
public:
    AppLifecycleState state() const override { return state_; }
    void report(AppLifecycleState s) {
        state_ = s;
        emit stateChanged(s);
    }

private:
    AppLifecycleState state_ = AppLifecycleState::resumed;
};

class FakeStoreReview final : public StoreReview {
public:
    bool available = true;
    bool failRequest = false;
    QStringList calls;
    QCoro::Task<bool> isAvailable() override {
        calls << QStringLiteral("isAvailable");
        co_return std::as_const(available);
    }
    QCoro::Task<void> requestReview() override {
        calls << QStringLiteral("requestReview");
        if (failRequest) throw std::runtime_error("review refused");
        co_return;
    }
    QCoro::Task<void> openStoreListing() override {
        calls << QStringLiteral("openStoreListing");
        co_return;
    }
};

// Timers that never fire by themselves: tick(name) fires the running timer of a job.
class FakeJobTimers final : public JobTimers {
public:
    struct Entry {
        std::chrono::microseconds interval{0};
        std::function<void()> onTick;
        bool alive = true;
    };
    class Handle final : public JobTimer {
    public:
        explicit Handle(std::shared_ptr<Entry> e) : entry_(std::move(e)) {}
        ~Handle() override { entry_->alive = false; }

    private:
        std::shared_ptr<Entry> entry_;
    };

    std::unique_ptr<JobTimer> startPeriodic(std::chrono::microseconds interval, std::function<void()> onTick) override {
        auto e = std::make_shared<Entry>(Entry{interval, std::move(onTick), true});
        started.push_back(e);
        return std::make_unique<Handle>(e);
    }
    // Fires every live timer once (in start order); returns how many fired.
    int tickAll() {
        int n = 0;
        auto copy = started;
        for (auto& e : copy) {
            if (e->alive) {
                e->onTick();
                ++n;
            }
        }
        return n;
    }
    int liveCount() const {
        int n = 0;
        for (const auto& e : started) n += e->alive ? 1 : 0;
        return n;
    }
    std::vector<std::shared_ptr<Entry>> started;
};

}  // namespace tavirol::test
