/*
 * Checks both directions of the user data sync against a scripted backend: the JSON bodies that
 * four kinds of upload send, and how a downloaded page and the per-item verdicts are read back.
 * Reading is lenient about missing keys and stray array entries, yet strict about some values of
 * the wrong type, and the tests pin down where that border runs. The path constants serve both as
 * the address to script and as the proof that a call went there, so an answer is scripted before
 * its call is run.
 */
#include "api/api_test_base.h"
#include "api/user_terms/user_terms_api.h"

namespace tavirol::test {
namespace {

using UserTermsApiTest = ApiTest;

const std::string kTerms = "/api/v1/public/user-data/terms/changes";
const std::string kLists = "/api/v1/public/user-data/term-lists/changes";
const std::string kLessons = "/api/v1/public/user-data/lessons/changes";
const std::string kSettings = "/api/v1/public/user-data/settings/changes";

// The text must be a valid ISO 8601 time, since the parse result is dereferenced without a check.
Instant at(const char* iso) { return *iso8601::parse(QString::fromLatin1(iso)); }

// An unset optional leaves its key out of the body instead of sending null. An empty string is
// different: in a term's content or progress it is a value and is sent.
TEST_F(UserTermsApiTest, UploadsSendGoldenBodiesWithoutNullsOrUnconfirmedKeys) {
    // Has a server id and the optional lexeme, sense, source and adding time, so their keys must
    // all appear. The content's changedAt carries microseconds to show that they survive: .123456
    // is sent with six digits, while whole seconds are padded to .000.
    UserTermChange synced{.clientId = "c-1",
                          .id = 41,
                          .learningCourseId = 17,
                          .lexemeId = 5,
                          .senseId = 6,
                          .source = "manual",
                          .addedAt = at("2024-05-01T10:00:00Z"),
                          .content = UserTermContent{.text = "perro",
                                                     .translation = "dog",
                                                     .lexicalCategory = "noun",
                                                     .pictureId = "p9",
                                                     .changedAt = at("2024-05-02T10:00:00.123456Z")},
                          .progress = UserTermProgress{.baseRepetitions = "1",
                                                       .repetitions = "12",
                                                       .lastRepetitionAt = at("2024-05-03T10:00:00Z"),
                                                       .nextRepetitionAt = at("2024-05-04T10:00:00Z"),
                                                       .changedAt = at("2024-05-03T10:00:00Z")}};
    // No id, lexeme, sense, source or addedAt, so c-2 has none of these keys below. Its empty
    // translation and empty repetitions are still sent as "", and the unset baseRepetitions is
    // dropped.
    UserTermChange fresh{.clientId = "c-2",
                         .learningCourseId = 17,
                         .content = UserTermContent{.text = "gato", .translation = "", .changedAt = at("2024-05-01T00:00:00Z")},
                         .progress = UserTermProgress{.repetitions = "",
                                                      .lastRepetitionAt = at("2024-05-01T00:00:00Z"),
                                                      .nextRepetitionAt = at("2024-05-01T00:00:00Z"),
                                                      .changedAt = at("2024-05-01T00:00:00Z")}};
    // Deleting a term that has no server id sends just client_id and deleted_at, with no content
    // or progress beside them. The list deletion further down passes id 8, and there the id is
    // sent as well.
    const auto neverSynced = UserTermChange::deletion("c-3", std::nullopt, at("2024-06-01T00:00:00Z"));
    backend.script("POST", kTerms, ScriptedAnswer::json({{"enabled", true}}));
    run(userTermsApiPod().upload({synced, fresh, neverSynced}));
    EXPECT_EQ(backend.lastRequest().jsonBody(), Json::parse(R"({"changes": [
      {"client_id": "c-1", "id": 41, "learning_course_id": 17, "lexeme_id": 5, "sense_id": 6, "source": "manual",
       "added_at": "2024-05-01T10:00:00.000Z",
       "content": {"text": "perro", "translation": "dog", "lexical_category": "noun", "picture_id": "p9",
                   "changed_at": "2024-05-02T10:00:00.123456Z"},
       "progress": {"base_repetitions": "1", "repetitions": "12", "last_repetition_at": "2024-05-03T10:00:00.000Z",
                    "next_repetition_at": "2024-05-04T10:00:00.000Z", "changed_at": "2024-05-03T10:00:00.000Z"}},
      {"client_id": "c-2", "learning_course_id": 17,
       "content": {"text": "gato", "translation": "", "changed_at": "2024-05-01T00:00:00.000Z"},
       "progress": {"repetitions": "", "last_repetition_at": "2024-05-01T00:00:00.000Z",
                    "next_repetition_at": "2024-05-01T00:00:00.000Z", "changed_at": "2024-05-01T00:00:00.000Z"}},
      {"client_id": "c-3", "deleted_at": "2024-06-01T00:00:00.000Z"}]})"));

    // Lists carry their members as a pair: base next to current. l-1 goes from ["a"] to ["a",
    // "b"], and both sides are sent. l-2 has no base, so that key is left out, but its empty
    // current list is still sent as [], which keeps an emptied list apart from one whose members
    // were not given.
    backend.script("POST", kLists, ScriptedAnswer::json({{"enabled", true}}));
    run(userTermsApiPod().uploadLists(
        {UserTermListChange{.clientId = "l-1", .id = 3, .learningCourseId = 17, .title = "Food", .source = "createdByUser",
                            .addedAt = at("2024-05-01T00:00:00Z"), .current = std::vector<QString>{"a", "b"},
                            .base = std::vector<QString>{"a"}},
         UserTermListChange{.clientId = "l-2", .learningCourseId = 17, .title = "New", .sourceId = "deck-4",
                            .current = std::vector<QString>{}},
         UserTermListChange::deletion("l-3", 8, at("2024-06-01T00:00:00Z"))}));
    EXPECT_EQ(backend.lastRequest().jsonBody(), Json::parse(R"({"lists": [
      {"client_id": "l-1", "id": 3, "learning_course_id": 17, "title": "Food", "source": "createdByUser",
       "added_at": "2024-05-01T00:00:00.000Z", "members": {"base": ["a"], "current": ["a", "b"]}},
      {"client_id": "l-2", "learning_course_id": 17, "title": "New", "source_id": "deck-4", "members": {"current": []}},
      {"client_id": "l-3", "id": 8, "deleted_at": "2024-06-01T00:00:00.000Z"}]})"));

    // The second answer shows what an answer leaves out: an empty word, a false isNew and the
    // unset time, card type, response time and notScheduled all vanish, so only the outcome
    // remains. Here an empty string is dropped, unlike the empty translation of a term.
    backend.script("POST", kLessons, ScriptedAnswer::json({{"enabled", true}}));
    run(userTermsApiPod().uploadLessons({UserLessonChange{
        .clientId = "s-1", .learningCourseId = 17, .startedAt = at("2024-05-01T08:00:00Z"),
        .lastActivityAt = at("2024-05-01T08:05:00Z"), .timeZoneOffsetMinutes = 120, .plannedWords = 10,
        .wordsAtStart = 40, .status = "inProgress",
        .answers = {UserLessonAnswer{.word = "c-1", .isNew = true, .outcome = "remember",
                                     .answeredAt = at("2024-05-01T08:01:00Z"), .cardType = "typingMode",
                                     .responseMs = 900, .notScheduled = true},
                    UserLessonAnswer{.word = "", .outcome = "dontRemember"}}}}));
    EXPECT_EQ(backend.lastRequest().jsonBody(), Json::parse(R"({"lessons": [
      {"client_id": "s-1", "learning_course_id": 17, "started_at": "2024-05-01T08:00:00.000Z",
       "last_activity_at": "2024-05-01T08:05:00.000Z", "time_zone_offset_minutes": 120, "planned_words": 10,
       "words_at_start": 40, "status": "inProgress",
       "answers": [{"word": "c-1", "new": true, "outcome": "remember", "answered_at": "2024-05-01T08:01:00.000Z",
                    "card_type": "typingMode", "response_ms": 900, "not_scheduled": true},
                   {"outcome": "dontRemember"}]}]})"));

    // A setting is the exception to leaving nulls out: its null value is sent as "value": null, so
    // the key is there for every setting in the body.
    backend.script("POST", kSettings, ScriptedAnswer::json({{"enabled", true}}));
    run(userTermsApiPod().uploadSettings(
        {UserSettingChange{"ui_language", Json(nullptr), at("2000-01-02T00:00:00Z")},
         UserSettingChange{"sounds", Json{{"words", true}}, at("2024-05-01T00:00:00Z")}}));
    EXPECT_EQ(backend.lastRequest().jsonBody(), Json::parse(R"({"settings": [
      {"name": "ui_language", "value": null, "changed_at": "2000-01-02T00:00:00.000Z"},
      {"name": "sounds", "value": {"words": true}, "changed_at": "2024-05-01T00:00:00.000Z"}]})"));
}

TEST_F(UserTermsApiTest, DownloadAsksForFiveHundredChangesSinceTheCursor) {
    // next_since may come as a fraction and is cut, not rounded: 120.7 becomes 120. Rounding up to
    // 121 would move the cursor past the number the server gave.
    backend.script("GET", kTerms, ScriptedAnswer::json({{"enabled", true}, {"next_since", 120.7}, {"has_more", true}}));
    const auto page = run(userTermsApiPod().download(77));
    const auto request = backend.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.queryValue("since"), "77");
    EXPECT_EQ(request.queryValue("limit"), "500");
    EXPECT_TRUE(page.enabled);
    EXPECT_EQ(page.nextSince, 120);
    EXPECT_TRUE(page.hasMore);

    // An empty object is a valid page. A missing enabled reads as false, so an answer without the
    // key counts as switched off, and the missing collections are empty instead of failing the
    // read.
    backend.script("GET", kTerms, ScriptedAnswer::json(Json::object()));
    const auto empty = run(userTermsApiPod().download(0));
    EXPECT_FALSE(empty.enabled);
    EXPECT_TRUE(empty.terms.empty() && empty.lists.empty() && empty.lessons.empty() && empty.settings.empty() &&
                empty.courses.empty());
    EXPECT_EQ(empty.nextSince, 0);
    EXPECT_FALSE(empty.hasMore);
}

TEST_F(UserTermsApiTest, ReadsPagesByTheReadingRules) {
    // One page mixes good entries with broken ones, so that a bad entry is seen to leave its
    // neighbours alone. The expectations below index into what remains after the stray entries are
    // dropped, not into the arrays as written here.
    backend.script("GET", kTerms, ScriptedAnswer::json(Json::parse(R"({
      "enabled": true,
      "terms": [3, {"id": 5}, "x",
                {"id": 6.9, "client_id": "c", "learning_course_id": 17, "change_id": 99, "sense_id": 4, "text": "a",
                 "translation": "", "picture": {"id": "p", "full_url": "https://f"}, "added_at": "2024-05-01T10:00:00Z",
                 "last_repetition_at": "yesterday", "deleted_at": null},
                {"id": 7, "picture": {"id": "p", "full_url": ""}, "translation": null}],
      "lists": [{"id": 2, "title": "T", "members": ["a", 3, "b"], "source_id": "s"}, {"id": 3, "members": "a"}],
      "lessons": [{"client_id": "s", "answers": [{"word": "w", "outcome": "almost"}, 4], "status": "finished"}],
      "settings": [{"name": "course", "value": {"learning": "es"}}, {"name": "ui_language", "value": null,
                    "changed_at": "2024-05-01T00:00:00Z"}],
      "courses": [{"id": 17, "learning_language_code": "es", "deleted": true}, {}]
    })")));
    const auto page = run(userTermsApiPod().download(0));
    // Five entries, but 3 and "x" are no objects and are skipped, which leaves ids 5, 6 and 7.
    // {"id": 5} stays although nearly everything is missing; its text ids become "" and its
    // numbers 0.
    ASSERT_EQ(page.terms.size(), 3u);
    EXPECT_EQ(page.terms[0].id, 5);
    EXPECT_EQ(page.terms[0].clientId, "");
    EXPECT_EQ(page.terms[0].learningCourseId, 0);
    EXPECT_EQ(page.terms[0].translation, std::nullopt);  // missing: the stored one stays

    const UserTerm& full = page.terms[1];
    // 6.9 is cut to 6, the same way as the cursor.
    EXPECT_EQ(full.id, 6);
    EXPECT_EQ(full.senseId, 4);
    EXPECT_EQ(full.lexemeId, std::nullopt);
    EXPECT_EQ(full.translation, QString(""));  // explicit "": cleared
    EXPECT_EQ(full.picture, (UserTermPicture{"p", "https://f", "https://f"}));
    EXPECT_EQ(full.addedAt, at("2024-05-01T10:00:00Z"));
    // A time that cannot be parsed, here "yesterday", reads as absent and does not fail the page;
    // an explicit null does the same for deletedAt.
    EXPECT_EQ(full.lastRepetitionAt, std::nullopt);
    EXPECT_EQ(full.deletedAt, std::nullopt);
    // A picture with an empty full_url counts as no picture, though it has an id. The null
    // translation next reads like a missing one, so it does not clear anything the way "" does.
    EXPECT_EQ(page.terms[2].picture, std::nullopt);
    EXPECT_EQ(page.terms[2].translation, std::nullopt);

    ASSERT_EQ(page.lists.size(), 2u);
    // The number 3 is dropped from the middle and the order of the rest is kept. In the second
    // list members is a string, not an array, which gives an empty list.
    EXPECT_EQ(page.lists[0].members, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(page.lists[0].sourceId, "s");
    EXPECT_TRUE(page.lists[1].members.empty());

    ASSERT_EQ(page.lessons.size(), 1u);
    EXPECT_EQ(page.lessons[0].status, "finished");
    EXPECT_EQ(page.lessons[0].startedAt, std::nullopt);
    // The stray 4 is skipped. The outcome "almost" stays as plain text, since outcomes are not
    // checked against a known set on reading.
    ASSERT_EQ(page.lessons[0].answers.size(), 1u);
    EXPECT_EQ(page.lessons[0].answers[0].outcome, "almost");

    ASSERT_EQ(page.settings.size(), 2u);
    EXPECT_EQ(page.settings[0].value, (Json{{"learning", "es"}}));
    // A setting without changed_at gets the start of 1 January 2000 in local time. The expected
    // value is built in local time too, so the check holds in whatever zone the test runs.
    EXPECT_EQ(page.settings[0].changedAt,
              Instant::fromDateTime(QDate(2000, 1, 1).startOfDay(Qt::LocalTime)));
    EXPECT_TRUE(page.settings[1].value.is_null());

    // The empty object still counts as a course, with id 0 and not deleted, so code that uses the
    // courses can meet an id of 0.
    ASSERT_EQ(page.courses.size(), 2u);
    EXPECT_EQ(page.courses[0], (UserTermCourse{17, true}));
    EXPECT_EQ(page.courses[1], (UserTermCourse{0, false}));
}

TEST_F(UserTermsApiTest, ReadsVerdictsAndIgnoresUnknownStatuses) {
    // Of five entries only the bare 7 is dropped. An unknown status such as "merged", or none at
    // all, keeps its entry with an empty status, so the caller can still match it by client id; a
    // term that is no object reads as absent.
    backend.script("POST", kTerms, ScriptedAnswer::json(Json::parse(R"({"enabled": true, "results": [
      {"client_id": "a", "status": "applied", "term": {"id": 9, "client_id": "a"}},
      {"client_id": "b", "status": "not_found", "reason": "gone"},
      {"client_id": "c", "status": "merged", "term": "x"},
      {"client_id": "d"}, 7]})")));
    // An empty upload still sends its request: the verdicts checked below come from the scripted
    // answer.
    const auto terms = run(userTermsApiPod().upload({}));
    ASSERT_EQ(terms.results.size(), 4u);
    EXPECT_EQ(terms.results[0].status, UserTermResultStatus::applied);
    EXPECT_EQ(terms.results[0].term->id, 9);
    EXPECT_EQ(terms.results[1].status, UserTermResultStatus::notFound);
    EXPECT_EQ(terms.results[1].reason, "gone");
    EXPECT_EQ(terms.results[2].status, std::nullopt);
    EXPECT_EQ(terms.results[2].term, std::nullopt);
    EXPECT_EQ(terms.results[3].status, std::nullopt);

    backend.script("POST", kLists, ScriptedAnswer::json(Json::parse(
        R"({"enabled": true, "results": [{"client_id": "l", "status": "deleted", "list": {"id": 3, "members": ["x"]}}]})")));
    const auto lists = run(userTermsApiPod().uploadLists({}));
    EXPECT_EQ(lists.results.at(0).status, UserTermResultStatus::deleted);
    EXPECT_EQ(lists.results.at(0).list->members, std::vector<QString>{"x"});

    // Verdicts are read even when enabled is false, so the two have to be looked at separately.
    backend.script("POST", kLessons, ScriptedAnswer::json(Json::parse(
        R"({"enabled": false, "results": [{"client_id": "s", "status": "rejected", "lesson": {"id": 4}}]})")));
    const auto lessons = run(userTermsApiPod().uploadLessons({}));
    EXPECT_FALSE(lessons.enabled);
    EXPECT_EQ(lessons.results.at(0).status, UserTermResultStatus::rejected);
    EXPECT_EQ(lessons.results.at(0).lesson->id, 4);

    // Leaves enabled out, which again reads as false while the result and its setting are still
    // there.
    backend.script("POST", kSettings, ScriptedAnswer::json(Json::parse(
        R"({"results": [{"name": "sounds", "status": "applied", "setting": {"name": "sounds", "value": 1}}]})")));
    const auto settings = run(userTermsApiPod().uploadSettings({}));
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.results.at(0).setting->value, Json(1));
}

TEST_F(UserTermsApiTest, FailuresAreLoggedAndRethrownAndOddShapesFail) {
    struct Case {
        std::string method;
        std::string path;
        // The calls return different result types; wrapping each in a task without a value lets
        // one table hold them all, and a std::function can be called twice per case.
        std::function<QCoro::Task<void>()> call;
        const char* failureLine;
        const char* operation;
    };
    auto& api = userTermsApiPod();
    // Each lambda is a coroutine that reads its captures from the closure, not from a copy in its
    // frame. The closures therefore have to outlive the tasks, which they do as long as cases
    // exists.
    const std::vector<Case> cases{
        {"GET", kTerms, [&]() -> QCoro::Task<void> { auto t = api.download(0); co_await std::move(t); }, "Failed to download words", "download"},
        {"POST", kTerms, [&]() -> QCoro::Task<void> { auto t = api.upload({}); co_await std::move(t); }, "Failed to upload words", "upload"},
        {"POST", kLists, [&]() -> QCoro::Task<void> { auto t = api.uploadLists({}); co_await std::move(t); }, "Failed to upload word lists",
         "uploadLists"},
        {"POST", kLessons, [&]() -> QCoro::Task<void> { auto t = api.uploadLessons({}); co_await std::move(t); }, "Failed to upload lessons",
         "uploadLessons"},
        {"POST", kSettings, [&]() -> QCoro::Task<void> { auto t = api.uploadSettings({}); co_await std::move(t); }, "Failed to upload settings",
         "uploadSettings"},
    };
    // Each operation fails twice: first with a 503, which must come through with its status and
    // its own log line, then with a well-formed answer that is an array where an object is
    // expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        backend.script(c.method, c.path, ScriptedAnswer::empty(503));
        EXPECT_EQ(failureOf<HttpException>(c.call()).statusCode(), 503);
        EXPECT_TRUE(logText().contains(QString::fromLatin1(c.failureLine)));

        backend.script(c.method, c.path, ScriptedAnswer::json(Json::array()));
        // The operation name is part of the message, so the two calls that share one path can
        // still be told apart in the log.
        const QString message = QStringLiteral("Unexpected response format for ") + QLatin1String(c.operation);
        EXPECT_EQ(failureOf<FormatException>(c.call()).message(), message);
        EXPECT_TRUE(logText().contains(message));
    }

    // A value of the wrong type fails the whole read, and it is no format error.
    for (const Json& body : {Json{{"next_since", "5"}}, Json{{"enabled", "yes"}}, Json{{"terms", {{{"text", 5}}}}},
                             Json{{"terms", {{{"change_id", "x"}}}}}, Json{{"lessons", {{{"answers", {{{"new", 1}}}}}}}}}) {
        // Compare the tolerant cases above: a number with a fraction is cut, but "5" as text is
        // refused, just like "yes" for enabled or 1 for new. One such value deep inside a lesson's
        // answer loses the whole page, not just that entry.
        backend.script("GET", kTerms, ScriptedAnswer::json(body));
        failureOf<JsonReadException>(api.download(0));
    }
}

}  // namespace
}  // namespace tavirol::test
