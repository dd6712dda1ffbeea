// CrashlyticsService's reports and AnalyticsService's events over their fakes.
#include "cloud_test_base.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/crashlytics_service.h"

namespace tavirol::test {
namespace {

using CrashlyticsServiceTest = CloudTest;

// The course key and the learning pair differ only in "_" against "-", so a report that swapped
// the two would fail. The remote id is left empty for the signed-out report, and the signed-in
// test fills it in on a copy.
const CrashCourseFacts kCourse{7, std::nullopt, QStringLiteral("en_es"), QStringLiteral("en-es")};

TEST_F(CrashlyticsServiceTest, DeckReportLineByLineSignedOut) {
    // The five counts are all different, so each number in the report can come from one field
    // only.
    run(CrashlyticsService().logLearningDeckIntegrityIssue(kCourse, DeckIntegrityCounts{20, 2, 3, 4, 5}));
    ASSERT_EQ(crashes->reports.size(), 1u);
    const CrashReport& r = crashes->reports[0];
    EXPECT_EQ(r.reason, QStringLiteral("LearningDeckIntegrityIssue"));
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("Learning deck integrity issue: Loaded deck contains terms that cannot render learning cards")));
    EXPECT_FALSE(r.fatal);
    // The lists are compared in order. Without a signed-in user or a remote id the lines stay and
    // read "null"; leaving them out would shift the lines after them.
    EXPECT_EQ(r.information, (QStringList{"userid null", "courseId 7", "remoteCourseId null", "courseKey en_es",
                                          "learning pair en-es", "deckSize 20", "blankBothCount 2", "blankOriginCount 3",
                                          "blankTranslationCount 4", "missingInformationCount 5"}));
}

TEST_F(CrashlyticsServiceTest, SessionReportLineByLineSignedIn) {
    signInCloud(account());
    CrashCourseFacts course = kCourse;
    course.remoteCourseId = QStringLiteral("r-1");
    run(CrashlyticsService().logLearningSessionIntegrityIssue(course, QStringLiteral("no cards"), SessionIntegrityCounts{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(crashes->reports.size(), 1u);
    const CrashReport& r = crashes->reports[0];
    EXPECT_EQ(r.reason, QStringLiteral("LearningSessionIntegrityIssue"));
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("Learning session integrity issue: no cards")));
    EXPECT_EQ(r.information, (QStringList{"userid u1", "courseId 7", "remoteCourseId r-1", "courseKey en_es",
                                          "learning pair en-es", "rawWordsCount 1", "preparedWordsCount 2",
                                          "plannedCardsCount 3", "renderableCardsCount 4", "blankRawWordsCount 5",
                                          "blankPreparedWordsCount 6"}));
}

// With the fake set to fail, both kinds of report must still finish without an exception, even
// with value-initialised counts.
TEST_F(CrashlyticsServiceTest, AReportNeverFailsItsCaller) {
    crashes->fail = true;
    EXPECT_NO_THROW(run(CrashlyticsService().logLearningDeckIntegrityIssue(kCourse, {})));
    EXPECT_NO_THROW(run(CrashlyticsService().logFacebookSdkError(QStringLiteral("boom"))));
    crashes->fail = false;
    run(CrashlyticsService().logFacebookSdkError(QStringLiteral("boom")));
    // Exactly one report: the two failed attempts stored nothing, and a failure does not stop
    // later reports.
    ASSERT_EQ(crashes->reports.size(), 1u);
    EXPECT_EQ(crashes->reports[0].reason, QStringLiteral("boom"));
    EXPECT_TRUE(crashes->reports[0].information.isEmpty());
}

using AnalyticsServiceTest = CloudTest;

TEST_F(AnalyticsServiceTest, ParameterValuesAreMadeFitForTheService) {
    struct Case {
        const char* name;
        Json in;
        Json out;
    };
    const std::string long150(150, 'x');
    // Text is cut to its first 100 characters, so 150 become 100, and booleans become the words
    // "true" and "false". Numbers keep their type: 42 stays 42 and not "42".
    for (const Case& c : {Case{"long text", Json(long150), Json(std::string(100, 'x'))}, Case{"true", Json(true), Json("true")},
                          Case{"false", Json(false), Json("false")}, Case{"integer", Json(42), Json(42)},
                          Case{"real", Json(1.5), Json(1.5)}, Case{"short text", Json("abc"), Json("abc")}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnalyticsService::firebaseParameterValue(c.in), c.out);
    }
    AnalyticsService service;
    run(service.logTreatsEarned(5, 40, QString::fromStdString(long150)));
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].first, QStringLiteral("treats_earned"));
    // Comparing the dumped text also fixes the order of the keys: rule comes first although it is
    // the last argument. The 100 characters show that events pass through the same cut as the
    // single values above.
    EXPECT_EQ(analytics->events[0].second.dump(), R"({"rule":")" + std::string(100, 'x') + R"(","amount":5,"balance":40})");
    run(service.logReminderOpened(std::nullopt, QStringLiteral("daily"), 3, 2));
    // The empty first argument adds no key at all. The last two arguments are the streak, 3, and
    // then the variant, 2.
    EXPECT_EQ(analytics->events[1].second, (Json{{"kind", "daily"}, {"variant", 2}, {"streak", 3}, {"action", "tap"}}));
}

TEST_F(AnalyticsServiceTest, ScreensUserIdAndFailures) {
    AnalyticsService service;
    // An absent name, an empty one and the screens "initial" and "authCheck" send no event.
    for (const auto& name : {std::optional<QString>(), std::optional(QString()), std::optional(QStringLiteral("initial")),
                             std::optional(QStringLiteral("authCheck"))})
        run(service.logScreen(name));
    EXPECT_TRUE(analytics->events.empty());
    run(service.logScreen(QStringLiteral("home")));
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0], (std::pair{QStringLiteral("screen_view"), Json{{"screen_name", "home"}, {"screen_class", "home"}}}));

    // The id is trimmed first: blanks alone become no id, which is still passed on as nullopt, and
    // " u1 " becomes "u1".
    run(service.setUserId(QStringLiteral("  ")));
    run(service.setUserId(QStringLiteral(" u1 ")));
    EXPECT_EQ(analytics->userIds, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("u1")}));

    // Each call must swallow the failure and leave its own message in the log, which is the only
    // trace a caller's failed event has here.
    analytics->fail = true;
    EXPECT_NO_THROW(run(service.logLogout()));
    EXPECT_NO_THROW(run(service.logSignUp(QStringLiteral("email"))));
    EXPECT_NO_THROW(run(service.setUserProperty(QStringLiteral("anonymous"))));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error logging event")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error logging sign up")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error setting analytics user property")));
}

}  // namespace
}  // namespace tavirol::test
