// A new user's first run, walked in the root view over the services the composition root
// binds (the desktop identity, the term store, the backend clients), against the development
// backend on a free loopback port, in a fresh home folder.
#include "support/host_assets.h"
#include "api/public_api/public_api_service.h"
#include "api/user_data/user_data_api.h"
#include "core/navigation/app_navigation.h"
#include "dev_backend/dev_backend_process.h"
#include "dev_backend/dictionary_fixture.h"
#include "shared/services/profile_service.h"
#include "features/initial/app_initialization_ports.h"
#include "main/composition_root.h"
#include "main/startup_initialisations.h"
#include "platform/identity_token.h"
#include "platform/reduced_motion.h"
#include "services/file_system/file_system_service.h"
#include "shared/services/words_service.h"
#include "support/build_paths.h"
#include "support/fake_audio.h"
#include "support/fake_media_controls.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_speech_recognizer.h"
#include "support/fake_url_launcher.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTest>

namespace tavirol::test {
namespace {

// One page of a walk: the route it shows and what the user taps there, in order.
struct JourneyPage {
    const char* route;
    std::vector<const char*> taps;
    // What the user does on the page before the taps, when more than taps.
    std::function<void()> before = {};
};

// From the welcome page to the goals question: learning English from Spanish, at A1, the
// interface kept in English when Spanish is offered. (The backend's catalogue names English
// without a region, which has no motivation page.)
const std::vector<JourneyPage> kToGoals{
    {"welcome", {"welcomeStartButton"}},
    {"onboardingLearningLanguage", {"languageRow_en", "onboardingSubmitButton"}},
    {"onboardingTranslationLanguage", {"languageRow_es", "uiLanguageOfferKeep", "onboardingSubmitButton"}},
    {"onboardingProficiencyQuestion", {"option_a1", "onboardingSubmitButton"}},
};

class OnboardingJourneyTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const QString keyFile = IdentityTokenSigner::keyFileIn(fileSystemServicePod().appSupportDirectory());
        IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        // English words of level A1 to pick from.
        writeDictionary(path("dictionary.sqlite"), numberedWordsFixture(30));
        launchDevBackend(*backend,
                         {"--port", "0", "--data", path("backend"), "--key", keyFile, "--dictionary", path("dictionary.sqlite")},
                         &port);
        if (HasFatalFailure()) return;
        writeAssets(QStringLiteral("http://127.0.0.1:") + port);
        HostContext context;
        context.assetsPath = path("assets");
        composeServices(context);
        // The devices stay out of the test: no sound card, no microphone, no browser.
        audioSessionPod.bind([] { return std::make_shared<FakeAudioSession>(); });
        soundPlayerFactoryPod.bind([] { return std::make_shared<FakeSoundPlayerFactory>(); });
        mediaControlsPod.bind([] { return std::make_shared<FakeMediaControls>(); });
        speechRecognizerPod.bind([] { return std::make_shared<FakeSpeechRecognizer>(); });
        urlLauncherPod.bind([] { return std::make_shared<FakeUrlLauncher>(); });
        // Pages appear at once; the motion a page plays ends at once.
        reducedMotionPod.bind([] { return std::make_shared<FakeReducedMotion>(true); });
        runTask(runStartupInitialisations());
    }
    void TearDown() override {
        harness.reset();
        // The clients go first, so that no open connection holds the backend's stop.
        PodRegistry::resetAll();
        if (backend) {
            backend->terminate();
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        TempDirTest::TearDown();
    }

    // The host's assets as they ship, with an environment file that points at the backend.
    void writeAssets(const QString& base) { writeHostAssets(path("assets"), base); }

    // The program starts: the root view over what the last run left.
    ScreenHarness& start() {
        harness = std::make_unique<ScreenHarness>();
        appNavigationPod().setTransitionScale(0);
        EXPECT_TRUE(harness->loadRootView()) << harness->lastErrors().toStdString();
        return *harness;
    }

    // The visible named items, for a failure's message.
    std::string visibleNames() const {
        QStringList names;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item || !item->isVisible()) return;
            if (!item->objectName().isEmpty()) names << item->objectName();
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(harness->view().contentItem());
        return (QStringLiteral("route ") + appNavigationPod().currentRouteNameText() + QStringLiteral("; ") + names.join(' '))
            .toStdString();
    }
    bool waitForName(const QString& name, int timeoutMs = 20000) {
        return harness->waitFor([&] { return harness->find(name) != nullptr; }, timeoutMs);
    }
    bool waitForRoute(const QString& route, int timeoutMs = 20000) {
        return harness->waitFor([&] { return appNavigationPod().currentRouteNameText() == route; }, timeoutMs);
    }

    // Each page in turn: its route shows, then each tap waits for its item to show and be
    // enabled.
    void walk(const std::vector<JourneyPage>& pages) {
        for (const JourneyPage& page : pages) {
            const QString route = QString::fromLatin1(page.route);
            SCOPED_TRACE(page.route);
            ASSERT_TRUE(waitForRoute(route)) << visibleNames();
            if (page.before) {
                page.before();
                if (HasFatalFailure()) return;
            }
            for (const char* tap : page.taps) {
                const QString name = QString::fromLatin1(tap);
                ASSERT_TRUE(harness->waitFor([&] {
                    QQuickItem* item = harness->find(name);
                    return item && item->isEnabled();
                }, 20000)) << tap << ": " << visibleNames();
                ASSERT_TRUE(this->tap(name)) << tap;
            }
        }
    }

    // A click in the middle of the named item, found after the pending changes and deletions
    // have happened (a rebuilt item is found anew).
    bool tap(const QString& name) {
        harness->settle();
        QQuickItem* item = harness->find(name);
        if (!item) return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&harness->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        harness->settle();
        return true;
    }

    // Fixed reminders at `hour`, set on the slider as a user drags it: a step's width at a
    // time until the label shows the hour.
    void chooseFixedHour(int hour) {
        ScreenHarness& h = *harness;
        ASSERT_TRUE(tap(QStringLiteral("reminderModeFixed")));
        ASSERT_TRUE(waitForName(QStringLiteral("dailyTimeSliderThumb")));
        auto* slider = h.find(QStringLiteral("dailyTimeSliderControl"));
        ASSERT_TRUE(slider);
        const QString wanted = QStringLiteral("%1:00").arg(hour);
        const auto shown = [&] { return slider->property("value").toInt(); };
        for (int tries = 0; tries < 30 && shown() != hour; ++tries) {
            const double stepWidth = slider->width() / 18.0;
            const int dx = static_cast<int>((hour - shown()) * stepWidth);
            ASSERT_TRUE(h.dragHorizontally(QStringLiteral("dailyTimeSliderThumb"), dx == 0 ? (hour > shown() ? 4 : -4) : dx, 8, 16));
        }
        ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("reminderModeFixedTrailing")) == wanted; }))
            << h.text(QStringLiteral("reminderModeFixedTrailing")).toStdString();
    }

    // Every card of the lesson: turned over, then swiped to the right ("remember"), until the
    // lesson hands over to its result.
    void answerLesson() {
        ScreenHarness& h = *harness;
        const auto inLesson = [] { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearning"); };
        for (int card = 0; card < 40 && inLesson(); ++card) {
            SCOPED_TRACE(card);
            ASSERT_TRUE(h.waitFor([&] { return !inLesson() || h.find(QStringLiteral("termCard_0")); }, 20000)) << visibleNames();
            if (!inLesson()) break;
            QQuickItem* progress = h.find(QStringLiteral("lessonProgress"));
            ASSERT_TRUE(progress) << visibleNames();
            const QString before = progress->property("label").toString();
            if (h.find(QStringLiteral("termCard_0"))->property("frontShows").toBool()) {
                ASSERT_TRUE(tap(QStringLiteral("termCard_0")));
                ASSERT_TRUE(h.waitFor([&] {
                    QQuickItem* t = h.find(QStringLiteral("termCard_0"));
                    return t && !t->property("frontShows").toBool();
                }, 20000)) << visibleNames();
            }
            swipeTopCardRight();
            ASSERT_TRUE(h.waitFor([&] {
                QQuickItem* progress = h.find(QStringLiteral("lessonProgress"));
                return !inLesson() || !progress || progress->property("label").toString() != before;
            }, 20000)) << before.toStdString() << " " << visibleNames();
        }
    }
    void swipeTopCardRight() {
        ScreenHarness& h = *harness;
        h.settle();
        QQuickItem* card = h.find(QStringLiteral("termCard_0"));
        ASSERT_TRUE(card);
        const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        QTest::mousePress(&h.view(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 15; ++i) QTest::mouseMove(&h.view(), from + QPoint(i * 10, 0), 5);
        QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, from + QPoint(150, 0));
        h.settle();
    }
    // The result's pages, each left by its main button.
    void leaveResult() {
        ScreenHarness& h = *harness;
        const auto onResult = [] { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearningResult"); };
        for (int page = 0; page < 10 && onResult(); ++page) {
            const QStringList buttons{QStringLiteral("resultNextButton"), QStringLiteral("learnedMainButton")};
            QString shown;
            ASSERT_TRUE(h.waitFor([&] {
                for (const QString& b : buttons) {
                    QQuickItem* item = h.find(b);
                    if (item && item->isEnabled()) shown = b;
                }
                return !onResult() || !shown.isEmpty();
            }, 20000)) << visibleNames();
            if (!onResult()) break;
            ASSERT_TRUE(tap(shown));
        }
    }

    // Taps the first `count` cards of the pick grid, one after the other.
    void pickFirstTerms(int count) {
        ScreenHarness& h = *harness;
        std::vector<QString> picked;
        ASSERT_TRUE(h.waitFor([&] { return visibleCards().size() >= static_cast<std::size_t>(count); }, 20000)) << visibleNames();
        for (const QString& card : visibleCards()) {
            if (static_cast<int>(picked.size()) == count) break;
            ASSERT_TRUE(tap(card)) << card.toStdString();
            picked.push_back(card);
        }
    }
    // The pick grid's visible cards, top to bottom.
    std::vector<QString> visibleCards() const {
        std::vector<QString> names;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item || !item->isVisible()) return;
            if (item->objectName().startsWith(QStringLiteral("pickTermsCard_sense_"))) names.push_back(item->objectName());
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(harness->view().contentItem());
        return names;
    }

    std::unique_ptr<QProcess> backend;
    std::unique_ptr<ScreenHarness> harness;
};

TEST_F(OnboardingJourneyTest, ANewUserWalksFromWelcomeToHome) {
    ScreenHarness& h = start();
    ASSERT_NO_FATAL_FAILURE(walk(kToGoals));
    ASSERT_NO_FATAL_FAILURE(walk({
        {"onboardingGoalsQuestion", {"option_aceMyTest", "option_masterTheBasics", "onboardingSubmitButton"}},
        {"onboardingGoalsMotivation", {"onboardingSubmitButton"}},
        {"onboardingInterestsQuestion", {"option_music", "option_travel", "onboardingSubmitButton"}},
        {"onboardingInterestsMotivation", {"onboardingSubmitButton"}},
        {"onboardingAgeQuestion", {"option_from25to34", "onboardingSubmitButton"}},
        {"onboardingPreparingPlacementTest", {"preparingContinueButton"}},
        {"onboardingUniverseMapIntro", {"universeMapContinue"}},
        {"onboardingStreakInfo", {"highFiveTap", "onboardingSubmitButton"}},
        {"onboardingLearningTime", {"option_tenMinsDaily", "onboardingSubmitButton"}},
        {"onboardingNotificationsSchedule", {"reminderContinue"}, [&] { chooseFixedHour(20); }},
        {"onboardingHomeWidget", {"onboardingSecondaryButton"}},
        {"onboardingMascotIntro", {"onboardingSubmitButton"}},
        {"onboardingMascotMotivation", {"onboardingSubmitButton"}},
        {"onboardingPickTerms", {"pickTermsSubmitButton"}, [&] { pickFirstTerms(7); }},
        {"onboardingPickTermsMotivation", {"onboardingSubmitButton"},
         [&] { EXPECT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("pickedTerm")).size() == 7; })); }},
        {"flashcardsLearning", {}, [&] { answerLesson(); }},
        {"flashcardsLearningResult", {}, [&] { leaveResult(); }},
        {"onboardingAppStoreReviewRequest", {"ratingLeave", "ratingIRated"}},
        {"signUpIntroScreen", {"authOption_email"}},
        {"signUp", {"accountEmailSubmit"}, [&] {
             h.type(QStringLiteral("Ann"), QStringLiteral("nameFieldInput"));
             h.type(QStringLiteral("ann@example.com"), QStringLiteral("emailFieldInput"));
             h.type(QStringLiteral("secret12"), QStringLiteral("passwordFieldInput"));
         }},
        {"onboardingSignUpSuccess", {"signUpSuccessAction"}},
        {"home", {}},
    }));

    // The onboarding is over and nothing of it waits for a restart.
    ASSERT_TRUE(currentUserPod().user());
    EXPECT_FALSE(currentUserPod().user()->isAnonymous) << "signed up";
    EXPECT_EQ(appInitializationPortsPod().onboardingStep(), std::nullopt);
    // The seven picked terms are the deck of the new course.
    EXPECT_EQ(wordsServicePod().currentDeck().size(), 7u);
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("homeWordsCount")).contains(QLatin1Char('7')); }))
        << h.text(QStringLiteral("homeWordsCount")).toStdString();
    // The backend holds the course and the answers sent along the way.
    const auto courses = runTask(userDataApiPod().getUserCourses());
    ASSERT_EQ(courses.courses.size(), 1u);
    EXPECT_EQ(courses.courses[0].learningLanguageCode, "en");
    EXPECT_EQ(courses.courses[0].translationLanguageCode, "es");
    const Json me = runTask(publicApiServicePod().http().get(QStringLiteral("/api/v1/public/me"))).data;
    EXPECT_EQ(me.value("proficiency_level", Json()), "a1");
    EXPECT_EQ(me.value("goals", Json()), Json::array({"aceMyTest", "masterTheBasics"}));
    EXPECT_EQ(me.value("interests", Json()), Json::array({"music", "travel"}));
    EXPECT_EQ(me.value("age_range", Json()), "from25to34");
    EXPECT_EQ(me.value("learning_time", Json()), "tenMinsDaily");
    EXPECT_EQ(me.value("notification_time", Json()), 20);
    EXPECT_EQ(me.value("display_name", Json()), "Ann");
}

TEST_F(OnboardingJourneyTest, AFirstRunStoppedOnTheGoalsReopensOnTheGoals) {
    start();
    ASSERT_NO_FATAL_FAILURE(walk(kToGoals));
    ASSERT_TRUE(waitForRoute(QStringLiteral("onboardingGoalsQuestion"))) << visibleNames();
    ASSERT_TRUE(harness->waitFor([] { return appInitializationPortsPod().onboardingStep() == QStringLiteral("goalsQuestion"); }, 20000))
        << appInitializationPortsPod().onboardingStep().value_or(QStringLiteral("none")).toStdString();

    // The program ends here and starts again over what it stored: once the profile's writes to
    // the backend are done, so that no answer comes back to the services the restart replaces.
    ASSERT_TRUE(harness->waitFor([] { return profileServicePod().isIdle(); }, 20000));
    harness.reset();
    PodRegistry::resetAll();
    runTask(runStartupInitialisations());
    ScreenHarness& h = start();
    ASSERT_TRUE(waitForRoute(QStringLiteral("onboardingGoalsQuestion"))) << visibleNames();
    ASSERT_TRUE(waitForName(QStringLiteral("option_aceMyTest"))) << visibleNames();
    // The answers before the goals are still there: the goals go on to their motivation.
    ASSERT_NO_FATAL_FAILURE(walk({
        {"onboardingGoalsQuestion", {"option_aceMyTest", "onboardingSubmitButton"}},
        {"onboardingGoalsMotivation", {}},
    }));
    EXPECT_EQ(h.find(QStringLiteral("welcomeScreen")), nullptr) << "the welcome page is not shown again";
}

}  // namespace
}  // namespace tavirol::test
