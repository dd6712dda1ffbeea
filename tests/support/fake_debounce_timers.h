/*
 * Replaces real time with a number that only advance moves. A timer and its factory share a slot
 * holding the pending call: the timer fills or empties it, and advance looks through the slots for
 * what is due. The factory holds the slots weakly, so a destroyed timer drops out of the search.
 */
#pragma once
// Debounce timers on a hand-moved clock: advance(ms) fires every pending call whose time
// has come, in the order of their times.
#include "shared/helpers/debounce_timer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tavirol::test {

class ManualDebounceTimers final : public DebounceTimers {
public:
    struct Slot {
        bool pending = false;
        long long due = 0;
        std::function<void()> fire;
    };
    class Timer final : public DebounceTimer {
    public:
        Timer(ManualDebounceTimers* owner, std::shared_ptr<Slot> slot) : owner_(owner), slot_(std::move(slot)) {}
        ~Timer() override { cancel(); }
        void start(int ms, std::function<void()> fire) override {
            // Restarts are counted too. The new slot replaces a pending call, which then never
            // fires.
            ++owner_->starts;
            *slot_ = Slot{true, owner_->now + ms, std::move(fire)};
        }
        void cancel() override { *slot_ = Slot{}; }
        bool isPending() const override { return slot_->pending; }

    private:
        ManualDebounceTimers* owner_;
        std::shared_ptr<Slot> slot_;
    };

    std::unique_ptr<DebounceTimer> create() override {
        auto slot = std::make_shared<Slot>();
        slots_.push_back(slot);
        return std::make_unique<Timer>(this, slot);
    }

    void advance(long long ms) {
        const long long until = now + ms;
        for (;;) {
            std::shared_ptr<Slot> next;
            for (const auto& weak : slots_)
                if (auto s = weak.lock(); s && s->pending && s->due <= until && (!next || s->due < next->due)) next = s;
            if (!next) break;
            // The clock stands at the call's own time while it runs, so a restart inside it counts
            // from there. In advance(300) from 0, a call due at 100 that restarts with 150 fires
            // again at 250, ahead of one due at 300.
            now = next->due;
            // The call is moved out and the slot emptied before it runs; clearing afterwards would
            // wipe a restart made by the call itself.
            auto fire = std::move(next->fire);
            *next = Slot{};
            fire();
        }
        now = until;
    }

    long long now = 0;
    int starts = 0;

private:
    std::vector<std::weak_ptr<Slot>> slots_;
};

}  // namespace tavirol::test
