// The user name as screens watch it: gated by the backend-login bootstrap, fetched with
// retries on server failures only.
#include "auth_test_base.h"

#include "api/profile/profile_providers.h"

#include <QElapsedTimer>

namespace tavirol::test {
namespace {

// A uid source that the test drives by hand. As a Q_OBJECT class inside a .cpp file it needs the
// generated .moc included at the end of the file.
class FixedProfileUid final : public ProfileUidSource {
    Q_OBJECT
public:
    // Writing here directly sends no signal, which is fine before anyone watches; later changes go
    // through set().
    QString value;
    QString uid() const override { return value; }
    void set(const QString& v) {
        value = v;
        emit uidChanged();
    }
};

class ProfileUsernameTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        profileUid = std::make_shared<FixedProfileUid>();
        profileUid->value = QStringLiteral("u1");
        profileServiceUidProvider.overrideWith(profileUid);
        // Two delays allow three attempts. They are set through a free function and so outlive the
        // fixture, which is why TearDown puts back 2 s and 5 s for the tests that follow.
        setProfileRequestRetryDelays({std::chrono::milliseconds(40), std::chrono::milliseconds(100)});
    }
    void TearDown() override {
        setProfileRequestRetryDelays({std::chrono::seconds(2), std::chrono::seconds(5)});
        AuthTest::TearDown();
    }
    std::vector<RecordedRequest> usernameRequests() const {
        std::vector<RecordedRequest> out;
        for (const auto& r : backend.requests())
            if (r.path == "/api/v1/public/me/username") out.push_back(r);
        return out;
    }
    std::shared_ptr<FixedProfileUid> profileUid;
};

TEST_F(ProfileUsernameTest, ServerFailuresAreTriedThreeTimesAndNotFoundOnce) {
    struct Case {
        std::vector<int> statuses;
        std::size_t attempts;
    };
    // Statuses 503, 502, 500 use up all three attempts, with waits of 40 and 100 ms. A 404 ends
    // after one. With 500, 200 the second attempt succeeds after the first wait.
    const std::vector<Case> cases{{{503, 502, 500}, 3}, {{404}, 1}, {{500, 200}, 2}};
    for (const auto& c : cases) {
        // Each case starts over with reset pods, new fakes and an empty request list. Otherwise a
        // name or a request from the case before could be counted in this one.
        PodRegistry::resetAll();
        SetUp();
        backend.clearRequests();
        std::vector<ScriptedAnswer> answers;
        for (int status : c.statuses)
            answers.push_back(status == 200 ? ScriptedAnswer::json(Json{{"username", "ann"}}) : ScriptedAnswer::json(Json::object(), status));
        backend.script("GET", "/api/v1/public/me/username", answers);
        auth->user = account(QStringLiteral("u1"));
        auto& s = service();
        s.startListeningUserMessages();
        // The login has to be synced before the name is first read, so that the time measured
        // below covers the name's attempts and not the bootstrap.
        waitUntil([&] { return s.backendBootstrapState().isSyncedFor(QStringLiteral("u1")); });
        auto& name = profileUsernameProvider();
        QElapsedTimer t;
        t.start();
        waitUntil([&] { return !name.value().loading; }, 5000);
        const auto requests = usernameRequests();
        EXPECT_EQ(requests.size(), c.attempts) << c.statuses.front();
        // The lower bound is the sum of the two waits, 40 + 100 = 140 ms. There is no upper bound
        // beyond the limit of waitUntil.
        if (c.attempts == 3) EXPECT_GE(t.elapsed(), 140) << "waits of 2 and 5 units between the attempts";
        if (c.statuses.back() == 200) {
            // The outer optional says that a value has arrived, the inner one whether there is a
            // name.
            EXPECT_EQ(name.value().value, std::optional<std::optional<QString>>(QStringLiteral("ann")));
        } else {
            EXPECT_TRUE(name.value().hasError());
        }
    }
}

TEST_F(ProfileUsernameTest, FailedBootstrapGivesItsErrorWithoutARequest) {
    usernamesFromOlderBackend(true);
    // Must be set before service(), which hands the timings over. One unit of 10 s is longer than
    // the 5 s that waitUntil allows, so a wait of that length cannot end within it.
    timings.retryUnit = std::chrono::milliseconds(10000);
    backend.script("POST", "/auth/firebase", ScriptedAnswer::json(Json::object(), 500));
    auth->user = account(QStringLiteral("u1"));
    auto& s = service();
    auto& name = profileUsernameProvider();
    // Read before listening starts: no login has been tried yet, so the name has to wait.
    EXPECT_EQ(name.gate(), ProfileUsernameGate::waitForBackend);
    s.startListeningUserMessages();
    waitUntil([&] { return s.backendBootstrapState().hasFailedFor(QStringLiteral("u1")); });
    // The bootstrap's failure becomes the name's own error, and the name's path is never
    // requested.
    EXPECT_EQ(name.gate(), ProfileUsernameGate::backendFailed);
    EXPECT_EQ(name.value().error, QStringLiteral("Start-up bootstrap failed"));
    EXPECT_TRUE(usernameRequests().empty());
    // Nobody signed in, or no profile: a value of nothing, at once.
    profileUid->set(QString());
    // The gate is read with no turn of the event loop, so the signal must take effect at once. A
    // missing uid also wins over the failed login of u1.
    EXPECT_EQ(name.gate(), ProfileUsernameGate::noUsername);
    EXPECT_EQ(name.value().value, std::optional<std::optional<QString>>(std::optional<QString>()));
}

// The log-out fetches the names again while the old session ends: that fetch fails (the
// backend refuses the old session) after the user has gone. When the same user logs in
// again, the name is fetched anew and shows, with no retry.
TEST_F(ProfileUsernameTest, ANewLogInFetchesTheNameAgainAfterTheLogOutsFailure) {
    // The delay of 300 ms holds the refusal back, so that it arrives when the user is already
    // gone.
    ScriptedAnswer refused = ScriptedAnswer::json(Json::object(), 401);
    refused.delayMs = 300;
    backend.script("GET", "/api/v1/public/me/username",
                   {ScriptedAnswer::json(Json{{"username", "ann"}}), refused, ScriptedAnswer::json(Json{{"username", "ann"}})});
    auth->user = account(QStringLiteral("u1"));
    auto& s = service();
    s.startListeningUserMessages();
    waitUntil([&] { return s.backendBootstrapState().isSyncedFor(QStringLiteral("u1")); });
    auto& name = profileUsernameProvider();
    const auto shows = [&] {
        const auto v = name.value();
        return !v.loading && !v.hasError() && v.value == std::optional<std::optional<QString>>(QStringLiteral("ann"));
    };
    waitUntil(shows);
    // Must come before the user is cleared: the second request has to leave while the old session
    // still stands, as the gate closes after that.
    invalidateAllProfileDependentProviders();  // as the log-out does
    auth->setUser(std::nullopt);
    // Both conditions matter: the gate shows that the sign-out has arrived, and the count shows
    // that the refused request was really sent before the next log-in.
    waitUntil([&] { return name.gate() == ProfileUsernameGate::noUsername && usernameRequests().size() == 2; });
    auth->setUser(account(QStringLiteral("u1")));
    waitUntil([&] { return name.gate() == ProfileUsernameGate::ready; });
    // Exactly three requests are expected: the first name, the refused one and the new one. A
    // retry of the refusal would take the third answer.
    waitUntil([&] { return usernameRequests().size() == 3; });
    waitUntil(shows);
    // Checked again because a timeout in waitUntil does not end the test; here the error's text is
    // printed as well.
    EXPECT_TRUE(shows()) << name.value().error.toStdString();
}

}  // namespace
}  // namespace tavirol::test

#include "profile_providers_test.moc"
