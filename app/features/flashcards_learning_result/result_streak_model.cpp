#include "features/flashcards_learning_result/result_streak_model.h"

#include "features/flashcards_learning_result/flashcards_learning_result_ports.h"
#include "features/streak_calendar/streak_calendar_source.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/app_haptics.h"

#include <QPointer>

namespace tavirol {

namespace {

QVariantList listOf(const DaySet& days) {
    QVariantList list;
    for (std::int64_t d : days) list.append(QVariant::fromValue<qint64>(d));
    return list;
}

QCoro::Task<void> mediumImpact() {
    try {
        auto impact = appHapticsPod().mediumImpact();
        co_await impact;
    } catch (...) {
        // A failed haptic is of no consequence.
    }
}

}  // namespace

ResultStreakModel::ResultStreakModel(QObject* parent)
    : QObject(parent), services_(flashcardsLearningResultServicesPod.get()), source_(streakCalendarSourcePod.get()) {
    soundTimer_.setSingleShot(true);
    connect(&soundTimer_, &QTimer::timeout, this, [this] {
        soundPlayed_ = true;
        services_->playStreakSound();
        [[maybe_unused]] QCoro::Task<void> haptic = mediumImpact();
        emit changed();
    });
    connect(source_.get(), &StreakCalendarSource::changed, this, &ResultStreakModel::changed);
    [[maybe_unused]] QCoro::Task<void> loading = loadTodayCount();
}

ResultStreakModel::~ResultStreakModel() { soundTimer_.stop(); }

QCoro::Task<void> ResultStreakModel::loadTodayCount() {
    QPointer<ResultStreakModel> self(this);
    std::shared_ptr<FlashcardsLearningResultServices> services = services_;
    std::optional<std::int64_t> count;
    try {
        auto counting = services->todaysLessonsCount();
        count = co_await counting;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("FlashcardsLearningResult"))
            .warning(QStringLiteral("Counting today's lessons failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self || !count) co_return;
    todayCount_ = count;
    onTodayCount();
    emit changed();
}

void ResultStreakModel::onTodayCount() {
    soundTimer_.stop();
    if (ResultStreak::playsStreakSound(todayCount_) && !soundPlayed_) soundTimer_.start(soundDelayMs_);
}

int ResultStreakModel::current() const { return static_cast<int>(source_->currentStreak()); }
int ResultStreakModel::previousBest() const { return static_cast<int>(source_->previousBest()); }

ResultStreak::Motivation ResultStreakModel::motivation() const {
    return ResultStreak::determineMotivationText(current(), previousBest());
}

int ResultStreakModel::previousStreak() const {
    return static_cast<int>(ResultStreak::previousStreakShown(todayCount_, current()).value_or(-1));
}

QVariantList ResultStreakModel::studiedDays() const { return listOf(source_->studiedDays().value_or(DaySet{})); }
QVariantList ResultStreakModel::frozenDays() const { return listOf(source_->freezeState().frozenDays); }

}  // namespace tavirol
