#pragma once
// The decisions of StreakPawStage: which seven days its strip shows and how each is drawn
// (studied, frozen, missed, today, stamped today, ahead). The stage reads the current time
// whenever it lays the strip out.
#include "shared/services/streak_stats_calculations_service.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace tavirol {

enum class PawDayState { studied, frozen, missed, today, stampedToday, ahead };

namespace StreakPawStageDays {
// The strip: today and the six days after it, or, with a first weekday given, the
// Monday-to-Sunday week that holds today.
std::array<QDate, 7> week(QDate today, bool firstDayOfWeekGiven);
// Tested in order: today (stamped when asked to or studied), later than now, studied,
// frozen, missed.
PawDayState stateOf(QDate date, const QDateTime& now, const DaySet& studied, const DaySet& frozen, bool stampToday);
QString name(PawDayState state);
}  // namespace StreakPawStageDays

class StreakPawStageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool firstDayOfWeekGiven MEMBER firstDayOfWeekGiven_ NOTIFY inputsChanged)
    Q_PROPERTY(bool stampToday MEMBER stampToday_ NOTIFY inputsChanged)
    // Calendar day numbers.
    Q_PROPERTY(QVariantList studiedDays MEMBER studiedDays_ NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList frozenDays MEMBER frozenDays_ NOTIFY inputsChanged)
    // [{label, dayOfMonth, state}], one per day of the strip.
    Q_PROPERTY(QVariantList days READ days NOTIFY inputsChanged)
    Q_PROPERTY(int todayIndex READ todayIndex NOTIFY inputsChanged)
    Q_PROPERTY(bool todayStamped READ todayStamped NOTIFY inputsChanged)
public:
    explicit StreakPawStageModel(QObject* parent = nullptr);
    QVariantList days() const;
    int todayIndex() const;
    bool todayStamped() const;

signals:
    void inputsChanged();

private:
    static DaySet setOf(const QVariantList& list);
    bool firstDayOfWeekGiven_ = false;
    bool stampToday_ = false;
    QVariantList studiedDays_;
    QVariantList frozenDays_;
};

}  // namespace tavirol
