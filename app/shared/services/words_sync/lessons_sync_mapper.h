#pragma once
// The lesson records' side of sync: the stable sync id of a lesson, and the conversion
// between a lesson record and its wire records.
#include "api/user_terms/user_terms_models.h"
#include "shared/models/flashcards_session.h"

#include <QHash>
#include <cstdint>
#include <map>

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

class LessonsSync {
public:
    // The same on every device for one user, start time and course: the name-based UUID
    // (version 5, URL namespace) of "tavirol-lesson:<user>:<start in UTC µs>:<learn>-<trans>"
    // ("null" for both codes without a course), in lower case.
    static QString syncIdFor(const FlashcardsSession& session);
};

}  // namespace tavirol
