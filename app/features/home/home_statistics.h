#pragma once
// The statistics section of the home sheet: which cards show and what they show, and their
// actions (the streak calendar, the learning-goal sheet, the word list in a temporary sort,
// a lesson with the due or the toughest terms, the days sheet, progress sharing).
#include "features/home/home_stats_providers.h"

#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

namespace HomeStatsViews {
// A mini bar: the share raised to at least 0.1; 0.1 without share.
double miniBarFraction(std::optional<double> share);
// [{fraction, hasData, last}] for the shares.
QVariantList miniBars(const std::vector<std::optional<double>>& shares);
std::vector<std::optional<double>> rememberedShares(const PeriodStats& p);
std::vector<std::optional<double>> timeShares(const PeriodStats& p);
}  // namespace HomeStatsViews

class HomeStatisticsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasTerms READ hasTerms NOTIFY changed)
    // Streak card.
    Q_PROPERTY(int streak READ streak NOTIFY changed)
    Q_PROPERTY(QString streakTitle READ streakTitle NOTIFY changed)
    Q_PROPERTY(QString streakHint READ streakHint NOTIFY changed)
    // Month goal card.
    Q_PROPERTY(bool showMonthGoal READ showMonthGoal NOTIFY changed)
    Q_PROPERTY(int monthGoalDone READ monthGoalDone NOTIFY changed)
    Q_PROPERTY(double monthGoalShare READ monthGoalShare NOTIFY changed)
    Q_PROPERTY(QString monthGoalOf READ monthGoalOf NOTIFY changed)
    Q_PROPERTY(QString monthGoalText READ monthGoalText NOTIFY changed)
    // Memory card.
    Q_PROPERTY(bool showMemory READ showMemory NOTIFY changed)
    Q_PROPERTY(int learned READ learned NOTIFY changed)
    Q_PROPERTY(int learning READ learning NOTIFY changed)
    Q_PROPERTY(int fresh READ fresh NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int due READ due NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(bool memoryBusy READ memoryBusy NOTIFY changed)
    // Fill-in card.
    Q_PROPERTY(bool showFillIn READ showFillIn NOTIFY changed)
    // Remembered and time cards.
    Q_PROPERTY(bool showLastWeek READ showLastWeek NOTIFY changed)
    Q_PROPERTY(int rememberedPercent READ rememberedPercent NOTIFY changed)
    Q_PROPERTY(QVariantList rememberedBars READ rememberedBars NOTIFY changed)
    Q_PROPERTY(int weekMinutes READ weekMinutes NOTIFY changed)
    Q_PROPERTY(QVariantList timeBars READ timeBars NOTIFY changed)
    Q_PROPERTY(QStringList weekLetters READ weekLetters NOTIFY changed)
    // Toughest card.
    Q_PROPERTY(bool showToughest READ showToughest NOTIFY changed)
    // [{text, misses}]
    Q_PROPERTY(QVariantList toughest READ toughest NOTIFY changed)
    Q_PROPERTY(bool showPractice READ showPractice NOTIFY changed)
    Q_PROPERTY(QString practiceText READ practiceText NOTIFY changed)
    Q_PROPERTY(bool toughestBusy READ toughestBusy NOTIFY changed)

public:
    explicit HomeStatisticsModel(QObject* parent = nullptr);
    ~HomeStatisticsModel() override;

    bool hasTerms() const;
    int streak() const;
    QString streakTitle() const;
    QString streakHint() const;
    bool showMonthGoal() const;
    int monthGoalDone() const;
    double monthGoalShare() const;
    QString monthGoalOf() const;
    QString monthGoalText() const;
    bool showMemory() const { return deck_->value().has_value(); }
    int learned() const;
    int learning() const;
    int fresh() const;
    int total() const { return learned() + learning() + fresh(); }
    int due() const;
    QString dueText() const;
    bool memoryBusy() const { return memoryBusy_; }
    bool showFillIn() const { return shown().fillIn(); }
    bool showLastWeek() const { return shown().lastWeekRemembered; }
    int rememberedPercent() const;
    QVariantList rememberedBars() const;
    int weekMinutes() const;
    QVariantList timeBars() const;
    QStringList weekLetters() const;
    bool showToughest() const { return shown().toughest; }
    QVariantList toughest() const;
    bool showPractice() const { return !practicable().empty(); }
    QString practiceText() const;
    bool toughestBusy() const { return toughestBusy_; }

    StatsCardsShown shown() const;
    std::vector<WordRef> practicable() const;
    const std::optional<SessionStats>& sessionStats() const { return sessions_->value(); }
    const std::optional<DeckStats>& deckStats() const { return deck_->value(); }

    Q_INVOKABLE QString learningTimeText(int minutes) const;
    Q_INVOKABLE void openStreakCalendar();
    Q_INVOKABLE void openGoalSheet();
    Q_INVOKABLE void openWordsByMemory();
    Q_INVOKABLE void openWordsByToughness();
    Q_INVOKABLE void openRememberedDays();
    Q_INVOKABLE void openTimeDays();
    Q_INVOKABLE void shareProgress();
    // The memory card's review button: a lesson with the due terms.
    Q_INVOKABLE void reviewDue();
    // The toughest card's button: a lesson with the practicable tough terms.
    Q_INVOKABLE void practiseToughest();

signals:
    void changed();

private:
    QCoro::Task<void> startLesson(std::vector<WordRef> terms, bool* busy);
    void openWordsSortedBy(WordIsarSortBy sort);

    std::shared_ptr<HomeStatsInputs> inputs_;
    DeckStatsProvider* deck_;
    SessionStatsProvider* sessions_;
    bool memoryBusy_ = false;
    bool toughestBusy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("home_stats")};
};

// The month goal's ring: a pale full circle and, from the top clockwise, an orange arc of
// `progress` x 360 degrees, both 14 wide inside the box deflated by 9.
class StatsRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY progressChanged)
public:
    explicit StatsRingPainter(QQuickItem* parent = nullptr);
    double progress() const { return progress_; }
    void setProgress(double p);
    QColor trackColor() const { return track_; }
    void setTrackColor(const QColor& c);
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    void paint(QPainter* painter) override;

signals:
    void progressChanged();

private:
    double progress_ = 0;
    QColor track_{0xF4, 0xF0, 0xDE};
    QColor color_{0xFF, 0x8A, 0x2A};
};

}  // namespace tavirol
