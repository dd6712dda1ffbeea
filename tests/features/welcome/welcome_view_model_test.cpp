// The welcome screen's start action on the account fakes, with the onboarding flow, the
// words warm-up and the profile as recording fakes; the story pages and their rebuild on a
// change of the interface language.
#include "core/navigation/app_navigation.h"
#include "features/auth/onboarding_flow.h"
#include "features/onboarding/onboarding_adapters.h"
#include "../onboarding/fake_onboarding_services.h"
#include "features/welcome/story_data.h"
#include "features/welcome/welcome_ports.h"
#include "features/welcome/welcome_view_model.h"
#include "platform/document_store.h"
#include "services/account/auth_test_base.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/collections/local_files_manager.h"
#include "support/log_text.h"

#include <QTimer>
#include <functional>

namespace tavirol::test {
namespace {

// Every step the start action takes, in order.
using Events = std::shared_ptr<QStringList>;

// Logs each call before acting on it. Starting onboarding is passed on to the real view model
// flow, so navigation really happens and tests can check the route; restoring is logged but goes
// no further.
class RecordingFlow final : public OnboardingFlow {
public:
    explicit RecordingFlow(Events events) : events_(std::move(events)) {}
    QCoro::Task<void> startOnboarding() override {
        *events_ << QStringLiteral("start onboarding");
        auto t = inner_.startOnboarding();
        co_await t;
    }
    // The profile must carry a step: it is dereferenced without a check, and an empty optional
    // there is undefined behaviour. The entry is written before the throw, so a failing restore
    // still leaves "restore ageQuestion" in the events.
    QCoro::Task<void> restoreOnboardingSession(Profile profile) override {
        *events_ << QStringLiteral("restore ") + OnboardingEnums::name(*profile.onboardingStep);
        if (failRestore) throw AppError(QStringLiteral("restore failed"));
        co_return;
    }
    void nextOnboardingStep() override {}
    void setName(QString) override {}
    OnboardingAnswers answers() const override { return {}; }
    bool failRestore = false;

private:
    Events events_;
    // The onboarding view model, as the application binds it.
    OnboardingViewModelFlow inner_;
};

class RecordingWarmUp final : public WordsWarmUp {
public:
    explicit RecordingWarmUp(Events events) : events_(std::move(events)) {}
    // Joins the language tags in the order given, so the order of the locales is part of what
    // tests compare: the default pair gives "warm up en-US,es-ES".
    void warmUpWordsForLocales(std::vector<LocaleCode> locales) override {
        QStringList tags;
        for (const auto& l : locales) tags << LocaleX::fullLanguageCode(l);
        *events_ << QStringLiteral("warm up ") + tags.join(QLatin1Char(','));
    }

private:
    Events events_;
};

// Tests change the stored step through the public value; the language pair stays the default one
// whatever the profile holds.
class FixedProfile final : public WelcomeProfileSource {
public:
    Profile value;
    Profile profile() const override { return value; }
    LanguagePair currentLanguagePair() const override { return LanguagePair::defaultPair(); }
};

class FixedLanguagePolicy final : public WelcomeLanguagePolicy {
public:
    bool enabled = false;
    bool enableOnAutoSelect = false;
    int autoSelects = 0;
    std::optional<QString> failWith;  // set: the switch throws an AppError with this key
    // The failure is checked first and wins over the flag, so a policy that is enabled and also
    // failing throws.
    bool isEnabled() const override {
        if (failWith) throw AppError("the language policy cannot be read", *failWith);
        return enabled;
    }
    // Counts the call even when the policy stays off, so a test can tell "not asked" from "asked,
    // but not enabled". The object passed in is ignored.
    QCoro::Task<void> autoSelectForNewUser(QPointer<QObject>) override {
        ++autoSelects;
        if (enableOnAutoSelect) enabled = true;
        co_return;
    }
};

// The document store's writes go to the events too.
class RecordingStore final : public DocumentStore {
public:
    explicit RecordingStore(Events events) : events_(std::move(events)) {}
    QCoro::Task<std::optional<Json>> get(QString c, QString id) override {
        auto t = inner.get(c, id);
        co_return co_await t;
    }
    // Of the four operations this is the one that leaves an event, written as collection/id, for
    // example "document users/anon-1". Reads, updates and removals pass silently to the inner
    // store, so an event list says nothing about them.
    QCoro::Task<void> set(QString c, QString id, Json data, bool merge) override {
        *events_ << QStringLiteral("document ") + c + QLatin1Char('/') + id;
        auto t = inner.set(c, id, std::move(data), merge);
        co_await t;
    }
    QCoro::Task<void> update(QString c, QString id, std::vector<FieldChange> changes) override {
        auto t = inner.update(c, id, std::move(changes));
        co_await t;
    }
    QCoro::Task<void> remove(QString c, QString id) override {
        auto t = inner.remove(c, id);
        co_await t;
    }
    // Public so that a test can look at a written document directly, without going through the
    // coroutine interface.
    FakeDocumentStore inner;

private:
    Events events_;
};

// The session the start action finds. With nobody, no user is set at all, so the caller has to
// sign out first.
enum class Who { nobody, anonymous, account };

class WelcomeViewModelTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        // The list must exist before the doubles are built, because each of them copies this
        // shared pointer. Later code may clear the list but must not replace it, or the doubles
        // would go on writing to the old one.
        events = std::make_shared<QStringList>();
        flow = std::make_shared<RecordingFlow>(events);
        onboardingFlowPod.overrideWith(flow);
        onboardingServicesPod.overrideWith(std::make_shared<RecordingOnboardingServices>());
        wordsWarmUpPod.overrideWith(std::make_shared<RecordingWarmUp>(events));
        profile = std::make_shared<FixedProfile>();
        welcomeProfileSourcePod.overrideWith(profile);
        policy = std::make_shared<FixedLanguagePolicy>();
        welcomeLanguagePolicyPod.overrideWith(policy);
        docs = std::make_shared<RecordingStore>(events);
        documentStorePod.overrideWith(docs);
        // Every sign-in the identity service reports.
        QObject::connect(auth.get(), &CloudAuth::authStateChanged, auth.get(), [this](const std::optional<CloudUser>& u) {
            // A sign-out arrives as an empty optional and leaves no event.
            if (u) *events << QStringLiteral("signed in ") + u->uid;
        });
        // Qt runs direct connections in the order they were made, so a listener connected from
        // here on runs after the recorder above, and "signed in" is logged ahead of anything that
        // listener does.
        service();
        // With transitions scaled to zero, tests can read the route and the stack right after an
        // action.
        appNavigationPod().setTransitionScale(0);
    }

    // Puts the session in place, then empties the log. Setting a user makes the recorder write
    // "signed in anon-old" or "signed in acc-1"; the clear drops that entry so that what remains
    // comes from the start action. It therefore has to come last.
    void as(Who who) {
        if (who == Who::anonymous) auth->setUser(CloudUser{.uid = QStringLiteral("anon-old"), .isAnonymous = true});
        if (who == Who::account) auth->setUser(CloudUser{.uid = QStringLiteral("acc-1"), .isAnonymous = false});
        events->clear();
    }
    void withStep(std::optional<OnboardingStep> step) { profile->value.onboardingStep = step; }
    // Shows the welcome route the way a person without a session sees it.
    static void onWelcome() { ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome"))); }
    static QString route() { return appNavigationPod().currentRouteNameText(); }

    Events events;
    std::shared_ptr<RecordingFlow> flow;
    std::shared_ptr<FixedProfile> profile;
    std::shared_ptr<FixedLanguagePolicy> policy;
    std::shared_ptr<RecordingStore> docs;
};

// Runs the start action over the combinations of session and stored step. A stored step leads to a
// restore without a warm-up; no step leads to a warm-up. An anonymous sign-in and its user
// document appear just for nobody, and onboarding starts just for nobody without a step. An
// anonymous user without a step ends on home.
TEST_F(WelcomeViewModelTest, StartDecidesByUserAndStoredStep) {
    const QString warm = QStringLiteral("warm up en-US,es-ES");
    struct Case {
        const char* name;
        Who who;
        std::optional<OnboardingStep> step;
        QStringList events;
        QString route;  // where the router ends ("" : not checked)
    };
    // The lists give the full expected log in order. For nobody with ageQuestion: the sign-in
    // yields anon-1, its document is written, and only then is the step restored, so the restore
    // already has a user.
    const std::vector<Case> cases{
        {"account, no step", Who::account, std::nullopt, {warm}, QString()},
        {"account, step", Who::account, OnboardingStep::goalsQuestion, {QStringLiteral("restore goalsQuestion")}, QString()},
        {"nobody, step", Who::nobody, OnboardingStep::ageQuestion,
         {QStringLiteral("signed in anon-1"), QStringLiteral("document users/anon-1"), QStringLiteral("restore ageQuestion")}, QString()},
        {"anonymous, step", Who::anonymous, OnboardingStep::learningTime, {QStringLiteral("restore learningTime")}, QString()},
        {"nobody, no step", Who::nobody, std::nullopt,
         {QStringLiteral("signed in anon-1"), QStringLiteral("document users/anon-1"), warm, QStringLiteral("start onboarding")},
         QStringLiteral("onboardingLearningLanguage")},
        {"anonymous, no step", Who::anonymous, std::nullopt, {warm}, QStringLiteral("home")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, because the user set by the case before would otherwise
        // still be there when the next case is for nobody.
        auth->setUser(std::nullopt);
        // Resets the id counter so that both cases with a fresh sign-in get anon-1; the expected
        // events name that id.
        auth->nextId = 1;
        as(c.who);
        withStep(c.step);
        onWelcome();
        WelcomeViewModel model;
        run(model.handleSubmitPressed());
        // The whole list is compared, so an extra, missing or swapped step fails as well as a
        // wrong one.
        EXPECT_EQ(*events, c.events);
        EXPECT_FALSE(model.busy());
        if (!c.route.isEmpty()) EXPECT_EQ(route(), c.route);
    }
}

TEST_F(WelcomeViewModelTest, FirstStartLoadsTheDefaultPairsDictionariesBeforeTheFirstStep) {
    // Replaces the recording warm-up of the fixture with the one that loads word collections, so
    // "warm up ..." is not logged here and the loading state is watched instead.
    wordsWarmUpPod.overrideWith(std::make_shared<CollectionWordsWarmUp>());
    localFilesPod.overrideWith(std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); }));
    // One minute (60,000 ms) ahead of the clock, so the stored objects are dated later than
    // anything written up to this point.
    const Instant updated = Instant::fromMillis(QDateTime::currentMSecsSinceEpoch() + 60'000);
    // The two files share the key "house": the English one supplies the text and the Spanish one
    // the translation "Casa", which is looked up at the end.
    storage->objects[QStringLiteral("dictionaries_v2/word_dictionaries/en.csv")] = {"key,text,notes\r\nhouse,house,\r\n", updated};
    storage->objects[QStringLiteral("dictionaries_v2/word_dictionaries/es.csv")] = {"key,translation,example\r\nhouse,Casa,\r\n", updated};
    auto& collections = collectionProvider();
    // The notifier may report a change several times while loading; the contains check keeps a
    // single "words loading" entry, placed where loading was first seen.
    QObject::connect(&collections, &CollectionNotifier::changed, &collections, [&] {
        if (collections.wordsState() == DictionaryLoadingState::loading && !events->contains(QStringLiteral("words loading")))
            *events << QStringLiteral("words loading");
    });
    onWelcome();
    WelcomeViewModel model;
    run(model.handleSubmitPressed());
    // What must come before onboarding is the start of the load, after the sign-in and the user
    // document. The end of the load is not part of this order and is waited for separately below.
    EXPECT_EQ(*events, (QStringList{QStringLiteral("signed in anon-1"), QStringLiteral("document users/anon-1"),
                                    QStringLiteral("words loading"), QStringLiteral("start onboarding")}));
    waitUntil([&] { return collections.wordsState() == DictionaryLoadingState::idle && collections.getWordById(QStringLiteral("house")); });
    EXPECT_EQ(collections.getWordById(QStringLiteral("house"))->getTranslation(QStringLiteral("es")), QStringLiteral("Casa"));
    // Shows that the translation came from a download; on failure the calls that were made are
    // printed.
    EXPECT_TRUE(storage->calls.contains(QStringLiteral("download dictionaries_v2/word_dictionaries/es.csv")))
        << storage->calls.join(", ").toStdString();
}

// The first step is put on top of welcome instead of replacing it, so welcome stays beneath it in
// the stack. The document written for the new user has a provider and a zero session count, but no
// onboardingStep key at all.
TEST_F(WelcomeViewModelTest, NewUserGetsTheFirstStepAboveWelcome) {
    onWelcome();
    WelcomeViewModel model;
    run(model.handleSubmitPressed());
    EXPECT_EQ(appNavigationPod().rootStackNames(), (QStringList{QStringLiteral("welcome"), QStringLiteral("onboardingLearningLanguage")}));
    const auto doc = docs->inner.document(QStringLiteral("users"), QStringLiteral("anon-1"));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["provider"], "anonymous");
    EXPECT_EQ((*doc)["swipeSessionsCount"], 0);
    EXPECT_FALSE(doc->contains("onboardingStep"));
}

// A sign-in triggers two things that both navigate: the redirect for a signed-in user and the
// start action's move to onboarding. Whichever comes first, onboarding has to be the final route.
TEST_F(WelcomeViewModelTest, BothOrdersOfSignInSignalAndReturnEndOnOnboarding) {
    for (const bool signalFirst : {true, false}) {
        SCOPED_TRACE(signalFirst ? "the change is handled before the sign-in returns" : "the sign-in returns first");
        auth->setUser(std::nullopt);
        onWelcome();
        // The account layer's reaction to a new user: a signed-in user on "welcome" goes home.
        QObject guard;
        // The guard is the context object of this connection. It is destroyed at the end of each
        // pass, which disconnects the lambda; otherwise the first pass's redirect would also run
        // during the second.
        QObject::connect(auth.get(), &CloudAuth::authStateChanged, &guard, [signalFirst](const std::optional<CloudUser>& u) {
            if (!u) return;
            if (signalFirst)
                appNavigationPod().redirectOnUserChange(true);
            else
                QTimer::singleShot(0, [] { appNavigationPod().redirectOnUserChange(true); });
        });
        WelcomeViewModel model;
        run(model.handleSubmitPressed());
        // Gives the redirect queued by the zero timer time to run, so that one arriving late would
        // show in the route checked next.
        pump(20);
        EXPECT_EQ(route(), QStringLiteral("onboardingLearningLanguage"));
    }
}

TEST_F(WelcomeViewModelTest, SecondPressWhileRunningDoesNothing) {
    // The 30 ms delay keeps the first press in progress while the second one is made.
    auth->anonymousDelayMs = 30;
    onWelcome();
    WelcomeViewModel model;
    model.start();
    // Busy is already set when start() returns, before the sign-in has finished. That is what lets
    // the second press be ignored: one sign-in call and one onboarding start are counted at the
    // end.
    EXPECT_TRUE(model.busy());
    model.start();
    waitUntil([&] { return !model.busy(); });
    EXPECT_EQ(auth->calls.value(QStringLiteral("signInAnonymously")), 1);
    EXPECT_EQ(events->count(QStringLiteral("start onboarding")), 1);
}

// The refusal is not thrown to the caller, since run() would pass an exception on and fail the
// test. The empty event list also shows that neither the warm-up nor the user document is reached.
TEST_F(WelcomeViewModelTest, RefusedAnonymousSignIn) {
    auth->failCodes[QStringLiteral("signInAnonymously")] = QStringLiteral("operation-not-allowed");
    // Without a step: start is enabled again and nothing else happens.
    onWelcome();
    WelcomeViewModel model;
    run(model.handleSubmitPressed());
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(events->isEmpty());
    EXPECT_EQ(appNavigationPod().rootStackNames(), QStringList{QStringLiteral("welcome")});
    // With a step: back to welcome.
    withStep(OnboardingStep::ageQuestion);
    // Puts a route above welcome first, so that a stack holding just welcome proves the action
    // went back. The same model is used again, which also shows that the first refusal left it
    // usable.
    ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/sign-in")));
    run(model.handleSubmitPressed());
    EXPECT_EQ(appNavigationPod().rootStackNames(), QStringList{QStringLiteral("welcome")});
    EXPECT_TRUE(events->isEmpty());
}

TEST_F(WelcomeViewModelTest, FailureClearsBusyAndReachesTheCaller) {
    // An anonymous user with a step goes straight to the restore, with no sign-in before it, so
    // the failure comes from the flow alone.
    as(Who::anonymous);
    withStep(OnboardingStep::ageQuestion);
    flow->failRestore = true;
    WelcomeViewModel model;
    EXPECT_THROW(run(model.handleSubmitPressed()), AppError);
    EXPECT_FALSE(model.busy());
    // Through the button the failure goes to the global error handler instead.
    model.start();
    // start() does not hand the error to its caller, so what can be seen here is that busy is
    // cleared again.
    waitUntil([&] { return !model.busy(); });
}

// The chip is hidden at first because the policy is off. Auto-selection turns the policy on, and
// the chip follows without a new model. Two calls for the first frame still lead to one
// auto-selection.
TEST_F(WelcomeViewModelTest, LanguageChipFollowsThePolicyAfterTheFirstFrame) {
    policy->enableOnAutoSelect = true;
    WelcomeViewModel model;
    EXPECT_FALSE(model.showLanguageChip());
    model.firstFrameDrawn();
    model.firstFrameDrawn();
    waitUntil([&] { return model.showLanguageChip(); });
    EXPECT_EQ(policy->autoSelects, 1);
}

TEST_F(WelcomeViewModelTest, LanguageChangeRebuildsThePagesAndKeepsThePage) {
    const QHash<QString, QByteArray> files{
        {"translations/source.csv", "key,en-US,de-DE\n"},
        {"translations/en-US.json", R"({"welcome_screen": {"carousel": {"card4": {"title": "Words from everywhere"}}}})"},
        {"translations/de-DE.json", R"({"welcome_screen": {"carousel": {"card4": {"title": "Wörter von überall"}}}})"},
    };
    // The translations come from memory. The header row names both locales, and each language file
    // holds the title of card 4 and nothing else. The loader keeps its own copy of the map, and an
    // unknown path gives no value.
    auto i18n = std::make_shared<I18nService>([files](const QString& path) -> std::optional<QByteArray> {
        if (!files.contains(path)) return std::nullopt;
        return files.value(path);
    });
    i18n->initSync();
    // The same service stands behind both pods, so switching its locale also changes the texts the
    // model gets from the translator.
    i18nServicePod.overrideWith(i18n);
    uiTranslatorPod.overrideWith(i18n);

    WelcomeViewModel model;
    // Three steps from page 0 lead to page 3, whose title is the card4 text defined above; cards
    // are numbered from 1 and pages from 0.
    for (int i = 0; i < 3; ++i) model.controller()->next();
    ASSERT_EQ(model.currentStoryIndex(), 3);
    EXPECT_EQ(model.pages()[3].title, QStringLiteral("Words from everywhere"));
    ASSERT_TRUE(i18n->setLocale(UiLocale::fromTag(QStringLiteral("de-DE"))));
    // Read with no wait in between, so the pages must be rebuilt by the time setLocale returns.
    EXPECT_EQ(model.pages()[3].title, QString::fromUtf8("Wörter von überall"));
    EXPECT_EQ(model.lastLocale(), QStringLiteral("de-DE"));
    EXPECT_EQ(model.controller()->currentIndex(), 3);
    EXPECT_EQ(model.itemKey(3), QStringLiteral("story_content_3_3"));
    const auto pages = model.storyPages();
    // With page 3 current, page 2 has been passed and is marked as shown; the current page is not.
    EXPECT_TRUE(pages[2].toMap()[QStringLiteral("shown")].toBool());
    EXPECT_FALSE(pages[3].toMap()[QStringLiteral("shown")].toBool());
}

// Throws on each text asked for, with the key given by the test, which then looks for that key in
// the log.
class FailingUiTranslator final : public UiTranslator {
public:
    explicit FailingUiTranslator(QString key) : key_(std::move(key)) {}
    QString translate(const QString&) const override { throw AppError("the texts cannot be read", key_); }

private:
    QString key_;
};

// The screen is made whatever fails: the chip hides, the story shows its keys; each failure
// is logged with its key.
TEST_F(WelcomeViewModelTest, AFailingPolicyOrTranslatorIsLoggedNotThrown) {
    struct Case {
        const char* name;
        std::function<void(const QString& key)> fail;
        std::function<bool(WelcomeViewModel&)> fellBack;
    };
    // Each case breaks one service and names the fallback to expect. The chip case also requires
    // pages, so a failing policy must not cost the story its content.
    const Case cases[] = {
        {"language chip", [this](const QString& key) { policy->failWith = key; },
         [](WelcomeViewModel& m) { return !m.showLanguageChip() && !m.pages().empty(); }},
        {"story texts", [](const QString& key) { uiTranslatorPod.overrideWith(std::make_shared<FailingUiTranslator>(key)); },
         [](WelcomeViewModel& m) {
             return !m.pages().empty() && m.pages().front().title.startsWith(QStringLiteral("welcome_screen."));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The policy is on, so a hidden chip can only be the fallback for the failure and not the
        // ordinary disabled state.
        policy->enabled = true;
        // Takes back the failure of the first case, so that in the second the translator is the
        // one that fails.
        policy->failWith.reset();
        uiTranslatorPod.overrideWith(nullptr);
        // "language chip" becomes "welcome.errors.language_chip". A separate key per case means an
        // entry logged by the first cannot satisfy the second.
        const QString key = QStringLiteral("welcome.errors.") + QString::fromLatin1(c.name).replace(u' ', u'_');
        c.fail(key);
        // An optional lets the model be built inside the no-throw check and still be used after
        // it.
        std::optional<WelcomeViewModel> m;
        ASSERT_NO_THROW(m.emplace());
        EXPECT_TRUE(c.fellBack(*m));
        EXPECT_TRUE(logText().contains(u'[' + key + u']'));
    }
}

TEST(WelcomeStoryTest, Pages) {
    // Returns the key itself as the text, so the titles below show which key each page asks for.
    const auto key = [](const QString& k) { return k; };
    const auto regular = WelcomeStory::buildPages(false, key);
    const auto compact = WelcomeStory::buildPages(true, key);
    ASSERT_EQ(regular.size(), 7u);
    QStringList images;
    for (const auto& p : regular) images << p.image;
    EXPECT_EQ(images, (QStringList{"welcomeCardsNormal", "settingsBoard", "neuralConnections", "bigStackOfMagazines", "trophies",
                                   "magnifyingGlass", "fireworks"}));
    EXPECT_EQ(compact[3].image, QStringLiteral("bigStackOfMagazinesMini"));
    for (std::size_t i = 0; i < regular.size(); ++i) {
        // Page 3 is the exception because its compact form has its own image; the other six must
        // be equal in full.
        if (i != 3) EXPECT_EQ(compact[i], regular[i]);
        EXPECT_EQ(regular[i].gradient, i == 6);
        EXPECT_EQ(regular[i].title, QStringLiteral("welcome_screen.carousel.card%1.title").arg(i + 1));
    }
    EXPECT_FALSE(regular[0].background) << "the theme's primary colour";
    EXPECT_EQ(regular[1].background, QColor(0xFE, 0x8E, 0x76));
    EXPECT_EQ(regular[6].background, QColor(Qt::black));
    EXPECT_EQ(WelcomeStory::fadeOpacities(), (std::vector<double>{1, 0.9, 0.7, 0.5, 0.3, 0.1}));
    // A fifteenth of the height: 844 / 15 is about 56.27.
    EXPECT_DOUBLE_EQ(WelcomeStory::fadeHeight(844), 844.0 / 15);
    EXPECT_EQ(WelcomeStory::itemKey(0, 4), QStringLiteral("story_content_0_4"));
    // Inset + small bottom padding + 64 + 48 + 24 (16 and a smaller padding when compact).
    EXPECT_DOUBLE_EQ(WelcomeStory::bottomReserve(10, false), 10 + 24 + 64 + 48 + 24);
    // Compact and without an inset this is 12 + 64 + 48 + 16 = 140; the regular case above, with
    // an inset of 10, is 170.
    EXPECT_DOUBLE_EQ(WelcomeStory::bottomReserve(0, true), 12 + 64 + 48 + 16);
}

using StoryControllerTest = WelcomeViewModelTest;

// The controller is tested on its own; the fixture is used for its event loop helpers.
TEST_F(StoryControllerTest, PagesAdvanceRoundAndPauseKeepsThePage) {
    StoryController c(30);
    // Three pages, starting on page 0. Page 0 is not reported when playing starts, so the first
    // page shown is 1, and 0 follows after 2.
    c.setPages(3, 0);
    QList<int> shown;
    QObject::connect(&c, &StoryController::pageShown, [&](int i) { shown << i; });
    c.play();
    EXPECT_TRUE(c.playing());
    waitUntil([&] { return shown.size() >= 4; });
    // Just the first four are compared, since more pages may have been reported before the wait
    // ended.
    EXPECT_EQ(shown.mid(0, 4), (QList<int>{1, 2, 0, 1})) << "it goes round after the last page";
    c.pause();
    const int at = c.currentIndex();
    // Leaves the event loop running for a while, so a timer that survived the pause would move the
    // index.
    pump(80);
    EXPECT_EQ(c.currentIndex(), at);
    c.close();
    // After close(), play() has no effect and the controller stays stopped.
    c.play();
    EXPECT_FALSE(c.playing());
}

}  // namespace
}  // namespace tavirol::test
