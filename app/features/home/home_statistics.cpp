/*
 * Turns deck statistics, session statistics and the streak into ready-made values for the home
 * cards, and starts the actions behind them. Every source signal is relayed as the single
 * changed(), after which QML reads the getters again; they compute from the providers and inputs
 * on each call and fall back to zero or empty values while statistics are absent. Actions either
 * push a route or start a coroutine that runs on by itself. Lessons go through startLesson(),
 * which keeps a busy flag set while the cards are prepared. The ring painter is independent of the
 * model and draws only from its own properties.
 */
#include "features/home/home_statistics.h"

#include "core/navigation/app_navigation.h"
#include "features/home/stats_days_sheet.h"
#include "features/streak_calendar/streak_calendar_model.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "services/i18n/localized_dates.h"
#include "shared/components/lesson_engine.h"
#include "shared/components/stats/learning_goal_sheet.h"
#include "shared/helpers/guarded.h"

#include <QCoroSignal>
#include <QPainter>
#include <QPen>
#include <QVariantMap>
#include <algorithm>

namespace tavirol {

namespace HomeStatsViews {

// A share of 0.05 and a missing share both give 0.1, so a bar is still visible; hasData in
// miniBars() keeps the two cases apart.
double miniBarFraction(std::optional<double> share) {
    if (!share) return 0.1;
    return std::clamp(*share, 0.1, 1.0);
}

QVariantList miniBars(const std::vector<std::optional<double>>& shares) {
    QVariantList out;
    for (std::size_t i = 0; i < shares.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("fraction"), miniBarFraction(shares[i])},
                               {QStringLiteral("hasData"), shares[i].has_value()},
                               {QStringLiteral("last"), i + 1 == shares.size()}});
    return out;
}

// Converts whole percents to fractions, so 80 becomes 0.8. A step without a percentage keeps its
// place as an empty entry, so the bars stay in line with the steps.
std::vector<std::optional<double>> rememberedShares(const PeriodStats& p) {
    std::vector<std::optional<double>> out;
    for (const auto& t : p.stepTallies) {
        const auto percent = t.percent();
        out.push_back(percent ? std::optional<double>(double(*percent) / 100.0) : std::nullopt);
    }
    return out;
}

std::vector<std::optional<double>> timeShares(const PeriodStats& p) {
    std::vector<std::optional<double>> out;
    for (const auto& s : StatsDaysSheet::timeSteps(p)) out.push_back(s.share);
    return out;
}

}  // namespace HomeStatsViews

namespace {

// Pushes a route and completes once its page has left the page stacks.
QCoro::Task<void> pushAndWaitUntilClosed(QString name) {
    // The name is taken by value and so lives in the coroutine frame, where the lambda below can
    // refer to it across suspensions.
    auto& nav = appNavigationPod();
    if (!nav.pushNamed(name)) co_return;
    // Searches each stack from its top, the tab stack first, so the newest page of that name is
    // found. A key of 0 stands for no match.
    const auto findTop = [&nav, &name]() -> int {
        for (const auto* stack : {&nav.tabStack(), &nav.rootStack()})
            for (auto it = stack->rbegin(); it != stack->rend(); ++it)
                if (it->name == name) return it->key;
        return 0;
    };
    const int key = findTop();
    if (key == 0) co_return;
    // Matches the key and not the name, because another page with the same name could be open. The
    // signal also fires for unrelated navigation, hence the new test after each wake-up.
    const auto present = [&nav, key] {
        for (const auto* stack : {&nav.tabStack(), &nav.rootStack()})
            for (const auto& e : *stack)
                if (e.key == key) return true;
        return false;
    };
    while (present()) co_await qCoro(&nav, &AppNavigation::changed);
}

}  // namespace

// The two providers are children of the model and are deleted with it, while the inputs are shared
// and may outlive it.
HomeStatisticsModel::HomeStatisticsModel(QObject* parent)
    : QObject(parent),
      inputs_(homeStatsInputsPod.get()),
      deck_(new DeckStatsProvider(this)),
      sessions_(new SessionStatsProvider(this)) {
    connect(deck_, &DeckStatsProvider::changed, this, &HomeStatisticsModel::changed);
    connect(sessions_, &SessionStatsProvider::changed, this, &HomeStatisticsModel::changed);
    connect(inputs_.get(), &HomeStatsInputs::deckChanged, this, &HomeStatisticsModel::changed);
    connect(inputs_.get(), &HomeStatsInputs::preferencesChanged, this, &HomeStatisticsModel::changed);
    connect(inputs_.get(), &HomeStatsInputs::streakChanged, this, &HomeStatisticsModel::changed);
    // The texts are translated inside the getters, so a new locale needs only a fresh read.
    connect(&i18nServicePod(), &I18nService::localeChanged, this, &HomeStatisticsModel::changed);
}

// startLesson() holds its own reference to this flag and can read it after the model is gone.
HomeStatisticsModel::~HomeStatisticsModel() { *alive_ = false; }

// Inputs that cannot be read show an empty section: no terms, no streak, nothing to practise.
bool HomeStatisticsModel::hasTerms() const {
    return guarded(log_, QStringLiteral("Reading the deck"),
                   [this] { return inputs_->deckLoaded() && inputs_->hasDeckTerms(); }, false);
}

int HomeStatisticsModel::streak() const {
    return guarded(log_, QStringLiteral("Reading the streak"), [this] { return int(inputs_->currentStreak()); }, 0);
}

QString HomeStatisticsModel::streakTitle() const {
    return i18nServicePod().translatePlural(QStringLiteral("streak_calendar.day_streak"), streak());
}

QString HomeStatisticsModel::streakHint() const {
    const std::int64_t s = streak();
    if (s == 0) return i18nServicePod().translate(QStringLiteral("streak_calendar.start_streak"));
    // Only the next milestone is requested. With a streak of 5 and a next milestone of 7, `left`
    // is 2; with no milestone remaining it is 0.
    const auto next = StreakCalendarModel::milestonesAfter(s, 1);
    const std::int64_t left = next.empty() ? 0 : next.front() - s;
    return i18nServicePod().translatePlural(QStringLiteral("streak_calendar.more_days_to_milestone"), double(left),
                                            {QString::number(left)});
}

// True only if the session statistics exist and contain a goal. The other goal getters test this
// before they dereference either optional.
bool HomeStatisticsModel::showMonthGoal() const { return sessionStats() && sessionStats()->monthGoal; }

int HomeStatisticsModel::monthGoalDone() const { return showMonthGoal() ? int(sessionStats()->monthGoal->done) : 0; }

double HomeStatisticsModel::monthGoalShare() const {
    // Clamped so that learning more than the target leaves the ring full.
    return showMonthGoal() ? std::clamp(sessionStats()->monthGoal->share(), 0.0, 1.0) : 0.0;
}

QString HomeStatisticsModel::monthGoalOf() const {
    if (!showMonthGoal()) return {};
    return i18nServicePod().translate(QStringLiteral("home_page.stats.month_goal_of"),
                                      {QString::number(sessionStats()->monthGoal->target)});
}

QString HomeStatisticsModel::monthGoalText() const {
    if (!showMonthGoal()) return {};
    const MonthGoal& g = *sessionStats()->monthGoal;
    // Tested first, since the daily pace and the last day matter only while the goal is still
    // open.
    if (g.done >= g.target) return i18nServicePod().translate(QStringLiteral("home_page.stats.month_goal_reached"));
    const QString lastDay = LocalizedDates::formatSkeleton(g.monthEnd.date(), QStringLiteral("MMMMd"));
    return i18nServicePod().translatePlural(QStringLiteral("home_page.stats.month_goal_words"), double(g.target),
                                            {QString::number(g.target), QString::number(g.perDay), lastDay});
}

// Absent deck statistics count as 0 here and in the next three getters, so total() is 0 as well.
int HomeStatisticsModel::learned() const { return deckStats() ? int(deckStats()->memory.learned) : 0; }
int HomeStatisticsModel::learning() const { return deckStats() ? int(deckStats()->memory.inProgress) : 0; }
int HomeStatisticsModel::fresh() const { return deckStats() ? int(deckStats()->memory.fresh) : 0; }
int HomeStatisticsModel::due() const { return deckStats() ? int(deckStats()->due.size()) : 0; }

QString HomeStatisticsModel::dueText() const {
    return i18nServicePod().translatePlural(QStringLiteral("home_page.stats.due_today"), due(), {QString::number(due())});
}

StatsCardsShown HomeStatisticsModel::shown() const {
    // Absent statistics are passed as null pointers, so the choice of cards is made in one place
    // for every combination.
    return StatsCardsShown::of(sessionStats() ? &*sessionStats() : nullptr, deckStats() ? &*deckStats() : nullptr);
}

int HomeStatisticsModel::rememberedPercent() const {
    // A week without a percentage reads as 0, the same as a week in which nothing was remembered.
    return sessionStats() ? int(sessionStats()->lastWeek().periodTally.percent().value_or(0)) : 0;
}

QVariantList HomeStatisticsModel::rememberedBars() const {
    if (!sessionStats()) return {};
    return HomeStatsViews::miniBars(HomeStatsViews::rememberedShares(sessionStats()->lastWeek()));
}

int HomeStatisticsModel::weekMinutes() const {
    return sessionStats() ? int(wholeMinutes(sessionStats()->lastWeek().periodTime)) : 0;
}

QVariantList HomeStatisticsModel::timeBars() const {
    if (!sessionStats()) return {};
    return HomeStatsViews::miniBars(HomeStatsViews::timeShares(sessionStats()->lastWeek()));
}

QStringList HomeStatisticsModel::weekLetters() const {
    QStringList out;
    if (!sessionStats()) return out;
    const QString locale = LocalizedDates::interfaceLocale();
    // One letter for each step date, in the order of the steps, so the letters line up with the
    // bars.
    for (const QDate& d : sessionStats()->lastWeek().stepDates) out << weekdayLetter(d, locale);
    return out;
}

QVariantList HomeStatisticsModel::toughest() const {
    QVariantList out;
    if (!deckStats()) return out;
    for (const auto& t : deckStats()->toughest)
        out.append(QVariantMap{{QStringLiteral("text"), WordIsarX::displayText(*t.word)},
                               {QStringLiteral("misses"), QVariant::fromValue(t.mistakes)}});
    return out;
}

std::vector<WordRef> HomeStatisticsModel::practicable() const {
    return guarded(log_, QStringLiteral("Reading the deck-filling mode"), [this] {
        return practicableToughWords(deckStats() ? &*deckStats() : nullptr, inputs_->fillingMode());
    });
}

QString HomeStatisticsModel::practiceText() const {
    const auto words = practicable();
    if (words.empty() || !deckStats()) return {};
    const auto n = double(words.size());
    // Equal sizes mean that every listed word can be practised. With 5 tough words of which 3 are
    // practicable, the "some" text is used with the number 3.
    const bool all = words.size() == deckStats()->toughest.size();
    return i18nServicePod().translatePlural(all ? QStringLiteral("home_page.stats.practice_these")
                                                : QStringLiteral("home_page.stats.practice_some"),
                                            n, {QString::number(words.size())});
}

QString HomeStatisticsModel::learningTimeText(int minutes) const { return formatLearningTime(minutes); }

void HomeStatisticsModel::openStreakCalendar() { appNavigationPod().pushNamed(QStringLiteral("streakCalendar")); }

void HomeStatisticsModel::openGoalSheet() {
    // QCoro tasks start at once and keep running when the task object is dropped, so the sheet
    // does not depend on this local variable.
    [[maybe_unused]] QCoro::Task<void> showing = LearningGoalSheet::show(appNavigationPod());
}

void HomeStatisticsModel::openWordsSortedBy(WordIsarSortBy sort) {
    auto inputs = inputs_;
    // The lambda captures nothing on purpose: captures live in the closure object, which is gone
    // when this function returns, while parameters are copied into the coroutine frame. It does
    // not touch the model either, so it can go on after the model is destroyed, and it creates its
    // own logger for that reason.
    auto run = [](std::shared_ptr<HomeStatsInputs> inputs, WordIsarSortBy sort) -> QCoro::Task<void> {
        try {
            // The three callbacks read the current sort, open the list and write a sort. The
            // middle one completes only when the list page has closed, which tells the helper when
            // the temporary sort is no longer needed.
            auto opening = openWithTemporarySort([inputs] { return inputs->sortBy(); },
                                                 [] { return pushAndWaitUntilClosed(QStringLiteral("wordList")); },
                                                 [inputs](WordIsarSortBy s) { inputs->setSortBy(s); }, sort);
            co_await opening;
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("home_stats")).error(QStringLiteral("The word list failed"), LogError(e));
        }
    };
    [[maybe_unused]] QCoro::Task<void> running = run(std::move(inputs), sort);
}

void HomeStatisticsModel::openWordsByMemory() { openWordsSortedBy(WordIsarSortBy::successRateDesc); }
void HomeStatisticsModel::openWordsByToughness() { openWordsSortedBy(WordIsarSortBy::mistakesDesc); }

void HomeStatisticsModel::openRememberedDays() {
    if (!sessionStats()) return;
    [[maybe_unused]] QCoro::Task<void> showing = StatsDaysSheet::showRemembered(appNavigationPod(), *sessionStats());
}

void HomeStatisticsModel::openTimeDays() {
    if (!sessionStats()) return;
    [[maybe_unused]] QCoro::Task<void> showing = StatsDaysSheet::showTime(appNavigationPod(), *sessionStats());
}

void HomeStatisticsModel::shareProgress() { appNavigationPod().pushNamed(QStringLiteral("shareResults")); }

void HomeStatisticsModel::reviewDue() {
    // The flag stays set until the lesson has been prepared, so a second tap in the meantime does
    // nothing.
    if (memoryBusy_ || !deckStats()) return;
    [[maybe_unused]] QCoro::Task<void> running = startLesson(deckStats()->due, &memoryBusy_);
}

void HomeStatisticsModel::practiseToughest() {
    if (toughestBusy_) return;
    [[maybe_unused]] QCoro::Task<void> running = startLesson(practicable(), &toughestBusy_);
}

// Runs without a break up to its first suspension, so the busy flag is already set when the caller
// gets control back. The terms are taken by value because the statistics they come from may be
// replaced during preparation. `busy` must point to a member of this model.
QCoro::Task<void> HomeStatisticsModel::startLesson(std::vector<WordRef> terms, bool* busy) {
    if (terms.empty()) co_return;
    auto alive = alive_;
    *busy = true;
    emit changed();
    // Stays false if preparation throws, so the learning page is not opened after the error toast.
    bool prepared = false;
    try {
        auto preparing = lessonEnginePod().prepareLearningCards(terms, inputs_->deck());
        prepared = co_await preparing;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to start a lesson from the statistics"), LogError(e));
        toastPresenterPod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
    }
    // The model may have been destroyed during the wait. `busy` points into it, so neither the
    // flag nor the signal may be used from here on without this test.
    if (!*alive) co_return;
    // Pushed while the flag is still set, so the button does not become active before the page has
    // been requested.
    if (prepared) appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"));
    *busy = false;
    emit changed();
}

// ---- the ring ----

StatsRingPainter::StatsRingPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void StatsRingPainter::setProgress(double p) {
    p = std::clamp(p, 0.0, 1.0);
    // qFuzzyCompare is unreliable when one side is 0, so both sides are shifted by 1. Skipping
    // equal values also avoids needless repaints.
    if (qFuzzyCompare(p + 1, progress_ + 1)) return;
    progress_ = p;
    emit progressChanged();
    update();
}

// Both colours share the progress signal, so a handler cannot tell from it which property changed.
void StatsRingPainter::setTrackColor(const QColor& c) {
    if (c == track_) return;
    track_ = c;
    emit progressChanged();
    update();
}

void StatsRingPainter::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit progressChanged();
    update();
}

void StatsRingPainter::paint(QPainter* painter) {
    constexpr double kInset = 9;
    constexpr double kStroke = 14;
    // The pen is centred on the outline, so 7 of its 14 units fall outside the box. The inset of 9
    // leaves 2 units free at the edge, and the stroke is not cut off.
    const QRectF box = boundingRect().adjusted(kInset, kInset, -kInset, -kInset);
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track_, kStroke));
    painter->drawEllipse(box);
    // An arc of zero length with round caps could still leave a dot at the top.
    if (progress_ <= 0) return;
    QPen arc(color_, kStroke);
    arc.setCapStyle(Qt::RoundCap);
    // The arc starts at 90 * 16 = 1440, the top, and a negative span runs clockwise. A progress of
    // 0.25 gives a span of -1440 and ends at three o'clock.
    painter->setPen(arc);
    // Qt's angles are in 1/16 degree, counter-clockwise from three o'clock.
    painter->drawArc(box, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
}

}  // namespace tavirol
