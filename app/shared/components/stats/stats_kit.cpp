/*
 * Turns statistics and the daily goal into values that QML can bind to. The count-up number is
 * driven by one animation from 0 to 1, whose progress an easing function maps to whole numbers.
 * Sentences are parsed into styled spans and written out as escaped markup. The goal sheet's model
 * reads and saves through a shared access object: a tap sets a busy flag, the save is awaited, and
 * closing is requested whether it succeeded or threw.
 */
#include "shared/components/stats/stats_kit.h"

#include "platform/reduced_motion.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/helpers/styled_text.h"

#include <QPointer>
#include <cmath>

namespace tavirol {

const Pod<LearningGoalAccess> learningGoalAccessPod;

namespace {
const DevLogger& statsKitLog() {
    static const DevLogger log(QStringLiteral("stats_kit"));
    return log;
}
const DevLogger& learningGoalLog() {
    static const DevLogger log(QStringLiteral("learning_goal"));
    return log;
}
}  // namespace

int count(StatsPeriod p) {
    switch (p) {
    case StatsPeriod::week: return 7;
    case StatsPeriod::month: return 30;
    case StatsPeriod::year: return 12;
    }
    // Reached only by a value outside the enumerators; it falls back to the week's count.
    return 7;
}

QString labelKey(StatsPeriod p) {
    switch (p) {
    case StatsPeriod::week: return QStringLiteral("home_page.stats.period_7_days");
    case StatsPeriod::month: return QStringLiteral("home_page.stats.period_30_days");
    case StatsPeriod::year: return QStringLiteral("home_page.stats.period_12_months");
    }
    return {};
}

QString titleKey(StatsSheetKind k) {
    return k == StatsSheetKind::remembered ? QStringLiteral("home_page.stats.remembered")
                                           : QStringLiteral("home_page.stats.time_learning");
}

namespace CountUp {
// Progress is clamped so that the number cannot pass either end. From 0 to 100 at progress 0.5, u
// is 0.5 and eased is 0.875, so 87.5 is rounded to 88, as lround takes halves away from zero.
int frame(int from, int to, double progress) {
    const double p = std::clamp(progress, 0.0, 1.0);
    const double u = 1 - p;
    const double eased = 1 - u * u * u;
    return static_cast<int>(std::lround(from + (to - from) * eased));
}
}  // namespace CountUp

CountUpValue::CountUpValue(QObject* parent) : QObject(parent) {
    animation_.setDuration(CountUp::kDurationMs);
    // The animation carries progress, not the number itself, so its ends stay fixed and each tick
    // reads from_ and value_ afresh.
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { show(CountUp::frame(from_, value_, v.toDouble())); });
    // `running` shares the shownChanged signal. When the last tick already shows the value, show()
    // returns without emitting, so the signal is sent here to announce that the count has ended.
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        show(value_);
        emit shownChanged();
    });
}

void CountUpValue::setValue(int v) {
    // The first value counts from 0 as well: the shown number starts at 0.
    if (v == value_ && started_) return;
    // Lets a first value of 0 pass the check above although value_ is already 0; later repeats
    // return early.
    started_ = true;
    value_ = v;
    emit valueChanged();
    // Stopped before the choice below, so an older count cannot overwrite a number that is shown
    // at once.
    animation_.stop();
    // A request that cannot be read counts as "not reduced": the number counts up.
    const bool reduced = guarded(statsKitLog(), QStringLiteral("Reading the reduced-motion request"),
                                 [] { return reducedMotionPod.get()->reduced(); }, false);
    if (reduced || shown_ == value_) {
        show(value_);
        return;
    }
    // Counts on from the number on display, so a change midway causes no jump: at 40 on the way to
    // 100, a new value of 60 runs from 40 to 60.
    from_ = shown_;
    animation_.start();
    // Announces `running`, which start() has just made true without changing the shown number.
    emit shownChanged();
}

void CountUpValue::show(int v) {
    if (v == shown_) return;
    shown_ = v;
    emit shownChanged();
}

namespace {
QString escaped(const QString& s) { return s.toHtmlEscaped(); }
}  // namespace

// Text is escaped span by span before tags are added, so a `<` in the sentence stays a character.
QString statsRichText(const QString& text, const QColor& emphasis) {
    QString out;
    for (const auto& span : InlineFormattedTextParser::parse(text)) {
        switch (span.style) {
        case InlineFormattedTextParser::SpanStyle::bold:
            // The two-argument form of arg() fills both places in one pass, so a `%1` inside the
            // sentence is not taken for a marker.
            out += QStringLiteral("<b><font color=\"%1\">%2</font></b>")
                       .arg(emphasis.name(QColor::HexArgb), escaped(span.text));
            break;
        case InlineFormattedTextParser::SpanStyle::italic:
            out += QStringLiteral("<i>%1</i>").arg(escaped(span.text));
            break;
        default:
            out += escaped(span.text);
        }
    }
    return out;
}

// Without a readable goal the sheet selects nothing and a tap only closes it.
LearningGoalSheetModel::LearningGoalSheetModel(QObject* parent) : QObject(parent) {
    // A failure here leaves goal_ null, which current() and choose() both check for.
    goal_ = guarded(learningGoalLog(), QStringLiteral("Reaching the learning goal"),
                    [] { return learningGoalAccessPod.get(); });
    if (goal_) connect(goal_.get(), &LearningGoalAccess::changed, this, &LearningGoalSheetModel::changed);
}

std::optional<LearningTime> LearningGoalSheetModel::current() const {
    return goal_ ? goal_->current() : std::nullopt;
}

QVariantList LearningGoalSheetModel::options() const {
    // Row order matters: choose() casts a row's index to LearningTime, so the rows must follow the
    // enumerator values, and a new row also needs the upper bound of 2 there raised.
    static const struct {
        LearningTime time;
        const char* title;
        const char* subtitle;
        const char* icon;
    } kOptions[] = {
        {LearningTime::fiveMinsDaily, "onboarding.learningTime.5MinsDaily", "onboarding.learningTime.5MinsDailySubtitle", "eco"},
        {LearningTime::tenMinsDaily, "onboarding.learningTime.10MinsDaily", "onboarding.learningTime.10MinsDailySubtitle", "grass"},
        {LearningTime::fifteenMinsOrMore, "onboarding.learningTime.15MinsOrMore",
         "onboarding.learningTime.15MinsOrMoreSubtitle", "nature"},
    };
    // Read once, so that the rows are compared with the same goal. An empty optional equals none
    // of the times, which leaves every row unselected.
    const auto now = current();
    QVariantList list;
    for (const auto& o : kOptions)
        list.append(QVariantMap{{QStringLiteral("name"), OnboardingEnums::name(o.time)},
                                {QStringLiteral("titleKey"), QString::fromLatin1(o.title)},
                                {QStringLiteral("subtitleKey"), QString::fromLatin1(o.subtitle)},
                                {QStringLiteral("icon"), QString::fromLatin1(o.icon)},
                                {QStringLiteral("selected"), now == o.time}});
    return list;
}

void LearningGoalSheetModel::choose(int index) {
    // Keeps out taps during a save and indexes that the cast below would turn into a value outside
    // the three options.
    if (busy_ || index < 0 || index > 2) return;
    appHapticsPod().selectionClick();
    const auto chosen = static_cast<LearningTime>(index);
    if (!goal_ || current() == chosen) {
        emit closeRequested();
        return;
    }
    // Set before the coroutine starts, so a second tap is already refused while the first save is
    // pending; save() clears it.
    busy_ = true;
    emit changed();
    save(chosen);
}

QCoro::Task<void> LearningGoalSheetModel::save(LearningTime goal) {
    // The model can be destroyed while the save is suspended; this pointer then reads null, and
    // nothing after the await touches the members.
    QPointer<LearningGoalSheetModel> self(this);
    // A local copy keeps the access object alive until the save ends, even if the model releases
    // its own.
    const auto access = goal_;
    try {
        auto saving = access->save(goal);
        co_await saving;
    } catch (const std::exception& e) {
        // A failed save is only logged; the sheet still closes through the same steps as after a
        // successful one.
        learningGoalLog().error(QStringLiteral("Failed to save the learning goal: ") + e.what());
    }
    if (!self) co_return;
    busy_ = false;
    emit changed();
    emit closeRequested();
}

}  // namespace tavirol
