/*
 * Loads the week's progress and turns it into chart values for the view. CourseWeekProgressSource
 * joins the daily goal with the current course's lessons, and WeekProgressStepModel puts the
 * result in place of its placeholder. A load starts on construction and again on each change of
 * the learning time, so loads can overlap and a generation counter lets only the newest one store
 * its result. The getters derive their values from progress_ on each read, using WeekChartGeometry
 * for heights and animation times.
 */
#include "features/flashcards_learning_result/week_progress_model.h"

#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning_result/course_lessons_reader.h"
#include "services/i18n/localized_dates.h"
#include "services/logger/logger_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/components/stats/learning_goal_sheet.h"
#include "shared/helpers/guarded_clock.h"
#include "shared/services/learning_goal_provider/learning_goal_provider.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>

namespace tavirol {

namespace {

DevLogger& weekProgressModelLog() {
    static DevLogger l(QStringLiteral("FlashcardsLearningResult"));
    return l;
}

}  // namespace

QCoro::Task<WeekProgress> CourseWeekProgressSource::load() {
    // Stays empty when no learning time is set, and the week is then computed without a goal.
    std::optional<std::int64_t> goal;
    if (const auto time = onboardingLearningTimePod().value()) {
        goal = LearningStatsCalculations::dailyWordsGoal(LearningGoal::monthlyWordsTarget(*time));
    }
    const std::optional<CourseLessonsQuery> query = CourseLessonsQuery::current();
    // Without a current course the week is computed from no lessons instead of failing, and the
    // goal is still passed along.
    if (!query) co_return LearningStatsCalculations::weekProgress(goal, clockPod().now(), {});
    auto reading = CourseLessonsReader::weekProgress(*query, goal);
    WeekProgress progress = co_await reading;
    co_return progress;
}

const Pod<WeekProgressSource> weekProgressPod([] { return std::make_shared<CourseWeekProgressSource>(); });

namespace WeekChartGeometry {

// Starting from 1 keeps wordHeight from dividing by zero in a week without words or goal. Counting
// the goal in keeps its line inside the bar area: a goal of 40 over a best day of 35 gives 40.
std::int64_t topValue(const WeekProgress& progress) {
    std::int64_t top = std::max<std::int64_t>(1, progress.dailyWordsGoal.value_or(0));
    for (const WeekDay& day : progress.days) top = std::max(top, day.total());
    return top;
}

// An area of 190 leaves 160 for the bars, so with a top value of 40 one word is 4 high. An area
// lower than the space for the totals gives 0, not a negative height.
double wordHeight(double areaHeight, const WeekProgress& progress) {
    return std::max(0.0, areaHeight - kTotalsSpace) / static_cast<double>(topValue(progress));
}

// Each bar starts 0.06 after the one before and grows for 0.7, and dividing by 1.06 fits seven
// bars into 0 to 1. Position 0 runs from 0 to about 0.66 and position 6 from about 0.34 to exactly
// 1. An eighth bar would run past 1, so a longer week needs another divisor.
std::pair<double, double> growInterval(int position) {
    return {0.06 * position / 1.06, (0.06 * position + 0.7) / 1.06};
}

// Covers the last 0.2 of the bar's growth before scaling and ends together with it: position 0
// fades from about 0.47 to 0.66.
std::pair<double, double> fadeInterval(int position) {
    return {(0.06 * position + 0.5) / 1.06, (0.06 * position + 0.7) / 1.06};
}

// At 4 per word, 3 new words are 12 high and show no count of their own, while 4 words reach the
// minimum of 16 and do, provided the day has reviewed words too.
bool showsInnerCount(const DayWords& words, double partHeight) {
    return words.newWords > 0 && words.reviewed > 0 && partHeight >= kMinInnerPart;
}

}  // namespace WeekChartGeometry

QString weekdayShortName(QDate date) {
    return StringExt::capitalize(LocalizedDates::formatSkeleton(date, QStringLiteral("E")));
}

WeekProgress placeholderWeek(QDate today) {
    WeekProgress p;
    p.days.push_back(WeekDay{QDateTime(today, QTime(0, 0)), DayWords{}});
    return p;
}

WeekProgressStepModel::WeekProgressStepModel(QObject* parent)
    : QObject(parent), progress_(placeholderWeek(guardedNow(weekProgressModelLog()).toLocal().date())) {
    try {
        // A changed learning time alters the goal, so the whole week is computed again.
        connect(&onboardingLearningTimePod(), &OnboardingLearningTime::changed, this,
                [this] { [[maybe_unused]] QCoro::Task<void> reloading = load(); });
    } catch (const std::exception& e) {
        // Without the learning goal the week still shows, without following goal changes.
        weekProgressModelLog().warning(QStringLiteral("The learning goal cannot be followed: ") + QString::fromUtf8(e.what()));
    }
    [[maybe_unused]] QCoro::Task<void> loading = load();
}

// The generation is taken before the await. If the goal changes while load 1 waits, load 2 raises
// generation_ to 2 and the late result of load 1 is dropped. A load that fails leaves the week
// shown so far in place.
QCoro::Task<void> WeekProgressStepModel::load() {
    QPointer<WeekProgressStepModel> self(this);
    const std::uint64_t generation = ++generation_;
    std::shared_ptr<WeekProgressSource> source = weekProgressPod.get();
    std::optional<WeekProgress> progress;
    try {
        auto loading = source->load();
        progress = co_await loading;
    } catch (const std::exception& e) {
        weekProgressModelLog().warning(QStringLiteral("Loading the week's progress failed: ") + QString::fromUtf8(e.what()));
    }
    // The self check must come first, because generation_ is a member and cannot be read once the
    // model is gone.
    if (!self || generation != generation_ || !progress) co_return;
    progress_ = std::move(*progress);
    loaded_ = true;
    ++revision_;
    emit changed();
}

void WeekProgressStepModel::setBarAreaHeight(double h) {
    // Setting the same height again emits nothing, which spares the view from rereading all its
    // properties.
    if (h == barAreaHeight_) return;
    barAreaHeight_ = h;
    emit changed();
}

// Fewer than seven days, as in the placeholder, select the "since start" wording.
QString WeekProgressStepModel::headerKey() const {
    return progress_.days.size() == 7 ? QStringLiteral("learning_results.week_progress.words_total")
                                      : QStringLiteral("learning_results.week_progress.words_since_start");
}

// Uses the same word height as the bars, so the line meets a bar that just reaches the goal: 20
// words at 4 each put it at 80. Without a goal the offset is 0.
double WeekProgressStepModel::goalLineOffset() const {
    return static_cast<double>(goal()) * WeekChartGeometry::wordHeight(barAreaHeight_, progress_);
}

QVariantList WeekProgressStepModel::days() const {
    QVariantList list;
    const double word = WeekChartGeometry::wordHeight(barAreaHeight_, progress_);
    // The size is cast before 1 is subtracted, so an empty week gives -1 and the loop does not
    // run. The last entry is marked as today, which requires the days to be in order with the
    // newest at the end.
    const int last = static_cast<int>(progress_.days.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const WeekDay& day = progress_.days[static_cast<std::size_t>(i)];
        const double newHeight = static_cast<double>(day.words.newWords) * word;
        const double reviewedHeight = static_cast<double>(day.words.reviewed) * word;
        const auto grow = WeekChartGeometry::growInterval(i);
        const auto fade = WeekChartGeometry::fadeInterval(i);
        list.append(QVariantMap{
            {QStringLiteral("label"), weekdayShortName(day.date.date())},
            {QStringLiteral("isToday"), i == last},
            {QStringLiteral("total"), static_cast<int>(day.total())},
            {QStringLiteral("newWords"), static_cast<int>(day.words.newWords)},
            {QStringLiteral("reviewed"), static_cast<int>(day.words.reviewed)},
            {QStringLiteral("newHeight"), newHeight},
            {QStringLiteral("reviewedHeight"), reviewedHeight},
            {QStringLiteral("newInner"), WeekChartGeometry::showsInnerCount(day.words, newHeight)},
            {QStringLiteral("reviewedInner"), WeekChartGeometry::showsInnerCount(day.words, reviewedHeight)},
            {QStringLiteral("growStart"), grow.first},
            {QStringLiteral("growEnd"), grow.second},
            {QStringLiteral("fadeStart"), fade.first},
            {QStringLiteral("fadeEnd"), fade.second}});
    }
    return list;
}

QString WeekProgressStepModel::bestDayName() const {
    const auto best = progress_.bestDay();
    return best ? weekdayShortName(best->date.date()) : QString();
}

int WeekProgressStepModel::bestDayTotal() const {
    const auto best = progress_.bestDay();
    return best ? static_cast<int>(best->total()) : 0;
}

QString WeekProgressStepModel::tipKey() const {
    const auto tip = progress_.tip();
    if (!tip) return {};
    switch (*tip) {
        case WeekTip::everyDay: return QStringLiteral("learning_results.week_progress.tip_every_day");
        case WeekTip::newRecord: return QStringLiteral("learning_results.week_progress.tip_new_record");
        case WeekTip::oneMoreBeatsRecord: return QStringLiteral("learning_results.week_progress.tip_one_more");
        case WeekTip::someDays: return QStringLiteral("learning_results.week_progress.tip_some");
        case WeekTip::notYet: return QStringLiteral("learning_results.week_progress.tip_not_yet");
    }
    return {};
}

// Must branch the same way as tipCount, since both serve the same text. A goal met on 3 of 7 days
// gives the arguments 3 and 7 with the count 7, while "tip_not_yet" takes the goal for both.
QStringList WeekProgressStepModel::tipArgs() const {
    if (progress_.tip() == WeekTip::notYet) return {QString::number(goal())};
    return {QString::number(progress_.goalDays()), QString::number(progress_.days.size())};
}

int WeekProgressStepModel::tipCount() const {
    return progress_.tip() == WeekTip::notYet ? goal() : static_cast<int>(progress_.days.size());
}

// Nothing is reloaded here; a new learning time reaches the chart through the connection made in
// the constructor.
void WeekProgressStepModel::editGoal() {
    [[maybe_unused]] QCoro::Task<void> sheet = LearningGoalSheet::show(appNavigationPod());
}

}  // namespace tavirol
