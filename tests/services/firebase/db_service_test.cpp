// DbService: the user document's creation, field updates, restore, push tokens and
// notification logs, on the fake store and on the desktop store.
#include "cloud_test_base.h"
#include "services/firebase/db_service.h"

#include <QDir>

namespace tavirol::test {
namespace {

// GoogleTest builds a new fixture for each test, so whatever a DbService remembers, such as its
// device id, does not reach the next test through this member. The base class is constructed
// before db.
class DbServiceTest : public CloudTest {
protected:
    DbService db;
    // Returns the keys in the order the document holds them, so comparing with a list checks the
    // order of the fields as well as their presence.
    static QStringList keysOf(const Json& doc) {
        QStringList out;
        for (const auto& [k, v] : doc.items()) out.append(QString::fromStdString(k));
        return out;
    }
};

// The update first looks for the document, finds none, creates it with a merge and then merges its
// own field. That gives the one get and two merges expected at the end.
TEST_F(DbServiceTest, FirstFieldUpdateCreatesTheDocumentThenMergesTheField) {
    signInCloud(account());
    run(db.updateSwipeSessionsCount(4));
    const Json doc = *userDocument();
    // The count stands among the creation's fields and not at the end: the creation already writes
    // it, and the later merge replaces the value in its place.
    EXPECT_EQ(keysOf(doc), (QStringList{"uid", "email", "devices", "displayName", "firstName", "lastName",
                                        "swipeSessionsCount", "provider", "platform", "createdAt", "lastLoginAt",
                                        "updatedAt", "appVersion", "timeZone"}));
    EXPECT_EQ(doc["platform"], "ios");
    EXPECT_EQ(doc["devices"], Json::array({"device-1"}));
    EXPECT_EQ(doc["swipeSessionsCount"], 4);
    // The creation time comes from the account, not from the clock; the clock shows only in
    // "updatedAt".
    EXPECT_EQ(doc["createdAt"], documentTimestamp(Instant::fromMillis(1'700'000'000'000)));
    EXPECT_EQ(doc["lastLoginAt"], doc["createdAt"]);
    // The creation's "updatedAt" equals "createdAt"; the merge then refreshes it.
    EXPECT_EQ(doc["updatedAt"], documentTimestamp(clock->now()));
    EXPECT_EQ(doc["appVersion"], "3.2.1");
    EXPECT_EQ(doc["timeZone"], "Europe/Paris");
    EXPECT_EQ(store->calls, (QStringList{"get users/u1", "merge users/u1", "merge users/u1"}));
    EXPECT_TRUE(logText().contains(QStringLiteral("Failed to set swipeSessionsCount; creating missing user u1")));
}

TEST_F(DbServiceTest, CreationWithoutACreationTimeStampsNowInAllThreeFields) {
    CloudUser user = account();
    // Without the account's own creation time the clock is the fallback for all three fields.
    user.creationTime.reset();
    signInCloud(user);
    run(db.createUser(UserDocumentProfile{QStringLiteral("u1"), 0, QStringLiteral("welcome")}));
    const Json doc = *userDocument();
    const Json now = documentTimestamp(clock->now());
    EXPECT_EQ(doc["createdAt"], now);
    EXPECT_EQ(doc["lastLoginAt"], now);
    EXPECT_EQ(doc["updatedAt"], now);
    EXPECT_EQ(doc["onboardingStep"], "welcome");
}

TEST_F(DbServiceTest, FieldUpdatesRefreshTheirFieldsAndEmailAndProviderOnlyWhenTheAccountHasThem) {
    // Anonymous: "provider" "anonymous" at creation, none written by later updates.
    signInCloud(anonymous());
    run(db.createUser(UserDocumentProfile{QStringLiteral("anon")}));
    EXPECT_EQ((*userDocument("anon"))["provider"], "anonymous");
    EXPECT_EQ((*userDocument("anon"))["email"], "");
    // A planted value: if the anonymous account's later update wrote the provider, this text would
    // be lost.
    store->documents[QStringLiteral("users/anon")]["provider"] = "changed elsewhere";
    // Moving the clock makes the update's "updatedAt" differ from the one the creation stored.
    clock->advanceSeconds(60);
    run(db.saveNotificationTime(9));
    Json doc = *userDocument("anon");
    EXPECT_EQ(doc["provider"], "changed elsewhere");
    EXPECT_EQ(doc["email"], "");
    EXPECT_EQ(doc["notificationTime"], 9);
    EXPECT_EQ(doc["updatedAt"], documentTimestamp(clock->now()));

    // With an address and a provider both are written again.
    signInCloud(account());
    // All three fields start out stale, so the values read below must come from the update, which
    // writes the uid again too.
    store->documents[QStringLiteral("users/u1")] = Json{{"email", "old@example.com"}, {"provider", "password"}, {"uid", "x"}};
    run(db.saveMissedWord(QStringLiteral("perro"), QStringLiteral("dog")));
    doc = *userDocument();
    EXPECT_EQ(doc["email"], "ann@example.com");
    EXPECT_EQ(doc["provider"], "google.com");
    EXPECT_EQ(doc["uid"], "u1");
    EXPECT_EQ(doc["missedWord"], "perro");
    EXPECT_EQ(doc["missedWordTranslation"], "dog");
    EXPECT_TRUE(logText().contains(QStringLiteral("Saved missed word and translation")));
}

TEST_F(DbServiceTest, DisplayNameWordsBecomeFirstAndLastName) {
    struct Case {
        QString displayName;
        std::string first;
        std::optional<std::string> last;
    };
    // The last name is the second word, not the final one: "Ann Marie Lee" gives "Ann" and
    // "Marie", while the display name keeps all three. A single word or an empty name leaves the
    // last name out, but the first name is written even when empty.
    for (const Case& c : {Case{"Ann Marie Lee", "Ann", "Marie"}, Case{"Ann", "Ann", std::nullopt}, Case{"", "", std::nullopt}}) {
        SCOPED_TRACE(c.displayName.toStdString());
        CloudUser user = account();
        user.displayName = c.displayName;
        signInCloud(user);
        // Creation merges into what is stored, so a last name left from the case before could
        // survive and break the check that there is none.
        store->documents.clear();
        run(db.createUser(UserDocumentProfile{QStringLiteral("u1")}));
        const Json doc = *userDocument();
        EXPECT_EQ(doc["displayName"], c.displayName.toStdString());
        EXPECT_EQ(doc["firstName"], c.first);
        if (c.last) EXPECT_EQ(doc["lastName"], *c.last);
        else EXPECT_FALSE(doc.contains("lastName"));
    }
}

TEST_F(DbServiceTest, TheSamePermissionTwiceIsWrittenOnce) {
    signInCloud(account());
    store->documents[QStringLiteral("users/u1")] = Json{{"uid", "u1"}};
    run(db.updateNotificationPermission(true));
    // Counted after the first write, so the check does not depend on how many writes that one
    // took.
    const int writes = store->writeCount();
    run(db.updateNotificationPermission(true));
    EXPECT_EQ(store->writeCount(), writes);
    EXPECT_EQ((*userDocument())["notificationPermission"], true);
    run(db.updateNotificationPermission(false));
    EXPECT_EQ((*userDocument())["notificationPermission"], false);
}

TEST_F(DbServiceTest, FinishingOnboardingStoresNullNotAMissingField) {
    signInCloud(account());
    store->documents[QStringLiteral("users/u1")] = Json{{"onboardingStep", "language"}};
    // No step and the final step are both stored as null.
    for (const std::optional<QString>& step : {std::optional<QString>(), std::optional(DbService::kFinalRedirectionStep)}) {
        // Set back each round; otherwise the null of the first round would let the second pass
        // without a write.
        store->documents[QStringLiteral("users/u1")]["onboardingStep"] = "language";
        run(db.updateProfileOnboardingStep(step));
        const Json doc = *userDocument();
        // Checked before the read below, since doc is const and a missing key must not be mistaken
        // for a stored null.
        ASSERT_TRUE(doc.contains("onboardingStep"));
        EXPECT_TRUE(doc["onboardingStep"].is_null());
    }
    run(db.updateProfileOnboardingStep(QStringLiteral("reminders")));
    EXPECT_EQ((*userDocument())["onboardingStep"], "reminders");
}

TEST_F(DbServiceTest, RestoreReadsBackWithItsDefaults) {
    signInCloud(account());
    // An empty review date reads as none, a missing count as 0 and a missing debug flag as false.
    store->documents[QStringLiteral("users/u1")] = Json{{"lastReviewRequestDate", ""}, {"notificationTime", 20}};
    auto restored = run(db.restoreUserData(UserDocumentProfile{QStringLiteral("u1")}));
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, (RestoredUserData{std::nullopt, 0, false, 20}));

    const Instant asked = Instant::fromMillis(1'760'000'000'000);
    // The other way round: the stored values come back, and a missing notification time is empty
    // rather than 0, which would be a real hour.
    store->documents[QStringLiteral("users/u1")] =
        Json{{"lastReviewRequestDate", documentTimestamp(asked)}, {"swipeSessionsCount", 12}, {"debug", true}};
    restored = run(db.restoreUserData(UserDocumentProfile{QStringLiteral("u1")}));
    EXPECT_EQ(*restored, (RestoredUserData{asked, 12, true, std::nullopt}));

    // No uid: unchanged, nothing read. No document: unchanged, the creation started.
    EXPECT_FALSE(run(db.restoreUserData(UserDocumentProfile{})));
    store->documents.clear();
    EXPECT_FALSE(run(db.restoreUserData(UserDocumentProfile{QStringLiteral("u1"), 3})));
    // The restore returns without promising that the creation is done, so the test waits for the
    // document. Its count of 3 comes from the profile passed in.
    ASSERT_TRUE(waitUntil([&] { return userDocument().has_value(); }));
    EXPECT_EQ((*userDocument())["swipeSessionsCount"], 3);
}

TEST_F(DbServiceTest, PushTokensAreUpdatedNeverMerged) {
    signInCloud(account());
    // A missing document: the update fails, is logged, and nothing is stored.
    run(db.saveFcmToken(QStringLiteral("t1")));
    // Unlike the field updates, saving a token does not create the missing document.
    EXPECT_FALSE(userDocument());
    EXPECT_TRUE(logText().contains(QStringLiteral("Failed to save FCM token for user u1")));

    store->documents[QStringLiteral("users/u1")] = Json{{"fcm_tokens", {"t1"}}};
    // Cleared so that the list below holds just the calls of the next save: one read and no write.
    store->calls.clear();
    run(db.saveFcmToken(QStringLiteral("t1")));  // already there: no write
    EXPECT_EQ(store->calls, QStringList{"get users/u1"});
    run(db.saveFcmToken(QStringLiteral("t2")));
    EXPECT_EQ((*userDocument())["fcm_tokens"], Json::array({"t1", "t2"}));
    run(db.deleteFcmTokenFromList(QStringLiteral("t1")));
    EXPECT_EQ((*userDocument())["fcm_tokens"], Json::array({"t2"}));
}

// With nobody signed in each call returns normally; the log tells why nothing happened.
TEST_F(DbServiceTest, NobodySignedInWritesNothing) {
    run(db.saveTimeZone(QStringLiteral("Asia/Tokyo")));
    run(db.saveFcmToken(QStringLiteral("t")));
    run(db.markNotificationAsOpened(QStringLiteral("log-1")));
    run(db.updateNotificationTime(8, std::nullopt));
    EXPECT_EQ(store->writeCount(), 0);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to set timeZone; no user found")));
    EXPECT_TRUE(log.contains(QStringLiteral("User not authenticated, skipping log update")));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot update notification time — user not logged in")));
    // The hour change goes through a cloud function, not the store, so the count of writes alone
    // would not notice it.
    EXPECT_TRUE(functions->calls.empty());
}

TEST_F(DbServiceTest, UpdateNotificationTimeSendsThePreviousHourOnlyWhenGiven) {
    signInCloud(account());
    // A "skipped" answer is a normal result: it is logged with its reason and nothing is thrown.
    functions->answers[QStringLiteral("updateNotificationTime")] = Json{{"status", "skipped"}, {"reason", "too late"}};
    run(db.updateNotificationTime(8, std::nullopt));
    run(db.updateNotificationTime(9, 8));
    ASSERT_EQ(functions->calls.size(), 2u);
    // Without a previous hour the key is left out, not sent as null.
    EXPECT_EQ(functions->calls[0].second.dump(), R"({"userId":"u1","newNotificationTime":8})");
    EXPECT_EQ(functions->calls[1].second.dump(), R"({"userId":"u1","newNotificationTime":9,"oldNotificationTime":8})");
    EXPECT_TRUE(logText().contains(QStringLiteral("Task not scheduled — too late")));
    // A failing function is logged as well, and the caller sees no exception.
    functions->failCodes[QStringLiteral("updateNotificationTime")] = QStringLiteral("internal");
    run(db.updateNotificationTime(10, 9));
    EXPECT_TRUE(logText().contains(QStringLiteral("Error updating notification time with task")));
}

TEST_F(DbServiceTest, LastLessonAsksForTheRevivalPushOnlyWhileLocalRemindersAreOff) {
    signInCloud(account());
    // An empty document is enough for the update to find the user.
    store->documents[QStringLiteral("users/u1")] = Json::object();
    remoteSource->values["are_local_reminders_disabled"] = "true";
    run(db.saveLastSwipeSessionDate());
    ASSERT_EQ(functions->calls.size(), 1u);
    EXPECT_EQ(functions->calls[0].first, QStringLiteral("scheduleRevivalPushIfNeeded"));
    EXPECT_TRUE(functions->calls[0].second.is_null());
    EXPECT_EQ((*userDocument())["lastSwipeSessionDate"], documentTimestamp(clock->now()));
    // Without the remote value the push is not asked for, so the number of calls stays at 1.
    remoteSource->values.erase("are_local_reminders_disabled");
    run(db.saveLastSwipeSessionDate());
    EXPECT_EQ(functions->calls.size(), 1u);
}

TEST_F(DbServiceTest, NotificationLogIdsNameOneExistingDocument) {
    signInCloud(account());
    store->documents[QStringLiteral("notificationLogs/log-1")] = Json{{"title", "x"}};
    run(db.markNotificationAsOpened(QStringLiteral("log-1")));
    EXPECT_EQ((*store->document(QStringLiteral("notificationLogs"), QStringLiteral("log-1")))["opened"], true);

    // The first id is well formed but has no document. The others hold a separator, are "..", or
    // contain a NUL; the explicit length 3 keeps that NUL from ending the string early.
    for (const QString& id : {QStringLiteral("missing"), QStringLiteral("../users/u1"), QStringLiteral("a/b"),
                              QStringLiteral("a\\b"), QStringLiteral(".."), QString::fromUtf16(u"a\u0000b", 3)}) {
        SCOPED_TRACE(id.toStdString());
        // The log is removed for each id, so the message found below belongs to this id and not to
        // one before it.
        QFile::remove(logFilePod().getFile());
        // The whole store is compared, so a write that "../users/u1" led into another collection
        // would show too.
        const auto before = store->documents;
        run(db.markNotificationAsOpened(id));
        EXPECT_EQ(store->documents, before);
        EXPECT_TRUE(logText().contains(QStringLiteral("Failed to update notification log (logId: ")));
    }
}

// Field and token calls log the bad id and return, while creation, restore and deletion throw
// CloudError. In both cases the store is not even read.
TEST_F(DbServiceTest, AUserIdThatIsNoPathSegmentNamesNoDocument) {
    signInCloud(account(QStringLiteral("../u1")));
    run(db.saveTimeZone(QStringLiteral("UTC")));
    run(db.saveFcmToken(QStringLiteral("t")));
    run(db.deleteFcmTokenFromList(QStringLiteral("t")));
    EXPECT_THROW(run(db.createUser(UserDocumentProfile{QStringLiteral("../u1")})), CloudError);
    EXPECT_THROW(run(db.restoreUserData(UserDocumentProfile{QStringLiteral("../u1")})), CloudError);
    EXPECT_THROW(run(db.deleteUserData()), CloudError);
    EXPECT_TRUE(store->calls.isEmpty()) << store->calls.join(", ").toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to set timeZone; user ../u1")));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to save FCM token for user ../u1")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error removing FCM token for user ../u1")));
}

TEST_F(DbServiceTest, DeviceIdIsReadOnceAndServesTheDeviceHeader) {
    // This local hides the fixture's member: it is the shared instance from the pod.
    DbService& db = dbServicePod();
    EXPECT_EQ(db.deviceId(), QStringLiteral("device-1"));
    // Changing the source after the first read shows that the id is remembered: "device-1" is
    // still returned and the source was read once.
    vendorIds->id = QStringLiteral("other");
    EXPECT_EQ(db.deviceId(), QStringLiteral("device-1"));
    EXPECT_EQ(vendorIds->reads, 1);
    EXPECT_EQ(run(DbServiceDeviceIdSource().deviceId()), QStringLiteral("device-1"));

    vendorIds->id.reset();
    // A new instance has nothing remembered, so it meets the missing id and gives an empty string.
    DbService fresh;
    EXPECT_EQ(fresh.deviceId(), QString());
    EXPECT_TRUE(logText().contains(QStringLiteral("deviceId is null, will try next time")));
    // A missing id is still appended, as an empty entry, while an id already in the list is not
    // added twice.
    EXPECT_EQ(fresh.updateDevices({QStringLiteral("a")}), (QStringList{"a", ""}));
    EXPECT_EQ(db.updateDevices({QStringLiteral("device-1")}), QStringList{"device-1"});
}

}  // namespace
}  // namespace tavirol::test
