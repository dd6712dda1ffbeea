// App opens, tracking consent, social-network events, link data and marketing attribution.
#include "auth_test_base.h"

#include "services/app_open/app_open_tracker.h"
#include "services/branch_io/branch_io_service.h"
#include "services/facebook_sdk/facebook_sdk_service.h"
#include "services/tracking_consent/tracking_consent_coordinator.h"
#include "support/log_text.h"

#include <QFile>

namespace tavirol::test {
namespace {

// --- app opens ------------------------------------------------------------------------------

struct TrackerRig {
    // The clock stands still unless a test moves it, so the minutes away are exact and do not
    // depend on how long the test runs.
    Instant now = Instant::fromMillis(1'700'000'000'000);
    bool signedIn = true;
    bool userWithinWait = true;
    std::vector<QString> sent;
    // The tracker is declared last because its hooks read the fields above through this: they are
    // built before it and destroyed after it. Since the hooks hold the rig's address, the rig must
    // stay where it was created. Fields are read when a hook is called, so a test can change them
    // after construction.
    AppOpenTracker tracker{AppOpenTracker::Hooks{
        .now = [this] { return now; },
        .isSignedIn = [this] { return signedIn; },
        .waitForSignedIn = [this]() -> QCoro::Task<bool> { co_return std::as_const(userWithinWait); },
        .send = [this](AppOpenSource s) { sent.push_back(toWire(s)); },
        .launchDelay = std::chrono::milliseconds(5),
    }};
};

TEST(AppOpenTrackerTest, LaunchReportsTheFirstNotedSourceOnce) {
    TrackerRig rig;
    // The first noted source wins, so "widget" is ignored. The launch is reported once: the second
    // reportLaunch sends nothing, and a source noted afterwards does not bring about another
    // report.
    rig.tracker.noteOpenedFrom(AppOpenSource::reminder);
    rig.tracker.noteOpenedFrom(AppOpenSource::widget);
    runTask(rig.tracker.reportLaunch());
    runTask(rig.tracker.reportLaunch());
    rig.tracker.noteOpenedFrom(AppOpenSource::deepLink);
    EXPECT_EQ(rig.sent, std::vector<QString>{QStringLiteral("reminder")});
}

// The tracker goes (its services are freed) while the launch report waits: nothing is
// sent, and nothing of the tracker is touched when the wait ends.
TEST(AppOpenTrackerTest, ATrackerFreedDuringTheLaunchWaitReportsNothing) {
    // The counter is shared with the send hook because the hook is destroyed along with the
    // tracker, while the test still reads the count afterwards.
    auto sent = std::make_shared<int>(0);
    auto tracker = std::make_unique<AppOpenTracker>(AppOpenTracker::Hooks{
        .now = [] { return Instant{}; },
        .isSignedIn = [] { return true; },
        .waitForSignedIn = []() -> QCoro::Task<bool> { co_return true; },
        .send = [sent](AppOpenSource) { ++*sent; },
        .launchDelay = std::chrono::milliseconds(5),
    });
    // A QCoro task runs at once up to its first suspension, so the report is already under way
    // when the tracker is destroyed. Resetting the tracker before this call would test nothing,
    // and awaiting the report before the reset would let it finish normally.
    auto report = tracker->reportLaunch();
    tracker.reset();
    runTask(std::move(report));
    EXPECT_EQ(*sent, 0);
}

TEST(AppOpenTrackerTest, NoUserWithinTheWaitSendsNothing) {
    TrackerRig rig;
    rig.userWithinWait = false;
    runTask(rig.tracker.reportLaunch());
    EXPECT_TRUE(rig.sent.empty());
}

TEST(AppOpenTrackerTest, ResumeAfterThirtyMinutesAway) {
    struct Case {
        int minutes;
        bool signedIn;
        bool sends;
    };
    // The cases sit on both sides of the limit: 29 minutes is too short, and exactly 30 is enough.
    // A signed-out user sends nothing even after 30.
    for (const Case c : {Case{29, true, false}, Case{30, true, true}, Case{30, false, false}, Case{90, true, true}}) {
        TrackerRig rig;
        rig.signedIn = c.signedIn;
        rig.tracker.onBackground();
        rig.now = rig.now.addMinutes(10);
        rig.tracker.onBackground();  // the first background time counts
        // The time away is split in two around the repeated onBackground. For 30 minutes the clock
        // moves by 10 and then by 20; if the second call replaced the start time, the tracker
        // would see 20 minutes and stay silent.
        rig.now = rig.now.addMinutes(c.minutes - 10);
        rig.tracker.onResume();
        rig.tracker.onResume();  // no background since the last return
        EXPECT_EQ(rig.sent.size(), c.sends ? 1u : 0u) << c.minutes << " min";
        if (c.sends) EXPECT_EQ(rig.sent.front(), QStringLiteral("resume"));
    }
}

// --- tracking consent -------------------------------------------------------------------

TEST(TrackingConsentCoordinatorTest, PermissionStatusMapping) {
    // The two refusals differ: permanentlyDenied is a final answer, while plain denied still
    // counts as undetermined and leaves room for the prompt. Limited and provisional grants are
    // treated as restricted, and an unknown permission gives no status at all.
    const std::vector<std::pair<TrackingPermission, std::optional<TrackingConsentStatus>>> cases{
        {TrackingPermission::granted, TrackingConsentStatus::authorized},
        {TrackingPermission::restricted, TrackingConsentStatus::restricted},
        {TrackingPermission::permanentlyDenied, TrackingConsentStatus::denied},
        {TrackingPermission::denied, TrackingConsentStatus::notDetermined},
        {TrackingPermission::limited, TrackingConsentStatus::restricted},
        {TrackingPermission::provisional, TrackingConsentStatus::restricted},
        {TrackingPermission::notSupported, TrackingConsentStatus::notSupported},
        {TrackingPermission::unknown, std::nullopt},
    };
    for (const auto& [permission, status] : cases) EXPECT_EQ(fromPermissionStatus(permission), status);
    // Tracking is allowed on authorized and also on notSupported, so a platform without the
    // permission is not held to an answer it cannot give.
    for (const auto s : {TrackingConsentStatus::notDetermined, TrackingConsentStatus::restricted, TrackingConsentStatus::denied,
                         TrackingConsentStatus::authorized, TrackingConsentStatus::notSupported})
        EXPECT_EQ(isTrackingAllowed(s), s == TrackingConsentStatus::authorized || s == TrackingConsentStatus::notSupported)
            << toString(s).toStdString();
}

class PromptSource final : public TrackingStatusSource {
public:
    TrackingPermission permission = TrackingPermission::denied;
    int prompts = 0;
    QCoro::Task<TrackingPermission> permissionStatus() override { co_return std::as_const(permission); }
    QCoro::Task<TrackingAuthorization> requestAuthorization() override {
        ++prompts;
        // The pause keeps the prompt open long enough for a second request to arrive while the
        // first one is still waiting.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return TrackingAuthorization::authorized;
    }
};

// The arguments are pointers to variables of the calling test, so that test has to wait for the
// result before it returns; otherwise the coroutine would write into a dead stack frame.
QCoro::Task<void> requestInto(TrackingConsentCoordinator* c, std::optional<TrackingConsentStatus>* out) {
    *out = co_await c->requestIfNeeded();
}

TEST_F(AuthTest, TrackingPromptIsShownOnceAndOnlyWhileUnanswered) {
    auto source = std::make_shared<PromptSource>();
    trackingStatusSourcePod.overrideWith(source);
    auto& coordinator = trackingConsentCoordinatorPod();
    std::optional<TrackingConsentStatus> a, b;
    // Both requests start before the event loop runs again. The first opens the prompt and
    // suspends for 20 ms, and the second has to join it: one prompt, the same answer for both. A
    // coordinator that did not share the running request would count two.
    auto ta = requestInto(&coordinator, &a);
    auto tb = requestInto(&coordinator, &b);
    waitUntil([&] { return a && b; });
    EXPECT_EQ(source->prompts, 1);
    EXPECT_EQ(a, TrackingConsentStatus::authorized);
    EXPECT_EQ(b, TrackingConsentStatus::authorized);
    // This status maps to denied, which is a settled answer, so requestIfNeeded returns it without
    // opening the prompt. The count therefore stays at 1.
    source->permission = TrackingPermission::permanentlyDenied;
    EXPECT_EQ(run(coordinator.requestIfNeeded()), TrackingConsentStatus::denied);
    EXPECT_EQ(source->prompts, 1) << "an earlier answer is not asked again";
}

// --- social-network events ------------------------------------------------------------

QStringList socialLines(const QString& file) {
    QFile f(file);
    // A file that cannot be opened gives an empty list. The round with neither consent nor funnel
    // relies on this, since its file is removed and then nothing is written to it.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const auto& line : f.readAll().split('\n')) {
        // Splitting at line ends leaves an empty piece after the last newline, which would not
        // parse as JSON.
        if (line.isEmpty()) continue;
        const Json j = Json::parse(line.constData());
        // A line becomes the call followed by the event name, or the call alone where no name was
        // recorded, as with setUserId.
        out.append(QString::fromStdString(j["call"].get<std::string>()) +
                   (j.contains("name") ? QStringLiteral(" ") + QString::fromStdString(j["name"].get<std::string>()) : QString()));
    }
    return out;
}

TEST(FacebookSdkServiceTest, FunnelEventsFromBackendEvents) {
    using N = MobileAnalyticsEventName;
    struct Case {
        N name;
        std::optional<Json> data;
        std::vector<MetaFunnelEvent> events;
    };
    // The step is trimmed before use, so " goals " is reported as "goals". A blank step, a number
    // in place of text and absent data all give no event instead of an error. Of the completed
    // steps tried here, learningSession yields an event and goals does not; appOpened yields none
    // even with a valid step.
    const std::vector<Case> cases{
        {N::onboardingStepViewed, Json{{"step", " goals "}}, {{QStringLiteral("onboarding_step_reached"), {{QStringLiteral("step"), QStringLiteral("goals")}}}}},
        {N::onboardingStepViewed, Json{{"step", "  "}}, {}},
        {N::onboardingStepViewed, Json{{"step", 3}}, {}},
        {N::onboardingStepViewed, std::nullopt, {}},
        {N::onboardingStepCompleted, Json{{"step", "learningSession"}},
         {{QStringLiteral("fb_mobile_level_achieved"), {{QStringLiteral("fb_level"), QStringLiteral("first_lesson")}}}}},
        {N::onboardingStepCompleted, Json{{"step", "goals"}}, {}},
        {N::appOpened, Json{{"step", "goals"}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FacebookSdkService::metaFunnelEventsFor(c.name, c.data), c.events);
    const MetaFunnelEvent x{QStringLiteral("e"), {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}};
    // Equal events must have equal hashes, otherwise hashed containers would treat a copy as a
    // different event.
    EXPECT_EQ(qHash(x), qHash(MetaFunnelEvent{x}));
}

TEST_F(AuthTest, SocialChannelsFollowConsentAndTheFunnelSwitch) {
    struct Case {
        bool tracking;
        bool funnelOn;
        QStringList lines;
    };
    // The four rounds separate two channels. The tutorial completion depends on the funnel switch
    // alone, while onboarding_completed and the registration event need tracking consent. The age
    // range is logged when either one is on, and just once when both are. With both off, nothing
    // is written.
    const std::vector<Case> cases{
        {false, true, {QStringLiteral("logEvent fb_mobile_tutorial_completion"), QStringLiteral("logEvent age_range_from18to24_selected")}},
        {true, true, {QStringLiteral("logEvent fb_mobile_tutorial_completion"), QStringLiteral("logEvent onboarding_completed"),
                      QStringLiteral("logEvent age_range_from18to24_selected"), QStringLiteral("logEvent fb_mobile_complete_registration")}},
        {true, false, {QStringLiteral("logEvent onboarding_completed"), QStringLiteral("logEvent age_range_from18to24_selected"),
                       QStringLiteral("logEvent fb_mobile_complete_registration")}},
        {false, false, {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        // A separate file for the round keeps its lines from mixing with those of the round
        // before.
        const QString file = path(QStringLiteral("social-%1.jsonl").arg(round++));
        socialEventsClientPod.overrideWith(std::make_shared<DesktopSocialEventsClient>([file] { return file; }));
        // The remote value is named for the disabled state, so funnelOn has to be inverted, and it
        // is stored as text.
        remoteSource->values["is_meta_funnel_events_disabled"] = c.funnelOn ? "false" : "true";
        FacebookSdkService fb;
        run(fb.applyTrackingConsent(c.tracking, std::nullopt));
        // Applying consent writes lines of its own. Removing the file here, after that call and
        // before the events, leaves just the events to compare.
        QFile::remove(file);
        run(fb.completeOnboarding());
        run(fb.logAgeRangeSelected(QStringLiteral("from18to24")));
        run(fb.logSignUp(QStringLiteral("email")));
        EXPECT_EQ(socialLines(file), c.lines) << c.tracking << c.funnelOn;
    }
}

TEST_F(AuthTest, RefusedConsentClearsTheSocialUserIdButRemembersIt) {
    const QString file = path(QStringLiteral("social.jsonl"));
    FacebookSdkService fb;
    // The id u1 is remembered through the refusal, which passes no id, and through the blank id
    // after it. When consent returns without an id, u1 is there to be set again.
    run(fb.applyTrackingConsent(true, QStringLiteral("u1")));
    run(fb.applyTrackingConsent(false, std::nullopt));
    EXPECT_EQ(fb.rememberedUserId(), QStringLiteral("u1"));
    run(fb.setUserId(QStringLiteral("  ")));
    EXPECT_EQ(fb.rememberedUserId(), QStringLiteral("u1"));
    // Dropping the earlier lines leaves what the last call writes. The expected setUserId shows
    // that the remembered id is sent again although the caller passed none.
    QFile::remove(file);
    run(fb.applyTrackingConsent(true, std::nullopt));
    EXPECT_EQ(socialLines(file), (QStringList{QStringLiteral("setAutoLogAppEventsEnabled"), QStringLiteral("setAdvertiserTracking"),
                                              QStringLiteral("setUserId")}));
}

// --- link data and attribution --------------------------------------------------------

TEST(DesktopLinkAttributionTest, StartDataFromTheHostLink) {
    const Json clicked = DesktopLinkAttribution::startData(QStringLiteral("https://l.example/x?~feature=web2app&token=abc&fbclid=F1&fbclid=F2"));
    EXPECT_EQ(clicked["+clicked_branch_link"], true);
    EXPECT_EQ(clicked["~feature"], "web2app");
    EXPECT_EQ(clicked["token"], "abc");
    // When a query parameter is repeated, the first value is kept: F1, not F2.
    EXPECT_EQ(clicked["fbclid"], "F1");
    EXPECT_EQ(DesktopLinkAttribution::startData(std::nullopt)["+clicked_branch_link"], false);
}

TEST(BranchIoServiceTest, AttributionSourcesInOrder) {
    struct Case {
        Json data;
        Json patch;
    };
    // Values given directly in the data come before those in the link's query: " a " is trimmed
    // and beats "q", while fbp is absent from the data and is taken from the link as "QP". Blank
    // values count as absent, so "_fbp" steps in for a blank "fbp". The source address can also
    // come from the canonical address, and the numeric id 42 is turned into text. Blanks alone
    // give an empty patch.
    const std::vector<Case> cases{
        {Json{{"fbclid", " a "}, {"+referring_link", "https://x.example/p?fbclid=q&fbp=QP"}},
         Json{{"fbclid", "a"}, {"fbp", "QP"}, {"event_source_url", "https://x.example/p?fbclid=q&fbp=QP"},
              {"branch_referring_link", "https://x.example/p?fbclid=q&fbp=QP"}}},
        {Json{{"_fbp", "U"}, {"fbp", "  "}, {"$canonical_url", "https://c.example"}, {"~id", 42}},
         Json{{"fbp", "U"}, {"event_source_url", "https://c.example"}, {"branch_link_id", "42"}}},
        {Json{{"fbclid", "   "}, {"fbc", ""}}, Json::object()},
    };
    for (const auto& c : cases) EXPECT_EQ(BranchIoService::marketingAttributionFromData(c.data).toJson(), c.patch) << c.data.dump();
}

TEST_F(AuthTest, AnUnknownLinkWarningFollowsTheLinkDataItPointsAt) {
    auto& branch = branchIoServicePod();
    struct Case {
        Json data;
        // The second case stops right after the opening quote of the token, so the masked form is
        // left open. The check at the end of the loop merely demands that the real token is
        // absent.
        QString details;  // the start of the details line
    };
    for (const auto& c : std::vector<Case>{
             {Json{{"+clicked_branch_link", false}},
              QStringLiteral(R"(link data (no link was opened): {"+clicked_branch_link":false})")},
             {Json{{"+clicked_branch_link", true}, {"~feature", "web2app"}, {"token", "secret-token"}},
              QStringLiteral(R"(link data: {"+clicked_branch_link":true,"~feature":"web2app","token":")")},
         }) {
        SCOPED_TRACE(c.data.dump());
        // The log keeps growing across the loop, so the search is limited to what this call added.
        // Otherwise text from an earlier round could satisfy it.
        const qsizetype before = logText().size();
        branch.handleLinkData(c.data);
        const QString added = logText().mid(before);
        const qsizetype details = added.indexOf(c.details);
        // The test must stop here if the details are not found: an index of -1 would let the next
        // comparison pass wherever the warning stood.
        ASSERT_GE(details, 0) << added.toStdString();
        EXPECT_GT(added.indexOf(QStringLiteral("unknown link (see details above)")), details) << added.toStdString();
        EXPECT_FALSE(added.contains(QStringLiteral("secret-token")));
    }
}

TEST_F(AuthTest, AttributionWaitsForAUserIsSentOnceAndRetries) {
    // The first answer fails and the second succeeds, so a finished patch needs exactly two
    // requests.
    backend.script("PATCH", "/api/v1/public/me",
                   {ScriptedAnswer::json(Json::object(), 500), ScriptedAnswer::json(Json::object(), 200)});
    auto& branch = branchIoServicePod();
    branch.setRetryDelays({std::chrono::milliseconds(5), std::chrono::milliseconds(5), std::chrono::milliseconds(5)});
    const Json data{{"+clicked_branch_link", false}, {"fbclid", "F"}};
    branch.handleLinkData(data);
    pump(20);  // a fixed wait: no request may go out in it
    EXPECT_EQ(backend.requestCount(), 0u) << "nobody signed in: the patch waits";
    ASSERT_TRUE(branch.pendingPatch().has_value());
    auth->setUser(anonymous(QStringLiteral("a1")));
    // The patch may still be waiting for its retry when this call returns, so the test goes on to
    // wait until nothing is pending before it counts requests.
    run(branch.syncPendingAttribution());
    waitUntil([&] { return !branch.pendingPatch().has_value(); });
    EXPECT_EQ(backend.requestCount(), 2u) << "one failure, one retry";
    // The patch is wrapped in an attribution object and carries the click id alone; the flag about
    // the opened link is not sent.
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"attribution", {{"fbclid", "F"}}}}));
    // Handing over the same data again must neither repeat the request nor depend on pendingPatch,
    // which is already empty by now.
    branch.handleLinkData(data);
    pump(20);  // a fixed wait: no request may go out in it
    EXPECT_EQ(backend.requestCount(), 2u) << "the same content is not sent again";
}

}  // namespace
}  // namespace tavirol::test
