// AnalyticsApi and MobileAnalyticsEventRequest: the wire form, the cleaning of custom data,
// and trackEvent against the fake backend.
#include "api/analytics/analytics_api.h"
#include "api_test_base.h"
#include "base/time/clock.h"

#include <QUuid>

namespace tavirol::test {
namespace {

// Takes the fixture as it stands: the tests need its fake backend, its `api` client and its
// captured log, and nobody is signed in.
class AnalyticsApiTest : public ApiTest {};

TEST_F(AnalyticsApiTest, CustomDataCleaning) {
    struct Case {
        const char* name;
        std::optional<Json> in;
        Json out;
    };
    // Texts are trimmed, and blank texts and nulls are dropped at every depth, inside lists too:
    // [" a ", "", 3, null] becomes ["a", 3]. Only absent or non-map input falls back to an empty
    // map. A nested map that loses all its entries stays as {}, so "e" is kept in the last case.
    for (const Case& c : {
             Case{"nothing", std::nullopt, Json::object()},
             Case{"not a map", Json::array({1}), Json::object()},
             Case{"blank texts and nulls only", Json{{"a", "  "}, {"b", nullptr}, {"c", ""}}, Json::object()},
             Case{"trimmed key and value", Json{{" state ", " added "}}, Json{{"state", "added"}}},
             Case{"blank key dropped", Json{{"  ", "x"}, {"k", 1}}, Json{{"k", 1}}},
             Case{"list keeps cleaned elements", Json{{"l", Json::array({" a ", "", 3, nullptr})}}, Json{{"l", Json::array({"a", 3})}}},
             Case{"numbers and bools stay", Json{{"n", 1.5}, {"i", -3}, {"b", false}}, Json{{"n", 1.5}, {"i", -3}, {"b", false}}},
             Case{"nested map cleaned, empty kept", Json{{"m", {{" x ", " y "}}}, {"e", {{"z", ""}}}}, Json{{"m", {{"x", "y"}}}, {"e", Json::object()}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MobileAnalyticsEventRequest::sanitizeCustomData(c.in), c.out);
    }
}

TEST_F(AnalyticsApiTest, WireForm) {
    const Instant at = Instant::fromMillis(1'765'000'000'123);
    MobileAnalyticsEventRequest request(MobileAnalyticsEventName::homeWidgetState, QStringLiteral("id-1"), at,
                                        Json{{"state", " added "}});
    // The dumped text is compared, not the parsed value, so the order of the keys counts as well.
    // The blanks around "added" are gone, which shows that toJson cleans the custom data.
    EXPECT_EQ(request.toJson().dump(),
              R"({"event_name":"home_widget_state","event_id":"id-1","occurred_at":"2025-12-06T05:46:40.123Z","custom_data":{"state":"added"}})");
    // The fraction grows to six digits only when there is something below the millisecond: .123
    // plus 456 microseconds gives .123456, while the whole millisecond above is written with
    // three.
    request.occurredAt = at.addMicros(456);
    // Data that is empty after cleaning leaves the custom_data key out altogether instead of
    // sending {}.
    request.customData = Json{{"x", "  "}};
    EXPECT_EQ(request.toJson().dump(),
              R"({"event_name":"home_widget_state","event_id":"id-1","occurred_at":"2025-12-06T05:46:40.123456Z"})");

    // Defaults: a new UUID and now.
    auto clock = std::make_shared<ManualClock>(at);
    // The override has to come before `a` and `b` are built, because their default time is taken
    // from this clock as they are constructed.
    clockPod.overrideWith(clock);
    const MobileAnalyticsEventRequest a(MobileAnalyticsEventName::testerDeviceSeen);
    const MobileAnalyticsEventRequest b(MobileAnalyticsEventName::testerDeviceSeen);
    // Both requests carry the same name and get their time from the same manual clock, so the ids
    // have to differ by themselves.
    EXPECT_NE(a.eventId, b.eventId);
    EXPECT_EQ(QUuid::fromString(a.eventId).version(), QUuid::Random);
    EXPECT_EQ(a.occurredAt, at);

    struct Name {
        MobileAnalyticsEventName name;
        const char* wire;
    };
    for (const Name& n : {Name{MobileAnalyticsEventName::appOpened, "app_opened"},
                          Name{MobileAnalyticsEventName::notificationPermission, "notification_permission"},
                          Name{MobileAnalyticsEventName::onboardingStepViewed, "onboarding_step_viewed"},
                          Name{MobileAnalyticsEventName::onboardingStepCompleted, "onboarding_step_completed"},
                          Name{MobileAnalyticsEventName::onboardingStepSkipped, "onboarding_step_skipped"},
                          Name{MobileAnalyticsEventName::testerDeviceSeen, "tester_device_seen"}})
        EXPECT_EQ(toWire(n.name), QString::fromUtf8(n.wire));
}

TEST_F(AnalyticsApiTest, TrackEventAnswers) {
    AnalyticsApi analytics(api);
    const MobileAnalyticsEventRequest request(MobileAnalyticsEventName::appOpened, QStringLiteral("e1"), std::nullopt,
                                              Json{{"source", "push"}});
    // A 202 with an empty body is enough for true; no content is expected in the answer.
    backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::empty(202));
    EXPECT_TRUE(run(analytics.trackEvent(request)));
    const auto sent = backend.lastRequest().jsonBody();
    EXPECT_EQ(sent["event_id"], "e1");
    EXPECT_EQ(sent["custom_data"], (Json{{"source", "push"}}));

    // A refusal by the server gives false and a log line with the wire name and the status. It
    // does not throw, or run() would pass the exception on and end the test.
    backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json{{"error", "x"}}, 401));
    EXPECT_FALSE(run(analytics.trackEvent(request)));
    EXPECT_TRUE(logText().contains(QStringLiteral("Server did not take product analytics event app_opened (401)")));
    // This has to be checked before the slow answer below, which is expected to write that very
    // line.
    EXPECT_FALSE(logText().contains(QStringLiteral("Failed to track product analytics event")));

    // The time-outs, 600 at most, lie well below the slow answer's 1500, so the client gives up
    // first. That too ends in false, under a log line of its own.
    api = std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{300, 300, 300, 600});
    AnalyticsApi slow(api);
    backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::slow(1500));
    EXPECT_FALSE(run(slow.trackEvent(request)));
    EXPECT_TRUE(logText().contains(QStringLiteral("Failed to track product analytics event")));
}

}  // namespace
}  // namespace tavirol::test
