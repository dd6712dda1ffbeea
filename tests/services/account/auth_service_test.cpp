// The account layer: the bootstrap ladder, e-mail sign-in and linking, deletion, the
// reaction to user changes.
#include "auth_test_base.h"

#include "base/session/current_user.h"

namespace tavirol::test {
namespace {

TEST(AuthBootstrapControllerTest, RetryLadderByAttempt) {
    // The pairs are failures so far and seconds to the next try. No failure and one failure both
    // give 5, the second gives 15, and from the third on the delay stays at 60.
    const std::vector<std::pair<int, int>> cases{{0, 5}, {1, 5}, {2, 15}, {3, 60}, {4, 60}, {9, 60}};
    for (const auto& [failures, seconds] : cases) {
        AuthBootstrapController c;
        // A failure is recorded for a run that has begun, so begin comes before fail in every
        // round. The instants are mere markers and do not affect the delay.
        for (int i = 0; i < failures; ++i) {
            c.begin(QStringLiteral("u"));
            c.fail(Instant::fromMillis(i));
        }
        EXPECT_EQ(c.nextRetryDelay().count(), seconds) << failures << " failures";
    }
}

TEST(AuthBootstrapControllerTest, ShouldStartOnlyWhenIdleAndNewOrFailed) {
    AuthBootstrapController c;
    EXPECT_TRUE(c.shouldStart(QStringLiteral("a")));
    c.begin(QStringLiteral("a"));
    EXPECT_FALSE(c.shouldStart(QStringLiteral("a")));
    EXPECT_FALSE(c.shouldStart(QStringLiteral("b"))) << "nothing starts while one runs, whatever its user";
    // Success ties the synced state to user a: another start for a is refused, while b may start
    // because nothing has been synced for it.
    c.succeed(Instant::fromMillis(1));
    EXPECT_FALSE(c.shouldStart(QStringLiteral("a")));
    EXPECT_TRUE(c.state().isSyncedFor(QStringLiteral("a")));
    EXPECT_TRUE(c.shouldStart(QStringLiteral("b")));
    // A failure after an earlier success opens the way for a again. The time of that success
    // survives both begin and fail, so a set lastSuccessAt does not mean that the latest run
    // succeeded.
    c.begin(QStringLiteral("a"));
    c.fail(Instant::fromMillis(2));
    EXPECT_TRUE(c.shouldStart(QStringLiteral("a")));
    EXPECT_TRUE(c.state().hasFailedFor(QStringLiteral("a")));
    EXPECT_EQ(c.state().lastSuccessAt, Instant::fromMillis(1)) << "times stay set until reset";
    c.reset();
    EXPECT_EQ(c.state(), AuthBootstrapState{});
}

TEST(AuthServiceRulesTest, RestoreOnboardingRule) {
    struct Case {
        const char* route;
        bool signedIn;
        std::optional<QString> step;
        bool restore;
    };
    // Restoring needs a signed-in user, a saved step and a route that is not already part of
    // onboarding, sign-up or learning. Moving the user away from those screens would interrupt
    // what they are doing. The last two cases take away the user and the step in turn, with the
    // route left at home.
    const std::vector<Case> cases{
        {"home", true, QStringLiteral("mascot"), true},
        {"onboardingGoals", true, QStringLiteral("mascot"), false},
        {"signUp", true, QStringLiteral("mascot"), false},
        {"signUpIntroScreen", true, QStringLiteral("mascot"), false},
        {"flashcardsLearning", true, QStringLiteral("mascot"), false},
        {"flashcardsLearningResult", true, QStringLiteral("mascot"), false},
        {"welcome", true, QStringLiteral("mascot"), true},
        {"home", false, QStringLiteral("mascot"), false},
        {"home", true, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shouldRestoreOnboardingOnUserChange(QString::fromUtf8(c.route), c.signedIn, c.step), c.restore) << c.route;
}

TEST(AuthServiceRulesTest, GoogleSignInErrorMessages) {
    // The function under test takes an exception pointer. The generic parameter keeps the concrete
    // type of each error, which the function needs to tell them apart.
    const auto of = [](auto e) { return googleSignInErrorMessage(std::make_exception_ptr(e)); };
    // An AuthKeyError hands its own key through unchanged. The other types are translated by code:
    // two cloud codes share the message about a used address, two platform codes count as a
    // cancellation, and the remaining codes and foreign exceptions end in the general message.
    EXPECT_EQ(of(AuthKeyError(QStringLiteral("cancelled"))), "cancelled");
    EXPECT_EQ(of(AuthKeyError(QStringLiteral("no-user-exists"))), "no-user-exists");
    EXPECT_EQ(of(CloudError(QStringLiteral("email-already-in-use"), {})), "firebase.auth.emailAlreadyInUse");
    EXPECT_EQ(of(CloudError(QStringLiteral("credential-already-in-use"), {})), "firebase.auth.emailAlreadyInUse");
    EXPECT_EQ(of(CloudError(QStringLiteral("user-disabled"), {})), "common.errors.unknown");
    EXPECT_EQ(of(PlatformError(QStringLiteral("sign_in_canceled"), {})), "cancelled");
    EXPECT_EQ(of(PlatformError(QStringLiteral("failed_to_recover_auth"), {})), "cancelled");
    EXPECT_EQ(of(PlatformError(QStringLiteral("network_error"), {})), "common.errors.unknown");
    EXPECT_EQ(of(std::runtime_error("x")), "common.errors.unknown");
}

// --- the bootstrap ----------------------------------------------------------------------------

TEST_F(AuthTest, FailedBootstrapRetriesOnTheLadderThenSucceeds) {
    usernamesFromOlderBackend(true);
    // Four failures followed by a success walk up the whole ladder and repeat its top rung once.
    backend.script("POST", "/auth/firebase",
                   {ScriptedAnswer::json(Json::object(), 500), ScriptedAnswer::json(Json::object(), 500),
                    ScriptedAnswer::json(Json::object(), 500), ScriptedAnswer::json(Json::object(), 500),
                    ScriptedAnswer::json(Json::object(), 200)});
    std::vector<std::int64_t> delays;
    auto& s = service();
    // The signal is connected before listening starts, so the first scheduled retry is recorded
    // too.
    QObject::connect(&s, &AuthService::retryScheduled, [&](std::chrono::milliseconds d) { delays.push_back(d.count()); });
    auth->user = account(QStringLiteral("u1"));
    s.startListeningUserMessages();
    waitUntil([&] { return s.backendBootstrapState().isSyncedFor(QStringLiteral("u1")); });
    // The ladder is expressed in units, which lets the fixture shorten the waits. The expected
    // delays are 5, 15, 60 and 60 units, one after each of the four failures.
    const auto unit = timings.retryUnit.count();
    EXPECT_EQ(delays, (std::vector<std::int64_t>{5 * unit, 15 * unit, 60 * unit, 60 * unit}));
    // Success returns the attempt count to 0, so a later failure starts at the bottom of the
    // ladder again. Four failed logins and the successful one make five requests.
    EXPECT_EQ(s.backendBootstrapState().retryAttempt, 0);
    EXPECT_FALSE(s.hasPendingRetry());
    EXPECT_EQ(loginRequests(), 5u);
    EXPECT_TRUE(terms->calls.contains(QStringLiteral("refresh u1")));
}

TEST_F(AuthTest, SignOutCancelsAPendingRetry) {
    usernamesFromOlderBackend(true);
    // With a unit of 1000 ms the first retry lies 5 seconds ahead, so it is certain to be still
    // pending when the user signs out. The unit is changed before the service is first asked for.
    timings.retryUnit = std::chrono::milliseconds(1000);
    backend.script("POST", "/auth/firebase", ScriptedAnswer::json(Json::object(), 500));
    auto& s = service();
    auth->user = account(QStringLiteral("u1"));
    s.startListeningUserMessages();
    waitUntil([&] { return s.hasPendingRetry(); });
    EXPECT_TRUE(s.backendBootstrapState().hasFailedFor(QStringLiteral("u1")));
    EXPECT_FALSE(terms->calls.contains(QStringLiteral("refresh u1"))) << "with the switch on, a failed login stops the refresh";
    auth->setUser(std::nullopt);
    waitUntil([&] { return !s.hasPendingRetry(); });
    // Signing out clears the whole state, including the failure for u1, not just the timer.
    EXPECT_EQ(s.backendBootstrapState(), AuthBootstrapState{});
    // With the state cleared and nobody signed in, asking for the deferred bootstrap must do
    // nothing. The single login counted below is the one that failed at the start.
    s.retryDeferredBootstrapIfNeeded();
    pump(30);  // a fixed wait: no second login may start in it
    EXPECT_EQ(loginRequests(), 1u);
}

TEST_F(AuthTest, SwitchOffFailedLoginOnlyWarns) {
    usernamesFromOlderBackend(false);
    backend.script("POST", "/auth/firebase", ScriptedAnswer::json(Json::object(), 500));
    auto& s = service();
    auth->user = account(QStringLiteral("u1"));
    s.startListeningUserMessages();
    // With the switch off the bootstrap records a success time even though the login was answered
    // with 500, and the terms are refreshed all the same. The user still does not count as synced
    // with the backend, so code that depends on the login has to ask isBackendSyncedForCurrentUser
    // and not look at lastSuccessAt.
    waitUntil([&] { return s.backendBootstrapState().lastSuccessAt.has_value(); });
    EXPECT_TRUE(terms->calls.contains(QStringLiteral("refresh u1")));
    EXPECT_FALSE(s.isBackendSyncedForCurrentUser());
    EXPECT_FALSE(s.hasPendingRetry());
}

TEST_F(AuthTest, EnsureBackendUserSyncedJoinsTheRunningBootstrap) {
    usernamesFromOlderBackend(true);
    // The slow answer keeps the first login open for 150 ms, long enough for the call below to
    // find it running.
    backend.script("POST", "/auth/firebase", ScriptedAnswer::slow(150, Json::object()));
    auto& s = service();
    auth->user = account(QStringLiteral("u1"));
    s.startListeningUserMessages();
    // Waiting for isRunning makes sure that ensureBackendUserSynced meets a bootstrap in progress.
    // It must wait for that one's result; starting its own would raise the login count to two.
    waitUntil([&] { return s.backendBootstrapState().isRunning; });
    EXPECT_TRUE(run(s.ensureBackendUserSynced()));
    EXPECT_EQ(loginRequests(), 1u);
    const auto sent = backend.lastRequest();
    // The user's token travels in a header of its own, as a bearer value.
    EXPECT_EQ(sent.header("authorization-firebase"), std::optional<std::string>("Bearer token-u1-0"));
}

TEST_F(AuthTest, DisabledOlderBackendSkipsTheLogin) {
    // With the older backend disabled, syncBackendUser answers true without sending a request, so
    // its callers carry on as if the login had worked.
    setEnv(QStringLiteral("true"));
    EXPECT_TRUE(run(service().syncBackendUser(account(QStringLiteral("u1")))));
    EXPECT_EQ(loginRequests(), 0u);
}

// --- sign-in --------------------------------------------------------------------------------

QCoro::Task<void> signInInto(AuthService* s, std::optional<CloudUser>* out) { *out = co_await s->signInAnonymously(); }

TEST_F(AuthTest, ConcurrentAnonymousSignInsMakeOneUser) {
    // The delay holds the first sign-in open while the second begins. Without sharing the running
    // request, each would create an anonymous user with its own uid.
    auth->anonymousDelayMs = 40;
    auto& s = service();
    std::optional<CloudUser> first, second;
    auto a = signInInto(&s, &first);
    auto b = signInInto(&s, &second);
    waitUntil([&] { return first.has_value() && second.has_value(); });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->uid, second->uid);
    EXPECT_EQ(auth->calls.value(QStringLiteral("signInAnonymously")), 1);
    // Signed in already: the user, and no request.
    EXPECT_EQ(run(s.signInAnonymously())->uid, first->uid);
    EXPECT_EQ(auth->calls.value(QStringLiteral("signInAnonymously")), 1);
    // The shared current user must already hold the new uid at this point, with no further wait
    // for the listener, which this test does not even start.
    EXPECT_EQ(currentUserPod().uid(), first->uid) << "the current user is fed at the change";
}

TEST_F(AuthTest, WrongPasswordKeepsTheAnonymousUserAndItsData) {
    auth->addAccount(QStringLiteral("ann@example.com"), QStringLiteral("right-pass"), QStringLiteral("acc-1"));
    auth->setUser(anonymous(QStringLiteral("anon-7")));
    // The anonymous user owns a stored document, so a deletion that came too early would be
    // visible in the store.
    store->documents[FakeDocumentStore::path(QStringLiteral("users"), QStringLiteral("anon-7"))] = Json{{"uid", "anon-7"}};
    auto& s = service();
    const struct {
        const char* email;
        const char* password;
        const char* key;
    } cases[] = {{"ann@example.com", "wrong", "firebase.auth.wrongPassword"},
                 {"nobody@example.com", "x", "firebase.auth.userNotFound"}};
    // A wrong password and an unknown address give different keys but must leave the same state
    // behind: the uid, the document and the local profile stay, and the user is not deleted. Old
    // data may be removed only after the new sign-in has succeeded, because a failed attempt could
    // not bring it back.
    for (const auto& c : cases) {
        const auto e = failureOf<AuthKeyError>(
            s.signInWithEmail({QString::fromUtf8(c.email), QString::fromUtf8(c.password)}));
        EXPECT_EQ(e.key(), QString::fromUtf8(c.key));
        EXPECT_EQ(s.uid(), QStringLiteral("anon-7"));
        EXPECT_TRUE(store->document(QStringLiteral("users"), QStringLiteral("anon-7")).has_value());
        EXPECT_FALSE(terms->calls.contains(QStringLiteral("deleteProfile")));
        EXPECT_EQ(auth->calls.value(QStringLiteral("deleteCurrentUser")), 0);
    }
    // The right password: the anonymous user gives way to the account.
    const auto result = run(s.signInWithEmail({QStringLiteral("ann@example.com"), QStringLiteral("right-pass")}));
    EXPECT_EQ(result.user.uid, QStringLiteral("acc-1"));
    // After the successful sign-in the anonymous user's document and local profile are gone, since
    // the account has taken over.
    EXPECT_FALSE(store->document(QStringLiteral("users"), QStringLiteral("anon-7")).has_value());
    EXPECT_TRUE(terms->calls.contains(QStringLiteral("deleteProfile")));
    // The credential is kept in the service after an e-mail sign-in. deleteUser depends on it: a
    // password account without one is told to sign in again.
    EXPECT_TRUE(s.holdsEmailCredential());
}

TEST_F(AuthTest, AccountCreationWhileAnonymousLinksAndKeepsTheUid) {
    auth->setUser(anonymous(QStringLiteral("anon-3")));
    push->currentToken = QStringLiteral("push-1");
    auto& s = service();
    const auto result = run(s.createAccountWithEmail({QStringLiteral("bo@example.com"), QStringLiteral("secret1")}, QString()));
    // The e-mail is linked to the existing anonymous user instead of a new one being made, so the
    // uid stays anon-3 and whatever is stored under it remains reachable.
    EXPECT_EQ(result.user.uid, QStringLiteral("anon-3"));
    EXPECT_FALSE(result.user.isAnonymous);
    EXPECT_EQ(auth->calls.value(QStringLiteral("updateProfile")), 0) << "an empty display name is not set";
    EXPECT_EQ(auth->calls.value(QStringLiteral("idToken(force)")), 0);
    // The address now belongs to an account, so creating it a second time fails with a key the
    // caller can translate.
    EXPECT_EQ(failureOf<AuthKeyError>(s.createAccountWithEmail({QStringLiteral("bo@example.com"), QStringLiteral("x")}, std::nullopt)).key(),
              QStringLiteral("firebase.auth.emailAlreadyInUse"));
}

TEST_F(AuthTest, CustomTokenFailuresGiveMessages) {
    auto& s = service();
    const std::vector<std::pair<QString, QString>> cases{{QStringLiteral("invalid-custom-token"), QStringLiteral("link has expired")},
                                                         {QStringLiteral("custom-token-mismatch"), QStringLiteral("link is incorrect")},
                                                         {QStringLiteral("operation-not-allowed"), QStringLiteral("something went wrong, try again")}};
    for (const auto& [code, message] : cases) {
        // The fake is told to fail this one call with the given code. Failures come back as a
        // value and not as an exception, so the caller receives a ready message.
        auth->failCodes[QStringLiteral("signInWithCustomToken")] = code;
        const auto result = run(s.signInWithCustomToken(QStringLiteral("t")));
        // The test stops here on an unexpected success, because error() may be read only from a
        // failed result.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), message);
    }
}

// --- deletion and log-out ---------------------------------------------------------------------

TEST_F(AuthTest, DeleteUserCases) {
    struct Case {
        const char* name;
        bool holdCredential;
        int backendStatus;
        bool disableOlderBackend;
        std::optional<QString> message;
        bool deleted;
    };
    // The message is what deleteUser returns, where none means success. A password account without
    // a held credential is stopped before anything is deleted. A failing older backend does not
    // hold up the deletion, and switching it off has the same outcome.
    const std::vector<Case> cases{
        {"password without a held credential", false, 200, false, QStringLiteral("Sign in again"), false},
        {"older backend fails: the deletion goes on", true, 500, false, std::nullopt, true},
        {"everything deleted", true, 200, false, std::nullopt, true},
        {"older backend switched off", true, 500, true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // A deletion changes the user, the store and the services, so the pods are reset and the
        // fixture is set up again for each case. The fakes are filled in after SetUp so that the
        // values land in the new set.
        PodRegistry::resetAll();
        SetUp();
        // The two texts differ, so the first case can tell a demand for a fresh sign-in from a
        // general failure.
        translator->texts[QStringLiteral("firebase.auth.requiresRecentLogin")] = QStringLiteral("Sign in again");
        translator->texts[QStringLiteral("firebase.auth.unknownError")] = QStringLiteral("Something failed");
        setEnv(c.disableOlderBackend ? QStringLiteral("true") : QStringLiteral("false"));
        backend.script("DELETE", "/auth", ScriptedAnswer::json(Json::object(), c.backendStatus));
        auth->addAccount(QStringLiteral("cy@example.com"), QStringLiteral("pw1234"), QStringLiteral("acc-9"));
        auth->setUser(auth->accounts[QStringLiteral("cy@example.com")].second);
        auto& s = service();
        if (c.holdCredential) s.setEmailCredential(std::make_pair(QStringLiteral("cy@example.com"), QStringLiteral("pw1234")));
        EXPECT_EQ(run(s.deleteUser()), c.message) << c.name;
        // The signed-in user must be gone exactly when the case expects a deletion; a refused one
        // leaves the user signed in.
        EXPECT_EQ(auth->user.has_value(), !c.deleted) << c.name;
    }
}

TEST_F(AuthTest, LogoutRemovesThePushTokenBeforeSigningOut) {
    auth->setUser(account(QStringLiteral("u1")));
    push->currentToken = QStringLiteral("push-1");
    store->documents[FakeDocumentStore::path(QStringLiteral("users"), QStringLiteral("u1"))] =
        Json{{"fcm_tokens", Json::array({"push-1"})}};
    auto& s = service();
    EXPECT_EQ(run(s.logout()), std::nullopt);
    EXPECT_FALSE(auth->user.has_value());
    ASSERT_FALSE(analytics->properties.empty());
    // The last property written must be the signed-out one; earlier entries are not checked here.
    EXPECT_EQ(analytics->properties.back().second, std::optional<QString>(QStringLiteral("signed_out")));
    // The document only accepts the removal while the user is signed in.
    const auto doc = store->document(QStringLiteral("users"), QStringLiteral("u1"));
    // Logging out removes the push token from the document but keeps the document itself. The
    // check accepts an empty list as well as a removed field, because an absent field falls back
    // to a null value, which counts as empty.
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->value("fcm_tokens", Json()).empty()) << doc->dump();
}

// --- the reaction to user changes ----------------------------------------------------------

TEST_F(AuthTest, StartWithNobodyCompletesTheSignalWithoutProfile) {
    auto& s = service();
    s.startListeningUserMessages();
    // The ready signal has to complete even though nobody is signed in, otherwise start-up code
    // waiting for it would hang.
    run(s.initialLocalStateReady());
    // The single entry shows that the change to nobody was passed on and that no refresh followed,
    // as there is no user to refresh for.
    EXPECT_EQ(terms->calls, QStringList{QStringLiteral("change null")});
    EXPECT_EQ(s.backendBootstrapState(), AuthBootstrapState{});
    EXPECT_FALSE(currentUserPod().isSignedIn());
}

TEST_F(AuthTest, NavigationFollowsTheRestoreRuleOnlyOnceInitialized) {
    terms->step = QStringLiteral("mascot");
    // The router starts out uninitialised while a user signs in with a saved step, the very
    // situation in which a restore would otherwise be due.
    navigator->initialized = false;
    auto& s = service();
    s.startListeningUserMessages();
    auth->setUser(account(QStringLiteral("u1")));
    waitUntil([&] { return terms->calls.size() >= 2; });
    pump(20);  // a fixed wait: the router must not be called in it
    EXPECT_TRUE(navigator->calls.isEmpty()) << "before the initialisation the router is left alone";
    navigator->initialized = true;
    // The saved step stays the same for the next two users, so the route alone decides:
    // onboardingGoals blocks the restore and leads to the signed-in redirect, while home allows
    // it. The last change, to nobody, gives the signed-out redirect.
    navigator->route = QStringLiteral("onboardingGoals");
    auth->setUser(account(QStringLiteral("u2")));
    // Each reaction has to finish before the route is changed for the next one; otherwise a late
    // reaction could read the wrong route and swap the results.
    waitUntil([&] { return navigator->calls.size() == 1; });
    navigator->route = QStringLiteral("home");
    auth->setUser(account(QStringLiteral("u3")));
    waitUntil([&] { return navigator->calls.size() == 2; });
    auth->setUser(std::nullopt);
    waitUntil([&] { return navigator->calls.size() == 3; });
    EXPECT_EQ(navigator->calls, (QStringList{QStringLiteral("redirect signedIn"), QStringLiteral("restore"),
                                             QStringLiteral("redirect signedOut")}));
}

TEST_F(AuthTest, ReviewIsAskedAtTheThirdOpenOnly) {
    for (const std::int64_t before : {0, 1, 2, 3}) {
        PodRegistry::resetAll();
        SetUp();
        // The number of earlier opens is set after SetUp, which renews the fakes, and before the
        // service starts counting.
        terms->appOpens = before;
        auto& s = service();
        auth->user = account(QStringLiteral("u1"));
        s.startListeningUserMessages();
        run(s.initialLocalStateReady());
        // A second user in the same process must not count as another open, so the counter ends at
        // one more than before.
        auth->setUser(account(QStringLiteral("u2")));
        waitUntil([&] { return terms->calls.contains(QStringLiteral("change u2")); });
        // The count includes the present open: 2 earlier opens make this the third and lead to one
        // request, while 3 earlier opens make it the fourth and lead to none.
        const int asked = before + 1 == 3 ? 1 : 0;
        // When no request is expected this returns at once, so the fixed wait after it is what
        // catches an unwanted one.
        waitUntil([&] { return review->requests >= asked; });
        pump(10);  // a fixed wait: no further request may come in it
        EXPECT_EQ(review->requests, asked) << before;
        EXPECT_EQ(terms->appOpens, before + 1) << "counted once per process";
    }
}

TEST_F(AuthTest, ReactionsRunInEventOrder) {
    terms->refreshDelayMs = 0;
    auto& s = service();
    s.startListeningUserMessages();
    // Three changes arrive in a row without the event loop running in between. Each must be
    // handled in full and in turn: skipping to the latest would lose a and the sign-out, and
    // running them side by side could leave an older user in place at the end.
    auth->setUser(account(QStringLiteral("a")));
    auth->setUser(std::nullopt);
    auth->setUser(account(QStringLiteral("b")));
    waitUntil([&] { return terms->calls.contains(QStringLiteral("change b")); });
    // Just the change entries are compared, because other calls such as refreshes may be recorded
    // between them. The first "change null" comes from starting with nobody signed in.
    QStringList changes;
    for (const auto& c : terms->calls)
        if (c.startsWith(QLatin1String("change"))) changes.append(c);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("change null"), QStringLiteral("change a"), QStringLiteral("change null"),
                                    QStringLiteral("change b")}));
    EXPECT_EQ(currentUserPod().uid(), QStringLiteral("b"));
    // The bootstrap must end up synced for b, the last user, and not for a, whose reaction was
    // overtaken by the later changes.
    waitUntil([&] { return s.backendBootstrapState().isSyncedFor(QStringLiteral("b")); });
}

TEST_F(AuthTest, UserIdFollowersHearOnlyIdChanges) {
    auto& s = service();
    std::vector<std::optional<QString>> ids;
    QObject::connect(&s, &AuthService::currentUserIdChanged, [&](const std::optional<QString>& id) { ids.push_back(id); });
    auth->setUser(account(QStringLiteral("u1")));
    // The renamed user has the same uid, so it is a change of user data but not of the id. Neither
    // it nor the forced token below may reach the followers, which leaves two entries: u1 and the
    // sign-out.
    CloudUser renamed = account(QStringLiteral("u1"));
    renamed.displayName = QStringLiteral("Someone Else");
    auth->setUser(renamed);
    run(auth->idToken(true));
    auth->setUser(std::nullopt);
    EXPECT_EQ(ids, (std::vector<std::optional<QString>>{QStringLiteral("u1"), std::nullopt}));
    EXPECT_FALSE(currentUserPod().isSignedIn());
}

TEST_F(AuthTest, FirstSignedInUserWaitsForASignIn) {
    auto& s = service();
    // With nobody signing in, the wait runs out and gives an empty result instead of hanging.
    EXPECT_EQ(run(s.firstSignedInUser()), std::nullopt);
    // The sign-in is set up on a timer because run drives the event loop while it waits. The user
    // arrives 20 ms into the second wait, which must end with that user.
    QTimer::singleShot(20, [this] { auth->setUser(anonymous(QStringLiteral("late"))); });
    EXPECT_EQ(run(s.firstSignedInUser())->uid, QStringLiteral("late"));
}

}  // namespace
}  // namespace tavirol::test
