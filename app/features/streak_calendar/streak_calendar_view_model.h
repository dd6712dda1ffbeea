#pragma once
// The streak calendar screen's state: the header, the chips, the month card with its
// navigation, the milestone card and the activity grid, all recomputed from the streak
// source, the words per day and the clock whenever one of them changes.
#include "features/streak_calendar/streak_calendar_model.h"
#include "features/streak_calendar/streak_calendar_source.h"

#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class StreakCalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(int current READ current NOTIFY changed)
    Q_PROPERTY(QString hintKey READ hintKey NOTIFY changed)
    Q_PROPERTY(int hintCount READ hintCount NOTIFY changed)
    Q_PROPERTY(QString bestText READ bestText NOTIFY changed)
    Q_PROPERTY(int studiedCount READ studiedCount NOTIFY changed)
    Q_PROPERTY(QString studiedCountText READ studiedCountText NOTIFY changed)
    Q_PROPERTY(bool showFreezesChip READ showFreezesChip NOTIFY changed)
    Q_PROPERTY(QString freezesText READ freezesText NOTIFY changed)
    Q_PROPERTY(bool freezesInPlay READ freezesInPlay NOTIFY changed)
    // the month card
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(int shownMonthKey READ shownMonthKey NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    Q_PROPERTY(QVariantList monthCells READ monthCells NOTIFY changed)
    Q_PROPERTY(QStringList weekdayInitials READ weekdayInitials NOTIFY changed)
    // the milestone card
    Q_PROPERTY(int nextMilestone READ nextMilestone NOTIFY changed)
    Q_PROPERTY(QString laterMilestones READ laterMilestones NOTIFY changed)
    Q_PROPERTY(double milestoneProgress READ milestoneProgress NOTIFY changed)
    // the activity grid: per entry -1 (after today), 0 to 3 (level) or 4 (frozen)
    Q_PROPERTY(QVariantList recentEntries READ recentEntries NOTIFY changed)
    Q_PROPERTY(int recentDays READ recentDays NOTIFY changed)
    Q_PROPERTY(int recentWords READ recentWords NOTIFY changed)
    Q_PROPERTY(QString recentDaysText READ recentDaysText NOTIFY changed)
    Q_PROPERTY(QString recentWordsText READ recentWordsText NOTIFY changed)
    // {column, text} of the month labels under the grid
    Q_PROPERTY(QVariantList recentMonthLabels READ recentMonthLabels NOTIFY changed)

public:
    // Swipes faster than this (points per second) change the month.
    static constexpr double kSwipeVelocity = 200;

    explicit StreakCalendarViewModel(QObject* parent = nullptr);

    bool loaded() const { return studied_.has_value(); }
    int current() const { return static_cast<int>(current_); }
    QString hintKey() const;
    int hintCount() const;
    QString bestText() const;
    int studiedCount() const { return studied_ ? static_cast<int>(studied_->size()) : 0; }
    QString studiedCountText() const;
    bool showFreezesChip() const { return freeze_.maxHeld > 0; }
    QString freezesText() const;
    bool freezesInPlay() const { return freeze_.maxHeld >= 1 || !freeze_.frozenDays.empty(); }

    QString monthTitle() const;
    int shownMonthKey() const { return shown().year() * 12 + shown().month(); }
    bool canPrevious() const;
    bool canNext() const;
    QVariantList monthCells() const;
    QStringList weekdayInitials() const;
    QDate shown() const;

    int nextMilestone() const;
    QString laterMilestones() const;
    double milestoneProgress() const;

    QVariantList recentEntries() const;
    int recentDays() const;
    int recentWords() const;
    QString recentDaysText() const;
    QString recentWordsText() const;
    QVariantList recentMonthLabels() const;

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // A horizontal drag over the grid ended at this velocity: right goes back, left forward.
    Q_INVOKABLE void swipe(double velocity);
    // The freeze chip's tap: the streak-freeze info sheet.
    Q_INVOKABLE void openFreezeInfo();

signals:
    void changed();

private:
    void read();
    QDate currentMonth() const;
    QDate firstMonth() const;

    std::shared_ptr<StreakCalendarSource> source_;
    std::optional<DaySet> studied_;
    StreakFreezeState freeze_;
    std::int64_t current_ = 0;
    std::int64_t previousBest_ = 0;
    WordsByDay words_;
    QDate stored_;  // the first day of the month the user moved to
};

}  // namespace tavirol
