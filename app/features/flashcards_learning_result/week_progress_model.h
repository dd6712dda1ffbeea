#pragma once
// The week statistics step: weekProgressPod computes this week's progress of the current
// course against the daily goal (the reading runs in a worker), WeekChartGeometry places the
// bars and the goal line, and WeekProgressStepModel gives the view its header, days, legend,
// tiles and tip, starting from a placeholder week of today alone.
#include "base/di/pod.h"
#include "shared/services/learning_stats_calculations.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

namespace tavirol {

// Computes the week each time it is asked (every visit of the step reads anew).
class WeekProgressSource {
public:
    virtual ~WeekProgressSource() = default;
    virtual QCoro::Task<WeekProgress> load() = 0;
};

// The current course's lessons in a worker, with the daily goal of the learning time.
class CourseWeekProgressSource final : public WeekProgressSource {
public:
    QCoro::Task<WeekProgress> load() override;
};

extern const Pod<WeekProgressSource> weekProgressPod;

namespace WeekChartGeometry {
inline constexpr double kTotalsSpace = 30;  // free at the top of the bar area for the totals
inline constexpr double kMinInnerPart = 16;  // a part's own count shows from this height
// The largest of the largest day total, the goal and 1.
std::int64_t topValue(const WeekProgress& progress);
// The height of one word in a bar area of the height.
double wordHeight(double areaHeight, const WeekProgress& progress);
// Interval of the entrance animation (0...1) in which the bar of the position grows, and
// in which its inner figures fade in.
std::pair<double, double> growInterval(int position);
std::pair<double, double> fadeInterval(int position);
// Both parts carry a count only when the day has both and the part is high enough.
bool showsInnerCount(const DayWords& words, double partHeight);
}  // namespace WeekChartGeometry

// The capitalised short weekday name ("E") in the interface locale.
QString weekdayShortName(QDate date);

// The placeholder: today alone, no words, no goal.
WeekProgress placeholderWeek(QDate today);

class WeekProgressStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double barAreaHeight READ barAreaHeight WRITE setBarAreaHeight NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // Raised when the real week replaces the placeholder (the chart is built anew).
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString headerKey READ headerKey NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(bool hasGoal READ hasGoal NOTIFY changed)
    Q_PROPERTY(int goal READ goal NOTIFY changed)
    // Distance of the goal line's middle above the bottom of the bar area.
    Q_PROPERTY(double goalLineOffset READ goalLineOffset NOTIFY changed)
    Q_PROPERTY(bool hasNewWords READ hasNewWords NOTIFY changed)
    Q_PROPERTY(bool hasReviewedWords READ hasReviewedWords NOTIFY changed)
    Q_PROPERTY(bool hasChange READ hasChange NOTIFY changed)
    Q_PROPERTY(int changePercent READ changePercent NOTIFY changed)
    Q_PROPERTY(bool hasBestDay READ hasBestDay NOTIFY changed)
    Q_PROPERTY(QString bestDayName READ bestDayName NOTIFY changed)
    Q_PROPERTY(int bestDayTotal READ bestDayTotal NOTIFY changed)
    Q_PROPERTY(bool hasRemembered READ hasRemembered NOTIFY changed)
    Q_PROPERTY(int rememberedPercent READ rememberedPercent NOTIFY changed)
    Q_PROPERTY(bool hasTip READ hasTip NOTIFY changed)
    // The tip's key, its arguments and the count that chooses its plural form: the goal for
    // "tip_not_yet", the days of the week for the "{} of {} days" tips.
    Q_PROPERTY(QString tipKey READ tipKey NOTIFY changed)
    Q_PROPERTY(QStringList tipArgs READ tipArgs NOTIFY changed)
    Q_PROPERTY(int tipCount READ tipCount NOTIFY changed)
public:
    explicit WeekProgressStepModel(QObject* parent = nullptr);

    const WeekProgress& progress() const { return progress_; }
    double barAreaHeight() const { return barAreaHeight_; }
    void setBarAreaHeight(double h);
    bool loaded() const { return loaded_; }
    int revision() const { return revision_; }
    QString headerKey() const;
    int total() const { return static_cast<int>(progress_.total()); }
    QVariantList days() const;
    bool hasGoal() const { return progress_.dailyWordsGoal.has_value(); }
    int goal() const { return static_cast<int>(progress_.dailyWordsGoal.value_or(0)); }
    double goalLineOffset() const;
    bool hasNewWords() const { return progress_.hasNewWords(); }
    bool hasReviewedWords() const { return progress_.hasReviewedWords(); }
    bool hasChange() const { return progress_.changePercent().has_value(); }
    int changePercent() const { return static_cast<int>(progress_.changePercent().value_or(0)); }
    bool hasBestDay() const { return progress_.bestDay().has_value(); }
    QString bestDayName() const;
    int bestDayTotal() const;
    bool hasRemembered() const { return progress_.weekRemembered.percent().has_value(); }
    int rememberedPercent() const { return static_cast<int>(progress_.weekRemembered.percent().value_or(0)); }
    bool hasTip() const { return progress_.tip().has_value(); }
    QString tipKey() const;
    QStringList tipArgs() const;
    int tipCount() const;

    // The goal item of the legend: the learning-goal sheet.
    Q_INVOKABLE void editGoal();

signals:
    void changed();

private:
    QCoro::Task<void> load();

    WeekProgress progress_;
    double barAreaHeight_ = 190;
    bool loaded_ = false;
    int revision_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace tavirol
