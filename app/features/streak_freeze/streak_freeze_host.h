#pragma once
// The streak-freeze host: whenever the home screen has been in view (more than half
// visible) for 900 ms while streak freezes are switched on, it checks the streak. Held
// freezes are spent on a recent gap without asking and the saved page says so; or a repair
// is offered: tried by lessons by itself (at most every 300 s per process, only after a
// studied day past the gap), else shown on the repair page at most once a calendar day per
// gap and never again once the user chose to start anew. One check runs at a time in the
// whole process.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "features/streak_freeze/streak_freeze_ports.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

// The process-wide part: the check-running flag and the time of the last automatic repair
// by lessons, which outlive hosts.
class StreakFreezeChecker {
public:
    static constexpr std::int64_t kLessonsRepairEverySeconds = 300;
    static inline const QString kRepairKeyPrefix = QStringLiteral("streak_repair:");
    static inline const QString kStartedAnew = QStringLiteral("new");

    bool isRunning() const { return running_; }

    // Runs one check unless one runs; `mounted` says whether the host is still there, and
    // is asked again after every wait. Failures are logged and end the check.
    static QCoro::Task<void> check(std::shared_ptr<StreakFreezeChecker> self, std::function<bool()> mounted);

    // The preference of a gap: its key, and the note that the user started anew.
    static QString repairKey(std::int64_t firstGapDay);
    static void startAnew(std::int64_t firstGapDay);

private:
    QCoro::Task<void> run(std::function<bool()> mounted);
    QCoro::Task<void> offerRepair(StreakFreezeRepair plan, DaySet studied, std::function<bool()> mounted);
    static QCoro::Task<void> showSaved(DaySet days, bool repaired);

    bool running_ = false;
    std::optional<Instant> lastLessonsRepair_;
    DevLogger log_{QStringLiteral("streak-freeze-host")};
};

extern const Pod<StreakFreezeChecker> streakFreezeCheckerPod;

// The host's view state, one per home screen: the visible value and the pending timer.
class StreakFreezeHostModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether more than half of the host is visible (the view reports it).
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    Q_PROPERTY(bool switchedOn READ switchedOn NOTIFY switchedOnChanged)
    Q_PROPERTY(bool checkPending READ checkPending NOTIFY checkPendingChanged)
public:
    static constexpr int kViewDelayMs = 900;

    explicit StreakFreezeHostModel(QObject* parent = nullptr);

    bool onScreen() const { return onScreen_; }
    void setOnScreen(bool value);
    bool switchedOn() const { return switchedOn_; }
    bool checkPending() const { return timer_.isActive(); }
    // The time in view before a check (tests shorten it).
    void setViewDelayMs(int ms) { timer_.setInterval(ms); }

signals:
    void onScreenChanged();
    void switchedOnChanged();
    void checkPendingChanged();
    // The timer fired and a check was asked for.
    void checkRequested();

private:
    void reconsider();
    void fire();

    bool onScreen_ = false;
    bool switchedOn_ = false;
    QTimer timer_;
    std::shared_ptr<StreakFreezeActions> actions_;
};

class StreakFreezeHost {
public:
    StreakFreezeHost() = delete;
    // Opens the streak-freeze info sheet (with a light haptic).
    static void showInfo();
};

}  // namespace tavirol
