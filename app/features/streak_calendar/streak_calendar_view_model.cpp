/*
 * Keeps the last values read from the streak source and the words per day, and works out the
 * displayed values from them each time QML reads a property. A change of the source, the words,
 * the language or the shown month ends in the one changed signal, which makes QML read them all
 * again. Month navigation writes only stored_; the title, the cells and the arrows go through
 * shown(), which fits that date to the range the calendar may show.
 */
#include "features/streak_calendar/streak_calendar_view_model.h"

#include "shared/helpers/guarded_clock.h"
#include "services/i18n/localized_dates.h"
#include "features/streak_calendar/words_by_day.h"
#include "features/streak_freeze/streak_freeze_host.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"

#include <QStringList>

namespace tavirol {

namespace {

const DevLogger& streakCalendarViewModelLog() {
    static const DevLogger logger(QStringLiteral("streak_calendar"));
    return logger;
}

// The present for the calendar; the system's time when the clock cannot be read.
Instant calendarNow() { return guardedNow(streakCalendarViewModelLog()); }

QDate firstOfMonth(QDate d) { return QDate(d.year(), d.month(), 1); }

// Today and blank get an empty key: they have no legend entry, and monthCells adds the word for
// today by itself.
QString legendKey(StreakDayKind kind) {
    switch (kind) {
    case StreakDayKind::studied: return QStringLiteral("streak_calendar.legend.studied");
    case StreakDayKind::frozen: return QStringLiteral("streak_calendar.legend.frozen");
    case StreakDayKind::missed: return QStringLiteral("streak_calendar.legend.missed");
    default: return {};
    }
}

}  // namespace

// The language is followed outside the try, so texts still refresh when the streak data can't be
// reached. source_ must be set before the first read(), which uses it without a test. After an
// exception the members not yet filled keep their initial values, and the screen reports itself as
// not loaded if no days were read.
StreakCalendarViewModel::StreakCalendarViewModel(QObject* parent) : QObject(parent) {
    followInterfaceLanguage(this, [this] { emit changed(); });
    try {
        source_ = streakCalendarSourcePod.get();
        connect(source_.get(), &StreakCalendarSource::changed, this, &StreakCalendarViewModel::read);
        read();
        wordsByDayPod().listen(this, [this](WordsByDay words) {
            words_ = std::move(words);
            emit changed();
        });
    } catch (const std::exception& e) {
        streakCalendarViewModelLog().error(QStringLiteral("The streak calendar could not follow its data"), e);
    }
}

// Copies all four values before the one signal, so a property read in answer to it never mixes old
// and new streak data.
void StreakCalendarViewModel::read() {
    studied_ = source_->studiedDays();
    freeze_ = source_->freezeState();
    current_ = source_->currentStreak();
    previousBest_ = source_->previousBest();
    emit changed();
}

QString StreakCalendarViewModel::hintKey() const {
    return current_ == 0 ? QStringLiteral("streak_calendar.start_streak")
                         : QStringLiteral("streak_calendar.more_days_to_milestone");
}

int StreakCalendarViewModel::hintCount() const {
    if (current_ == 0) return 0;
    // The milestone lies strictly above the streak, so the count is at least 1: a streak of 5
    // gives 7 - 5 = 2, and a streak of exactly 7 gives 14 - 7 = 7.
    return static_cast<int>(StreakCalendarModel::milestonesAfter(current_, 1).front() - current_);
}

QString StreakCalendarViewModel::bestText() const {
    return LocalizedDates::formatDecimal(std::max(current_, previousBest_));
}

QString StreakCalendarViewModel::studiedCountText() const { return LocalizedDates::formatDecimal(studiedCount()); }

QString StreakCalendarViewModel::freezesText() const {
    return QString::number(freeze_.held) + QStringLiteral(" / ") + QString::number(freeze_.maxHeld);
}

QDate StreakCalendarViewModel::currentMonth() const { return firstOfMonth(calendarNow().toLocal().date()); }

QDate StreakCalendarViewModel::firstMonth() const {
    return StreakCalendarModel::firstMonth(freeze_.frozenDays, calendarNow(), studied_.value_or(DaySet{}));
}

// Until the user moves, stored_ is invalid and the current month is shown, so a new month is
// picked up at the next read. The lower limit is applied here and not when storing, because the
// first month can change as studied or frozen days arrive.
QDate StreakCalendarViewModel::shown() const {
    const QDate first = firstMonth();
    const QDate stored = stored_.isValid() ? stored_ : currentMonth();
    return stored < first ? first : stored;
}

bool StreakCalendarViewModel::canPrevious() const { return shown() > firstMonth(); }
bool StreakCalendarViewModel::canNext() const { return shown() < currentMonth(); }

void StreakCalendarViewModel::previousMonth() {
    if (!canPrevious()) return;
    // Steps from the shown month, not from stored_, which may be invalid or before the first
    // month. Both are the first of a month, so adding months keeps the day at 1 and the
    // comparisons in canPrevious and canNext stay exact.
    stored_ = shown().addMonths(-1);
    emit changed();
}

void StreakCalendarViewModel::nextMonth() {
    if (!canNext()) return;
    stored_ = shown().addMonths(1);
    emit changed();
}

void StreakCalendarViewModel::swipe(double velocity) {
    // A velocity of exactly 200 either way does nothing. At the ends of the range the two methods
    // return without a change, so no limit is needed here.
    if (velocity > kSwipeVelocity) previousMonth();
    else if (velocity < -kSwipeVelocity) nextMonth();
}

void StreakCalendarViewModel::openFreezeInfo() { StreakFreezeHost::showInfo(); }

QString StreakCalendarViewModel::monthTitle() const {
    return LocalizedDates::capitalised(LocalizedDates::formatPattern(shown(), QStringLiteral("LLLL y")));
}

QVariantList StreakCalendarViewModel::monthCells() const {
    QVariantList out;
    const QDate month = shown();
    const bool currentShown = month == currentMonth();
    const auto& i18n = i18nServicePod();
    const auto cells =
        StreakCalendarModel::monthCells(month, freeze_.frozenDays, studied_.value_or(DaySet{}), calendarNow());
    for (const auto& c : cells) {
        // The label joins the date, the word for today and the word for the kind. A studied today
        // has the kind studied, so it gets all three parts.
        QStringList label{LocalizedDates::formatSkeleton(c.date, QStringLiteral("MMMMd"))};
        if (c.isToday) label << i18n.translate(QStringLiteral("streak_calendar.today"));
        if (const QString key = legendKey(c.kind); !key.isEmpty()) label << i18n.translate(key);
        // Today can also fill up the grid of a neighbouring month, so heroTarget asks for the
        // current month as well and marks a single cell.
        out.append(QVariantMap{{QStringLiteral("day"), c.date.day()},
                               {QStringLiteral("inMonth"), c.inMonth},
                               {QStringLiteral("kind"), toString(c.kind)},
                               {QStringLiteral("isToday"), c.isToday},
                               {QStringLiteral("linksBefore"), c.linksBefore},
                               {QStringLiteral("linksAfter"), c.linksAfter},
                               {QStringLiteral("heroTarget"), currentShown && c.isToday && c.inMonth},
                               {QStringLiteral("label"), label.join(QStringLiteral(", "))}});
    }
    return out;
}

QStringList StreakCalendarViewModel::weekdayInitials() const {
    QStringList out;
    for (int d = 1; d <= 7; ++d) out << LocaleContextExtension::trWeekName(i18nServicePod(), d).left(1);
    return out;
}

int StreakCalendarViewModel::nextMilestone() const {
    return static_cast<int>(StreakCalendarModel::milestonesAfter(current_, 1).front());
}

QString StreakCalendarViewModel::laterMilestones() const {
    const auto m = StreakCalendarModel::milestonesAfter(current_, 4);
    QStringList later;
    // Entry 0 is the milestone nextMilestone() shows, so the list starts at 1: a streak of 5
    // yields 7, 14, 30, 60 and the text "14, 30, 60".
    for (size_t i = 1; i < m.size(); ++i) later << QString::number(m[i]);
    return later.join(QStringLiteral(", "));
}

// Progress is measured from 0, not from the milestone last passed: 6 of 7 gives about 0.86, and
// reaching 7 drops it to 7 / 14 = 0.5. The divisor is never 0, since the lowest milestone is 3.
double StreakCalendarViewModel::milestoneProgress() const {
    return std::clamp(static_cast<double>(current_) / static_cast<double>(nextMilestone()), 0.0, 1.0);
}

QVariantList StreakCalendarViewModel::recentEntries() const {
    QVariantList out;
    const auto cells = StreakCalendarModel::recentCells(freeze_.frozenDays, studied_.value_or(DaySet{}), words_,
                                                        calendarNow());
    // Folds each cell into the one number StreakRecentPainter::colorOf understands; the frozen
    // test comes before the level, as a frozen cell would otherwise read as not studied.
    for (const auto& c : cells) out.append(!c ? -1 : (c->frozen ? 4 : c->level));
    return out;
}

int StreakCalendarViewModel::recentDays() const {
    return static_cast<int>(StreakCalendarModel::recentTotals(studied_.value_or(DaySet{}), words_, calendarNow()).first);
}

int StreakCalendarViewModel::recentWords() const {
    return static_cast<int>(
        StreakCalendarModel::recentTotals(studied_.value_or(DaySet{}), words_, calendarNow()).second);
}

QString StreakCalendarViewModel::recentDaysText() const { return LocalizedDates::formatDecimal(recentDays()); }
QString StreakCalendarViewModel::recentWordsText() const { return LocalizedDates::formatDecimal(recentWords()); }

QVariantList StreakCalendarViewModel::recentMonthLabels() const {
    const auto cells = StreakCalendarModel::recentCells(freeze_.frozenDays, studied_.value_or(DaySet{}), words_,
                                                        calendarNow());
    QVariantList out;
    int lastKept = -100;
    for (int column = 0; column < StreakCalendarModel::kRecentWeeks; ++column) {
        for (int row = 0; row < 7; ++row) {
            // The cells run week by week, so a month that begins on the Wednesday of the fourth
            // week is found at 3 * 7 + 2 = 23 and labels column 3. A week holds at most one first
            // of a month, hence the break below.
            const auto& c = cells[static_cast<size_t>(column * 7 + row)];
            if (!c || c->date.day() != 1) continue;
            if (column - lastKept > 2) {
                out.append(QVariantMap{{QStringLiteral("column"), column},
                                       {QStringLiteral("text"), LocalizedDates::formatSkeleton(c->date, QStringLiteral("MMM"))}});
                lastKept = column;
            }
            break;
        }
    }
    return out;
}

}  // namespace tavirol
