/*
 * Supplies the streak step with its numbers, texts, days and sound. The streak figures are read
 * from the source on each property access and never cached, while today's lesson count is loaded
 * once, asynchronously, when the model is built. That count decides both the sound and the number
 * the stage rolls up from. One changed signal serves the source's updates, the arriving count and
 * the played sound.
 */
#include "features/flashcards_learning_result/result_streak_model.h"

#include "features/flashcards_learning_result/flashcards_learning_result_ports.h"
#include "features/streak_calendar/streak_calendar_source.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"

#include <QPointer>

namespace tavirol {

namespace {

QVariantList listOf(const DaySet& days) {
    QVariantList list;
    for (std::int64_t d : days) list.append(QVariant::fromValue<qint64>(d));
    return list;
}

const DevLogger& resultStreakModelLog() {
    static const DevLogger log(QStringLiteral("FlashcardsLearningResult"));
    return log;
}

// What `read` gives of the streak source; `fallback` without a source or when it cannot be read.
template <class T, class Read>
T readStreakSource(const std::shared_ptr<StreakCalendarSource>& source, const QString& what, Read read, T fallback) {
    // A missing source yields the same fallback as a failed read: 0 for the streak numbers and an
    // empty list for the days.
    if (!source) return fallback;
    return guarded(resultStreakModelLog(), what, [&] { return read(*source); }, std::move(fallback));
}

// Both the call and the await sit inside the try, so the caller can drop the returned task without
// an exception being lost in it.
QCoro::Task<void> mediumImpact() {
    try {
        auto impact = appHapticsPod().mediumImpact();
        co_await impact;
    } catch (...) {
        // A failed haptic is of no consequence.
    }
}

}  // namespace

// Without its streak source the step shows no streak rather than failing.
ResultStreakModel::ResultStreakModel(QObject* parent)
    : QObject(parent),
      services_(flashcardsLearningResultServicesPod.get()),
      source_(guarded(resultStreakModelLog(), QStringLiteral("Reaching the streak"),
                      [] { return streakCalendarSourcePod.get(); })) {
    soundTimer_.setSingleShot(true);
    connect(&soundTimer_, &QTimer::timeout, this, [this] {
        // Set before anything is played, so that onTodayCount cannot start the timer a second
        // time.
        soundPlayed_ = true;
        services_->playStreakSound();
        [[maybe_unused]] QCoro::Task<void> haptic = mediumImpact();
        emit changed();
    });
    if (source_) connect(source_.get(), &StreakCalendarSource::changed, this, &ResultStreakModel::changed);
    // Started last, when the timer is already connected, because the coroutine runs at once up to
    // its first suspension. The dropped task keeps running on its own.
    [[maybe_unused]] QCoro::Task<void> loading = loadTodayCount();
}

ResultStreakModel::~ResultStreakModel() { soundTimer_.stop(); }

QCoro::Task<void> ResultStreakModel::loadTodayCount() {
    // The model may be destroyed while the count is awaited. The guarded pointer detects that, and
    // the local shared pointer keeps the services alive until the call has ended.
    QPointer<ResultStreakModel> self(this);
    std::shared_ptr<FlashcardsLearningResultServices> services = services_;
    std::optional<std::int64_t> count;
    try {
        auto counting = services->todaysLessonsCount();
        count = co_await counting;
    } catch (const std::exception& e) {
        resultStreakModelLog().warning(QStringLiteral("Counting today's lessons failed: ") + QString::fromUtf8(e.what()));
    }
    // No member may be touched before this check. After a failed count todayCount_ stays empty,
    // which means no sound and no rolling number.
    if (!self || !count) co_return;
    todayCount_ = count;
    onTodayCount();
    emit changed();
}

void ResultStreakModel::onTodayCount() {
    soundTimer_.stop();
    // The delay is read when the timer starts, so a later change of soundDelayMs does not move a
    // sound already waiting.
    if (ResultStreak::playsStreakSound(todayCount_) && !soundPlayed_) soundTimer_.start(soundDelayMs_);
}

int ResultStreakModel::current() const {
    return readStreakSource(source_, QStringLiteral("Reading the current streak"),
                            [](const StreakCalendarSource& s) { return static_cast<int>(s.currentStreak()); }, 0);
}

int ResultStreakModel::previousBest() const {
    return readStreakSource(source_, QStringLiteral("Reading the best streak"),
                            [](const StreakCalendarSource& s) { return static_cast<int>(s.previousBest()); }, 0);
}

ResultStreak::Motivation ResultStreakModel::motivation() const {
    return ResultStreak::determineMotivationText(current(), previousBest());
}

int ResultStreakModel::previousStreak() const {
    return static_cast<int>(ResultStreak::previousStreakShown(todayCount_, current()).value_or(-1));
}

QVariantList ResultStreakModel::studiedDays() const {
    return readStreakSource(source_, QStringLiteral("Reading the studied days"), [](const StreakCalendarSource& s) {
        // Studied days that are not available look the same to the view as a week without any.
        return listOf(s.studiedDays().value_or(DaySet{}));
    }, QVariantList{});
}

QVariantList ResultStreakModel::frozenDays() const {
    return readStreakSource(source_, QStringLiteral("Reading the frozen days"),
                            [](const StreakCalendarSource& s) { return listOf(s.freezeState().frozenDays); }, QVariantList{});
}

}  // namespace tavirol
