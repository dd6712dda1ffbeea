// The development backend's user-data change endpoints, driven through the application's
// change client: retries apply once, pages resume where the last one ended, deletions reach
// the feed, course ids are decimal, and bad requests are refused as a whole.
#include "api/public_api/public_api_service.h"
#include "api/user_data/user_data_api.h"
#include "api/user_terms/user_terms_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <QDateTime>
#include <sqlite3.h>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Uploads changes to terms, lists, lessons and settings through the application's client and
// compares the answers with what the change feed then returns. SetUp makes the key, starts the
// backend, signs in user-1 and creates the course whose id the changes carry. A typical test
// builds a change with newTerm, strips or edits parts of it, uploads it, takes the one result with
// only, and reads the stored state with pagesFrom. The signed-in user and the device id are shared
// state that later requests pick up, so they must be set before the upload they are meant for.
class UserDataSyncTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend();
        // A fatal failure inside startBackend ends that helper but not SetUp, so it is checked
        // here; otherwise createCourse would be sent to a backend that is not running.
        if (HasFatalFailure()) return;
        signIn("user-1");
        const auto course = runTask(userDataApiPod().createCourse({"es", "en"}));
        // toLongLong gives 0 for text that is not a decimal number, which the first test checks
        // for.
        courseId = course.id.toLongLong();
    }
    void TearDown() override {
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }
    void signIn(const QString& uid) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }
    // The device the next requests come from (their "X-Device-ID").
    static void fromDevice(const QString& id) { dynamic_cast<FakeDeviceIdSource&>(deviceIdSourcePod()).id = id; }

    static Instant at(const char* iso) {
        // The trailing Z in the strings makes the time UTC, so results do not depend on the
        // machine's time zone.
        return Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs));
    }
    // A complete change as for a new term: wording and progress, but no server id and no base
    // history. Tests reset content or progress to send one half alone. The history holds one
    // character per answer, oldest first, so "10" is "1" with one more answer. All times are
    // fixed, so a test about which change is later must set its own.
    UserTermChange newTerm(const QString& clientId, const QString& text, const QString& history = "1") const {
        return UserTermChange{.clientId = clientId,
                              .learningCourseId = courseId,
                              .source = "manual",
                              .addedAt = at("2024-05-01T10:00:00.000Z"),
                              .content = UserTermContent{.text = text, .translation = "tr " + text,
                                                         .changedAt = at("2024-05-01T10:00:00.000Z")},
                              .progress = UserTermProgress{.repetitions = history,
                                                           .lastRepetitionAt = at("2024-05-01T10:00:00.000Z"),
                                                           .nextRepetitionAt = at("2024-05-02T10:00:00.000Z"),
                                                           .changedAt = at("2024-05-01T10:00:00.000Z")}};
    }
    static UserTermResult only(const UserTermChangesResponse& r) {
        EXPECT_TRUE(r.enabled);
        EXPECT_EQ(r.results.size(), 1u);
        // The size check above does not stop the function, so at() is used: an empty answer throws
        // instead of reading past the end.
        return r.results.at(0);
    }
    // The whole feed from `since`, page by page.
    std::vector<UserTermsPage> pagesFrom(std::int64_t since) {
        std::vector<UserTermsPage> pages;
        // There is at least one page, even for an empty feed. The loop ends when hasMore is false
        // and relies on nextSince moving forward until then. Tests with few records look at the
        // last page alone.
        for (;;) {
            pages.push_back(runTask(userTermsApiPod().download(since)));
            since = pages.back().nextSince;
            if (!pages.back().hasMore) return pages;
        }
    }
    // The status of a raw request the client would never send.
    static int statusOf(const char* method, const QString& path, std::optional<Json> body,
                        std::vector<std::pair<QString, QString>> query = {}) {
        try {
            runTask(publicApiServicePod().http().fetch(makeRequest(method, path, std::move(body), std::move(query))));
        } catch (const HttpException& e) {
            // -1 stands for an error without an HTTP status, so it cannot be taken for a refusal.
            return e.statusCode().value_or(-1);
        }
        // Any call that does not throw counts as 200, whatever success status it had.
        return 200;
    }

    QByteArray key;
    std::int64_t courseId = 0;
};

TEST_F(UserDataSyncTest, CoursesGetDecimalIdsAndAChangeSentTwiceIsOneRecordWithOneHistory) {
    EXPECT_GT(courseId, 0);
    const auto first = only(runTask(userTermsApiPod().upload({newTerm("c-1", "perro")})));
    ASSERT_EQ(first.status, UserTermResultStatus::applied);
    ASSERT_TRUE(first.term);
    EXPECT_EQ(first.term->learningCourseId, courseId);
    EXPECT_EQ(first.term->clientId, "c-1");

    // The answer got lost: the same change comes again, then the next answer on top of it.
    UserTermChange answered = newTerm("c-1", "perro", "10");
    answered.id = first.term->id;
    // The base is the history the client last knew to be stored. Sent "10" on base "1" means one
    // new answer, "0".
    answered.progress->baseRepetitions = "1";
    answered.content.reset();
    // In the second round the stored history is already "10". Adding the part after the base once
    // more would give "100", so the resend has to be recognised.
    for (int i = 0; i < 2; ++i) {
        const auto again = only(runTask(userTermsApiPod().upload({answered})));
        EXPECT_EQ(again.status, UserTermResultStatus::applied);
        EXPECT_EQ(again.term->repetitions, "10");
    }
    const auto pages = pagesFrom(0);
    // The feed must hold one record, so neither the repeat nor the change by id made a second
    // term.
    ASSERT_EQ(pages.back().terms.size(), 1u);
    EXPECT_EQ(pages.back().terms[0].repetitions, "10");
    ASSERT_EQ(pages.back().courses.size(), 1u);
    EXPECT_EQ(pages.back().courses[0].id, courseId);
    EXPECT_FALSE(pages.back().courses[0].deleted);
}

TEST_F(UserDataSyncTest, HistoriesRebaseAndNewWordingMatchesALiveTerm) {
    const auto stored = only(runTask(userTermsApiPod().upload({newTerm("c-1", "perro", "11")}))).term;
    ASSERT_TRUE(stored);
    // The cases run one after another on the same term, so each starts from the history the one
    // before it left.
    struct Case {
        const char* what;
        std::optional<QString> base;
        QString sent;
        QString expected;
    };
    // Stored "11"; another device agreed on "1" and answered twice since.
    const std::vector<Case> cases{
        {"answers after an older base follow the stored history", QString("1"), "100", "1100"},
        {"a history that does not start with its base replaces it", QString("9"), "0", "0"},
        {"the current base takes the sent history", QString("0"), "01", "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No server id is set: the term is found by its client id "c-1".
        UserTermChange change = newTerm("c-1", "perro", c.sent);
        change.content.reset();
        change.progress->baseRepetitions = c.base;
        EXPECT_EQ(only(runTask(userTermsApiPod().upload({change}))).term->repetitions, c.expected);
    }

    // Another device adds the same wording in another letter case: it is the stored term.
    UserTermChange same = newTerm("c-2", "  PERRO ");
    // Set by hand because newTerm would put the spaces of "  PERRO " in the middle of the
    // translation, where they are not at the edge of the text.
    same.content->translation = "TR perro ";
    const auto twin = only(runTask(userTermsApiPod().upload({same})));
    EXPECT_EQ(twin.status, UserTermResultStatus::applied);
    EXPECT_EQ(twin.term->id, stored->id);
    // The stored term keeps its first client id; the second device learns from the answer which
    // term its own "c-2" belongs to.
    EXPECT_EQ(twin.term->clientId, "c-1");
}

// Each answer is in the stored history once: a change resent after its answer was lost,
// with more answers since, adds only the newer ones, and the histories two devices send
// from one base are both kept. Every case is a term of its own; its first step creates it.
TEST_F(UserDataSyncTest, EachAnswerIsStoredOnceWhateverIsResentAndFromWhichDevice) {
    // The three ways a history can arrive: with the wording and no id, by server id without a
    // base, and by server id with the base it grew from.
    enum class Sent { asNew, byIdWithoutBase, onBase };
    // One upload. The client id is a prefix that gets the case's number, and base is read for
    // onBase steps alone.
    struct Step {
        const char* device;
        const char* clientId;
        Sent how;
        QString sent;
        QString base = {};
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QString expected;
    };
    // The stored history alone cannot settle these cases. With "10" stored, a second "10" on base
    // "1" is a resend if it comes from A but a new answer if it comes from B, giving "100". In the
    // case with the other device's change between, the history goes "1", "10", "101"; then A's
    // "101" repeats its "0" and adds just the last "1", giving "1011". Without a base, B's "0"
    // goes behind "1", and its later "01" adds one more answer for "101".
    const std::vector<Case> cases{
        {"an answer lost, then one more",
         {{"A", "c", Sent::asNew, "1"}, {"A", "c", Sent::onBase, "10", "1"}, {"A", "c", Sent::onBase, "101", "1"}},
         "101"},
        {"two answers lost in turn",
         {{"A", "c", Sent::asNew, "1"},
          {"A", "c", Sent::onBase, "10", "1"},
          {"A", "c", Sent::onBase, "101", "1"},
          {"A", "c", Sent::onBase, "1011", "1"}},
         "1011"},
        {"an older change arriving after a newer one",
         {{"A", "c", Sent::asNew, "1"}, {"A", "c", Sent::onBase, "101", "1"}, {"A", "c", Sent::onBase, "10", "1"}},
         "101"},
        {"a new term sent again with one more answer",
         {{"A", "c", Sent::asNew, "1"}, {"A", "c", Sent::asNew, "10"}},
         "10"},
        {"two devices that answered alike from one base",
         {{"A", "c", Sent::asNew, "1"}, {"A", "c", Sent::onBase, "10", "1"}, {"B", "c", Sent::onBase, "10", "1"}},
         "100"},
        {"a lost change, another device's, the lost one again with one more answer",
         {{"A", "c", Sent::asNew, "1"},
          {"A", "c", Sent::onBase, "10", "1"},
          {"B", "c", Sent::onBase, "11", "1"},
          {"A", "c", Sent::onBase, "101", "1"}},
         "1011"},
        {"a change with an id and no base, and again with one more answer",
         {{"A", "c", Sent::asNew, "1"}, {"B", "c", Sent::byIdWithoutBase, "0"}, {"B", "c", Sent::byIdWithoutBase, "01"}},
         "101"},
        {"the same word new on another device, and again with one more answer",
         {{"A", "c", Sent::asNew, "1"}, {"B", "d", Sent::asNew, "0"}, {"B", "d", Sent::asNew, "01"}},
         "101"},
        {"the same word with the same answers new on another device",
         {{"A", "c", Sent::asNew, "1"}, {"B", "d", Sent::asNew, "1"}},
         "11"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A word of its own for each case keeps the cases from meeting each other through the
        // match on wording.
        const QString word = QStringLiteral("word %1").arg(i);
        std::optional<UserTerm> last;
        for (const Step& step : c.steps) {
            fromDevice(QString::fromLatin1(step.device));
            UserTermChange change = newTerm(QStringLiteral("%1-%2").arg(step.clientId).arg(i), word, step.sent);
            // Changes by id need the id from the step before, which is why a case has to begin
            // with asNew. The wording is dropped so that the term can be found by its id alone.
            if (step.how != Sent::asNew) {
                ASSERT_TRUE(last);
                change.id = last->id;
                change.content.reset();
            }
            if (step.how == Sent::onBase) change.progress->baseRepetitions = step.base;
            const auto answer = only(runTask(userTermsApiPod().upload({change})));
            ASSERT_EQ(answer.status, UserTermResultStatus::applied);
            ASSERT_TRUE(answer.term);
            // The id is taken from the latest answer, as a client would do. A new word from device
            // B is answered with A's term, so later steps still reach the same record.
            last = answer.term;
        }
        EXPECT_EQ(last->repetitions, c.expected);
        EXPECT_EQ(last->clientId, QStringLiteral("c-%1").arg(i));  // the term first stored
    }
    // One stored term per case, each with the history of its last answer.
    std::map<QString, QString> stored;
    for (const auto& page : pagesFrom(0))
        for (const auto& t : page.terms) stored[t.clientId] = t.repetitions;
    ASSERT_EQ(stored.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(stored[QStringLiteral("c-%1").arg(i)], cases[i].expected) << cases[i].what;
}

// The same word added on two devices is one term: the wording changed later and the times
// of the latest answer stay, whichever device sends first.
TEST_F(UserDataSyncTest, TheSameWordAddedOnTwoDevicesKeepsTheLaterWordingAndAnswer) {
    struct Case {
        const char* what;
        const char* newcomerAt;  // the newcomer's wording and last answer
        const char* definition;
        const char* lastAnswerAt;
    };
    // Lies between the two newcomer times, so one newcomer is later than the stored term and the
    // other is earlier.
    const char* storedAt = "2024-05-02T10:00:00.000Z";
    const std::vector<Case> cases{
        {"the newcomer changed later", "2024-05-03T10:00:00.000Z", "newcomer", "2024-05-03T10:00:00.000Z"},
        {"the newcomer changed earlier", "2024-05-01T10:00:00.000Z", "stored", storedAt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString word = QStringLiteral("word %1").arg(i);
        // Builds the change for either device. The translation comes from word, not from text, so
        // the padded upper-case copy still has the same translation.
        const auto made = [&](const QString& clientId, const QString& text, const char* definition, const char* when) {
            UserTermChange change = newTerm(clientId, text, "1");
            change.content->translation = "tr " + word;
            change.content->definition = definition;
            change.content->changedAt = at(when);
            // The progress's own changedAt stays at newTerm's fixed time on both sides, so it
            // cannot tell which answer is later; lastRepetitionAt does.
            change.progress->lastRepetitionAt = at(when);
            change.progress->nextRepetitionAt = at(when).addSeconds(86400);
            return change;
        };
        fromDevice("A");
        const auto first = only(runTask(userTermsApiPod().upload({made("a-" + word, word, "stored", storedAt)})));
        ASSERT_TRUE(first.term);
        fromDevice("B");
        const auto twin =
            only(runTask(userTermsApiPod().upload({made("b-" + word, " " + word.toUpper(), "newcomer", c.newcomerAt)})));
        EXPECT_EQ(twin.status, UserTermResultStatus::applied);
        ASSERT_TRUE(twin.term);
        EXPECT_EQ(twin.term->id, first.term->id);
        EXPECT_EQ(twin.term->clientId, "a-" + word);
        // Both devices' answers are kept in either case, "1" and "1", while wording and times come
        // from one side.
        EXPECT_EQ(twin.term->repetitions, "11");
        EXPECT_EQ(twin.term->definition, c.definition);
        EXPECT_EQ(twin.term->lastRepetitionAt, at(c.lastAnswerAt));
        // The next repetition has to come from the same side as the last one, a day after it; a
        // mix of the two would give another distance.
        EXPECT_EQ(twin.term->nextRepetitionAt, at(c.lastAnswerAt).addSeconds(86400));
    }
}

// Two devices edit one term's wording; the edit made later wins whichever arrives last.
TEST_F(UserDataSyncTest, TheLaterWordingWinsWhateverTheOrderOfArrival) {
    ASSERT_TRUE(only(runTask(userTermsApiPod().upload({newTerm("c-1", "perro")}))).term);
    const auto edit = [&](const char* translation, const char* at) {
        UserTermChange change = newTerm("c-1", "perro");
        // Without progress the edit touches the wording alone, and the term is found by its client
        // id.
        change.progress.reset();
        change.content->translation = translation;
        // The lambda's parameter at hides the fixture's function, hence the qualified call.
        change.content->changedAt = UserDataSyncTest::at(at);
        return only(runTask(userTermsApiPod().upload({change})));
    };
    struct Case {
        const char* translation;
        const char* at;
        const char* stored;
    };
    // The edits go to one term in this order: 3 May, 2 May, 4 May. The middle one arrives late and
    // must leave "dog (later)" in place; the last must replace it, so neither the first nor the
    // last arrival simply wins.
    const std::vector<Case> cases{
        {"dog (later)", "2024-05-03T10:00:00.000Z", "dog (later)"},
        {"dog (earlier, late)", "2024-05-02T10:00:00.000Z", "dog (later)"},
        {"dog (latest)", "2024-05-04T10:00:00.000Z", "dog (latest)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translation);
        const auto answer = edit(c.translation, c.at);
        // An edit that loses is still applied, not rejected. The answer carries the stored
        // wording, so the sender can take it over.
        EXPECT_EQ(answer.status, UserTermResultStatus::applied);
        ASSERT_TRUE(answer.term);
        EXPECT_EQ(answer.term->translation, c.stored);
    }
}

// A data file written before terms kept their wording key: the key is filled in when the
// backend starts, and a new term with the same wording still meets the stored one.
TEST_F(UserDataSyncTest, AnOlderDataFileGetsWordingKeysAndStillMatchesTwins) {
    const auto stored = only(runTask(userTermsApiPod().upload({newTerm("c-1", "perro")}))).term;
    ASSERT_TRUE(stored);
    // The backend is stopped before its data file is changed from here, so that two processes do
    // not work on it at once.
    stopBackend();
    {
        sqlite3* raw = nullptr;
        // sqlite3_open creates a file that is missing, so a wrong path would show up at the first
        // statement below, not here.
        ASSERT_EQ(sqlite3_open(path("backend/dev_backend.sqlite").toUtf8().constData(), &raw), SQLITE_OK);
        // The index goes first because SQLite refuses to drop a column that an index uses.
        for (const char* sql : {"DROP INDEX sync_terms_match", "ALTER TABLE sync_terms DROP COLUMN match_key",
                                "ALTER TABLE sync_terms DROP COLUMN applied"})
            EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        // Closed before the restart, so this connection holds no lock on the file when the backend
        // opens it.
        sqlite3_close(raw);
    }
    startBackend();
    ASSERT_FALSE(HasFatalFailure());
    userTermsApiPod.overrideWith(nullptr);  // built again over the new port

    UserTermChange same = newTerm("c-2", "Perro");
    // The text differs from the stored one in its first letter and the translation in its last
    // word, so the match needs a key that was filled in without regard to case.
    same.content->translation = "tr PERRO";
    const auto twin = only(runTask(userTermsApiPod().upload({same})));
    EXPECT_EQ(twin.status, UserTermResultStatus::applied);
    EXPECT_EQ(twin.term->id, stored->id);
    // Another wording is a term of its own.
    const auto other = only(runTask(userTermsApiPod().upload({newTerm("c-3", "gato")})));
    EXPECT_NE(other.term->id, stored->id);

    // A term stored before its applied histories were kept goes on from its base, and a
    // change of it resent with one more answer adds only that answer.
    UserTermChange answered = newTerm("c-1", "perro", "110");
    // The change goes by server id with no wording, so this part does not depend on the filled-in
    // key.
    answered.id = stored->id;
    answered.content.reset();
    // The twin brought its own answer, so the stored history is "1" + "1" = "11", and "110" on
    // that base adds one "0".
    answered.progress->baseRepetitions = twin.term->repetitions;
    ASSERT_EQ(twin.term->repetitions, "11");
    EXPECT_EQ(only(runTask(userTermsApiPod().upload({answered}))).term->repetitions, "110");
    // The base is still "11", as if the last answer had been lost. Adding everything after it,
    // "01", to the stored "110" would give "11001"; the expected "1101" has just the new "1".
    answered.progress->repetitions = "1101";
    EXPECT_EQ(only(runTask(userTermsApiPod().upload({answered}))).term->repetitions, "1101");
}

TEST_F(UserDataSyncTest, PagesResumeByNextSinceAndDeletionsShowInTheFeed) {
    std::vector<UserTermChange> batch;
    for (int i = 0; i < 7; ++i) batch.push_back(newTerm(QString("t-%1").arg(i), QString("word %1").arg(i)));
    const auto stored = runTask(userTermsApiPod().upload(batch));
    // Results come in the order of the batch; results[3] is used below as the answer for t-3.
    ASSERT_EQ(stored.results.size(), 7u);

    // Without a limit in the request the seven terms fit on one page.
    const auto firstPage = runTask(userTermsApiPod().download(0));
    EXPECT_EQ(firstPage.terms.size(), 7u);
    EXPECT_FALSE(firstPage.hasMore);
    // A page of three at a time, resumed from where each ended.
    std::int64_t since = 0;
    std::vector<QString> seen;
    for (int page = 0; page < 3; ++page) {
        // Sent as a raw request because the limit has to be set, which the download calls here do
        // not do.
        auto sending = publicApiServicePod().http().fetch(makeRequest(
            "GET", UserTermsApi::kTermsPath, std::nullopt, {{"since", QString::number(since)}, {"limit", "3"}}));
        const auto body = UserTermsPage::fromJson(runTask(std::move(sending)).data);
        for (const auto& t : body.terms) seen.push_back(t.clientId);
        // Kept after the loop too: it is then the end of the feed, from which the deletion is
        // read.
        since = body.nextSince;
        // Seven terms at three a page need a third page, and that one must say there is no more.
        EXPECT_EQ(body.hasMore, page < 2);
    }
    // Upload order with no gap and no repeat shows that nextSince neither skips a record nor
    // returns one twice.
    EXPECT_EQ(seen, (std::vector<QString>{"t-0", "t-1", "t-2", "t-3", "t-4", "t-5", "t-6"}));

    const auto gone = UserTermChange::deletion("t-3", stored.results[3].term->id, at("2024-06-01T00:00:00.000Z"));
    EXPECT_EQ(only(runTask(userTermsApiPod().upload({gone}))).status, UserTermResultStatus::applied);
    const auto after = runTask(userTermsApiPod().download(since));
    // The deletion moved t-3 behind the end of the feed as it was, so it comes back alone. The
    // record stays in the feed with deletedAt set, which is how other devices learn of it.
    ASSERT_EQ(after.terms.size(), 1u);
    EXPECT_EQ(after.terms[0].clientId, "t-3");
    EXPECT_TRUE(after.terms[0].deletedAt);
    // A change to the deleted term is told so; an unknown id is not found.
    EXPECT_EQ(only(runTask(userTermsApiPod().upload({newTerm("t-3", "word 3", "10")}))).status,
              UserTermResultStatus::deleted);
    UserTermChange stranger = newTerm("t-9", "x");
    // The change has wording and progress like a new term, but with a server id that matches
    // nothing it must not create one.
    stranger.id = 999999;
    EXPECT_EQ(only(runTask(userTermsApiPod().upload({stranger}))).status, UserTermResultStatus::notFound);
}

TEST_F(UserDataSyncTest, ListsLessonsAndSettingsKeepWhatEachDeviceChanged) {
    const auto created = runTask(userTermsApiPod().uploadLists({UserTermListChange{
        .clientId = "l-1", .learningCourseId = courseId, .title = "Food", .source = "createdByUser",
        .current = std::vector<QString>{"a", "b"}}}));
    ASSERT_EQ(created.results.at(0).status, UserTermResultStatus::applied);
    // The later changes carry this id together with the client id, so they edit the list instead
    // of adding another.
    const auto listId = created.results[0].list->id;
    // Another device added c meanwhile; this one removes a from its base {a, b}.
    runTask(userTermsApiPod().uploadLists({UserTermListChange{
        .clientId = "l-1", .id = listId, .learningCourseId = courseId, .title = "Food",
        .current = std::vector<QString>{"a", "b", "c"}, .base = std::vector<QString>{"a", "b"}}}));
    const auto merged = runTask(userTermsApiPod().uploadLists({UserTermListChange{
        .clientId = "l-1", .id = listId, .learningCourseId = courseId, .title = "Meals",
        .current = std::vector<QString>{"b", "d"}, .base = std::vector<QString>{"a", "b"}}}));
    // Compared with its base {a, b}, the sent {b, d} removes a and adds d. Applied to the stored
    // {a, b, c} this gives {b, c, d}: c survives because it was never in the sender's base, so its
    // absence is no removal.
    EXPECT_EQ(merged.results.at(0).list->members, (std::vector<QString>{"b", "c", "d"}));
    EXPECT_EQ(merged.results.at(0).list->title, "Meals");

    const UserLessonChange lesson{.clientId = "s-1", .learningCourseId = courseId,
                                  .startedAt = at("2024-05-01T08:00:00.000Z"),
                                  .lastActivityAt = at("2024-05-01T08:05:00.000Z"), .plannedWords = 5,
                                  .status = "completed",
                                  .answers = {UserLessonAnswer{.word = "c-1", .outcome = "remember"}}};
    // The same lesson goes out twice, as after a lost answer. The page read at the end must show
    // one lesson with one answer.
    for (int i = 0; i < 2; ++i) {
        const auto sent = runTask(userTermsApiPod().uploadLessons({lesson}));
        EXPECT_EQ(sent.results.at(0).status, UserTermResultStatus::applied);
    }
    UserLessonChange orphan = lesson;
    orphan.clientId = "s-2";
    // No course has this id, so the lesson is rejected and must not turn up in the feed.
    orphan.learningCourseId = 424242;
    EXPECT_EQ(runTask(userTermsApiPod().uploadLessons({orphan})).results.at(0).status, UserTermResultStatus::rejected);

    const auto newer = runTask(userTermsApiPod().uploadSettings(
        {UserSettingChange{"sounds", Json{{"words", false}}, at("2024-05-02T00:00:00.000Z")},
         UserSettingChange{"favourite_colour", "red", at("2024-05-02T00:00:00.000Z")}}));
    EXPECT_EQ(newer.results.at(0).status, UserTermResultStatus::applied);
    // An unknown setting name is rejected on its own, while "sounds" in the same request is
    // applied.
    EXPECT_EQ(newer.results.at(1).status, UserTermResultStatus::rejected);
    const auto older = runTask(userTermsApiPod().uploadSettings(
        {UserSettingChange{"sounds", Json{{"words", true}}, at("2024-05-01T00:00:00.000Z")}}));
    // The answer returns the stored value rather than the one sent, so a device with an old change
    // sees what holds now.
    EXPECT_EQ(older.results.at(0).setting->value, (Json{{"words", false}}));  // the later change stays

    // The rejected lesson and setting are missing here, and the three list uploads left one list.
    const auto page = pagesFrom(0).back();
    EXPECT_EQ(page.lists.size(), 1u);
    ASSERT_EQ(page.lessons.size(), 1u);
    EXPECT_EQ(page.lessons[0].answers.size(), 1u);
    EXPECT_EQ(page.lessons[0].startedAt, at("2024-05-01T08:00:00.000Z"));
    ASSERT_EQ(page.settings.size(), 1u);
    EXPECT_EQ(page.settings[0].name, "sounds");
}

// Settings kept key by key take each changed key that is later than the stored one; a value
// stored whole (an older client's) counts every key at its time.
TEST_F(UserDataSyncTest, SettingsKeptKeyByKeyTakeEachLaterKey) {
    const Json on{{"words", true}, {"effects", true}, {"vibration", true}};
    // Works on a copy of the all-true value and sets just the named keys, so each case shows what
    // differs.
    const auto with = [&on](std::map<std::string, bool> keys) {
        Json v = on;
        for (const auto& [k, b] : keys) v[k] = b;
        return v;
    };
    const Instant t1 = at("2024-05-01T00:00:00.000Z"), t2 = at("2024-05-02T00:00:00.000Z"),
                  t3 = at("2024-05-03T00:00:00.000Z");
    // A change that gives a time to each changed key and names the all-true value as its base. Its
    // overall time is the latest of those, and t1 if no key is named.
    const auto keyed = [&](Json value, std::map<QString, Instant> keys) {
        Instant latest = t1;
        for (const auto& [k, t] : keys) latest = std::max(latest, t);
        return UserSettingChange{"sounds", std::move(value), latest, on, std::move(keys)};
    };
    // A change with one time for the whole value and no times per key.
    const auto whole = [](Json value, Instant t) { return UserSettingChange{"sounds", std::move(value), t}; };
    struct Case {
        const char* what;
        std::vector<UserSettingChange> changes;  // sent one after the other
        Json expected;
    };
    // In the first case the second change still carries effects as true but does not name it as
    // changed, so the stored false stays. In the second, words is taken while effects from t1
    // loses to t2. In the third, the whole value counts as t2 for each key, so vibration at t1
    // loses and effects at t3 wins. In the last, the whole value at t2 also sets effects back to
    // true.
    const std::vector<Case> cases{
        {"two devices, two keys", {keyed(with({{"effects", false}}), {{"effects", t1}}),
                                   keyed(with({{"vibration", false}}), {{"vibration", t2}})},
         with({{"effects", false}, {"vibration", false}})},
        {"one key, the older change last", {keyed(with({{"effects", false}}), {{"effects", t2}}),
                                            keyed(with({{"words", false}, {"effects", true}}),
                                                  {{"words", t1}, {"effects", t1}})},
         with({{"effects", false}, {"words", false}})},
        {"stored whole, an older key and a later one", {whole(with({{"words", false}}), t2),
                                                         keyed(with({{"vibration", false}}), {{"vibration", t1}}),
                                                         keyed(with({{"effects", false}}), {{"effects", t3}})},
         with({{"words", false}, {"effects", false}})},
        {"a later whole value after keys", {keyed(with({{"effects", false}}), {{"effects", t1}}),
                                            whole(with({{"vibration", false}}), t2)},
         with({{"vibration", false}})},
    };
    // Compared whatever the order of the keys.
    const auto keysOf = [](const Json& v) { return nlohmann::json::parse(v.dump()); };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new user for each case, so no setting or key time is left over from the case before.
        signIn(QStringLiteral("settings-%1").arg(++n));
        std::optional<UserSetting> answered;
        for (const auto& change : c.changes) {
            const auto r = runTask(userTermsApiPod().uploadSettings({change}));
            ASSERT_EQ(r.results.at(0).status, UserTermResultStatus::applied);
            // The last answer is kept and must agree with the feed, since a device may learn the
            // value either way.
            answered = r.results.at(0).setting;
        }
        ASSERT_TRUE(answered);
        EXPECT_EQ(keysOf(answered->value), keysOf(c.expected));
        const auto page = pagesFrom(0).back();
        ASSERT_EQ(page.settings.size(), 1u);
        EXPECT_EQ(keysOf(page.settings[0].value), keysOf(c.expected));
        // The key times must agree as well, because they decide which later change to a key wins.
        EXPECT_EQ(page.settings[0].keyChangedAt, answered->keyChangedAt);
    }
}

TEST_F(UserDataSyncTest, BadRequestsAreRefusedAsAWholeAndBadItemsOneByOne) {
    const QString terms = UserTermsApi::kTermsPath;
    Json tooMany = Json::array();
    // These items are incomplete on purpose, and the lists below are empty objects: the request is
    // to be refused for its count before any item is judged.
    for (int i = 0; i < 201; ++i) tooMany.push_back(Json{{"client_id", "x"}});
    Json tooManyLists = Json::array();
    for (int i = 0; i < 51; ++i) tooManyLists.push_back(Json::object());
    struct Case {
        const char* what;
        const char* method;
        QString path;
        std::optional<Json> body;
        std::vector<std::pair<QString, QString>> query;
        int status;
    };
    // 400 covers a body or query that cannot be read as asked, including the right kind of array
    // under another route's name; 413 covers readable bodies with too many items.
    const std::vector<Case> cases{
        {"no object", "POST", terms, Json::array(), {}, 400},
        {"no array", "POST", terms, Json::object(), {}, 400},
        {"an array of another name", "POST", UserTermsApi::kListsPath, Json{{"changes", Json::array()}}, {}, 400},
        {"ill-typed array", "POST", UserTermsApi::kLessonsPath, Json{{"lessons", "all"}}, {}, 400},
        {"limit zero", "GET", terms, std::nullopt, {{"limit", "0"}}, 400},
        {"limit too large", "GET", terms, std::nullopt, {{"limit", "501"}}, 400},
        {"since not a number", "GET", terms, std::nullopt, {{"since", "x"}}, 400},
        {"too many terms", "POST", terms, Json{{"changes", tooMany}}, {}, 413},
        {"too many lists", "POST", UserTermsApi::kListsPath, Json{{"lists", tooManyLists}}, {}, 413},
    };
    for (const auto& c : cases) EXPECT_EQ(statusOf(c.method, c.path, c.body, c.query), c.status) << c.what;

    // A list of 10,000 members with its base is well within the size these routes read.
    std::vector<QString> many;
    // The number is padded with zeros to 12 digits, so 7 ends in 000000000007. Each id has 36
    // characters, which makes about 390,000 bytes of JSON for the members with quotes and commas.
    for (int i = 0; i < 10000; ++i) many.push_back(QString("3f2a9c1e-0000-4000-8000-%1").arg(i, 12, 10, QChar('0')));
    const auto big = runTask(userTermsApiPod().uploadLists({UserTermListChange{
        .clientId = "l-big", .learningCourseId = courseId, .title = "Big", .current = many}}));
    EXPECT_EQ(big.results.at(0).status, UserTermResultStatus::applied);

    // Three items fail for one reason each: text of nothing but spaces, an empty client id, and a
    // course that does not exist. The fourth is valid and comes last, so it shows that the
    // failures before it do not stop the batch.
    UserTermChange empty = newTerm("c-e", "   ");
    UserTermChange nameless = newTerm("", "x");
    UserTermChange elsewhere = newTerm("c-o", "x");
    elsewhere.learningCourseId = 424242;
    const auto verdicts = runTask(userTermsApiPod().upload({empty, nameless, elsewhere, newTerm("c-ok", "bien")}));
    ASSERT_EQ(verdicts.results.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(verdicts.results[i].status, UserTermResultStatus::rejected) << i;
        // A rejected item must say why: the reason has to be present and not empty.
        EXPECT_TRUE(verdicts.results[i].reason && !verdicts.results[i].reason->isEmpty()) << i;
    }
    EXPECT_EQ(verdicts.results[3].status, UserTermResultStatus::applied);

    // Signing out comes last, since the cases above would otherwise be answered with 401 instead
    // of their own status.
    currentUserPod().signOut();
    EXPECT_EQ(statusOf("GET", terms, std::nullopt), 401);
    // The body is well formed, so the missing user is the one thing left to refuse.
    EXPECT_EQ(statusOf("POST", terms, Json{{"changes", Json::array()}}), 401);
}

}  // namespace
}  // namespace tavirol::test
