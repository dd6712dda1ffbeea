#include "features/streak_calendar/words_by_day.h"

#include "services/logger/logger_service.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"

#include <QPointer>

namespace tavirol {

const Pod<WordsByDaySource> wordsByDayPod([] { return std::make_shared<WordsByDaySource>(); });

namespace {

QCoro::Task<void> loggingFailure(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("streak_calendar")).warning(QStringLiteral("Words per day stopped: ") +
                                                            QString::fromUtf8(e.what()));
    }
}

// Follows the current course for one subscriber: only a change of course (or of user)
// drops the watch of the previous one and starts anew.
class WordsByDayFollower : public QObject {
public:
    WordsByDayFollower(QObject* parent, std::function<void(WordsByDay)> onWords)
        : QObject(parent), onWords_(std::move(onWords)) {
        connect(profileServicePod.get().get(), &ProfileService::changed, this, [this] { follow(false); });
        follow(true);
    }

private:
    void follow(bool first) {
        const std::optional<LearningCourse> course = profileServicePod().currentCourse();
        const std::optional<std::int64_t> courseId = course ? std::optional(course->id) : std::nullopt;
        const QString userId = FlashcardsSessionsService::queryUserId();
        if (!first && courseId == courseId_ && userId == userId_) return;
        courseId_ = courseId;
        userId_ = userId;
        delete scope_.data();
        scope_ = new QObject(this);
        if (!course) {
            onWords_({});
            return;
        }
        FlashcardsSessionsRepository repository;
        auto listening = repository.listenSessionsForCourseAndUserId(
            *course, userId, scope_.data(), [onWords = onWords_](std::vector<FlashcardsSession> sessions) {
                onWords(StreakCalendarModel::wordsByDay(sessions));
            });
        [[maybe_unused]] QCoro::Task<void> running = loggingFailure(std::move(listening));
    }

    std::function<void(WordsByDay)> onWords_;
    std::optional<std::int64_t> courseId_;
    QString userId_;
    QPointer<QObject> scope_;
};

}  // namespace

void WordsByDaySource::listen(QObject* context, std::function<void(WordsByDay)> onWords) {
    new WordsByDayFollower(context, std::move(onWords));
}

}  // namespace tavirol
