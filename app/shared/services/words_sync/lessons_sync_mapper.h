#pragma once
// The lesson records' side of sync: the stable sync id of a lesson, and the conversion
// between a lesson record and its wire records.
#include "api/user_terms/user_terms_models.h"
#include "api/user_terms/user_terms_api.h"
#include "shared/models/flashcards_session.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <QHash>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tavirol {

class LessonsSyncMapper {
public:
    // The lesson as sent; an answer's term is its sync id from `termSyncIds`, else
    // "local:" and the local id.
    static UserLessonChange changeFor(const FlashcardsSession& session, std::int64_t courseServerId,
                                      const std::map<std::int64_t, QString>& termSyncIds);
    // Takes the downloaded lesson into the record (the owner, the pair, the course link and
    // the count of terms at the start stay). A lesson without its start or last activity
    // time is not taken: the record stays as it was and the answer is false.
    static bool update(FlashcardsSession& session, const UserLesson& lesson,
                       const std::map<QString, std::int64_t>& termIds);
    // A negative stand-in term id for an answer whose term has no local record yet:
    // FNV-1a 32 over the UTF-16 units, -(h & 0x3FFFFFFF) - 1.
    static std::int64_t standInWordId(const QString& syncId);
    // Whether the record holds stand-in ids of terms that `termIds` now knows.
    static bool findsMissingWords(const FlashcardsSession& session, const UserLesson& lesson,
                                  const std::map<QString, std::int64_t>& termIds);
};

// The lesson records' steps of a sync pass: the push of pending records in batches of 100
// and the application of downloaded ones.
class LessonsSync {
public:
    static constexpr int kBatch = 100;

    explicit LessonsSync(std::shared_ptr<UserTermsApi> api) : api_(std::move(api)) {}

    // Sends pending records batch by batch while `isCurrent` holds and `take` grants a
    // request. True when nothing is left to send. A record the backend does not know any
    // more loses its remote id and goes again as new; one it deleted is not sent again
    // until its next save.
    QCoro::Task<bool> push(QString userId, std::function<bool()> take, std::function<bool()> isCurrent);
    // Merges downloaded lessons into the user's records; pending records win.
    using CourseLookup = std::function<QCoro::Task<std::optional<LearningCourse>>(std::int64_t)>;
    QCoro::Task<void> applyDownloaded(QString userId, std::vector<UserLesson> lessons, CourseLookup course);


    // The same on every device for one user, start time and course: the name-based UUID
    // (version 5, URL namespace) of "tavirol-lesson:<user>:<start in UTC µs>:<learn>-<trans>"
    // ("null" for both codes without a course), in lower case.
    static QString syncIdFor(const FlashcardsSession& session);

private:
    std::shared_ptr<UserTermsApi> api_;
    LessonsSyncRepository lessons_;
    DevLogger log_{QStringLiteral("lessons-sync")};
};

}  // namespace tavirol
