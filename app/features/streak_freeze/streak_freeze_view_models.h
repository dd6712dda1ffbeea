#pragma once
// The view models of the streak-freeze pages and sheet: what each view shows, computed
// from the freeze client, the studied days and the clock, and their actions (pay, start
// anew, continue, buy) with busy flags that keep a second tap from starting a second call.
#include "features/streak_freeze/streak_freeze_ports.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

// The toast text of a refusal.
QString streakFreezeMessageOf(StreakFreezeFailure failure);

// The repair page: hours left (whole minutes rounded up to hours, 1 to 99, computed once
// when the deadline is given), the price, whether paying is possible, and the actions.
class StreakRepairPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int pageKey MEMBER pageKey_ NOTIFY changed)
    Q_PROPERTY(QVariantList gapDays READ gapDays WRITE setGapDays NOTIFY changed)
    Q_PROPERTY(int lostStreakLength MEMBER lostStreakLength_ NOTIFY changed)
    Q_PROPERTY(int lessons MEMBER lessons_ NOTIFY changed)
    Q_PROPERTY(QDateTime deadline READ deadline WRITE setDeadline NOTIFY changed)
    Q_PROPERTY(int hoursLeft READ hoursLeft NOTIFY changed)
    Q_PROPERTY(int price READ price NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit StreakRepairPageModel(QObject* parent = nullptr);

    // ceil(whole minutes / 60), limited to 1..99.
    static int hoursLeftOf(std::int64_t secondsLeft);

    QVariantList gapDays() const { return dayList(gap_); }
    void setGapDays(const QVariantList& days);
    QDateTime deadline() const { return deadline_; }
    void setDeadline(const QDateTime& deadline);
    int hoursLeft() const { return hoursLeft_; }
    int price() const;
    QString priceText() const;
    bool canPay() const;
    bool busy() const { return busy_; }

    // Repairs with treats: on success the page gives way to the saved page (no sound); a
    // refusal toasts its text (a closed window also closes the page); any other failure
    // toasts the offline text. Busy is cleared afterwards.
    Q_INVOKABLE void pay();
    // Notes "new" for the gap and closes the page.
    Q_INVOKABLE void startNew();

signals:
    void changed();

private:
    QCoro::Task<void> payTask();

    std::shared_ptr<StreakFreezeActions> actions_;
    int pageKey_ = 0;
    std::vector<std::int64_t> gap_;
    int lostStreakLength_ = 0;
    int lessons_ = 0;
    QDateTime deadline_;
    int hoursLeft_ = 1;
    bool beforeDeadline_ = false;
    bool busy_ = false;
};

// The saved page: the week from today - 6 to today with each day's kind, the freezes left.
class StreakFreezeSavedPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int pageKey MEMBER pageKey_ NOTIFY changed)
    Q_PROPERTY(QVariantList savedDays READ savedDays WRITE setSavedDays NOTIFY changed)
    Q_PROPERTY(bool repaired MEMBER repaired_ NOTIFY changed)
    Q_PROPERTY(int savedCount READ savedCount NOTIFY changed)
    Q_PROPERTY(int freezesLeft READ freezesLeft NOTIFY changed)
    // {label, day, kind ("studied", "frozen", "today", "missed"), frosting}, oldest first
    Q_PROPERTY(QVariantList week READ week NOTIFY changed)
public:
    explicit StreakFreezeSavedPageModel(QObject* parent = nullptr);

    QVariantList savedDays() const { return dayList({saved_.begin(), saved_.end()}); }
    void setSavedDays(const QVariantList& days);
    // The number of days saved now, at least 1.
    int savedCount() const { return std::max<int>(1, static_cast<int>(saved_.size())); }
    int freezesLeft() const;
    QVariantList week() const;

    Q_INVOKABLE void proceed();

signals:
    void changed();

private:
    std::shared_ptr<StreakFreezeActions> actions_;
    std::optional<DaySet> studied_;
    int pageKey_ = 0;
    DaySet saved_;
    bool repaired_ = false;
};

// The info sheet: held of maximum (0 of 2 without a status), the price, whether buying is
// possible, and the purchase.
class StreakFreezeInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int held READ held NOTIFY changed)
    Q_PROPERTY(int maxHeld READ maxHeld NOTIFY changed)
    Q_PROPERTY(int price READ price NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(bool full READ full NOTIFY changed)
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY changed)
    Q_PROPERTY(bool buyEnabled READ buyEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit StreakFreezeInfoModel(QObject* parent = nullptr);

    int held() const;
    int maxHeld() const;
    int price() const;
    QString priceText() const;
    bool full() const { return held() >= maxHeld(); }
    bool canBuy() const;
    // The buy button takes a press: buying possible, not full, not busy.
    bool buyEnabled() const { return canBuy() && !full() && !busy_; }
    bool busy() const { return busy_; }

    // Buys one freeze: a refusal toasts its text, any other failure the offline text; busy
    // is cleared afterwards. Success shows nothing: the new status updates the counts.
    Q_INVOKABLE void buy();

signals:
    void changed();

private:
    QCoro::Task<void> buyTask();

    std::shared_ptr<StreakFreezeActions> actions_;
    bool busy_ = false;
};

}  // namespace tavirol
