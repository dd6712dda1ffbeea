/*
 * Turns one period's statistics into what a bar chart shows: free functions compute shares,
 * heights and names, and the model serves them to QML. show() wraps the statistics in a shared
 * read-only object and passes it to the page with the kind. The model's getters cache nothing and
 * work from stats_, kind_, period_ and chosen_ at each read. Its setters change those first and
 * then emit the one changed() signal, so that QML reads again. Step times, tallies and dates are
 * matched by index and need one entry per step.
 */
#include "features/home/stats_days_sheet.h"

#include "services/i18n/i18n_service.h"
#include "services/i18n/localized_dates.h"
#include "shared/helpers/app_haptics.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace StatsDaysSheet {

namespace {
// stepNames() spells out the same key itself, so a new key has to go in both places.
const QString kToday = QStringLiteral("learning_results.week_progress.today");
}

std::optional<double> timeShare(LearningStatsCalculations::Duration step, LearningStatsCalculations::Duration longest) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    if (step.count() <= 0) return std::nullopt;
    const auto stepMs = duration_cast<milliseconds>(step).count();
    const auto longestMs = duration_cast<milliseconds>(longest).count();
    if (longestMs <= 0) return 1.0;
    // 45 minutes against a longest step of 60 give 2700000 / 3600000 = 0.75; integer division
    // would give 0.
    return std::clamp(double(stepMs) / double(longestMs), 0.0, 1.0);
}

std::vector<StatsStep> timeSteps(const PeriodStats& p) {
    LearningStatsCalculations::Duration longest{0};
    // The scale comes from the period's own longest step: with 10, 0 and 40 minutes the shares are
    // 0.25, none and 1.
    for (const auto& t : p.stepTimes) longest = std::max(longest, t);
    std::vector<StatsStep> out;
    out.reserve(p.stepTimes.size());
    for (const auto& t : p.stepTimes) {
        const auto share = timeShare(t, longest);
        // A step without time still takes its place in the list, because the callers find steps by
        // index.
        if (!share) out.push_back({});
        else out.push_back({formatLearningTime(wholeMinutes(t)), share});
    }
    return out;
}

std::vector<StatsStep> rememberedSteps(const PeriodStats& p) {
    std::vector<StatsStep> out;
    out.reserve(p.stepTallies.size());
    for (const auto& tally : p.stepTallies) {
        const auto percent = tally.percent();
        // A missing percent gives an empty step, while a real 0 keeps the label "0%" and share 0.
        // 80 becomes "80%" and 0.8.
        if (!percent) out.push_back({});
        else out.push_back({QString::number(*percent) + QLatin1Char('%'), double(*percent) / 100.0});
    }
    return out;
}

std::vector<StatsStep> steps(StatsSheetKind kind, const PeriodStats& p) {
    return kind == StatsSheetKind::time ? timeSteps(p) : rememberedSteps(p);
}

double barHeight(std::optional<double> share) {
    if (!share) return kMinBar;
    // Share 0.5 gives 53. Shares below about 0.057 are raised to 6, as tall as a step without
    // data, so bars() also gives each bar a tone to tell the two apart.
    return std::clamp(kMaxBar * *share, kMinBar, kMaxBar);
}

QString stepName(const PeriodStats& p, int index) {
    if (index < 0 || index >= int(p.stepDates.size())) return {};
    const QDate date = p.stepDates[std::size_t(index)];
    // The year test comes before the last-step test, so the last month keeps its month name and is
    // not called today.
    if (p.period == StatsPeriod::year) return LocalizedDates::formatSkeleton(date, QStringLiteral("yMMMM"));
    if (index == int(p.stepDates.size()) - 1) return i18nServicePod().translate(kToday);
    return LocalizedDates::formatSkeleton(date, QStringLiteral("MMMEd"));
}

int indexAt(double x, double width, int steps) {
    if (steps <= 0) return 0;
    // Written as a negation so that a NaN width ends here too: NaN > 0 is false.
    if (!(width > 0)) return 0;
    // With 30 steps over a width of 300, x = 155 gives 15.5 and so index 15. x = 300 gives 30 and
    // is clamped to 29; a negative x ends at 0.
    const double raw = std::floor(x / width * steps);
    // clamp() would let NaN through, and converting NaN to int is undefined.
    if (std::isnan(raw)) return 0;
    return int(std::clamp(raw, 0.0, double(steps - 1)));
}

PageScreen screen(StatsSheetKind kind, std::shared_ptr<const SessionStats> stats) {
    return PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/home/StatsDaysSheet.qml")),
                      {{QStringLiteral("kind"), kind == StatsSheetKind::time ? QStringLiteral("time")
                                                                              : QStringLiteral("remembered")},
                       {QStringLiteral("stats"), QVariant::fromValue(std::move(stats))}}};
}

QCoro::Task<void> show(AppNavigation& navigation, StatsSheetKind kind, SessionStats stats) {
    DynamicModalOptions options;
    options.padding = 20;
    options.bottomPadding = 28;
    // The statistics move into one const shared object, so copies of the QVariant share it instead
    // of copying its lists.
    auto opening = navigation.openDynamicHeightModal(
        screen(kind, std::make_shared<const SessionStats>(std::move(stats))), ModalRouteName::statsDays, options);
    co_await opening;
}

QCoro::Task<void> showTime(AppNavigation& navigation, SessionStats stats) {
    return show(navigation, StatsSheetKind::time, std::move(stats));
}

QCoro::Task<void> showRemembered(AppNavigation& navigation, SessionStats stats) {
    return show(navigation, StatsSheetKind::remembered, std::move(stats));
}

}  // namespace StatsDaysSheet

StatsDaysSheetModel::StatsDaysSheetModel(QObject* parent) : QObject(parent) {
    // Labels, dates and headlines are built in the current language when read, so a new locale
    // only has to announce a change.
    connect(&i18nServicePod(), &I18nService::localeChanged, this, &StatsDaysSheetModel::changed);
}

QVariant StatsDaysSheetModel::stats() const { return QVariant::fromValue(stats_); }

void StatsDaysSheetModel::setStats(const QVariant& v) {
    if (v.canConvert<std::shared_ptr<const SessionStats>>()) setStats(v.value<std::shared_ptr<const SessionStats>>());
}

void StatsDaysSheetModel::setStats(std::shared_ptr<const SessionStats> stats) {
    stats_ = std::move(stats);
    // A step chosen in the old statistics means nothing in the new ones, so it goes before the
    // signal makes readers look.
    chosen_.reset();
    emit changed();
}

QString StatsDaysSheetModel::kindName() const {
    return kind_ == StatsSheetKind::time ? QStringLiteral("time") : QStringLiteral("remembered");
}

void StatsDaysSheetModel::setKindName(const QString& name) {
    // Any name other than "time" counts as remembered. The chosen step stays when the kind
    // changes.
    const auto kind = name == QLatin1String("time") ? StatsSheetKind::time : StatsSheetKind::remembered;
    if (kind == kind_) return;
    kind_ = kind;
    emit changed();
}

QString StatsDaysSheetModel::explainKey() const {
    return kind_ == StatsSheetKind::time ? QStringLiteral("home_page.stats.time_explain")
                                         : QStringLiteral("home_page.stats.remembered_explain");
}

QVariantList StatsDaysSheetModel::tabs() const {
    QVariantList out;
    for (const StatsPeriod p : {StatsPeriod::week, StatsPeriod::month, StatsPeriod::year})
        out.append(QVariantMap{{QStringLiteral("label"), i18nServicePod().translate(labelKey(p))},
                               {QStringLiteral("value"), int(p)}});
    return out;
}

// The pointer leads into stats_ and must not be kept after the statistics are replaced. Null means
// no statistics or none for this period; the getters then return empty values.
const PeriodStats* StatsDaysSheetModel::current() const {
    if (!stats_) return nullptr;
    auto it = stats_->periods.find(period_);
    return it == stats_->periods.end() ? nullptr : &it->second;
}

std::vector<StatsStep> StatsDaysSheetModel::currentSteps() const {
    const PeriodStats* p = current();
    return p ? StatsDaysSheet::steps(kind_, *p) : std::vector<StatsStep>{};
}

QString StatsDaysSheetModel::headlineValue() const {
    const PeriodStats* p = current();
    if (!p) return {};
    const auto& i18n = i18nServicePod();
    if (chosen_) {
        const auto all = currentSteps();
        // pickAt() takes its index from count(period_), not from this list, so the list may be
        // shorter than the choice expects.
        if (*chosen_ >= int(all.size())) return {};
        const StatsStep& s = all[std::size_t(*chosen_)];
        return s.share ? s.label : i18n.translate(QStringLiteral("home_page.stats.no_lessons"));
    }
    // Without a percent for the whole period the headline reads "0%"; the no-lessons text is kept
    // for a chosen step.
    if (kind_ == StatsSheetKind::remembered) return QString::number(p->periodTally.percent().value_or(0)) + QLatin1Char('%');
    return formatLearningTime(wholeMinutes(p->periodTime));
}

QString StatsDaysSheetModel::headlineCaption() const {
    const PeriodStats* p = current();
    if (!p) return {};
    const auto& i18n = i18nServicePod();
    const QString wordsKey = QStringLiteral("home_page.stats.remembered_of_words");
    if (!chosen_) {
        if (kind_ == StatsSheetKind::time) return {};
        return i18n.translatePlural(wordsKey, double(p->periodTally.terms), {QString::number(p->periodTally.terms)});
    }
    const int i = *chosen_;
    QString name = StatsDaysSheet::stepName(*p, i);
    if (kind_ == StatsSheetKind::remembered && i < int(p->stepTallies.size())) {
        const auto& tally = p->stepTallies[std::size_t(i)];
        // A step without a percent shows its name alone, since headlineValue() already says there
        // were no lessons.
        if (tally.percent())
            name += QStringLiteral(" · ") + i18n.translatePlural(wordsKey, double(tally.terms), {QString::number(tally.terms)});
    }
    return name;
}

QVariantList StatsDaysSheetModel::bars() const {
    QVariantList out;
    const auto all = currentSteps();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& s = all[i];
        const bool last = i + 1 == all.size();
        out.append(QVariantMap{
            {QStringLiteral("height"), StatsDaysSheet::barHeight(s.share)},
            {QStringLiteral("label"), s.label},
            {QStringLiteral("tone"), !s.share ? QStringLiteral("none") : last ? QStringLiteral("last") : QStringLiteral("base")},
            {QStringLiteral("last"), last},
            {QStringLiteral("dimmed"), chosen_.has_value() && *chosen_ != int(i)},
        });
    }
    return out;
}

QVariantList StatsDaysSheetModel::stepNames() const {
    const PeriodStats* p = current();
    QVariantList out;
    if (!p) return out;
    const int n = int(p->stepDates.size());
    const auto name = [](const QString& text, bool bold) {
        return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("bold"), bold}};
    };
    const QString today = i18nServicePod().translate(QStringLiteral("learning_results.week_progress.today"));
    switch (period_) {
    case StatsPeriod::week:
        for (int i = 0; i < n; ++i) {
            const bool last = i == n - 1;
            out.append(name(last ? today
                                 : LocalizedDates::capitalised(LocalizedDates::formatPattern(
                                       p->stepDates[std::size_t(i)], QStringLiteral("E"))),
                            last));
        }
        break;
    case StatsPeriod::month:
        // A month with data gets three names whatever its length: for 30 days index 0, index (30 -
        // 1) / 2 = 14 and today. With a single day all three stand for that day.
        if (n > 0) {
            out.append(name(LocalizedDates::formatSkeleton(p->stepDates.front(), QStringLiteral("MMMd")), false));
            out.append(name(LocalizedDates::formatSkeleton(p->stepDates[std::size_t((n - 1) / 2)], QStringLiteral("MMMd")),
                            false));
            out.append(name(today, true));
        }
        break;
    case StatsPeriod::year:
        for (int i = 0; i < n; ++i)
            out.append(name(LocalizedDates::formatPattern(p->stepDates[std::size_t(i)], QStringLiteral("LLL")), i == n - 1));
        break;
    }
    return out;
}

// 30 bars leave 29 gaps: at 2 they take 58 of the width, where the week's 8 would take 232. The
// return after the switch covers a value outside the enum.
double StatsDaysSheetModel::gap() const {
    switch (period_) {
    case StatsPeriod::week: return 8;
    case StatsPeriod::month: return 2;
    case StatsPeriod::year: return 6;
    }
    return 8;
}

double StatsDaysSheetModel::radius() const {
    switch (period_) {
    case StatsPeriod::week: return 6;
    case StatsPeriod::month: return 2;
    case StatsPeriod::year: return 4;
    }
    return 6;
}

void StatsDaysSheetModel::choosePeriod(int index) {
    // The cast below needs a number from 0 to 2. Picking the current period again keeps the chosen
    // step.
    if (index < 0 || index > 2) return;
    const auto p = StatsPeriod(index);
    if (p == period_) return;
    period_ = p;
    chosen_.reset();
    emit changed();
}

void StatsDaysSheetModel::pickAt(double x, double width, bool toggle) {
    // Together with the reset in choosePeriod(), this keeps chosen_ empty throughout the week
    // range.
    if (period_ == StatsPeriod::week) return;
    const int index = StatsDaysSheet::indexAt(x, width, count(period_));
    // An empty chosen_ differs from every index, so a first touch chooses a step. While a drag
    // stays on one step nothing is emitted; crossing to the next gives one click and one signal.
    if (chosen_ != index) {
        [[maybe_unused]] auto haptic = appHapticsPod().selectionClick();
        chosen_ = index;
        emit changed();
        return;
    }
    if (toggle) {
        chosen_.reset();
        emit changed();
    }
}

}  // namespace tavirol
