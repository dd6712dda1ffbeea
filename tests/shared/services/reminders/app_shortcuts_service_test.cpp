// The quick-action menu and a taken quick action, over a fake channel.
#include "shared/services/app_shortcuts/app_shortcuts_service.h"

#include "base/session/current_user.h"
#include "support/fake_cloud.h"
#include "support/fake_method_channel.h"
#include "support/fake_remote_config_source.h"
#include "services/logger/log_file.h"
#include "support/run_task.h"
#include "services/firebase/remote_config.h"
#include "shared/services/home_launch_requests.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives AppShortcutsService through its pod, with fakes for the channel, the remote
// configuration, the analytics sink and the receiver of home launches. A test sets the user, the
// switches and the channel's answer, runs one service call, and then compares the channel's calls,
// the requests the receiver recorded, the log and the analytics events. The receiver's accept
// field decides whether a request counts as opened or busy. Some effects arrive after the call has
// returned, so they are waited for.
class ShortcutHomeLaunch final : public HomeLaunchRequests {
public:
    QStringList requests;
    bool accept = true;
    bool request(const QString& action) override {
        requests << action;
        return accept;
    }
};

// The log so far ("" before its first line).
QString shortcutLog() {
    // A file that can't be opened reads as empty, so a length taken before the first line is 0 and
    // mid(0) later gives the whole log.
    QFile f(logFilePod().getFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Keeps the order of the items, so comparing with a list checks the menu's order as well as its
// contents.
QStringList typesOf(const QVariant& arguments) {
    QStringList types;
    for (const auto& item : arguments.toMap().value(QStringLiteral("items")).toList())
        types << item.toMap().value(QStringLiteral("type")).toString();
    return types;
}

class AppShortcutsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        remoteConfigSourcePod.overrideWith(remote);
        productAnalyticsSinkPod.overrideWith(analytics);
        homeLaunchRequestsPod.overrideWith(launches);
        currentUserPod().signIn(SignedInUser{QStringLiteral("user-1")});
    }
    // Stores the switch as text in the fake source only. The service sees it at its next call;
    // nothing is sent from here.
    void setFlag(const char* key, bool on) {
        remote->values[key] = on ? "true" : "false";
    }
    AppShortcutsService& service() { return appShortcutsServicePod(); }
    // The menu may go out after start() has returned, so this waits until the channel has seen
    // one. Tests that count calls rely on that first menu being there already.
    void startAndSettle() {
        service().start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return channel->count(QStringLiteral("setMenu")) >= 1; }, 5000));
    }

    std::shared_ptr<FakeMethodChannel> channel = std::make_shared<FakeMethodChannel>(AppShortcutsService::kChannel);
    std::shared_ptr<FakeRemoteConfigSource> remote = std::make_shared<FakeRemoteConfigSource>();
    std::shared_ptr<FakeProductAnalyticsSink> analytics = std::make_shared<FakeProductAnalyticsSink>();
    std::shared_ptr<ShortcutHomeLaunch> launches = std::make_shared<ShortcutHomeLaunch>();
};

TEST_F(AppShortcutsServiceTest, TheMenuFollowsTheUserAndTheSwitches) {
    runTask(service().updateMenu());
    EXPECT_EQ(channel->count(QStringLiteral("setMenu")), 0);  // nothing before start
    startAndSettle();
    EXPECT_EQ(typesOf(channel->lastArguments(QStringLiteral("setMenu"))),
              (QStringList{"lesson", "add_word", "add_word_photo"}));
    const auto first = channel->lastArguments(QStringLiteral("setMenu")).toMap().value(QStringLiteral("items")).toList();
    EXPECT_FALSE(first[0].toMap().value(QStringLiteral("title")).toString().isEmpty());

    // Nothing in this test reacts to a changed switch or user by itself, so updateMenu() is run by
    // hand after each change.
    setFlag("is_add_term_photo_disabled", true);
    runTask(service().updateMenu());
    EXPECT_EQ(typesOf(channel->lastArguments(QStringLiteral("setMenu"))), (QStringList{"lesson", "add_word"}));

    // Signing out sends an empty menu instead of sending nothing: without a new call, the last
    // arguments would still hold the two types from above.
    currentUserPod().signOut();
    runTask(service().updateMenu());
    EXPECT_TRUE(typesOf(channel->lastArguments(QStringLiteral("setMenu"))).isEmpty());

    // The user comes back first, so that the switch is the only reason left for an empty menu.
    currentUserPod().signIn(SignedInUser{QStringLiteral("user-1")});
    setFlag("are_app_shortcuts_disabled", true);
    runTask(service().updateMenu());
    EXPECT_TRUE(typesOf(channel->lastArguments(QStringLiteral("setMenu"))).isEmpty());
    // The same switch also keeps a finished lesson from being passed on to the channel.
    runTask(service().noteLessonDone());
    EXPECT_EQ(channel->count(QStringLiteral("noteLessonDone")), 0);
}

TEST_F(AppShortcutsServiceTest, ATakenActionIsOpenedAndLogged) {
    // Each row is one answer to "take" and what follows from it. The channel's names become
    // request names: add_word turns into addWord, add_word_photo into addWordPhoto, and lesson
    // stays. Being signed out or switched off is decided before the receiver is asked, so requests
    // stays empty, yet the outcome is still logged and counted. An unknown action and an empty
    // answer leave no trace at all.
    struct Case {
        const char* name;
        QVariant answer;
        bool signedIn;
        bool disabled;
        bool accept;
        QStringList requests;
        const char* logLine;  // none: nothing logged
    } cases[] = {
        {"opened", QVariantMap{{"action", "add_word"}, {"source", "launch"}}, true, false, true, {"addWord"},
         "Shortcut add_word from launch: opened"},
        {"busy", QVariantMap{{"action", "lesson"}, {"source", "running"}}, true, false, false, {"lesson"},
         "Shortcut lesson from running: busy"},
        {"no source", QVariantMap{{"action", "add_word_photo"}}, true, false, true, {"addWordPhoto"},
         "Shortcut add_word_photo from unknown: opened"},
        {"signed out", QVariantMap{{"action", "lesson"}, {"source", "launch"}}, false, false, true, {},
         "Shortcut lesson from launch: signed_out"},
        {"off", QVariantMap{{"action", "lesson"}, {"source", "launch"}}, true, true, true, {},
         "Shortcut lesson from launch: off"},
        {"unknown action", QVariantMap{{"action", "dance"}, {"source", "launch"}}, true, false, true, {}, nullptr},
        {"nothing pending", QVariant(), true, false, true, {}, nullptr},
    };
    for (const auto& c : cases) {
        // The log is not cleared between rows, so only the text past this length belongs to the
        // current one. Both the length and mid() count QString characters, not bytes.
        const qsizetype logged = shortcutLog().size();
        launches->requests.clear();
        launches->accept = c.accept;
        analytics->events.clear();
        // Both branches set the user, because the row before may have left either state behind.
        if (c.signedIn) currentUserPod().signIn(SignedInUser{QStringLiteral("user-1")});
        else currentUserPod().signOut();
        setFlag("are_app_shortcuts_disabled", c.disabled);
        channel->answer(QStringLiteral("take"), FakeMethodChannel::value(c.answer));
        runTask(service().takePending());
        EXPECT_EQ(launches->requests, c.requests) << c.name;
        if (c.logLine) {
            // The log line and the event may come after takePending() has finished, hence the two
            // waits. The event is expected for refused actions too, not only for opened ones.
            EXPECT_TRUE(QTest::qWaitFor([&] { return shortcutLog().mid(logged).contains(QString::fromUtf8(c.logLine)); }, 5000))
                << c.name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !analytics->events.empty(); }, 5000)) << c.name;
            EXPECT_EQ(analytics->events[0].first, QStringLiteral("app_shortcut_opened")) << c.name;
        } else {
            EXPECT_FALSE(shortcutLog().mid(logged).contains(QStringLiteral("Shortcut "))) << c.name;
        }
    }
}

TEST_F(AppShortcutsServiceTest, StartsOnceAndTakesOnChanged) {
    // Set before the start, because starting already takes the pending action.
    channel->answer(QStringLiteral("take"), FakeMethodChannel::value(QVariantMap{{"action", "lesson"}, {"source", "launch"}}));
    startAndSettle();
    // A second start must change nothing: one take below, and still one menu at the end of the
    // test.
    service().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launches->requests.size() == 1; }, 5000));
    EXPECT_EQ(channel->count(QStringLiteral("take")), 1);
    // The platform side reports a new action with "changed", and the service answers with another
    // take. The fake still holds the same answer, so a second lesson request follows, while the
    // menu is not sent again.
    runTask(channel->callApplication(QStringLiteral("changed")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launches->requests.size() == 2; }, 5000));
    EXPECT_EQ(channel->count(QStringLiteral("setMenu")), 1);
    // A take that fails must neither throw out of the task nor open anything, so the count stays
    // at 2.
    channel->answer(QStringLiteral("take"), FakeMethodChannel::failure());
    runTask(service().takePending());
    EXPECT_EQ(launches->requests.size(), 2);
}

}  // namespace
}  // namespace tavirol::test
