// The onboarding view model on the account fakes, the router, the backend on loopback (the
// milestones and the step analytics), a recording profile-and-effects service, a scripted
// dictionary search and hand-moved timers.
#include "core/navigation/app_navigation.h"
#include "features/onboarding/onboarding_adapters.h"
#include "features/onboarding/onboarding_screen_wrapper_model.h"
#include "features/onboarding/onboarding_view_model.h"
#include "fake_onboarding_services.h"
#include "services/account/auth_test_base.h"
#include "support/fake_debounce_timers.h"
#include "support/log_text.h"
#include "platform/tracking_status.h"
#include "services/tracking_consent/tracking_consent_coordinator.h"

namespace tavirol::test {
namespace {

using S = OnboardingStep;
using Reason = OnboardingAnalyticsSkipReason;

// The name is simply the code again, since the tests here compare codes and regions and not
// display names. Pass std::nullopt for a language without a region, as with "de"; English is given
// one, because FlowTables shows that "US" and "GB" lead to different steps.
LearningLanguage onboardingLanguageOf(const char* code, std::optional<QString> country) {
    LearningLanguage l;
    l.languageCode = QString::fromUtf8(code);
    l.countryCode = std::move(country);
    l.name = l.languageCode;
    return l;
}

// The system's tracking prompt, unanswered until asked; each prompt notes the page it
// was shown over.
class PromptedTracking final : public TrackingStatusSource {
public:
    // Grows by one route name for each prompt, in the order of the prompts, so an empty list means
    // that nobody was asked.
    QStringList promptedOn;
    QCoro::Task<TrackingPermission> permissionStatus() override { co_return TrackingPermission::denied; }
    // The route is read before the answer is given, so the note holds the page that was current at
    // the moment of asking, even if the flow moves on right after.
    QCoro::Task<TrackingAuthorization> requestAuthorization() override {
        promptedOn << appNavigationPod().currentRouteNameText();
        co_return TrackingAuthorization::denied;
    }
};

class OnboardingViewModelTest : public AuthTest {
protected:
    // The base class goes first because the backend and the auth fake used below are inherited
    // from it. The overrides are in place before as() feeds the first user, and every test
    // therefore starts with an anonymous account.
    void SetUp() override {
        AuthTest::SetUp();
        backend.script("PATCH", "/api/v1/public/me", ScriptedAnswer::json(Json::object()));
        backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json::object()));
        services = std::make_shared<RecordingOnboardingServices>();
        onboardingServicesPod.overrideWith(services);
        source = std::make_shared<ScriptedPickTermsSource>();
        onboardingPickTermsSourcePod.overrideWith(source);
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        appNavigationPod().setTransitionScale(0);
        as(CloudUser{.uid = QStringLiteral("anon-1"), .isAnonymous = true});
    }
    // Setting the user on the auth fake is only half of the change; the call to service() is made
    // for its effect, and its result is dropped. Tests that switch accounts midway should come
    // through here and not call the auth fake directly.
    void as(std::optional<CloudUser> user) {
        auth->setUser(std::move(user));
        service();  // feeds the current user
    }
    OnboardingViewModel& vm() { return onboardingPod(); }
    // Answers that make a course and a proficiency, so the term preloads run.
    void answered() {
        vm().setOriginLanguage(onboardingLanguageOf("de", std::nullopt));
        vm().setTranslationLanguage(onboardingLanguageOf("en", QStringLiteral("US")));
        vm().setProficiency(OnboardingProficiency::a1);
        // Whatever the three setters recorded is dropped, so a later check on the calls sees only
        // what the test itself causes.
        services->calls.clear();
    }
    // The step's page on top of the welcome page.
    static void showStep(S step) {
        // go() makes welcome the base of the stack and the step's page is pushed over it, so the
        // depth is two afterwards. Only the router moves: no step is stored and no view model
        // method runs. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
        ASSERT_TRUE(appNavigationPod().pushNamed(RouteNames::name(OnboardingSteps::routeName(step))));
    }
    static QString route() { return appNavigationPod().currentRouteNameText(); }
    // The step analytics the backend received: "event step[ reason]".
    QStringList events() const {
        // The lines come in the order in which the requests reached the backend, which need not be
        // the order of sending. Tests expecting several events sort them or look for a single one,
        // and wait first, because the requests arrive after the move has returned.
        QStringList out;
        for (const auto& r : backend.requests()) {
            if (r.path != "/api/v1/public/analytics/events") continue;
            const Json j = Json::parse(r.body);
            const Json& data = j["custom_data"];
            QString line = QString::fromStdString(j["event_name"].get<std::string>()) + u' ' +
                           QString::fromStdString(data["step"].get<std::string>());
            // Only skip events carry a reason, so the key is looked for before it is read; viewed
            // and completed events end after the step.
            if (data.contains("reason")) line += u' ' + QString::fromStdString(data["reason"].get<std::string>());
            out << line;
        }
        return out;
    }
    // The bodies are kept as raw text, so comparing one with a literal also proves that it holds
    // no further key.
    std::vector<std::string> patches() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests())
            if (r.method == "PATCH" && r.path == "/api/v1/public/me") out.push_back(r.body);
        return out;
    }
    // Collects the skip reports of a resolution.
    struct Skips {
        // Lines pile up over several resolutions until a test clears them. The reporter keeps a
        // pointer to this object, so the object has to outlive the resolution that reports to it.
        QStringList lines;
        OnboardingViewModel::SkipReport report() {
            return [this](S s, Reason r) { lines << OnboardingEnums::name(s) + u' ' + toText(r); };
        }
    };
    // Waits for the answer and returns the step without opening its page, so no route has to be
    // shown beforehand. The 1 asks for the step directly after `from`; steps that don't apply are
    // then passed over and reported.
    std::optional<S> next(S from, Skips& skips, std::set<S> skipSteps = {}, std::optional<Reason> reason = std::nullopt) {
        return run(vm().resolveNextValidStep(from, 1, std::move(skipSteps), reason, skips.report()));
    }

    std::shared_ptr<RecordingOnboardingServices> services;
    std::shared_ptr<ScriptedPickTermsSource> source;
    std::shared_ptr<ManualDebounceTimers> timers;
};

TEST_F(OnboardingViewModelTest, StartStoresTheStepPlaysAndShowsTheFirstPage) {
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    vm().startOnboarding();
    // The whole list is compared, so the order counts and so does the absence of any other call:
    // haptic, sound, then the stored step.
    EXPECT_EQ(services->calls, (QStringList{QStringLiteral("haptic"), QStringLiteral("sound next"), QStringLiteral("step learningLanguage")}));
    EXPECT_EQ(appNavigationPod().rootStackNames(), (QStringList{QStringLiteral("welcome"), QStringLiteral("onboardingLearningLanguage")}));
    waitUntil([&] { return events().size() == 1; });
    EXPECT_EQ(events(), QStringList{QStringLiteral("onboarding_step_viewed learningLanguage")});
    // back() is the last request of any kind, so this line relies on the wait above having seen
    // the event arrive. The text comparison below also fixes the order of the keys.
    const Json data = Json::parse(backend.requests().back().body)["custom_data"];
    EXPECT_EQ(data.dump(), R"({"flow_version":"registration_after_late_experience_v1","step":"learningLanguage","route_name":"onboardingLearningLanguage"})");
}

TEST_F(OnboardingViewModelTest, FlowTables) {
    Skips skips;
    vm().setOriginLanguage(onboardingLanguageOf("en", QStringLiteral("US")));
    EXPECT_EQ(next(S::learningLanguage, skips), S::learningLanguageMotivation);
    vm().setOriginLanguage(onboardingLanguageOf("en", QStringLiteral("GB")));
    // English from "US" gets the motivation page, while "GB" goes past it. The skip list is not
    // cleared between the two, so the single line expected next also proves that the first
    // resolution reported nothing.
    EXPECT_EQ(next(S::learningLanguage, skips), S::translationLanguage);
    EXPECT_EQ(skips.lines, QStringList{QStringLiteral("learningLanguageMotivation not_applicable")});
    EXPECT_EQ(vm().candidateAfter(S::signUpIntro, 3), S::signUpSuccess) << "the increment is ignored";
    EXPECT_TRUE(vm().stepsSkippedByIncrement(S::signUpManual, 2).empty());
    // Here the number counts the steps passed over: 1 from preparingPlacementTest leaves out
    // universeMapIntro and lands on streakInfo. In resolveNextValidStep, by contrast, 1 means the
    // very next step.
    EXPECT_EQ(vm().stepsSkippedByIncrement(S::preparingPlacementTest, 1), std::vector<S>{S::universeMapIntro});
    // Three steps are asked for but only finalRedirection is left after signUpSuccess, so the list
    // has one entry and the other two positions add nothing.
    EXPECT_EQ(vm().stepsSkippedByIncrement(S::signUpSuccess, 3), std::vector<S>{S::finalRedirection}) << "past the order left out";

    // Too few terms: the whole pick-terms block is passed over, each step reported once.
    source->fallback.count = 3;
    // Comes after the count is set, because these answers start the preloads that ask the source.
    // Three terms are too few to open the pick-terms page; the tests that reach it use seven.
    answered();
    skips.lines.clear();
    EXPECT_EQ(next(S::mascotMotivation, skips), S::signUpIntro);
    EXPECT_EQ(skips.lines, (QStringList{QStringLiteral("pickTerms no_terms_available"), QStringLiteral("pickTermsMotivation no_terms_available"),
                                        QStringLiteral("learningSession no_terms_available"), QStringLiteral("learningResult no_terms_available"),
                                        QStringLiteral("appStoreReviewRequestAfterLesson no_terms_available")}));

    // The pick-terms page was not entered: its motivation page is passed over.
    skips.lines.clear();
    // The source still offers only three terms, yet learningSession is accepted: resolving from
    // pickTerms itself does not bring the no_terms_available skips that resolving towards it did.
    EXPECT_EQ(next(S::pickTerms, skips), S::learningSession);
    EXPECT_EQ(skips.lines, QStringList{QStringLiteral("pickTermsMotivation not_applicable")});

    // A full account skips the sign-up steps.
    as(CloudUser{.uid = QStringLiteral("acc-1"), .isAnonymous = false});
    skips.lines.clear();
    EXPECT_EQ(next(S::appStoreReviewRequestAfterLesson, skips), S::signUpSuccess);
    EXPECT_EQ(skips.lines, QStringList{QStringLiteral("signUpIntro already_registered")}) << "the manual sign-up only follows the intro";

    // The widget page switched off remotely.
    remoteSource->values["is_onboarding_home_widget_disabled"] = "true";
    skips.lines.clear();
    EXPECT_EQ(next(S::notificationsSchedule, skips), S::mascotIntro);
    EXPECT_EQ(skips.lines, QStringList{QStringLiteral("homeWidgetIntro feature_off")});
    EXPECT_EQ(next(S::signUpSuccess, skips), S::finalRedirection);
    // finalRedirection is the last step, so callers have to be ready for an empty result and not
    // only for a step.
    EXPECT_EQ(next(S::finalRedirection, skips), std::nullopt) << "the order is used up";
}

TEST_F(OnboardingViewModelTest, RestoredSteps) {
    Skips skips;
    struct Case {
        S stored;
        std::optional<S> resumed;
        QStringList reported;
    };
    answered();
    source->fallback.count = 7;
    // A stored step is not always the one resumed. placementTest goes back to the page that
    // prepares it and appStoreReviewRequest goes back to mascotMotivation, both without a report.
    // A lesson can't be picked up in the middle, so learningSession moves on to signUpIntro and
    // gives its reason. pickTerms stays as it is.
    const Case cases[] = {
        {S::placementTest, S::preparingPlacementTest, {}},
        {S::appStoreReviewRequest, S::mascotMotivation, {}},
        {S::learningSession, S::signUpIntro, {QStringLiteral("learningSession unsafe_learning_restore")}},
        {S::pickTerms, S::pickTerms, {}},
    };
    for (const auto& c : cases) {
        skips.lines.clear();
        EXPECT_EQ(run(vm().resolveRestoredStep(c.stored, skips.report())), c.resumed) << OnboardingEnums::name(c.stored).toStdString();
        EXPECT_EQ(skips.lines, c.reported) << OnboardingEnums::name(c.stored).toStdString();
    }
    as(CloudUser{.uid = QStringLiteral("acc-1"), .isAnonymous = false});
    skips.lines.clear();
    // The registration rule holds on restore too: the same stored step that an anonymous user
    // would see is passed over for a full account, with the same reason as in a normal move.
    EXPECT_EQ(run(vm().resolveRestoredStep(S::signUpIntro, skips.report())), S::signUpSuccess);
    EXPECT_EQ(skips.lines, QStringList{QStringLiteral("signUpIntro already_registered")});
}

TEST_F(OnboardingViewModelTest, RestoringRebuildsTheAnswersAndRunsNoReachedEffects) {
    Profile profile = Profile::empty(QStringLiteral("anon-1"));
    // The stored step lies after the proficiency question, while the data below has no
    // proficiency. The restore therefore can't go by the stored step alone and returns to the
    // first answer that is missing.
    profile.onboardingStep = S::interestsQuestion;
    profile.notificationTime = 8;
    OnboardingData data;
    data.learningLanguage = QStringLiteral("de");
    data.translationLanguage = QStringLiteral("en-US");
    data.goalStrings = std::vector<QString>{QStringLiteral("aceMyTest")};
    profile.onboardingData = data;
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    run(vm().restoreOnboardingSession(profile));
    EXPECT_EQ(route(), QStringLiteral("onboardingProficiencyQuestion")) << "no proficiency stored: asked again";
    EXPECT_EQ(vm().state().goals, std::vector<OnboardingGoal>{OnboardingGoal::aceMyTest});
    EXPECT_EQ(vm().state().notificationTime, 8);
    // The stored "en-US" has to come back as a language with its region, or the course key rebuilt
    // from the state would differ from the one made from the stored codes.
    EXPECT_EQ(vm().state().learningCourse()->courseKeyValue(), LearningCourse::keyValueFor(QStringLiteral("de"), QStringLiteral("en-US")));
    EXPECT_TRUE(services->calls.isEmpty()) << "no sound, no stored step: " << services->calls.join(", ").toStdString();

    // Stored pickTerms with a proficiency: resumes there; the stored step stays.
    data.proficiency = OnboardingProficiency::b1;
    profile.onboardingData = data;
    profile.onboardingStep = S::pickTerms;
    run(vm().restoreOnboardingSession(profile));
    EXPECT_EQ(route(), QStringLiteral("onboardingPickTerms"));
    EXPECT_FALSE(services->calls.contains(QStringLiteral("step pickTerms")));
    waitUntil([&] { return source->opens >= 2; });  // the preloads start again

    // An empty translation code starts over.
    data.translationLanguage = QString();
    profile.onboardingData = data;
    // Unlike the two restores before it, starting over counts as reaching a step: learningLanguage
    // is stored anew, which the last check of this block looks for.
    run(vm().restoreOnboardingSession(profile));
    EXPECT_EQ(route(), QStringLiteral("onboardingLearningLanguage"));
    EXPECT_TRUE(logText().contains(QStringLiteral("incomplete onboarding data, restarting onboarding flow")));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("step learningLanguage")));

    // Nobody signed in: welcome.
    as(std::nullopt);
    run(vm().restoreOnboardingSession(profile));
    EXPECT_EQ(route(), QStringLiteral("welcome"));
}

TEST_F(OnboardingViewModelTest, SkipCountJumpsAndReportsThePassedStep) {
    showStep(S::preparingPlacementTest);
    // One step is passed over, so three events follow: the page left is completed,
    // universeMapIntro is skipped and streakInfo is viewed.
    run(vm().nextOnboardingStep(1));
    EXPECT_EQ(route(), QStringLiteral("onboardingStreakInfo"));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("step streakInfo")));
    waitUntil([&] { return events().size() == 3; });
    auto received = events();
    received.sort();  // the events travel on separate requests
    EXPECT_EQ(received, (QStringList{QStringLiteral("onboarding_step_completed preparingPlacementTest"),
                                     QStringLiteral("onboarding_step_skipped universeMapIntro not_applicable"),
                                     QStringLiteral("onboarding_step_viewed streakInfo")}));
    // Not on an onboarding page: nothing happens.
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    services->calls.clear();
    // The current step is taken from the route, and welcome belongs to no step, so the call has to
    // end without a sound, a stored step or a move.
    run(vm().nextOnboardingStep());
    EXPECT_EQ(route(), QStringLiteral("welcome"));
    EXPECT_TRUE(services->calls.isEmpty());
}

TEST_F(OnboardingViewModelTest, TwoQuickContinuesMoveOnce) {
    auto gate = ScriptedPickTermsSource::makeGate();
    // The gate is set before the answers, so the preloads started by them are held. Without it the
    // first move could finish before the second call and the two would never overlap.
    source->fallback = {7, false, gate};
    answered();  // the preloads wait for the gate
    showStep(S::mascotMotivation);
    const int depth = static_cast<int>(appNavigationPod().rootStack().size());
    // The task starts running when it is called, not when it is awaited, and stops where it needs
    // the terms. The second call therefore meets a move already under way and has to end without
    // one of its own.
    auto first = vm().nextOnboardingStep();
    auto second = vm().nextOnboardingStep();
    EXPECT_TRUE(vm().isMoving());
    gate->finish();
    run(std::move(second));
    run(std::move(first));
    EXPECT_EQ(route(), QStringLiteral("onboardingPickTerms"));
    // The depth was two, welcome and mascotMotivation, and has to be three now; a second move
    // would have pushed another page.
    EXPECT_EQ(static_cast<int>(appNavigationPod().rootStack().size()), depth + 1);
    EXPECT_EQ(services->count(QStringLiteral("step pickTerms")), 1);
    EXPECT_FALSE(vm().isMoving());
}

TEST_F(OnboardingViewModelTest, SignUpReminderCompletionAndHome) {
    source->fallback.count = 3;
    answered();
    showStep(S::mascotMotivation);
    run(vm().nextOnboardingStep());
    EXPECT_EQ(route(), QStringLiteral("signUpIntroScreen"));
    EXPECT_TRUE(services->calls.contains(
        QStringLiteral("schedule 5 onboarding.notification.complete_title onboarding.notification.complete_body")))
        << services->calls.join(", ").toStdString();
    // Seven events: mascotMotivation completed, the five steps of the pick-terms block skipped,
    // and signUpIntro viewed.
    waitUntil([&] { return events().count() >= 7; });
    EXPECT_EQ(events().filter(QStringLiteral("no_terms_available")).size(), 5);

    run(vm().nextOnboardingStep());
    EXPECT_EQ(route(), QStringLiteral("onboardingSignUpSuccess"));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("sound success")));
    // The reminder scheduled on reaching signUpIntro is withdrawn under the same number, 5, once
    // the success page is reached.
    EXPECT_TRUE(services->calls.contains(QStringLiteral("cancel 5")));

    services->calls.clear();
    run(vm().nextOnboardingStep());
    // The order matters: the last step is stored first and the completion then clears it, which is
    // why the stored step is empty in the next check. finalRedirection shows no page of its own;
    // the route is home, though its viewed event is still sent.
    EXPECT_EQ(services->calls, (QStringList{QStringLiteral("step finalRedirection"), QStringLiteral("complete"),
                                            QStringLiteral("reward onboardingCompleted")}));
    EXPECT_FALSE(services->stored.onboardingStep);
    EXPECT_EQ(route(), QStringLiteral("home"));
    waitUntil([&] { return events().contains(QStringLiteral("onboarding_step_viewed finalRedirection")); });
}

TEST_F(OnboardingViewModelTest, FirstLessonEndHandsOverToTheResult) {
    showStep(S::learningSession);
    // Set by hand, because showStep moves the router and stores nothing.
    services->stored.onboardingStep = S::learningSession;
    EXPECT_TRUE(lessonOnboardingPod().isFirstLesson());
    lessonOnboardingPod().completeOnboardingLearningSession(true);
    EXPECT_EQ(route(), QStringLiteral("flashcardsLearningResult"));
    // The route name doesn't show arguments, so the location is searched for the flag that tells
    // the result page that the session has ended.
    EXPECT_TRUE(appNavigationPod().currentLocation().contains(QStringLiteral("sessionEnded=true")));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("step learningResult")));
    EXPECT_FALSE(services->calls.contains(QStringLiteral("sound none")));
}

TEST_F(OnboardingViewModelTest, GuideFlipTurnsToSwipeAfterASecond) {
    auto guide = onboardingGuidePod.get();
    int changes = 0;
    QObject::connect(guide.get(), &OnboardingGuideState::changed, [&] { ++changes; });
    guide->afterSwipe();
    EXPECT_EQ(guide->guideStep(), OnboardingGuideStep::flip) << "a swipe during the flip hint does nothing";
    guide->afterFlip();
    // The turn comes at exactly 1000: nothing after 999, the swipe hint one later.
    timers->advance(999);
    EXPECT_EQ(guide->guideStep(), OnboardingGuideStep::flip);
    timers->advance(1);
    EXPECT_EQ(guide->guideStep(), OnboardingGuideStep::swipe);
    EXPECT_FALSE(guide->guideStepRead());
    guide->afterSwipe();
    EXPECT_EQ(guide->guideStep(), OnboardingGuideStep::none);
    EXPECT_TRUE(guide->guideStepRead());
    // The two changes are flip to swipe and swipe to none. The ignored swipe and the flip itself,
    // before its delay has run out, must not signal.
    EXPECT_EQ(changes, 2);
}

TEST_F(OnboardingViewModelTest, MilestonesCarryOneKey) {
    vm().toggleGoal(OnboardingGoal::aceMyTest);
    vm().toggleGoal(OnboardingGoal::masterTheBasics);
    vm().toggleGoal(OnboardingGoal::aceMyTest);
    // aceMyTest was tapped twice and is off again, so one goal remains. The taps update the stored
    // answers at once; the request to the backend waits until the page is left.
    EXPECT_EQ(services->stored.onboardingData->goalStrings, std::vector<QString>{QStringLiteral("masterTheBasics")});
    showStep(S::goalsQuestion);
    run(vm().nextOnboardingStep());
    waitUntil([&] { return patches().size() == 1; });
    EXPECT_EQ(patches().back(), R"({"goals":["masterTheBasics"]})");

    vm().setAge(AgeRange::from25to34);
    showStep(S::ageQuestion);
    run(vm().nextOnboardingStep());
    waitUntil([&] { return patches().size() == 2; });
    // The goals chosen earlier are still in the state but are not sent again: each page sends its
    // own answer only.
    EXPECT_EQ(patches().back(), R"({"age_range":"from25to34"})");

    showStep(S::notificationsSchedule);
    run(vm().nextOnboardingStep());
    waitUntil([&] { return patches().size() == 3; });
    EXPECT_EQ(patches().back(), R"({"notification_time":11})") << "sent even when the hour was never moved";

    // Without a cloud user nothing is sent; a page without a milestone sends nothing either.
    as(std::nullopt);
    showStep(S::ageQuestion);
    run(vm().nextOnboardingStep());
    showStep(S::streakInfo);
    // The user is back before streakInfo is left, so a missing request for that page can only come
    // from its having no milestone, not from the missing account.
    as(CloudUser{.uid = QStringLiteral("anon-1"), .isAnonymous = true});
    run(vm().nextOnboardingStep());
    // The absence of a request can't be waited for, so the completion event of streakInfo marks
    // the point at which the count of patches is read.
    waitUntil([&] { return events().contains(QStringLiteral("onboarding_step_completed streakInfo")); });
    EXPECT_EQ(patches().size(), 3u);
}

TEST_F(OnboardingViewModelTest, InterestTapsStartOnePreloadAfterTheLast) {
    answered();
    waitUntil([&] { return source->opens == 2; });  // the pick-terms and the mascot-words preloads
    for (auto i : {OnboardingInterest::music, OnboardingInterest::arts, OnboardingInterest::travel, OnboardingInterest::tech}) {
        vm().toggleInterest(i);
        timers->advance(150);
    }
    // The loop ended 150 after the last tap, so this brings the time since that tap to 799 and the
    // next advance to 800. Since the first tap 1249 have passed, so a wait not restarted by each
    // tap would have opened the source already.
    timers->advance(799 - 150);
    EXPECT_EQ(source->opens, 2);
    timers->advance(1);
    waitUntil([&] { return source->opens == 3; });
    // The proficiency a1 set in answered() asks for its own level and the one above it.
    EXPECT_EQ(source->openedLevels.back(), (std::vector<QString>{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(services->stored.onboardingData->interestStrings->size(), 4u);
    // A new learning language empties the terms at once, before the new ones arrive.
    ASSERT_FALSE(vm().pickTermsPreload().suggestions().empty());
    auto gate = ScriptedPickTermsSource::makeGate();
    // The gate holds back the new terms, so the empty list can be seen; without it the next seven
    // might already be there.
    source->fallback = {7, false, gate};
    vm().setOriginLanguage(onboardingLanguageOf("fr", std::nullopt));
    EXPECT_TRUE(vm().pickTermsPreload().suggestions().empty());
    gate->finish();
    waitUntil([&] { return vm().pickTermsPreload().suggestions().size() == 7u; });
}

TEST_F(OnboardingViewModelTest, AnswersReachTheAccountScreens) {
    vm().setName(QStringLiteral("Ann"));
    vm().setLearningTime(LearningTime::tenMinsDaily);
    vm().setNotificationTime(7);
    const auto answers = onboardingFlowPod().answers();
    EXPECT_EQ(answers.name, QStringLiteral("Ann"));
    EXPECT_EQ(answers.learningTime, LearningTime::tenMinsDaily);
    EXPECT_EQ(answers.notificationTime, 7);
    EXPECT_TRUE(services->calls.contains(QStringLiteral("hour 7")));
    // A name of blanks counts as no name, so the account screens get an empty optional and not a
    // string of spaces.
    vm().setName(QStringLiteral("  "));
    EXPECT_EQ(onboardingFlowPod().answers().name, std::nullopt);
    EXPECT_NE(vm().state().toString().indexOf(QStringLiteral("OnboardingViewModelState(originLanguage: null, ")), -1);
}

TEST_F(OnboardingViewModelTest, ReminderSetUpSubmit) {
    showStep(S::notificationsSchedule);
    onboardingSmartRemindersPod().set(false);
    QObject page;
    run(vm().handleSetNotificationsSubmit(&page));
    // Only the first three calls are compared, because the move to the next page records its own
    // calls after them. The smart setting is saved before the permission is asked for.
    EXPECT_EQ(services->calls.mid(0, 3), (QStringList{QStringLiteral("smart 0"), QStringLiteral("permission"),
                                                     QStringLiteral("reward other")}));
    EXPECT_EQ(route(), QStringLiteral("onboardingHomeWidget"));

    showStep(S::notificationsSchedule);
    services->permissionGranted = false;
    services->calls.clear();
    // The first half of the test switched smart reminders off; the reset has to bring them back
    // on, which the next line checks.
    vm().resetState();
    EXPECT_TRUE(onboardingSmartRemindersPod().value());
    run(vm().handleSetNotificationsSubmit(&page));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("settings dialog onboarding.notifications.dialog.allowNotifications")));
    EXPECT_EQ(route(), QStringLiteral("onboardingHomeWidget")) << "the flow goes on whatever the user decided";
}

TEST_F(OnboardingViewModelTest, NoTermsToPickPassesTheWholeBlockFromThePickTermsPage) {
    struct Case {
        const char* name;
        std::optional<CloudUser> user;
        QString route;
        QStringList skipped;  // besides the pick-terms block
        QString reached;
    };
    const std::vector<Case> cases{
        {"anonymous: the sign-up follows", CloudUser{.uid = QStringLiteral("anon-1"), .isAnonymous = true},
         QStringLiteral("signUpIntroScreen"), {}, QStringLiteral("signUpIntro")},
        {"an account: straight to the success page", CloudUser{.uid = QStringLiteral("acc-1"), .isAnonymous = false},
         QStringLiteral("onboardingSignUpSuccess"), {QStringLiteral("onboarding_step_skipped signUpIntro already_registered")},
         QStringLiteral("signUpSuccess")},
    };
    QStringList block;
    for (const char* s : {"pickTerms", "pickTermsMotivation", "learningSession", "learningResult", "appStoreReviewRequestAfterLesson"})
        block << QStringLiteral("onboarding_step_skipped %1 no_terms_available").arg(QString::fromUtf8(s));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend keeps its requests across cases, so without this the events of the first
        // case would count in the second.
        backend.clearRequests();
        as(c.user);
        answered();  // the terms are there: the page's own finding decides
        showStep(S::pickTerms);
        run(vm().continueAfterUnavailablePickTerms());
        EXPECT_EQ(route(), c.route);
        EXPECT_TRUE(services->calls.contains(QStringLiteral("step ") + c.reached)) << services->calls.join(", ").toStdString();
        QStringList expected = block + c.skipped;
        expected << QStringLiteral("onboarding_step_viewed ") + c.reached;
        expected.sort();
        // The anonymous case waits for six events, five skips and one view; the account case for
        // seven, with the signUpIntro skip. The wait accepts more than that, and the comparison
        // below then fails on any extra one.
        waitUntil([&] { return events().size() >= expected.size(); });
        QStringList received = events();
        received.sort();  // the events travel on separate requests
        EXPECT_EQ(received, expected) << "each skipped step once, and no completion of the pick-terms page";
    }
}

TEST_F(OnboardingViewModelTest, LeavingTheMascotIntroAsksForTrackingConsentFirst) {
    auto tracking = std::make_shared<PromptedTracking>();
    trackingStatusSourcePod.overrideWith(tracking);
    struct Case {
        S step;
        QStringList prompts;
        QString next;
    };
    const std::vector<Case> cases{
        {S::mascotIntro, {QStringLiteral("onboardingMascotIntro")}, QStringLiteral("onboardingMascotMotivation")},
        {S::learningTime, {}, QStringLiteral("onboardingNotificationsSchedule")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OnboardingEnums::name(c.step).toStdString());
        tracking->promptedOn.clear();
        showStep(c.step);
        // The frame's submit is used instead of the view model's own move, because the consent
        // question belongs to leaving a page through its button. It has to know its route name to
        // tell which page is being left.
        OnboardingScreenWrapperModel frame;
        frame.setRouteName(RouteNames::name(OnboardingSteps::routeName(c.step)));
        run(frame.runSubmit());
        // The prompt noted the route itself, so finding the mascot intro there proves that the
        // move had not happened yet. learningTime shows that other pages go on without asking.
        EXPECT_EQ(tracking->promptedOn, c.prompts) << "asked over the page being left, before the move";
        EXPECT_EQ(route(), c.next);
        EXPECT_FALSE(frame.busy());
    }
    EXPECT_EQ(trackingConsentCoordinatorPod().lastStatus(), TrackingConsentStatus::denied) << "the answer is applied";
}

}  // namespace
}  // namespace tavirol::test
