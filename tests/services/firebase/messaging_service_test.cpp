// MessagingService and NotificationPermissionReporter: the permission, its report to the
// backend, the push token in the user document and opened messages.
#include "cloud_test_base.h"
#include "platform/key_value_store.h"
#include "services/firebase/messaging_service.h"

namespace tavirol::test {
namespace {

// Every test starts with a signed-in user, a user document holding only the uid, and a backend
// that accepts events. Any other field found in the document was therefore written during the
// test.
class MessagingServiceTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        signInCloud(account());
        store->documents[QStringLiteral("users/u1")] = Json{{"uid", "u1"}};
        backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json::object(), 201));
    }
    // Gives the custom_data of each event post in the order received. A post counts even when the
    // backend answers it with an error, so the size tells how many were sent, not how many were
    // accepted.
    std::vector<Json> reports() const {
        std::vector<Json> out;
        for (const auto& r : backend.requests())
            if (r.path == "/api/v1/public/analytics/events") out.push_back(r.jsonBody()["custom_data"]);
        return out;
    }
    // Stays empty until a report has been accepted. A refused report leaves it as it was, and that
    // is why the next start sends again.
    std::optional<QString> lastReported() const {
        return prefs->getString(NotificationPermissionReporter::kLastReportedKey);
    }
    MessagingService messaging;
};

// One provisional state has three effects: the backend hears "provisional", the user document gets
// false, and the caller gets false.
TEST_F(MessagingServiceTest, ProvisionalIsReportedButCountsAsNotAllowed) {
    push->grantOnRequest = PushAuthorizationStatus::provisional;
    push->currentToken = QStringLiteral("tok");
    EXPECT_FALSE(run(messaging.requestNotificationPermission(NotificationPermissionSource::onboarding)));
    // The report and the document write may finish after the request has returned, so both are
    // waited for. The assert also protects the index into reports() below.
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 1 && userDocument()->contains("notificationPermission"); }));
    EXPECT_EQ(reports()[0], (Json{{"state", "provisional"}, {"source", "onboarding"}}));
    EXPECT_EQ((*userDocument())["notificationPermission"], false);
    // A token was available, so its absence comes from the permission and not from a missing
    // token. The log line uses the same words for both causes.
    EXPECT_FALSE(userDocument()->contains("fcm_tokens"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Token not saved (either permission denied or token is null).")));
}

TEST_F(MessagingServiceTest, AskingFromSettingsWhenGrantedReportsStoresAndSavesTheToken) {
    push->status = PushAuthorizationStatus::authorized;
    push->currentToken = QStringLiteral("tok");
    EXPECT_TRUE(run(messaging.requestNotificationPermission(NotificationPermissionSource::settings)));
    // The token is checked without waiting: it is already stored when the request returns, while
    // the report and the permission field may come later.
    EXPECT_EQ((*userDocument())["fcm_tokens"], Json::array({"tok"}));
    // Waiting for the stored state also covers the report, because the state is written only after
    // the backend has accepted it.
    ASSERT_TRUE(waitUntil([&] { return lastReported().has_value(); }));
    EXPECT_EQ(reports(), std::vector<Json>{(Json{{"state", "granted"}, {"source", "settings"}})});
    EXPECT_EQ(*lastReported(), QStringLiteral("granted"));
    ASSERT_TRUE(waitUntil([&] { return userDocument()->contains("notificationPermission"); }));
    EXPECT_EQ((*userDocument())["notificationPermission"], true);
}

// The desktop grants the permission but has no push channel: the grant still counts, so the
// reminder set-ups do not send the user to the settings for a permission they gave.
TEST_F(MessagingServiceTest, AGrantWithoutAPushTokenCountsAsAllowedAndSavesNoToken) {
    push->grantOnRequest = PushAuthorizationStatus::authorized;
    push->currentToken = std::nullopt;
    EXPECT_TRUE(run(messaging.requestNotificationPermission(NotificationPermissionSource::onboarding)));
    ASSERT_TRUE(waitUntil([&] { return userDocument()->contains("notificationPermission"); }));
    EXPECT_EQ((*userDocument())["notificationPermission"], true);
    // Without a token the field is not created at all, not even as an empty list.
    EXPECT_FALSE(userDocument()->contains("fcm_tokens"));
}

TEST_F(MessagingServiceTest, ARefusedReportIsRepeatedAtTheNextStartAsAppStart) {
    // The two answers are used in turn: the first report is refused with 500 and the second
    // accepted with 201.
    backend.script("POST", "/api/v1/public/analytics/events",
               std::vector<ScriptedAnswer>{ScriptedAnswer::json(Json::object(), 500), ScriptedAnswer::json(Json::object(), 201)});
    push->status = PushAuthorizationStatus::denied;
    run(messaging.requestNotificationPermission(NotificationPermissionSource::settings));
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 1; }));
    // Lets work that is still queued run first. Otherwise the stored state could be empty just
    // because the 500 had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(lastReported());

    // The permission is still denied, but no accepted report of it is stored, so it counts as
    // changed and is sent again. The source is now the start of the app, not the settings.
    run(messaging.reportPermissionIfChanged());
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[1], (Json{{"state", "denied"}, {"source", "app_start"}}));
    EXPECT_EQ(*lastReported(), QStringLiteral("denied"));

    // Back to the foreground with the permission unchanged: nothing is sent.
    run(messaging.reportPermissionIfChanged());
    // The stored "denied" equals the state read now, so the count stays at two.
    EXPECT_EQ(reports().size(), 2u);
}

// Two separate reads can fail, the permission itself and the last reported state. Each ends in its
// own log line, and neither throws out of the call.
TEST_F(MessagingServiceTest, ReportFailuresAreWarningsOnly) {
    push->failSettings = true;
    run(messaging.reportPermissionIfChanged());
    EXPECT_TRUE(logText().contains(QStringLiteral("Reading the notification permission failed")));
    prefs->failReads = true;
    // The reporter is called directly with a state, because the push fake still fails and the path
    // through messaging would stop before it reads the preferences.
    run(NotificationPermissionReporter().reportIfChanged(NotificationPermissionState::granted));
    EXPECT_TRUE(logText().contains(QStringLiteral("Checking the notification permission failed")));
    // When the last reported state cannot be read, the report is dropped and not sent on the
    // chance that it is new.
    EXPECT_TRUE(reports().empty());
}

TEST_F(MessagingServiceTest, ARefreshedTokenIsAddedAndTheOldOneKept) {
    push->status = PushAuthorizationStatus::authorized;
    push->currentToken = QStringLiteral("old");
    run(messaging.init());
    // The first token is stored after init has returned. The refresh has to wait for it, since the
    // list compared below keeps the order in which tokens were added.
    ASSERT_TRUE(waitUntil([&] { return userDocument()->contains("fcm_tokens"); }));
    push->refreshToken(QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return (*userDocument())["fcm_tokens"].size() == 2; }));
    EXPECT_EQ((*userDocument())["fcm_tokens"], Json::array({"old", "new"}));
    EXPECT_TRUE(logText().contains(QStringLiteral("FCM token refreshed: ")));

    // At log-out the current token leaves the list; the user is still signed in for it.
    run(messaging.deleteCurrentFcmToken());
    // The refresh made "new" the current token, so that one is removed and "old" remains in the
    // list.
    EXPECT_EQ((*userDocument())["fcm_tokens"], Json::array({"old"}));
}

TEST_F(MessagingServiceTest, AStartWithNobodySignedInStoresNothingAndLogsNoError) {
    // Only the signed-in user goes away. The document users/u1 stays in the store, so a token
    // written by mistake would still be seen.
    identity2->user.reset();
    push->status = PushAuthorizationStatus::authorized;
    push->currentToken = QStringLiteral("tok");
    run(messaging.init());
    // This line shows that the start has reached the token step. Checking for absent errors and
    // tokens before it would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("push token not stored at start: nobody is signed in yet")); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(logText().contains(QStringLiteral("no user found"))) << logText().toStdString();
    EXPECT_FALSE(userDocument()->contains("fcm_tokens"));
}

TEST_F(MessagingServiceTest, OpenedMessagesMarkTheirLogOnlyWithALogId) {
    // The log document exists from the beginning, so a missing update below comes from the message
    // and not from a missing document.
    store->documents[QStringLiteral("notificationLogs/l1")] = Json::object();
    run(messaging.init());
    // The three messages have no id, an empty id and a number as id. None is usable, and each must
    // pass without an update or an exception.
    for (const Json& data : {Json::object(), Json{{"logId", ""}}, Json{{"logId", 5}}}) push->openMessage(data);
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->calls.contains(QStringLiteral("update notificationLogs/l1")));
    push->openMessage(Json{{"logId", "l1"}});
    ASSERT_TRUE(waitUntil([&] { return store->document("notificationLogs", "l1")->contains("opened"); }));
}

TEST_F(MessagingServiceTest, TimeZoneAndWatchedPermission) {
    device->zone = QStringLiteral("Asia/Tokyo");
    run(messaging.setTimeZone());
    ASSERT_TRUE(waitUntil([&] { return (*userDocument())["timeZone"] == "Asia/Tokyo"; }));
    EXPECT_TRUE(logText().contains(QStringLiteral("Set Time Zone Asia/Tokyo")));

    auto& watched = hasNotificationsPermissionPod();
    // The first read keeps its answer, so the new status set next is not seen until refresh() asks
    // again.
    EXPECT_FALSE(run(watched.value()));
    push->status = PushAuthorizationStatus::authorized;
    EXPECT_FALSE(run(watched.value()));  // kept until refreshed
    bool told = false;
    // The signal carries the new value, and told takes that value, so it turns true only if the
    // change reports true.
    QObject::connect(&watched, &HasNotificationsPermission::changed, [&](bool v) { told = v; });
    EXPECT_TRUE(run(watched.refresh()));
    EXPECT_TRUE(told);
}

// Each row is checked three ways: from the platform's status to the state, from the state to its
// stored text, and from the text back to the state.
TEST(NotificationPermissionStateTest, StoredTextsAndStatuses) {
    struct Case {
        PushAuthorizationStatus status;
        NotificationPermissionState state;
        const char* text;
    };
    for (const Case& c : {Case{PushAuthorizationStatus::authorized, NotificationPermissionState::granted, "granted"},
                          Case{PushAuthorizationStatus::denied, NotificationPermissionState::denied, "denied"},
                          Case{PushAuthorizationStatus::provisional, NotificationPermissionState::provisional, "provisional"},
                          Case{PushAuthorizationStatus::notDetermined, NotificationPermissionState::notDetermined, "not_determined"}}) {
        EXPECT_EQ(permissionStateOf(c.status), c.state);
        EXPECT_EQ(toStored(c.state), QString::fromUtf8(c.text));
        EXPECT_EQ(notificationPermissionStateFromValue(QString::fromUtf8(c.text)), c.state);
    }
    // Only the stored spelling "not_determined" is read back. The enumerator's own spelling gives
    // no value, not a default state.
    EXPECT_FALSE(notificationPermissionStateFromValue(QStringLiteral("notDetermined")));
    EXPECT_EQ(toStored(NotificationPermissionSource::appStart), QStringLiteral("app_start"));
}

}  // namespace
}  // namespace tavirol::test
