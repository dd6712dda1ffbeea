// The short links of shared lists and share cards: requests, the cache of list links, the
// fallback address after a failure or 5 silent seconds (on a hand-moved clock), and the
// desktop link read back as link data.
#include "features/share_card/share_links.h"
#include "platform/link_attribution.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_short_links.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class ShareLinksTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        links = std::make_shared<FakeShortLinks>();
        shortLinkServicePod.overrideWith(links);
        // This clock moves only through `advance`, so the five-second wait is checked to the
        // millisecond without real waiting.
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
    }
    void TearDown() override {
        // The overrides live in the global registry, so they are dropped here to keep this test's
        // fakes from reaching the next one.
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    std::shared_ptr<FakeShortLinks> links;
    std::shared_ptr<ManualDebounceTimers> timers;
};

TEST_F(ShareLinksTest, AListLinkIsCachedPerCodeOnlyAfterASuccess) {
    const QString link = runTask(SharedListShareLink::forCode(QStringLiteral("abcd2345")));
    ASSERT_EQ(links->requests.size(), 1u);
    const ShortLinkRequest& sent = links->requests[0];
    EXPECT_EQ(sent.canonicalIdentifier, "shared_list/abcd2345");
    EXPECT_EQ(sent.channel, "shared_list");
    EXPECT_EQ(sent.feature, "shared_list");
    // The code is sent twice: inside the canonical identifier and as its own control parameter,
    // which is where the receiving side reads it back.
    EXPECT_EQ(sent.controlParams, (std::map<QString, QString>{{"code", "abcd2345"}}));
    EXPECT_EQ(runTask(SharedListShareLink::forCode(QStringLiteral("abcd2345"))), link);
    // The second call gave the same link while the count stayed at 1, so it was answered from the
    // cache.
    EXPECT_EQ(links->requests.size(), 1u);

    // A failure can come as an answer that reports it or as an exception. Both end in the fallback
    // address, but they log different texts, which are checked after the loop.
    for (auto mode : {FakeShortLinks::Mode::failAnswer, FakeShortLinks::Mode::throwFailure}) {
        links->mode = mode;
        EXPECT_EQ(runTask(SharedListShareLink::forCode(QStringLiteral("zzzz2345"))), fallbackWebSiteUrl());
    }
    EXPECT_EQ(links->requests.size(), 3u);  // not cached: each call asked again
    EXPECT_TRUE(logText().contains("No shared list link: quota exceeded"));
    EXPECT_TRUE(logText().contains("Failed to make a shared list link"));
}

TEST_F(ShareLinksTest, ASilentServiceGivesTheFallbackAfterFiveSeconds) {
    links->mode = FakeShortLinks::Mode::silent;
    auto waiting = SharedListShareLink::forCode(QStringLiteral("abcd2345"));
    // Queued work has to run before the clock moves, so that the call is already waiting when time
    // passes.
    QCoreApplication::processEvents();
    timers->advance(4999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    // 4999 ms left the call pending; this last millisecond completes the 5000 and releases the
    // fallback.
    timers->advance(1);
    // The task is move-only, so it is handed over to be awaited and `waiting` must not be used
    // afterwards.
    EXPECT_EQ(runTask(std::move(waiting)), fallbackWebSiteUrl());
    // The late answer is not cached: the next call asks again.
    links->gate.end();
    links->mode = FakeShortLinks::Mode::succeed;
    EXPECT_NE(runTask(SharedListShareLink::forCode(QStringLiteral("abcd2345"))), fallbackWebSiteUrl());
    // One request is the silent one and the other is the repeated call; a cached late answer would
    // have left the count at 1.
    EXPECT_EQ(links->requests.size(), 2u);
}

TEST_F(ShareLinksTest, CardLinksNameTheirSpotAndAreNeverCached) {
    const struct {
        ShareCardSpot spot;
        const char* id;
    } spots[] = {{ShareCardSpot::lesson, "lesson"},     {ShareCardSpot::myWords, "my_words"},
                 {ShareCardSpot::myStreak, "my_streak"}, {ShareCardSpot::thisWeek, "this_week"},
                 {ShareCardSpot::treats, "treats"},     {ShareCardSpot::sharedList, "shared_list"}};
    // These ids become part of the links: the canonical identifier is "share/" plus the id, and
    // the channel is the id itself.
    for (const auto& s : spots) EXPECT_EQ(ShareCardSpots::id(s.spot), s.id);

    runTask(ShareCardLink::create(ShareCardSpot::thisWeek));
    runTask(ShareCardLink::create(ShareCardSpot::thisWeek));
    // Two calls for the same spot make two requests, unlike two calls for the same list code.
    ASSERT_EQ(links->requests.size(), 2u);
    EXPECT_EQ(links->requests[0].canonicalIdentifier, "share/this_week");
    EXPECT_EQ(links->requests[0].channel, "this_week");
    EXPECT_EQ(links->requests[0].feature, "share");
    EXPECT_TRUE(links->requests[0].controlParams.empty());

    links->mode = FakeShortLinks::Mode::failAnswer;
    EXPECT_EQ(runTask(ShareCardLink::create(ShareCardSpot::lesson)), fallbackWebSiteUrl());
    EXPECT_TRUE(logText().contains("No share link: quota exceeded"));
}

TEST_F(ShareLinksTest, TheDesktopLinkReadsBackAsItsFeatureAndCode) {
    const QString file = path("links.jsonl");
    // The service takes its file path and host name as callables. The file receives the requests
    // as JSON lines, and the host heads the links it makes.
    DesktopShortLinks desktop([file] { return file; }, [] { return QStringLiteral("tavirol.link"); });
    const ShortLinkAnswer answer = runTask(desktop.create(
        {"shared_list/abcd2345", "shared_list", "shared_list", {{"code", "abcd2345"}}}));
    ASSERT_TRUE(answer.success && answer.link);
    // The path is the canonical identifier. The check stops at the question mark, so the order of
    // the query parameters stays free.
    EXPECT_TRUE(answer.link->startsWith("https://tavirol.link/shared_list/abcd2345?"));
    const Json data = DesktopLinkAttribution::startData(*answer.link);
    // Feature and channel come back under names with a leading tilde, while control parameters
    // such as the code sit unprefixed beside them.
    EXPECT_EQ(data["~feature"], "shared_list");
    EXPECT_EQ(data["~channel"], "shared_list");
    EXPECT_EQ(data["code"], "abcd2345");
    EXPECT_EQ(data["+clicked_branch_link"], true);

    QFile lines(file);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    // The file holds one JSON object per line. Here the control parameters stay nested in their
    // own object instead of being spread over the top level as in the link data.
    const Json logged = Json::parse(lines.readLine().toStdString());
    EXPECT_EQ(logged["canonical_identifier"], "shared_list/abcd2345");
    EXPECT_EQ(logged["control_params"]["code"], "abcd2345");
}

}  // namespace
}  // namespace tavirol::test
