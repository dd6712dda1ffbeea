#pragma once
// The streak step: the current streak against the best earlier one, the motivation texts,
// the days of the paw stage, and the streak sound, which plays 300 ms after the step shows
// when the lesson just finished was the day's first.
#include "features/flashcards_learning_result/flashcards_learning_result_state.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

class FlashcardsLearningResultServices;
class StreakCalendarSource;

class ResultStreakModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int current READ current NOTIFY changed)
    Q_PROPERTY(int previousBest READ previousBest NOTIFY changed)
    Q_PROPERTY(bool newRecord READ newRecord NOTIFY changed)
    Q_PROPERTY(QString motivationKey READ motivationKey NOTIFY changed)
    Q_PROPERTY(QStringList motivationArgs READ motivationArgs NOTIFY changed)
    Q_PROPERTY(QString descriptionKey READ descriptionKey NOTIFY changed)
    // The number the stage rolls away from, or -1 for none.
    Q_PROPERTY(int previousStreak READ previousStreak NOTIFY changed)
    Q_PROPERTY(QVariantList studiedDays READ studiedDays NOTIFY changed)
    Q_PROPERTY(QVariantList frozenDays READ frozenDays NOTIFY changed)
    Q_PROPERTY(bool soundPlayed READ soundPlayed NOTIFY changed)
    // How long after the first lesson of the day the sound waits, in milliseconds.
    Q_PROPERTY(int soundDelayMs MEMBER soundDelayMs_ NOTIFY changed)
public:
    static constexpr int kSoundDelayMs = 300;

    explicit ResultStreakModel(QObject* parent = nullptr);
    ~ResultStreakModel() override;

    int current() const;
    int previousBest() const;
    bool newRecord() const { return current() > previousBest(); }
    QString motivationKey() const { return motivation().motivation.key; }
    QStringList motivationArgs() const { return motivation().motivation.args; }
    QString descriptionKey() const { return motivation().descriptionKey; }
    int previousStreak() const;
    QVariantList studiedDays() const;
    QVariantList frozenDays() const;
    bool soundPlayed() const { return soundPlayed_; }
    std::optional<std::int64_t> todayCount() const { return todayCount_; }

signals:
    void changed();

private:
    ResultStreak::Motivation motivation() const;
    QCoro::Task<void> loadTodayCount();
    void onTodayCount();

    std::shared_ptr<FlashcardsLearningResultServices> services_;
    std::shared_ptr<StreakCalendarSource> source_;
    std::optional<std::int64_t> todayCount_;
    bool soundPlayed_ = false;
    int soundDelayMs_ = kSoundDelayMs;
    QTimer soundTimer_;
};

}  // namespace tavirol
