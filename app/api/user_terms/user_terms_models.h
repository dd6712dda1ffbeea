#pragma once
// The wire records of the user-data change endpoints: what a downloaded page of changes
// holds (terms, lists, lesson records, settings, courses), the changes the client sends,
// and the backend's verdict on each sent item.
//
// Reading: integers accept any JSON number and keep its integer part; texts, booleans and
// integers that are missing or null take their defaults; a value of another JSON type
// fails the whole read with JsonReadException. Lists read only the JSON objects of an
// array. Times read ISO-8601 texts; anything else reads as none.
// Writing: optional keys are left out, never written as null; times are UTC with
// milliseconds (microseconds when not zero) and "Z".
#include "api/api_json.h"
#include "api/user_term_pictures/user_term_pictures_api.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavirol {

// The backend's verdict on one sent term, list, lesson record or setting.
enum class UserTermResultStatus { applied, deleted, notFound, rejected };
namespace UserTermResultStatuses {
// "applied", "deleted", "not_found", "rejected"; any other text gives none.
std::optional<UserTermResultStatus> fromWire(const QString& text);
QString toWire(UserTermResultStatus status);
}  // namespace UserTermResultStatuses

// A course as a page lists it.
struct UserTermCourse {
    std::int64_t id = 0;
    bool deleted = false;
    static UserTermCourse fromJson(const Json& json);
    bool operator==(const UserTermCourse&) const = default;
};

// A term as the backend holds it.
struct UserTerm {
    std::int64_t id = 0;
    QString clientId;
    std::int64_t learningCourseId = 0;
    std::optional<std::int64_t> lexemeId;
    std::optional<std::int64_t> senseId;
    std::optional<std::int64_t> senseExampleId;
    QString source;
    QString text;
    // None when the answer has no "translation" (or null): the stored translation stays.
    // An explicit "" clears it.
    std::optional<QString> translation;
    QString definition;
    QString example;
    QString lexicalCategory;
    std::optional<UserTermPicture> picture;
    QString repetitions;
    std::optional<Instant> lastRepetitionAt;
    std::optional<Instant> nextRepetitionAt;
    std::optional<Instant> addedAt;
    std::optional<Instant> deletedAt;

    static UserTerm fromJson(const Json& json);
    bool operator==(const UserTerm&) const = default;
};

// A word list as the backend holds it; members are the sync ids of its terms.
struct UserTermList {
    std::int64_t id = 0;
    QString clientId;
    std::int64_t learningCourseId = 0;
    QString title;
    QString source;
    std::optional<QString> sourceId;
    std::optional<Instant> addedAt;
    std::vector<QString> members;
    std::optional<Instant> deletedAt;

    static UserTermList fromJson(const Json& json);
    bool operator==(const UserTermList&) const = default;
};

// One answer of a lesson record.
struct UserLessonAnswer {
    QString word;  // the term's sync id, or "local:" and the local id
    bool isNew = false;
    QString outcome;  // "dontRemember", "almost", "remember"
    std::optional<Instant> answeredAt;
    std::optional<QString> cardType;
    std::optional<std::int64_t> responseMs;
    bool notScheduled = false;
    std::optional<Instant> lastReviewAt;
    std::optional<Instant> dueAt;

    static UserLessonAnswer fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const UserLessonAnswer&) const = default;
};

// A lesson record as the backend holds it. Missing times stay none: a record without its
// start or last activity cannot be placed in time and is not stored.
struct UserLesson {
    std::int64_t id = 0;
    QString clientId;
    std::int64_t learningCourseId = 0;
    std::optional<Instant> startedAt;
    std::optional<Instant> lastActivityAt;
    std::optional<Instant> completedAt;
    std::optional<std::int64_t> timeZoneOffsetMinutes;
    std::int64_t plannedWords = 0;
    std::int64_t wordsAtStart = 0;
    QString status;
    std::vector<UserLessonAnswer> answers;

    static UserLesson fromJson(const Json& json);
    bool operator==(const UserLesson&) const = default;
};

// One synced setting as the backend holds it.
struct UserSetting {
    QString name;
    Json value;  // any JSON value, null included
    Instant changedAt;  // 2000-01-01 00:00 local time when missing or unreadable
    // "key_changed_at": for a setting kept key by key, when each key last changed (a key
    // not named never changed). None for a value kept whole: every key changed at changedAt.
    std::optional<std::map<QString, Instant>> keyChangedAt;

    static UserSetting fromJson(const Json& json);
    bool operator==(const UserSetting&) const = default;
};

// One downloaded page of changes.
struct UserTermsPage {
    bool enabled = false;
    std::vector<UserTerm> terms;
    std::vector<UserTermList> lists;
    std::vector<UserLesson> lessons;
    std::vector<UserSetting> settings;
    std::vector<UserTermCourse> courses;
    std::int64_t nextSince = 0;
    bool hasMore = false;

    static UserTermsPage fromJson(const Json& json);
};

// ---- Changes sent -----------------------------------------------------------------------

// The wording part of a term change.
struct UserTermContent {
    QString text;
    QString translation;
    QString definition;
    QString example;
    QString lexicalCategory;
    std::optional<QString> pictureId;
    Instant changedAt;

    Json toJson() const;
    bool operator==(const UserTermContent&) const = default;
};

// The learning part of a term change; `baseRepetitions` is the history the backend last
// confirmed (none before the first confirmation).
struct UserTermProgress {
    std::optional<QString> baseRepetitions;
    QString repetitions;
    Instant lastRepetitionAt;
    Instant nextRepetitionAt;
    Instant changedAt;

    Json toJson() const;
    bool operator==(const UserTermProgress&) const = default;
};

// One term change. A deletion carries only the client id, the remote id when known and
// the deletion time.
struct UserTermChange {
    QString clientId;
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> learningCourseId;
    std::optional<std::int64_t> lexemeId;
    std::optional<std::int64_t> senseId;
    std::optional<std::int64_t> senseExampleId;
    std::optional<QString> source;
    std::optional<Instant> addedAt;
    std::optional<UserTermContent> content;
    std::optional<UserTermProgress> progress;
    std::optional<Instant> deletedAt;

    static UserTermChange deletion(QString clientId, std::optional<std::int64_t> id, Instant deletedAt);
    Json toJson() const;
    bool operator==(const UserTermChange&) const = default;
};

// One word list change; members go as {"base": [...], "current": [...]}.
struct UserTermListChange {
    QString clientId;
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> learningCourseId;
    std::optional<QString> title;
    std::optional<QString> source;
    std::optional<QString> sourceId;
    std::optional<Instant> addedAt;
    std::optional<std::vector<QString>> current;
    std::optional<std::vector<QString>> base;
    std::optional<Instant> deletedAt;

    static UserTermListChange deletion(QString clientId, std::optional<std::int64_t> id, Instant deletedAt);
    Json toJson() const;
    bool operator==(const UserTermListChange&) const = default;
};

// One lesson record sent with all its answers.
struct UserLessonChange {
    QString clientId;
    std::optional<std::int64_t> id;
    std::int64_t learningCourseId = 0;
    Instant startedAt;
    Instant lastActivityAt;
    std::optional<Instant> completedAt;
    std::optional<std::int64_t> timeZoneOffsetMinutes;
    std::int64_t plannedWords = 0;
    std::int64_t wordsAtStart = 0;
    QString status;
    std::vector<UserLessonAnswer> answers;

    Json toJson() const;
    bool operator==(const UserLessonChange&) const = default;
};

struct UserSettingChange {
    QString name;
    Json value;
    Instant changedAt;
    // For a setting kept key by key: "base", the value last agreed with the backend, and
    // "changed_keys", the time of each key changed since. Left out when none.
    std::optional<Json> base;
    std::map<QString, Instant> changedKeys;

    Json toJson() const;
    bool operator==(const UserSettingChange&) const = default;
};

// ---- Verdicts ---------------------------------------------------------------------------

struct UserTermResult {
    QString clientId;
    std::optional<UserTermResultStatus> status;
    std::optional<QString> reason;
    std::optional<UserTerm> term;
    static UserTermResult fromJson(const Json& json);
};

struct UserTermListResult {
    QString clientId;
    std::optional<UserTermResultStatus> status;
    std::optional<UserTermList> list;
    static UserTermListResult fromJson(const Json& json);
};

struct UserLessonResult {
    QString clientId;
    std::optional<UserTermResultStatus> status;
    std::optional<UserLesson> lesson;
    static UserLessonResult fromJson(const Json& json);
};

struct UserSettingResult {
    QString name;
    std::optional<UserTermResultStatus> status;
    std::optional<UserSetting> setting;
    static UserSettingResult fromJson(const Json& json);
};

template <class Result>
struct UserChangesResponse {
    bool enabled = false;
    std::vector<Result> results;
    static UserChangesResponse fromJson(const Json& json);
};

using UserTermChangesResponse = UserChangesResponse<UserTermResult>;
using UserTermListChangesResponse = UserChangesResponse<UserTermListResult>;
using UserLessonChangesResponse = UserChangesResponse<UserLessonResult>;
using UserSettingChangesResponse = UserChangesResponse<UserSettingResult>;

namespace userTermsWire {
// The write form of a time: UTC, milliseconds (and microseconds when not zero), "Z".
QString timeText(Instant t);
// The read form: an ISO-8601 text, else none (no error).
std::optional<Instant> parseTime(const Json& object, const char* key);
// The JSON objects of an array under `key`, read by `read`; anything else gives none.
template <class T, class Read>
std::vector<T> listOf(const Json& object, const char* key, Read read) {
    std::vector<T> out;
    const Json* m = json::member(object, key);
    if (!m || !m->is_array()) return out;
    for (const Json& item : *m)
        if (item.is_object()) out.push_back(read(item));
    return out;
}
}  // namespace userTermsWire

template <class Result>
UserChangesResponse<Result> UserChangesResponse<Result>::fromJson(const Json& json) {
    return {json::boolOr(json, "enabled", false),
            userTermsWire::listOf<Result>(json, "results", [](const Json& j) { return Result::fromJson(j); })};
}

}  // namespace tavirol
