// HomeWidgetService: the refresh passes over a fake channel and hand-moved timers, the
// payload, the shared folders, the placement bookkeeping (with the backend event on the
// loopback fake backend), the widget-tap mark and the add-widget guide's calls.
#include "api/analytics/analytics_api.h"
#include "api/api_test_base.h"
#include "home_widget_test_support.h"
#include "platform/key_value_store.h"
#include "platform/product_analytics_sink.h"
#include "platform/remote_config_source.h"
#include "services/app_open/app_open_tracker.h"
#include "services/firebase/remote_config.h"
#include "shared/services/home_widget/home_widget_files.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "support/fake_cloud.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_key_value_store.h"
#include "support/fake_method_channel.h"
#include "support/fake_remote_config_source.h"
#include "support/signed_in_user.h"

#include <QDir>
#include <QFile>

namespace tavirol::test {
namespace {

// The service comes in by value, so the coroutine frame holds its own reference while the pass is
// suspended. The flag is a plain pointer, so the caller's bool must outlive the task. The flag is
// set after the awaited update returns, which lets a test poll for the end of a pass that it
// cannot run to completion straight away.
QCoro::Task<void> updateAndMark(std::shared_ptr<HomeWidgetService> service, bool* done) {
    auto updating = service->update();
    co_await updating;
    *done = true;
}

// Compared as exact text, so key order and the absence of spaces count. The 300 is the default
// five-minute interval in seconds.
constexpr const char* kEmptyPayload = R"({"settings":{"intervalSeconds":300},"words":[]})";

// Tests steer the service through the plain members below: the hooks read them at call time, so
// changing one between two updates changes what the next pass sees.
class HomeWidgetServiceTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
        // The factory ignores the requested name and hands out the one fake, which the lambda
        // keeps alive by its own reference.
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        prefs = std::make_shared<FakeKeyValueStore>();
        keyValueStorePod.overrideWith(prefs);
        analytics = std::make_shared<FakeProductAnalyticsSink>();
        productAnalyticsSinkPod.overrideWith(analytics);
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        // Placement changes also post an event to the backend. The answer is scripted here, so a
        // test does not have to prepare it before its first update.
        backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json::object()));
        // The canonical form has no links or dot segments. Tests build expected file paths by
        // joining text to this base and compare them literally.
        group = QDir(path(".")).canonicalPath() + QStringLiteral("/group");
        QDir().mkpath(group);
        // This is a path only and nothing is created here. The sounds folder used in the tests is
        // its sibling under the same group folder.
        picturesFolder = group + QStringLiteral("/home_widget_pictures");
    }

    // Can be called several times in one test. A new service has no memory of what an earlier one
    // sent, and it replaces the earlier one in the provider. The hooks capture the fixture itself,
    // so the service must not run them after the fixture is gone.
    std::shared_ptr<HomeWidgetService> makeService() {
        HomeWidgetService::Hooks hooks;
        hooks.isAppInitialized = [this] { return initialized; };
        hooks.deck = [this] { return HomeWidgetService::DeckState{deckReady, deck}; };
        // Records the request before answering, so failed lookups are listed too. With fetchable =
        // {2} and cached empty, id 2 gives nothing when make is false and cache/2.mp3 when it is
        // true. A successful fetch does not add the id to cached.
        hooks.pronunciation = [this](WordIsar term, bool make) -> QCoro::Task<std::optional<QString>> {
            lookups.push_back({term.id, make});
            if (cached.contains(term.id) || (make && fetchable.contains(term.id)))
                co_return path(QStringLiteral("cache/%1.mp3").arg(term.id));
            co_return std::nullopt;
        };
        hooks.console = [this](const QString& note) { notes << note; };
        auto service = std::make_shared<HomeWidgetService>(hooks);
        homeWidgetServiceProvider.overrideWith(service);
        return service;
    }

    // Writes the file but does not make the hook report it: the id must also be put in cached or
    // fetchable. The ASSERT leaves this helper alone, and the calling test goes on after a
    // failure.
    void givePronunciation(std::int64_t id) {
        QDir().mkpath(path("cache"));
        QFile f(path(QStringLiteral("cache/%1.mp3").arg(id)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mp3");
    }

    // Payload texts in the order they were sent; other calls such as isPlaced are skipped.
    // Clearing channel->calls starts the list again.
    QStringList sentTexts() const {
        QStringList out;
        for (const auto& c : channel->calls)
            if (c.method == QLatin1String("update")) out << c.arguments.toMap().value(QStringLiteral("json")).toString();
        return out;
    }

    std::shared_ptr<FakeMethodChannel> channel;
    std::shared_ptr<ManualDebounceTimers> timers;
    std::shared_ptr<FakeKeyValueStore> prefs;
    std::shared_ptr<FakeProductAnalyticsSink> analytics;
    std::shared_ptr<FakeRemoteConfigSource> remote;
    bool initialized = true;
    bool deckReady = true;
    std::vector<WordRef> deck;
    // Ids the pronunciation hook answers at once, and ids it answers only when asked to make the
    // file.
    QSet<std::int64_t> cached, fetchable;
    // Term id and make flag of each pronunciation request, in call order.
    std::vector<std::pair<std::int64_t, bool>> lookups;
    QStringList notes;
    QString group, picturesFolder;
};

// Both reasons for an empty widget must give the same text. The service is new in each round, so
// the first update has nothing to compare with and sends, while the second finds the same text and
// only notes it.
TEST_F(HomeWidgetServiceTest, SignedOutOrDisabledSendsTheEmptyPayloadOnce) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "disabled remotely" : "signed out");
        channel->calls.clear();
        notes.clear();
        // The second round has a signed-in user and a word in the deck, so the empty word list can
        // come only from the remote switch.
        if (signedIn) {
            signIn();
            remote->values["is_home_widget_disabled"] = "true";
            deck = {widgetTerm({.id = 1})};
        }
        auto service = makeService();
        run(service->update());
        run(service->update());
        EXPECT_EQ(sentTexts(), QStringList{QString::fromLatin1(kEmptyPayload)});
        EXPECT_EQ(notes, (QStringList{"[home-widget] sent 0 words, 0 pictures, 0 sounds",
                                      "[home-widget] unchanged: 0 words, 0 pictures, 0 sounds"}));
    }
}

// The pass stops before its first channel question, so even isPlaced is not asked while the deck
// is loading.
TEST_F(HomeWidgetServiceTest, SignedInWaitsForTheDeckWithoutCallingTheChannel) {
    signIn();
    deckReady = false;
    auto service = makeService();
    run(service->update());
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_EQ(notes, QStringList{"[home-widget] waiting for the deck to load"});
}

// Passes are counted by their isPlaced calls, one for each pass. Timers move by hand, but the pass
// itself finishes asynchronously, hence the waits.
TEST_F(HomeWidgetServiceTest, RefreshRequestsCollapse) {
    auto service = makeService();
    // Three requests a second apart: one pass, two seconds after the third.
    service->updateSoon();
    timers->advance(1000);
    service->updateSoon();
    timers->advance(1000);
    service->updateSoon();
    // The requests came at 0, 1000 and 2000 ms. This step ends at 3999 ms, one short of 2000 +
    // 2000, so a delay that did not restart with each request would already have fired.
    timers->advance(1999);
    EXPECT_EQ(channel->count("isPlaced"), 0);
    timers->advance(1);
    ASSERT_TRUE(waitUntil([&] { return channel->count("update") == 1; }));
    EXPECT_EQ(channel->count("isPlaced"), 1);

    // Not initialised yet: nothing is asked for.
    initialized = false;
    service->updateSoon();
    EXPECT_FALSE(service->isUpdatePending());
    initialized = true;

    // flush: a pending timer runs at once; without one nothing happens.
    service->updateSoon();
    service->flush();
    ASSERT_TRUE(waitUntil([&] { return channel->count("isPlaced") == 2; }));
    EXPECT_FALSE(service->isUpdatePending());
    service->flush();
    // Longer than the two-second delay, so a timer left behind by flush would fire here and raise
    // the count to 3.
    timers->advance(5000);
    EXPECT_EQ(channel->count("isPlaced"), 2);

    // Two updates during a pass: exactly one more pass.
    channel->answer("isPlaced", FakeMethodChannel::held(false));
    bool firstDone = false;
    auto first = updateAndMark(service, &firstDone);
    // Checked without waiting: the pass must run as far as its held isPlaced call before
    // updateAndMark returns. Otherwise the next two updates would not fall inside it.
    ASSERT_EQ(channel->count("isPlaced"), 3);
    auto second = service->update();
    auto third = service->update();
    // The new answer is set before the release, so the follow-up pass gets its reply directly
    // instead of being held as well.
    channel->answer("isPlaced", FakeMethodChannel::value(false));
    channel->release("isPlaced");
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    run(std::move(second));
    run(std::move(third));
    // Three passes so far plus one shared by the second and third requests makes 4.
    ASSERT_TRUE(waitUntil([&] { return channel->count("isPlaced") == 4; }));
    // A later update must start a pass of its own, which shows that the merged requests left no
    // running or pending mark behind.
    run(service->update());
    EXPECT_EQ(channel->count("isPlaced"), 5);
}

// Follows one service through two updates. With each sound already at hand a single send is
// enough; with one missing, the first send goes out without it and a second follows once it has
// been fetched.
TEST_F(HomeWidgetServiceTest, PlacedWidgetGetsFilesAndASecondSendOnlyWhenIncomplete) {
    signIn();
    channel->answer("isPlaced", FakeMethodChannel::value(true));
    channel->answer("pictureFolder", FakeMethodChannel::text(picturesFolder));
    deck = {widgetTerm({.id = 1, .text = QStringLiteral("Été"), .translation = QStringLiteral("Kot"), .nextReviewSeconds = 1, .withDetails = true,
                        .prefix = QStringLiteral("l'")}),
            widgetTerm({.id = 2, .text = QStringLiteral("Dog"), .translation = QStringLiteral("Kot"), .nextReviewSeconds = 2})};
    givePronunciation(1);
    givePronunciation(2);
    cached = {1, 2};
    auto service = makeService();
    run(service->update());
    ASSERT_EQ(sentTexts().size(), 1);  // complete: one send
    // The name comes from the same function the service's sounds use, so the test checks the
    // folder and the copy without fixing the naming scheme.
    const QString sound1 = group + "/home_widget_sounds/" + HomeWidgetSounds::fileNameOf(path("cache/1.mp3"));
    // The whole text is compared, which fixes the key order, the review order of the words, the
    // unescaped accent and the explicit nulls for missing details.
    EXPECT_EQ(sentTexts()[0].toStdString(),
              R"({"settings":{"intervalSeconds":300},"words":[{"id":1,"text":"Été","translation":"Kot","prefix":"l'","transcription":null,"picture":null,"sound":")" +
                  sound1.toStdString() + R"("},{"id":2,"text":"Dog","translation":"Kot","prefix":"","transcription":null,"picture":null,"sound":")" +
                  (group + "/home_widget_sounds/" + HomeWidgetSounds::fileNameOf(path("cache/2.mp3"))).toStdString() + R"("}]})");
    EXPECT_TRUE(QFile::exists(sound1));

    // One pronunciation missing: a second send that fetches it.
    channel->calls.clear();
    lookups.clear();
    cached = {1};
    fetchable = {2};
    // The copy shared by the first update goes too, so the next first send has no file to name for
    // word 2.
    QFile::remove(group + "/home_widget_sounds/" + HomeWidgetSounds::fileNameOf(path("cache/2.mp3")));
    run(service->update());
    // The picture folder is asked for once for each of the two builds.
    EXPECT_EQ(channel->count("pictureFolder"), 2);
    // The first build looks up both words without fetching, and the second repeats both with
    // fetching allowed. Word 1 is asked for again although it was found the first time.
    EXPECT_EQ(lookups, (std::vector<std::pair<std::int64_t, bool>>{{1, false}, {2, false}, {1, true}, {2, true}}));
    ASSERT_EQ(sentTexts().size(), 2);
    EXPECT_TRUE(sentTexts()[0].contains(QStringLiteral(R"("id":2,"text":"Dog","translation":"Kot","prefix":"","transcription":null,"picture":null,"sound":null)")));
    EXPECT_EQ(notes.last(), QStringLiteral("[home-widget] sent 2 words, 0 pictures, 2 sounds"));
}

// Without a placed widget the shared files have no reader, so the folders go along with their
// contents. The word itself is still sent, with null files although its sound is cached, and no
// second build follows.
TEST_F(HomeWidgetServiceTest, NoWidgetPlacedEmptiesBothFoldersAndSendsOnce) {
    signIn();
    deck = {widgetTerm({.id = 1})};
    cached = {1};
    QDir().mkpath(picturesFolder);
    QDir().mkpath(group + "/home_widget_sounds");
    // A file inside makes the check cover a folder that is not empty.
    QFile(picturesFolder + "/p_00000001.png").open(QIODevice::WriteOnly);
    channel->answer("isPlaced", FakeMethodChannel::value(false));
    channel->answer("pictureFolder", FakeMethodChannel::text(picturesFolder));
    auto service = makeService();
    run(service->update());
    EXPECT_FALSE(QFileInfo::exists(picturesFolder));
    EXPECT_FALSE(QFileInfo::exists(group + "/home_widget_sounds"));
    ASSERT_EQ(sentTexts().size(), 1);
    EXPECT_TRUE(sentTexts()[0].contains(QStringLiteral(R"("picture":null,"sound":null)")));
}

// A wrong reply about the picture folder must not lead the clean-up into some other folder. The
// service then carries on without files instead of failing the pass.
TEST_F(HomeWidgetServiceTest, UnusableFolderAnswersTouchNothing) {
    signIn();
    deck = {widgetTerm({.id = 1})};
    channel->answer("isPlaced", FakeMethodChannel::value(true));
    const QString victim = group + "/precious";
    QDir().mkpath(victim);
    QFile(victim + "/keep.txt").open(QIODevice::WriteOnly);
    // The replies are no value, an existing folder with another name, a path that reaches that
    // same folder through a dot-dot step, and a number instead of text.
    for (const FakeMethodChannel::Answer& answer :
         {FakeMethodChannel::null(), FakeMethodChannel::text(victim), FakeMethodChannel::text(group + "/x/../precious"),
          FakeMethodChannel::value(42)}) {
        channel->calls.clear();
        channel->answer("pictureFolder", answer);
        auto service = makeService();
        run(service->update());
        // Placed with words and no files: the second send builds the same text.
        EXPECT_EQ(sentTexts().size(), 1);
        EXPECT_EQ(channel->count("pictureFolder"), 2);
        EXPECT_TRUE(notes.last().startsWith(QStringLiteral("[home-widget] unchanged: 1 words, 0 pictures, 0 sounds")));
    }
    EXPECT_TRUE(QFile::exists(victim + "/keep.txt"));
}

// A failed send must not be remembered as sent. If it were, the next update would build the same
// text, call it unchanged and leave the widget without its payload.
TEST_F(HomeWidgetServiceTest, PassFailuresAreLoggedAndRetriedLater) {
    channel->answer("update", FakeMethodChannel::failure());
    auto service = makeService();
    run(service->update());
    EXPECT_TRUE(service->lastSentText().isEmpty());
    EXPECT_TRUE(notes.last().startsWith(QStringLiteral("[home-widget] failed: ")));
    channel->answer("update", FakeMethodChannel::null());
    run(service->update());
    EXPECT_EQ(service->lastSentText(), QString::fromLatin1(kEmptyPayload));
}

// The stored flag holds the placement seen last, and an event goes out only when the new answer
// differs from it. A missing flag counts as not placed, so a first negative answer stays silent.
TEST_F(HomeWidgetServiceTest, PlacementBookkeeping) {
    struct Case {
        const char* name;
        // An empty optional leaves the key out of the store, which is different from storing
        // false.
        std::optional<bool> stored;
        QVariant answer;
        const char* event;  // nullptr: none
    };
    for (const Case& c : {Case{"never placed", std::nullopt, QVariant(), nullptr},
                          Case{"newly placed", std::nullopt, true, "home_widget_added"},
                          Case{"still placed", true, true, nullptr},
                          Case{"removed", true, false, "home_widget_removed"},
                          Case{"null counts as not placed", true, QVariant(), "home_widget_removed"}}) {
        SCOPED_TRACE(c.name);
        prefs->values.clear();
        analytics->events.clear();
        // Requests are cleared in each round so that the count of 1 below refers to this case
        // alone.
        backend.clearRequests();
        if (c.stored) prefs->values.insert(HomeWidgetService::kPlacedKey, *c.stored);
        channel->answer("isPlaced", FakeMethodChannel::value(c.answer));
        auto service = makeService();
        run(service->update());
        if (!c.event) {
            EXPECT_TRUE(analytics->events.empty());
            continue;
        }
        // The two event targets finish independently, so both are awaited before either is read.
        ASSERT_TRUE(waitUntil([&] { return !analytics->events.empty() && backend.requestCount() == 1; }));
        EXPECT_EQ(analytics->events[0].first, QString::fromLatin1(c.event));
        const bool placed = QString::fromLatin1(c.event) == QLatin1String("home_widget_added");
        EXPECT_EQ(prefs->values.value(HomeWidgetService::kPlacedKey).toBool(), placed);
        const Json body = backend.lastRequest().jsonBody();
        // The backend gets one event name with the change in its data, whereas the product
        // analytics sink gets a separate name for each direction.
        EXPECT_EQ(body["event_name"], "home_widget_state");
        EXPECT_EQ(body["custom_data"].dump(), placed ? R"({"state":"added"})" : R"({"state":"removed"})");
    }
}

// A widget tap has two effects: an analytics event, and a mark that makes the next launch report
// name the widget as its source. The tracker is replaced with fixed hooks and no launch delay, so
// the report can be run directly.
TEST_F(HomeWidgetServiceTest, OpenedFromTheWidget) {
    std::vector<AppOpenSource> sent;
    appOpenTrackerPod.overrideWith(std::make_shared<AppOpenTracker>(AppOpenTracker::Hooks{
        .now = [] { return Instant::fromMicros(0); },
        .isSignedIn = [] { return true; },
        .waitForSignedIn = []() -> QCoro::Task<bool> { co_return true; },
        .send = [&](AppOpenSource s) { sent.push_back(s); },
        .launchDelay = std::chrono::milliseconds(0)}));
    auto service = makeService();
    channel->answer("takeOpened", FakeMethodChannel::failure());
    run(service->countOpenedFromWidget());  // logged, no failure
    channel->answer("takeOpened", FakeMethodChannel::value(true));
    run(service->countOpenedFromWidget());
    ASSERT_TRUE(waitUntil([&] { return !analytics->events.empty(); }));
    EXPECT_EQ(analytics->events[0].first, QStringLiteral("home_widget_opened"));
    // The mark must be set before the launch is reported, because the report reads the source at
    // that point.
    run(appOpenTrackerPod().reportLaunch());
    EXPECT_EQ(sent, std::vector<AppOpenSource>{AppOpenSource::widget});
}

// Each guide call turns a missing, odd or failing channel reply into a plain result, so the
// screens need no error handling of their own.
TEST_F(HomeWidgetServiceTest, GuideCallsAndVideoAnswers) {
    auto service = makeService();
    channel->answer("requestPin", FakeMethodChannel::null());
    EXPECT_FALSE(run(service->requestPin(QStringLiteral("settings"))));
    channel->answer("requestPin", FakeMethodChannel::failure());
    EXPECT_FALSE(run(service->requestPin(QStringLiteral("onboarding"))));
    // One event for each requestPin call: the tap is logged even though neither request succeeded.
    ASSERT_TRUE(waitUntil([&] { return analytics->events.size() == 2; }));
    EXPECT_EQ(analytics->events[0].first, QStringLiteral("home_widget_add_tapped"));
    EXPECT_EQ(analytics->events[1].second.dump(), R"({"source":"onboarding"})");

    channel->answer("stepsVideoSupported", FakeMethodChannel::value(true));
    EXPECT_TRUE(run(service->canShowStepsVideo()));
    remote->values["is_home_widget_steps_video_disabled"] = "true";
    // Clearing the calls makes the zero count below refer to the second question alone: the remote
    // switch decides before the channel is asked.
    channel->calls.clear();
    EXPECT_FALSE(run(service->canShowStepsVideo()));
    EXPECT_EQ(channel->count("stepsVideoSupported"), 0);

    struct Case {
        FakeMethodChannel::Answer answer;
        bool started;
        const char* params;  // nullptr: no event
    };
    analytics->events.clear();
    // Only a real boolean true counts as started; the number 1 does not, although a variant would
    // convert it. A text reply becomes the failure reason, other replies give "unknown", and a
    // channel error logs no event at all.
    for (const Case& c : {Case{FakeMethodChannel::value(true), true, R"({"state":"started"})"},
                          Case{FakeMethodChannel::value(false), false, R"({"state":"failed","reason":"unknown"})"},
                          Case{FakeMethodChannel::null(), false, R"({"state":"failed","reason":"unknown"})"},
                          Case{FakeMethodChannel::value(1), false, R"({"state":"failed","reason":"unknown"})"},
                          Case{FakeMethodChannel::text("unsupported"), false, R"({"state":"failed","reason":"unsupported"})"},
                          Case{FakeMethodChannel::failure(), false, nullptr}}) {
        // Events pile up over the rounds, so each case is measured against the count before it.
        const std::size_t before = analytics->events.size();
        channel->answer("startStepsVideo", c.answer);
        EXPECT_EQ(run(service->startStepsVideo()), c.started);
        EXPECT_EQ(channel->lastArguments("startStepsVideo").toMap().value("asset").toString(),
                  QStringLiteral("assets/video/home_widget_steps_ios.mp4"));
        if (!c.params) {
            EXPECT_EQ(analytics->events.size(), before);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return analytics->events.size() == before + 1; }));
        EXPECT_EQ(analytics->events.back().first, QStringLiteral("home_widget_steps_video"));
        EXPECT_EQ(analytics->events.back().second.dump(), c.params);
    }
    channel->answer("stopStepsVideo", FakeMethodChannel::failure());
    run(service->stopStepsVideo());  // logged only
}

}  // namespace
}  // namespace tavirol::test
