/*
 * Stands in for the backend, the pages, the sound and the streak data, so that a test runs the
 * freeze logic and the calendar without them. A test scripts the answers through public fields,
 * installs the fakes, and afterwards reads the counters and the recorded pages. Where the code
 * under test has to be caught halfway, a closed gate holds a refresh or a shown page until the
 * test opens it. A gate has to be closed before the call that should wait.
 */
#pragma once
// Fakes of the streak-freeze seams: the freeze client with scripted answers, the pages
// (recorded, closed at once unless held), the sound, and the streak source of the views.
#include "base/errors/app_error.h"
#include "features/streak_calendar/streak_calendar_source.h"
#include "features/streak_freeze/streak_freeze_ports.h"

#include <QCoroSignal>
#include <QObject>
#include <functional>

namespace tavirol::test {

// A gate that a fake waits behind until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    bool closed = false;
    // The flag falls before the signal, since a waiter may resume inside the emit and pass the
    // gate again at once.
    void open() {
        closed = false;
        emit opened();
    }
    // An open gate lets the caller through without suspending; the flag is checked only once, on
    // entry.
    QCoro::Task<void> pass() {
        if (closed) co_await qCoro(this, &Gate::opened);
    }
signals:
    void opened();
};

class FakeStreakFreezeActions final : public StreakFreezeActions {
public:
    using DaysCall = std::function<std::vector<std::int64_t>(const std::vector<std::int64_t>&)>;

    bool switchedOn = true;
    std::optional<StreakFreezeStatus> currentStatus;
    StreakFreezeState currentState;
    // Set: the status and the state throw an AppError with this key.
    std::optional<QString> failWith;
    DaySet studied;
    // By default the call succeeds for all the days asked for; a test replaces it to return fewer
    // days or to throw.
    DaysCall onUse = [](const std::vector<std::int64_t>& days) { return days; };
    DaysCall onRepair = [](const std::vector<std::int64_t>& days) { return days; };
    std::function<void()> onBuy = [] {};
    Gate refreshGate;
    // Counted on entry, before a gate or a thrown refusal, so these are attempts and not
    // successes.
    int refreshes = 0, uses = 0, repairsByLessons = 0, repairsByTreats = 0, buys = 0, syncs = 0;
    std::vector<std::int64_t> lastUseDays;

    void setSwitchedOn(bool on) {
        switchedOn = on;
        emit changed();
    }

    bool isSwitchedOn() const override { return switchedOn; }
    std::optional<StreakFreezeStatus> status() const override {
        if (failWith) throw AppError("the freeze status cannot be read", *failWith);
        return currentStatus;
    }
    StreakFreezeState state() const override {
        if (failWith) throw AppError("the freeze state cannot be read", *failWith);
        return currentState;
    }
    QCoro::Task<void> refresh() override {
        ++refreshes;
        auto passing = refreshGate.pass();
        co_await passing;
    }
    QCoro::Task<std::vector<std::int64_t>> use(std::vector<std::int64_t> days) override {
        ++uses;
        lastUseDays = days;
        co_return onUse(days);
    }
    QCoro::Task<std::vector<std::int64_t>> repair(std::vector<std::int64_t> days, bool byLessons) override {
        ++(byLessons ? repairsByLessons : repairsByTreats);
        co_return onRepair(days);
    }
    QCoro::Task<void> buy() override {
        ++buys;
        onBuy();
        co_return;
    }
    // A copy: QCoro's task moves from a member returned as an lvalue.
    QCoro::Task<DaySet> studiedDays() override { co_return DaySet(studied); }
    QCoro::Task<void> syncTreats() override {
        ++syncs;
        co_return;
    }
};

class FakeStreakFreezePages final : public StreakFreezePages {
public:
    struct Shown {
        QString page;
        DaySet days;
        bool repaired = false;
        std::int64_t lessons = 0;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    Gate closeGate;  // closed: a shown page stays until the test opens the gate

    QCoro::Task<void> showSaved(DaySet days, bool repaired) override {
        // Recorded before the gate, so a test can see a page that is still open.
        shown.push_back({StreakFreezePageNames::saved, std::move(days), repaired, 0});
        auto passing = closeGate.pass();
        co_await passing;
    }
    QCoro::Task<void> showRepair(StreakFreezeRepair repair, std::int64_t lessons) override {
        // The days become a set, so comparing them ignores their order.
        shown.push_back({StreakFreezePageNames::repair, DaySet(repair.days.begin(), repair.days.end()), false, lessons});
        auto passing = closeGate.pass();
        co_await passing;
    }
};

class FakeStreakFreezeSound final : public StreakFreezeSound {
public:
    int plays = 0;
    void play() override { ++plays; }
};

class FakeStreakCalendarSource final : public StreakCalendarSource {
public:
    // Unset while the studied days are still loading; an empty set means there are none.
    std::optional<DaySet> studied;
    StreakFreezeState freeze;
    std::int64_t current = 0;
    std::int64_t best = 0;
    // Setting the fields tells nobody; this signal makes the listeners read them again.
    void update() { emit changed(); }

    std::optional<DaySet> studiedDays() const override { return studied; }
    StreakFreezeState freezeState() const override { return freeze; }
    std::int64_t currentStreak() const override { return current; }
    std::int64_t previousBest() const override { return best; }
};

}  // namespace tavirol::test
