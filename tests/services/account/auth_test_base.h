/*
 * Adds the sign-in side to CloudTest. SetUp lets the base bind its cloud fakes first, then rebinds
 * the identity pod so that one FakeCloudAuth object serves both sign-in and identity. A test sets
 * the user on that fake or swaps in the desktop sign-in, takes the AuthService through service(),
 * and turns the event loop with waitUntil or pump while the work finishes. Backend answers are
 * scripted by method and path, and the recorded requests show what was sent.
 */
#pragma once
// The fixture of the account-layer tests: the cloud fakes, a fake identity service, the
// older backend on loopback, the term store, review prompt and router as fakes.
#include "../firebase/cloud_test_base.h"
#include "api/api_service.h"
#include "platform/desktop_cloud_auth.h"
#include "platform/link_attribution.h"
#include "platform/social_events.h"
#include "platform/tracking_status.h"
#include "services/dotenv/dotenv_service.h"
#include "services/firebase/auth_service.h"
#include "support/fake_account_ports.h"
#include "support/fake_cloud_auth.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tavirol::test {

class AuthTest : public CloudTest {
protected:
    // The base must run first: it binds cloudIdentityPod to identity2, and the override here has
    // to win. From then on signInCloud, which writes to identity2, no longer changes what the pod
    // serves.
    void SetUp() override {
        CloudTest::SetUp();
        auth = std::make_shared<FakeCloudAuth>();
        cloudAuthPod.overrideWith(auth);
        cloudIdentityPod.overrideWith(auth);
        terms = std::make_shared<FakeUserTermStore>();
        userTermStorePod.overrideWith(terms);
        review = std::make_shared<FakeReviewRequester>();
        reviewRequesterPod.overrideWith(review);
        navigator = std::make_shared<FakeUserChangeNavigator>();
        userChangeNavigatorPod.overrideWith(navigator);
        socialEventsClientPod.overrideWith(std::make_shared<DesktopSocialEventsClient>([this] { return path("social.jsonl"); }));
        trackingStatusSourcePod.overrideWith(std::make_shared<DesktopTrackingStatusSource>());
        linkAttributionClientPod.overrideWith(std::make_shared<DesktopLinkAttribution>());
        apiServicePod.overrideWith(std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("anon-key"), HttpTimeouts{2000, 2000, 2000}));
        setEnv(QStringLiteral("false"));
        // Logins succeed by default. A test that needs a failing login scripts the same method and
        // path again, for example with status 500.
        backend.script("POST", "/auth/firebase", ScriptedAnswer::json(Json::object(), 200));
    }

    static void setEnv(const QString& disableOlderBackend) {
        try {
            dotenvServicePod().loadFromText(QStringLiteral("DEBUG_DISABLE_SUPABASE=") + disableOlderBackend + QLatin1Char('\n'));
        } catch (const std::exception&) {
            // Other required variables are missing; the loaded ones stay readable.
        }
    }
    void usernamesFromOlderBackend(bool on) {
        remoteSource->values["are_usernames_from_supabase"] = on ? "true" : "false";
    }
    // The desktop's own sign-in, keeping its users in the test's folder.
    std::shared_ptr<DesktopCloudAuth> makeDesktopAuth() {
        // Each call makes a new object over the same folder, so a second one sees the users and
        // session that the first stored. That is how a new start is played.
        return std::make_shared<DesktopCloudAuth>([this] { return path(QStringLiteral("identity")); }, 1000);
    }
    // The same, bound in place of the fake.
    std::shared_ptr<DesktopCloudAuth> useDesktopAuth() {
        auto desktop = makeDesktopAuth();
        cloudAuthPod.overrideWith(desktop);
        cloudIdentityPod.overrideWith(desktop);
        return desktop;
    }
    AuthService& service() {
        auto& s = authServicePod();
        // The timings are handed over at each call, so a test that changes them does it before
        // calling service().
        s.setTimings(timings);
        return s;
    }
    std::size_t loginRequests() const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.path == "/auth/firebase" ? 1 : 0;
        return n;
    }
    // Pumps the event loop until `done` holds (fails the test after `timeoutMs`).
    template <class F>
    static void waitUntil(F done, int timeoutMs = 5000) {
        // The condition is tested before the clock, so one that already holds returns without
        // handling an event. A timeout is a non-fatal failure that leaves only this helper: the
        // test goes on with the condition unmet.
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs) {
                ADD_FAILURE() << "the condition did not come true in time";
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // Runs for the full time with no condition, which suits checks that something does not happen.
    static void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    AuthTimings timings{.retryUnit = std::chrono::milliseconds(2), .ensureSyncWait = std::chrono::milliseconds(2000),
                        .firstSignedInUserWait = std::chrono::milliseconds(300)};
    // Stands behind both cloudAuthPod and cloudIdentityPod. Once a test binds the desktop sign-in,
    // changes made here no longer reach the pods.
    std::shared_ptr<FakeCloudAuth> auth;
    std::shared_ptr<FakeUserTermStore> terms;
    std::shared_ptr<FakeReviewRequester> review;
    std::shared_ptr<FakeUserChangeNavigator> navigator;
};

}  // namespace tavirol::test
