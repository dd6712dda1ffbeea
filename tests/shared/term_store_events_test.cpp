// The term store's events as the application sends them.
#include "platform/social_events.h"
#include "services/facebook_sdk/facebook_sdk_service.h"
#include "shared/services/term_store_ports.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The social network's client: the events it was given, by name.
class RecordingSocialEvents final : public SocialEventsClient {
public:
    QStringList events;
    // The parameters are dropped, so the tests compare event names alone.
    QCoro::Task<void> logEvent(QString name, std::map<QString, QString>) override {
        events << name;
        co_return;
    }
    QCoro::Task<void> logCompletedRegistration(QString) override { co_return; }
    QCoro::Task<void> setUserId(QString) override { co_return; }
    QCoro::Task<void> clearUserId() override { co_return; }
    QCoro::Task<void> setAutoLogAppEventsEnabled(bool) override { co_return; }
    QCoro::Task<void> setAdvertiserTracking(bool) override { co_return; }
};

class TermStoreEventsTest : public TempDirTest {};

TEST_F(TermStoreEventsTest, CompletedLessonsReachTheSocialNetworkWhileTrackingIsAllowed) {
    struct Case {
        bool trackingAllowed;
        QStringList sent;
    };
    const Case cases[] = {
        {true, {QStringLiteral("5_sessions_completed")}},
        {false, {}},
    };
    // Both cases get a fresh client and service, so an event sent in the first can't appear in the
    // second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trackingAllowed ? "tracking allowed" : "tracking refused");
        auto client = std::make_shared<RecordingSocialEvents>();
        // The fake client is in place before the service is built and given consent, whichever of
        // these steps looks it up.
        socialEventsClientPod.overrideWith(client);
        auto social = std::make_shared<FacebookSdkService>();
        runTask(social->applyTrackingConsent(c.trackingAllowed, std::nullopt));
        facebookSdkServicePod.overrideWith(social);

        termStoreEventsPod().logNSessionsCompleted(5);
        // Logging gives nothing to await, so the test polls for up to 20 seconds for the first
        // event. The refused case expects none and has nothing to wait for.
        if (!c.sent.isEmpty()) ASSERT_TRUE(waitUntil([&] { return !client->events.isEmpty(); }, 20000));
        // One more turn of the event loop lets work already queued run, so that a surplus or
        // unwanted event has a chance to show before the comparison.
        QCoreApplication::processEvents();
        EXPECT_EQ(client->events, c.sent);
    }
}

}  // namespace
}  // namespace tavirol::test
