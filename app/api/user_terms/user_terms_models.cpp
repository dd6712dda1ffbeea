/*
 * Converts user terms, word lists, lessons and settings between records and the backend's JSON.
 * Reading fills a page of downloaded changes or the per-item results of an upload; writing builds
 * the change records that an upload sends. Small helpers at the top fix the shared rules: a
 * default for missing plain values, an unset optional for missing optional ones, and no key at all
 * when an unset optional is written. Some keys are read and dropped just to check their type.
 */
#include "api/user_terms/user_terms_models.h"

#include <QDateTime>

namespace tavirol {

namespace {

using userTermsWire::listOf;
using userTermsWire::parseTime;

QString textOr(const Json& j, const char* key) { return json::stringOr(j, key, QString()); }
std::int64_t numberOr(const Json& j, const char* key) { return json::numberTruncOr(j, key, 0); }

// A missing status and a word that fromWire does not know both give none, so a new word from the
// backend does not make the whole answer unreadable. Callers must handle a result without a
// status.
std::optional<UserTermResultStatus> statusOf(const Json& j) {
    const auto text = json::optionalString(j, "status");
    return text ? UserTermResultStatuses::fromWire(*text) : std::nullopt;
}

// Reads a key whose value is not kept, so that a value of the wrong type still fails.
void readNumberIgnored(const Json& j, const char* key) { (void)json::optionalNumberTrunc(j, key); }

// Midnight is taken in the device's time zone, so the instant differs between devices: at UTC+2 it
// is 22:00 UTC on the day before.
Instant localMidnight2000() {
    return Instant::fromDateTime(QDate(2000, 1, 1).startOfDay(Qt::LocalTime));
}

// An unset time leaves the key out instead of writing null. putText and putInt follow the same
// rule, but a set value goes out even when it is an empty text or 0.
void putTime(Json& j, const char* key, const std::optional<Instant>& t) {
    if (t) j[key] = json::key(userTermsWire::timeText(*t));
}
void putText(Json& j, const char* key, const std::optional<QString>& s) {
    if (s) j[key] = json::key(*s);
}
void putInt(Json& j, const char* key, const std::optional<std::int64_t>& v) {
    if (v) j[key] = *v;
}
Json userTermsTextArray(const std::vector<QString>& items) {
    Json out = Json::array();
    for (const auto& s : items) out.push_back(json::key(s));
    return out;
}

}  // namespace

namespace UserTermResultStatuses {
// The match is exact and case-sensitive: "not_found" is known, "notFound" and "Applied" are not.
// Keep this list and toWire in step when a status is added.
std::optional<UserTermResultStatus> fromWire(const QString& text) {
    if (text == QLatin1String("applied")) return UserTermResultStatus::applied;
    if (text == QLatin1String("deleted")) return UserTermResultStatus::deleted;
    if (text == QLatin1String("not_found")) return UserTermResultStatus::notFound;
    if (text == QLatin1String("rejected")) return UserTermResultStatus::rejected;
    return std::nullopt;
}
QString toWire(UserTermResultStatus status) {
    switch (status) {
        case UserTermResultStatus::applied: return QStringLiteral("applied");
        case UserTermResultStatus::deleted: return QStringLiteral("deleted");
        case UserTermResultStatus::notFound: return QStringLiteral("not_found");
        case UserTermResultStatus::rejected: return QStringLiteral("rejected");
    }
    return {};
}
}  // namespace UserTermResultStatuses

namespace userTermsWire {
QString timeText(Instant t) { return iso8601::toUtcString(t); }
// A value that is present but not a text, such as a number, counts as no time here instead of
// failing the read, unlike the keys that are read just for their type.
std::optional<Instant> parseTime(const Json& object, const char* key) {
    const Json* m = json::present(object, key);
    if (!m || !m->is_string()) return std::nullopt;
    return iso8601::parse(json::str(m->get<std::string>()));
}
}  // namespace userTermsWire

// The two language codes are read for their type and then dropped; the record keeps the id and the
// deleted flag, which is false when absent.
UserTermCourse UserTermCourse::fromJson(const Json& j) {
    UserTermCourse c;
    c.id = numberOr(j, "id");
    (void)json::optionalString(j, "learning_language_code");
    (void)json::optionalString(j, "translation_language_code");
    c.deleted = json::boolOr(j, "deleted", false);
    return c;
}

UserTerm UserTerm::fromJson(const Json& j) {
    UserTerm t;
    t.id = numberOr(j, "id");
    t.clientId = textOr(j, "client_id");
    t.learningCourseId = numberOr(j, "learning_course_id");
    readNumberIgnored(j, "change_id");
    // These three ids stay optional, so a term without a lexeme differs from one whose lexeme id
    // is 0. The ids read through numberOr above become 0 when absent.
    t.lexemeId = json::optionalNumberTrunc(j, "lexeme_id");
    t.senseId = json::optionalNumberTrunc(j, "sense_id");
    t.senseExampleId = json::optionalNumberTrunc(j, "sense_example_id");
    t.source = textOr(j, "source");
    t.text = textOr(j, "text");
    // A missing or null key keeps the stored translation; "" clears it.
    t.translation = json::optionalString(j, "translation");
    t.definition = textOr(j, "definition");
    t.example = textOr(j, "example");
    t.lexicalCategory = textOr(j, "lexical_category");
    // A picture that UserTermPicture::fromJson rejects, for instance one without an id, leaves
    // this field empty and the rest of the term is still read.
    if (const Json* p = json::member(j, "picture")) t.picture = UserTermPicture::fromJson(*p);
    t.repetitions = textOr(j, "repetitions");
    t.lastRepetitionAt = parseTime(j, "last_repetition_at");
    t.nextRepetitionAt = parseTime(j, "next_repetition_at");
    t.addedAt = parseTime(j, "added_at");
    t.deletedAt = parseTime(j, "deleted_at");
    return t;
}

UserTermList UserTermList::fromJson(const Json& j) {
    UserTermList l;
    l.id = numberOr(j, "id");
    l.clientId = textOr(j, "client_id");
    l.learningCourseId = numberOr(j, "learning_course_id");
    readNumberIgnored(j, "change_id");
    l.title = textOr(j, "title");
    l.source = textOr(j, "source");
    l.sourceId = json::optionalString(j, "source_id");
    l.addedAt = parseTime(j, "added_at");
    // Anything but an array leaves members at its default value, so a malformed member list does
    // not stop the list from being read.
    if (const Json* m = json::member(j, "members"); m && m->is_array()) l.members = json::textItems(*m);
    l.deletedAt = parseTime(j, "deleted_at");
    return l;
}

UserLessonAnswer UserLessonAnswer::fromJson(const Json& j) {
    UserLessonAnswer a;
    a.word = textOr(j, "word");
    a.isNew = json::boolOr(j, "new", false);
    a.outcome = textOr(j, "outcome");
    a.answeredAt = parseTime(j, "answered_at");
    a.cardType = json::optionalString(j, "card_type");
    a.responseMs = json::optionalNumberTrunc(j, "response_ms");
    a.notScheduled = json::boolOr(j, "not_scheduled", false);
    a.lastReviewAt = parseTime(j, "last_review_at");
    a.dueAt = parseTime(j, "due_at");
    return a;
}

// Leaves out an empty word, false flags and unset optionals, which fromJson reads back as the same
// values. The outcome is written even when empty. An answer with just isNew and the outcome "good"
// becomes {"new": true, "outcome": "good"}.
Json UserLessonAnswer::toJson() const {
    Json j = Json::object();
    if (!word.isEmpty()) j["word"] = json::key(word);
    if (isNew) j["new"] = true;
    j["outcome"] = json::key(outcome);
    putTime(j, "answered_at", answeredAt);
    putText(j, "card_type", cardType);
    putInt(j, "response_ms", responseMs);
    if (notScheduled) j["not_scheduled"] = true;
    putTime(j, "last_review_at", lastReviewAt);
    putTime(j, "due_at", dueAt);
    return j;
}

UserLesson UserLesson::fromJson(const Json& j) {
    UserLesson l;
    l.id = numberOr(j, "id");
    l.clientId = textOr(j, "client_id");
    l.learningCourseId = numberOr(j, "learning_course_id");
    l.startedAt = parseTime(j, "started_at");
    l.lastActivityAt = parseTime(j, "last_activity_at");
    l.completedAt = parseTime(j, "completed_at");
    // Kept optional because 0 is a real offset, that of UTC, and must not stand for an unknown
    // one.
    l.timeZoneOffsetMinutes = json::optionalNumberTrunc(j, "time_zone_offset_minutes");
    l.plannedWords = numberOr(j, "planned_words");
    l.wordsAtStart = numberOr(j, "words_at_start");
    l.status = textOr(j, "status");
    l.answers = listOf<UserLessonAnswer>(j, "answers", UserLessonAnswer::fromJson);
    readNumberIgnored(j, "change_id");
    return l;
}

UserSetting UserSetting::fromJson(const Json& j) {
    UserSetting s;
    s.name = textOr(j, "name");
    if (const Json* v = json::member(j, "value")) s.value = *v;
    // changedAt has a value even when the key is missing or is not a text: the fallback is local
    // midnight at the start of 2000, which sorts before any later change when times are compared.
    s.changedAt = parseTime(j, "changed_at").value_or(localMidnight2000());
    if (const Json* keys = json::member(j, "key_changed_at"); keys && keys->is_object()) {
        std::map<QString, Instant> times;
        // Entries without a usable time are skipped one by one. If "a" holds a valid time text and
        // "b" holds 5, the map gets just "a", since parseTime gives none for a number.
        for (auto it = keys->begin(); it != keys->end(); ++it)
            if (const auto t = parseTime(*keys, it.key().c_str())) times[QString::fromStdString(it.key())] = *t;
        s.keyChangedAt = std::move(times);
    }
    readNumberIgnored(j, "change_id");
    return s;
}

UserTermsPage UserTermsPage::fromJson(const Json& j) {
    UserTermsPage p;
    // A page without "enabled" reads as switched off, so check this flag before taking empty lists
    // to mean that nothing changed.
    p.enabled = json::boolOr(j, "enabled", false);
    p.terms = listOf<UserTerm>(j, "terms", UserTerm::fromJson);
    p.lists = listOf<UserTermList>(j, "lists", UserTermList::fromJson);
    p.lessons = listOf<UserLesson>(j, "lessons", UserLesson::fromJson);
    p.settings = listOf<UserSetting>(j, "settings", UserSetting::fromJson);
    p.courses = listOf<UserTermCourse>(j, "courses", UserTermCourse::fromJson);
    // A missing cursor reads as 0, and a missing has_more as false, so a loop that runs on hasMore
    // stops at such a page. Check that a cursor is plausible before storing it, because 0 asks
    // download for changes since 0.
    p.nextSince = numberOr(j, "next_since");
    p.hasMore = json::boolOr(j, "has_more", false);
    return p;
}

// Text and translation go out even when empty, so an emptied translation reaches the backend as
// "". Definition, example and lexical category are left out when empty, so the body alone does not
// tell an emptied one from one that was never set.
Json UserTermContent::toJson() const {
    Json j = Json::object();
    j["text"] = json::key(text);
    j["translation"] = json::key(translation);
    if (!definition.isEmpty()) j["definition"] = json::key(definition);
    if (!example.isEmpty()) j["example"] = json::key(example);
    if (!lexicalCategory.isEmpty()) j["lexical_category"] = json::key(lexicalCategory);
    putText(j, "picture_id", pictureId);
    putTime(j, "changed_at", changedAt);
    return j;
}

// The repetitions text is written in any case, while base_repetitions and the times appear just
// when set.
Json UserTermProgress::toJson() const {
    Json j = Json::object();
    putText(j, "base_repetitions", baseRepetitions);
    j["repetitions"] = json::key(repetitions);
    putTime(j, "last_repetition_at", lastRepetitionAt);
    putTime(j, "next_repetition_at", nextRepetitionAt);
    putTime(j, "changed_at", changedAt);
    return j;
}

// Fills in the identity and the deletion time and leaves the other fields at their defaults. The
// id may be none, for a term whose backend id is not known; toJson then sends client_id without an
// id.
UserTermChange UserTermChange::deletion(QString clientId, std::optional<std::int64_t> id, Instant deletedAt) {
    UserTermChange c;
    c.clientId = std::move(clientId);
    c.id = id;
    c.deletedAt = deletedAt;
    return c;
}

Json UserTermChange::toJson() const {
    Json j = Json::object();
    j["client_id"] = json::key(clientId);
    putInt(j, "id", id);
    putInt(j, "learning_course_id", learningCourseId);
    putInt(j, "lexeme_id", lexemeId);
    putInt(j, "sense_id", senseId);
    putInt(j, "sense_example_id", senseExampleId);
    putText(j, "source", source);
    putTime(j, "added_at", addedAt);
    // Content and progress are separate optional parts, each with its own changed_at, so a change
    // can carry one of them, both or neither. An unset part leaves its key out.
    if (content) j["content"] = content->toJson();
    if (progress) j["progress"] = progress->toJson();
    putTime(j, "deleted_at", deletedAt);
    return j;
}

UserTermListChange UserTermListChange::deletion(QString clientId, std::optional<std::int64_t> id, Instant deletedAt) {
    UserTermListChange c;
    c.clientId = std::move(clientId);
    c.id = id;
    c.deletedAt = deletedAt;
    return c;
}

Json UserTermListChange::toJson() const {
    Json j = Json::object();
    j["client_id"] = json::key(clientId);
    putInt(j, "id", id);
    putInt(j, "learning_course_id", learningCourseId);
    putText(j, "title", title);
    putText(j, "source", source);
    putText(j, "source_id", sourceId);
    putTime(j, "added_at", addedAt);
    // The current members decide whether "members" is sent at all: a base without them is dropped.
    // Base [a] with current [a, b] gives {"base": ["a"], "current": ["a", "b"]}. An emptied list
    // needs current set to an empty vector, which sends [], not an unset one, which sends nothing.
    if (current) {
        Json members = Json::object();
        if (base) members["base"] = userTermsTextArray(*base);
        members["current"] = userTermsTextArray(*current);
        j["members"] = std::move(members);
    }
    putTime(j, "deleted_at", deletedAt);
    return j;
}

// The course id, the word counts, the status and the answers are written in any case, unlike the
// optional fields of a term or list change. A lesson without answers sends an empty array, and the
// others send their answers in the order held.
Json UserLessonChange::toJson() const {
    Json j = Json::object();
    j["client_id"] = json::key(clientId);
    putInt(j, "id", id);
    j["learning_course_id"] = learningCourseId;
    putTime(j, "started_at", startedAt);
    putTime(j, "last_activity_at", lastActivityAt);
    putTime(j, "completed_at", completedAt);
    putInt(j, "time_zone_offset_minutes", timeZoneOffsetMinutes);
    j["planned_words"] = plannedWords;
    j["words_at_start"] = wordsAtStart;
    j["status"] = json::key(status);
    Json items = Json::array();
    for (const auto& a : answers) items.push_back(a.toJson());
    j["answers"] = std::move(items);
    return j;
}

Json UserSettingChange::toJson() const {
    Json j = Json::object();
    j["name"] = json::key(name);
    j["value"] = value;
    putTime(j, "changed_at", changedAt);
    // The base is sent just when set, as a full JSON value next to the new one, and changed_keys
    // disappears when no key has its own time.
    if (base) j["base"] = *base;
    if (!changedKeys.empty()) {
        Json keys = Json::object();
        // The temporary string behind c_str lives until the end of this statement, which is long
        // enough because putTime finishes with the pointer before it returns. Do not split the
        // expression and keep the pointer.
        for (const auto& [key, t] : changedKeys) putTime(keys, key.toStdString().c_str(), t);
        j["changed_keys"] = std::move(keys);
    }
    return j;
}

// Pairs with a sent change through clientId. The reason is kept here, whereas the list, lesson and
// setting results read it just to check its type and drop it.
UserTermResult UserTermResult::fromJson(const Json& j) {
    UserTermResult r;
    r.clientId = textOr(j, "client_id");
    r.status = statusOf(j);
    r.reason = json::optionalString(j, "reason");
    // A null or otherwise non-object "term" leaves the field unset, so test it before use whatever
    // the status says. The three results below treat their own record in the same way.
    if (const Json* t = json::member(j, "term"); t && t->is_object()) r.term = UserTerm::fromJson(*t);
    return r;
}

UserTermListResult UserTermListResult::fromJson(const Json& j) {
    UserTermListResult r;
    r.clientId = textOr(j, "client_id");
    r.status = statusOf(j);
    (void)json::optionalString(j, "reason");
    if (const Json* l = json::member(j, "list"); l && l->is_object()) r.list = UserTermList::fromJson(*l);
    return r;
}

UserLessonResult UserLessonResult::fromJson(const Json& j) {
    UserLessonResult r;
    r.clientId = textOr(j, "client_id");
    r.status = statusOf(j);
    (void)json::optionalString(j, "reason");
    if (const Json* l = json::member(j, "lesson"); l && l->is_object()) r.lesson = UserLesson::fromJson(*l);
    return r;
}

// Settings have no client id: the name is what links a result to the change that was sent.
UserSettingResult UserSettingResult::fromJson(const Json& j) {
    UserSettingResult r;
    r.name = textOr(j, "name");
    r.status = statusOf(j);
    (void)json::optionalString(j, "reason");
    if (const Json* s = json::member(j, "setting"); s && s->is_object()) r.setting = UserSetting::fromJson(*s);
    return r;
}

}  // namespace tavirol
