#pragma once
// The statistics kit: periods and sheet kinds, the count-up number, the statistics
// sentence with its emphasised parts, and the learning-goal sheet's model.
#include "base/di/pod.h"
#include "shared/models/onboarding_data.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

// The statistics periods: a week of 7 days, a month of 30 days, a year of 12 months.
enum class StatsPeriod { week, month, year };
int count(StatsPeriod p);
QString labelKey(StatsPeriod p);

enum class StatsSheetKind { remembered, time };
QString titleKey(StatsSheetKind k);

namespace CountUp {
inline constexpr int kDurationMs = 700;
// The number shown at `progress` (0...1) of an ease-out-cubic count from `from` to `to`,
// rounded to the nearest whole number.
int frame(int from, int to, double progress);
}  // namespace CountUp

// A number that counts up: on first display from 0 to the value, later from the shown
// number to the new value, over 700 ms; with reduced motion it shows the value at once.
class CountUpValue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool running READ running NOTIFY shownChanged)
public:
    explicit CountUpValue(QObject* parent = nullptr);
    int value() const { return value_; }
    void setValue(int v);
    int shown() const { return shown_; }
    bool running() const { return animation_.state() == QAbstractAnimation::Running; }

signals:
    void valueChanged();
    void shownChanged();

private:
    void show(int v);
    int value_ = 0;
    int shown_ = 0;
    int from_ = 0;
    bool started_ = false;
    QVariantAnimation animation_;
};

// The statistics sentence as styled text for a Text item: bold parts in the emphasis
// colour at weight 700, italic parts in italics, marked parts as written; everything else
// as plain (escaped) text.
QString statsRichText(const QString& text, const QColor& emphasis);

class StatsTextQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StatsText)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString rich(const QString& text, const QColor& emphasis) const { return statsRichText(text, emphasis); }
};

// The learner's daily learning goal as the sheet needs it: the current goal (none when not
// set), a notice when it changes, and the save that completes once the profile holds the
// new goal and the backend has answered or failed.
class LearningGoalAccess : public QObject {
    Q_OBJECT
public:
    virtual std::optional<LearningTime> current() const = 0;
    virtual QCoro::Task<void> save(LearningTime goal) = 0;

signals:
    void changed();
};

// Bound where the learning goal's services are composed.
extern const Pod<LearningGoalAccess> learningGoalAccessPod;

// The learning-goal sheet: three options in order, the current one selected; a tap while
// a save runs does nothing, a tap on another goal saves it, and either way the sheet
// closes afterwards (`closeRequested`).
class LearningGoalSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit LearningGoalSheetModel(QObject* parent = nullptr);
    QVariantList options() const;
    bool busy() const { return busy_; }
    // Option index 0...2 (fiveMinsDaily, tenMinsDaily, fifteenMinsOrMore).
    Q_INVOKABLE void choose(int index);

signals:
    void changed();
    void closeRequested();

private:
    QCoro::Task<void> save(LearningTime goal);
    std::optional<LearningTime> current() const;
    std::shared_ptr<LearningGoalAccess> goal_;
    bool busy_ = false;
};

}  // namespace tavirol
