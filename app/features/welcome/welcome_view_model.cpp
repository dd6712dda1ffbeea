/*
 * Connects the story player, the interface locale and the start action to the welcome screen. The
 * constructor builds the pages and subscribes to the controller, the locale and, where bound, the
 * app lifecycle. A press goes from start() through reportFailures() and handleSubmitPressed(),
 * which guards busy_, to runStart(), which picks the branch. These coroutines can outlive the
 * screen, so they hold it in a QPointer and test that before touching it after a wait.
 */
#include "features/welcome/welcome_view_model.h"

#include "api/client_environment.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "features/app/global_error_handler.h"
#include "features/auth/onboarding_flow.h"
#include "features/ui_language/ui_language_policy.h"
#include "features/welcome/welcome_ports.h"
#include "platform/app_lifecycle.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/db_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/extensions/device_size.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/profile_service.h"

namespace tavirol {

const Pod<WelcomeProfileSource> welcomeProfileSourcePod([] { return std::make_shared<ProfileServiceWelcomeSource>(); });
const Pod<WordsWarmUp> wordsWarmUpPod([] { return std::make_shared<CollectionWordsWarmUp>(); });
const Pod<WelcomeLanguagePolicy> welcomeLanguagePolicyPod([] { return std::make_shared<UiLanguageWelcomePolicy>(); });

Profile ProfileServiceWelcomeSource::profile() const { return profileServicePod().profile(); }
LanguagePair ProfileServiceWelcomeSource::currentLanguagePair() const { return profileServicePod().currentLanguagePair(); }

void CollectionWordsWarmUp::warmUpWordsForLocales(std::vector<LocaleCode> locales) {
    collectionProvider().warmUpWordsForLocales(std::move(locales));
}

bool UiLanguageWelcomePolicy::isEnabled() const { return uiLanguagePolicyPod().isEnabled(); }

QCoro::Task<void> UiLanguageWelcomePolicy::autoSelectForNewUser(QPointer<QObject> view) {
    auto t = uiLanguagePolicyPod().autoSelectForNewUser(view);
    co_await t;
}

namespace {

const DevLogger& welcomeViewModelLog() {
    static const DevLogger logger(QStringLiteral("welcome"));
    return logger;
}

void warmUpCurrentPair() {
    const LanguagePair pair = welcomeProfileSourcePod().currentLanguagePair();
    wordsWarmUpPod().warmUpWordsForLocales({pair.originLanguage, pair.translationLanguage});
}

// The new anonymous user's document, created without waiting.
void createUserDocument(const CloudUser& user) {
    Profile profile = Profile::empty(user.uid);
    profile.recentCollectionsIds = std::vector<QString>{};
    profile.showDebugFeatures = false;
    profile.swipeSessionsCount = 0;
    // Detached, so runStart() goes on into onboarding without knowing whether the document was
    // written.
    cloud_support::startDetached(dbServicePod().createUser(UserDocumentProfile{profile.uid, profile.swipeSessionsCount, std::nullopt}),
                                 welcomeViewModelLog(), QStringLiteral("Creating the user document failed"));
}

// The screen may be destroyed during a wait; the null pointer then drops the navigation, so a late
// result does not move the user off another page.
void goNamedIfShown(const QPointer<WelcomeViewModel>& screen, RouteName route) {
    if (screen) appNavigationPod().goNamed(RouteNames::name(route));
}

// The body of the start action; `screen` tells whether the screen is still shown.
QCoro::Task<void> runStart(QPointer<WelcomeViewModel> screen) {
    // Read before the haptic wait, so hasStep reflects the profile at the press, while auth.user()
    // is read after that wait.
    const Profile profile = welcomeProfileSourcePod().profile();
    auto onboarding = onboardingFlowPod.get();
    auto& auth = authServicePod();
    auto haptic = appHapticsPod().lightImpact();
    co_await haptic;
    const auto user = auth.user();
    const bool hasStep = profile.onboardingStep.has_value();

    if (user && !user->isAnonymous) {
        if (!hasStep) {
            warmUpCurrentPair();
            co_return;
        }
        auto restore = onboarding->restoreOnboardingSession(profile);
        co_await restore;
        co_return;
    }
    if (!user) {
        auto signIn = auth.signInAnonymously();
        const auto signedIn = co_await signIn;
        if (hasStep) {
            if (!signedIn) {
                goNamedIfShown(screen, RouteName::welcome);
                co_return;
            }
            // Takes the user the sign-in returned, because `user` was read before it and is still
            // empty.
            createUserDocument(*signedIn);
            auto restore = onboarding->restoreOnboardingSession(profile);
            co_await restore;
            co_return;
        }
        if (!signedIn) co_return;
        // Nothing waits between the sign-in's return and the push of the first step.
        createUserDocument(*signedIn);
        warmUpCurrentPair();
        auto startFlow = onboarding->startOnboarding();
        co_await startFlow;
        co_return;
    }
    // Anonymous.
    if (hasStep) {
        auto restore = onboarding->restoreOnboardingSession(profile);
        co_await restore;
        co_return;
    }
    warmUpCurrentPair();
    goNamedIfShown(screen, RouteName::home);
}

// start() drops the task of this coroutine, so a failure has to end here. The second handler
// covers thrown values that are not a std::exception and have no message to read.
QCoro::Task<void> reportFailures(QPointer<WelcomeViewModel> screen) {
    if (!screen) co_return;
    try {
        auto action = screen->handleSubmitPressed();
        co_await action;
    } catch (const std::exception& e) {
        globalErrorHandlerPod().handlePlatformError(QString::fromUtf8(e.what()));
    } catch (...) {
        globalErrorHandlerPod().handlePlatformError(QStringLiteral("unknown failure of the start action"));
    }
}

QCoro::Task<void> chooseInterfaceLanguage(QPointer<WelcomeViewModel> screen, std::function<void(bool)> apply) {
    try {
        auto choose = welcomeLanguagePolicyPod().autoSelectForNewUser(QPointer<QObject>(screen.data()));
        co_await choose;
    } catch (const std::exception& e) {
        welcomeViewModelLog().error(QStringLiteral("Choosing the interface language failed"), e);
    }
    // Reached after a logged failure too, so the chip follows the policy's answer as it stands
    // after the attempt.
    if (screen) apply(welcomeLanguagePolicyPod().isEnabled());
}

}  // namespace

WelcomeViewModel::WelcomeViewModel(QObject* parent)
    : QObject(parent), controller_(WelcomeStory::kPageDurationMs) {
    // Must come before the first page build at the end of the constructor: compact_ picks the
    // fourth page's picture.
    compact_ = deviceSizePod().isCompactDevice();
    // A policy that cannot be read hides the chip until the first frame asks again.
    showLanguageChip_ = guarded(welcomeViewModelLog(), QStringLiteral("Reading whether the language chip shows"),
                                [] { return welcomeLanguagePolicyPod().isEnabled(); }, false);
    // The controller reports a page even when it stays the same, as when previous() is called on
    // page 0; the equality test keeps currentStoryIndexChanged for real changes.
    connect(&controller_, &StoryController::pageShown, this, [this](int index) {
        if (index == currentIndex_) return;
        currentIndex_ = index;
        emit currentStoryIndexChanged();
    });
    connect(&i18nServicePod(), &I18nService::localeChanged, this, [this] { rebuildPagesIfLocaleChanged(); });
    if (appLifecyclePod.isBound()) {
        connect(&appLifecyclePod(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed) controller_.play();
        });
    }
    // lastLocale_ is still empty and so differs from every tag, which makes this call build the
    // first pages.
    rebuildPagesIfLocaleChanged();
}

// Stops the timer while the members still exist; they are destroyed only after this body.
WelcomeViewModel::~WelcomeViewModel() { controller_.close(); }

QString WelcomeViewModel::currentLocale() const { return i18nServicePod().currentLocale().tag(); }

// Texts that cannot be translated show their keys; the story still plays.
void WelcomeViewModel::rebuildPagesIfLocaleChanged() {
    const QString locale = currentLocale();
    if (lastLocale_ == locale) return;
    // Stored before translating, so a failed translation is not tried again until the locale
    // changes.
    lastLocale_ = locale;
    auto translated = guarded(welcomeViewModelLog(), QStringLiteral("Translating the story"), [this] {
        const auto& translator = uiTranslatorPod();
        return std::make_optional(
            WelcomeStory::buildPages(compact_, [&translator](const QString& key) { return translator.translate(key); }));
    });
    // An empty result means the translation failed. The same table is then built with a function
    // that returns its key, so page count and pictures stay and only the texts differ.
    pages_ = translated ? std::move(*translated) : WelcomeStory::buildPages(compact_, [](const QString& key) { return key; });
    // Fixes the index for the new item keys. With index 2 on show they run from story_content_0_2
    // to story_content_6_2, and setPages() keeps index 2 without sending pageShown.
    buildIndex_ = currentIndex_;
    controller_.setPages(static_cast<int>(pages_.size()), currentIndex_);
    emit storyPagesChanged();
}

QVariantList WelcomeViewModel::storyPages() const {
    QVariantList out;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        QVariantMap page = pages_[i].toVariant();
        page.insert(QStringLiteral("key"), WelcomeStory::itemKey(static_cast<int>(i), buildIndex_));
        // Compared with buildIndex_ and not currentIndex_, because the list notifies only through
        // storyPagesChanged and must not alter when a page turns. Built at index 2, pages 0 and 1
        // count as shown.
        page.insert(QStringLiteral("shown"), static_cast<int>(i) < buildIndex_);
        out << page;
    }
    return out;
}

QVariantList WelcomeViewModel::fadeOpacities() const {
    QVariantList out;
    for (double o : WelcomeStory::fadeOpacities()) out << o;
    return out;
}

QString WelcomeViewModel::itemKey(int position) const { return WelcomeStory::itemKey(position, buildIndex_); }
double WelcomeViewModel::fadeHeight(double screenHeight) const { return WelcomeStory::fadeHeight(screenHeight); }
double WelcomeViewModel::bottomReserve(double bottomInset) const { return WelcomeStory::bottomReserve(bottomInset, compact_); }

void WelcomeViewModel::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void WelcomeViewModel::setShowLanguageChip(bool show) {
    if (showLanguageChip_ == show) return;
    showLanguageChip_ = show;
    emit showLanguageChipChanged();
}

void WelcomeViewModel::start() {
    // The action runs on by itself; the task object may go.
    auto running = reportFailures(QPointer<WelcomeViewModel>(this));
}

QCoro::Task<void> WelcomeViewModel::handleSubmitPressed() {
    // No wait lies between this test and setBusy(true), so two quick presses cannot both pass.
    if (busy_) co_return;
    setBusy(true);
    // The view model may be destroyed while runStart() waits, so after the wait only self is used,
    // not this.
    QPointer<WelcomeViewModel> self(this);
    std::exception_ptr failure;
    try {
        auto action = runStart(self);
        co_await action;
    } catch (...) {
        // Held back so that busy_ is cleared on failure as well; the rethrow at the end then
        // reaches the awaiting caller.
        failure = std::current_exception();
    }
    if (self) self->setBusy(false);
    if (failure) std::rethrow_exception(failure);
}

void WelcomeViewModel::openSignIn() { appNavigationPod().pushNamed(RouteNames::name(RouteName::signInIntroScreen)); }

void WelcomeViewModel::storyVisible() { controller_.play(); }

void WelcomeViewModel::firstFrameDrawn() {
    if (firstFrameSeen_) return;
    // Set before the coroutine starts, so a repeated call during its wait does not ask the policy
    // again.
    firstFrameSeen_ = true;
    QPointer<WelcomeViewModel> self(this);
    auto running = chooseInterfaceLanguage(self, [self](bool enabled) {
        if (self) self->setShowLanguageChip(enabled);
    });
}

}  // namespace tavirol
