#pragma once
// The days sheet of the home statistics: the remembered share or the learning time over
// 7 days, 30 days or 12 months as one bar per step, a headline, step names and an
// explanation. In the 30-day and 12-month ranges a tap or drag over the bars chooses a step.
// It shows only the SessionStats it was opened with.
#include "core/navigation/app_navigation.h"
#include "features/home/home_stats_data.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

struct StatsStep {
    QString label;                // empty without data
    std::optional<double> share;  // 0...1; none without data
    bool operator==(const StatsStep&) const = default;
};

namespace StatsDaysSheet {
inline constexpr double kChartHeight = 130;
inline constexpr double kMaxBar = 106;
inline constexpr double kMinBar = 6;

// A step's time as a share of the longest step's, in milliseconds; none for no time. When
// the longest step is under a millisecond, every step with time is the full share.
std::optional<double> timeShare(LearningStatsCalculations::Duration step, LearningStatsCalculations::Duration longest);
std::vector<StatsStep> timeSteps(const PeriodStats& p);
std::vector<StatsStep> rememberedSteps(const PeriodStats& p);
std::vector<StatsStep> steps(StatsSheetKind kind, const PeriodStats& p);
// 106 x share, at least 6; 6 without share.
double barHeight(std::optional<double> share);
// The name of a step: the month ("yMMMM") in the year range, else "today" for the last
// step and the date ("MMMEd") for the others.
QString stepName(const PeriodStats& p, int index);
// The index a position over the chart points at, clamped to the steps.
int indexAt(double x, double width, int steps);

PageScreen screen(StatsSheetKind kind, std::shared_ptr<const SessionStats> stats);
// Open the sheet (modal name statsDays); complete when it closes.
QCoro::Task<void> show(AppNavigation& navigation, StatsSheetKind kind, SessionStats stats);
QCoro::Task<void> showTime(AppNavigation& navigation, SessionStats stats);
QCoro::Task<void> showRemembered(AppNavigation& navigation, SessionStats stats);
}  // namespace StatsDaysSheet

class StatsDaysSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The statistics the sheet was opened with (set once, from C++).
    Q_PROPERTY(QVariant stats READ stats WRITE setStats NOTIFY changed)
    // "remembered" or "time".
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString explainKey READ explainKey NOTIFY changed)
    // [{label, value}] for the period switch; `period` is the chosen value (0 week, 1 month, 2 year).
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(int period READ periodIndex NOTIFY changed)
    Q_PROPERTY(int chosen READ chosen NOTIFY changed)
    Q_PROPERTY(QString headlineValue READ headlineValue NOTIFY changed)
    Q_PROPERTY(QString headlineCaption READ headlineCaption NOTIFY changed)
    // [{height, label, tone ("none", "base", "last"), dimmed}]
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    // [{text, bold}]: one per bar (week, year) or three spread names (month).
    Q_PROPERTY(QVariantList stepNames READ stepNames NOTIFY changed)
    Q_PROPERTY(bool spreadNames READ spreadNames NOTIFY changed)
    Q_PROPERTY(bool showBarLabels READ showBarLabels NOTIFY changed)
    Q_PROPERTY(bool showHint READ showHint NOTIFY changed)
    Q_PROPERTY(double gap READ gap NOTIFY changed)
    Q_PROPERTY(double radius READ radius NOTIFY changed)

public:
    explicit StatsDaysSheetModel(QObject* parent = nullptr);

    QVariant stats() const;
    void setStats(const QVariant& v);
    void setStats(std::shared_ptr<const SessionStats> stats);
    QString kindName() const;
    void setKindName(const QString& name);
    StatsSheetKind kind() const { return kind_; }
    StatsPeriod periodValue() const { return period_; }
    std::optional<int> chosenStep() const { return chosen_; }

    QString titleKey() const { return tavirol::titleKey(kind_); }
    QString explainKey() const;
    QVariantList tabs() const;
    int periodIndex() const { return int(period_); }
    int chosen() const { return chosen_.value_or(-1); }
    QString headlineValue() const;
    QString headlineCaption() const;
    QVariantList bars() const;
    QVariantList stepNames() const;
    bool spreadNames() const { return period_ == StatsPeriod::month; }
    bool showBarLabels() const { return period_ == StatsPeriod::week; }
    bool showHint() const { return period_ != StatsPeriod::week && !chosen_; }
    double gap() const;
    double radius() const;
    std::vector<StatsStep> currentSteps() const;

    // Another period clears the chosen step.
    Q_INVOKABLE void choosePeriod(int index);
    // A tap (toggle) or a drag update at x over a chart `width` wide.
    Q_INVOKABLE void pickAt(double x, double width, bool toggle);

signals:
    void changed();

private:
    const PeriodStats* current() const;

    std::shared_ptr<const SessionStats> stats_;
    StatsSheetKind kind_ = StatsSheetKind::remembered;
    StatsPeriod period_ = StatsPeriod::week;
    std::optional<int> chosen_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(std::shared_ptr<const tavirol::SessionStats>)
