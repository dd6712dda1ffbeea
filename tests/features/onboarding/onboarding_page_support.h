/*
 * Swaps the services behind the onboarding pages for fakes that the test keeps hold of. SetUp
 * hands each fake to its pod before a test body runs, so the view model and the page models meet
 * the same objects that the test reaches through the fixture's members. A test steers them by
 * their plain fields, such as failAdding or healthy, and reads back what reached them from calls,
 * added and ensured. An override made later in a test should come before the page or model that
 * uses it is created.
 */
#pragma once
// The fixture of the onboarding page tests: the onboarding view model on its recording
// fakes (profile and effects, dictionary search, hand-moved timers), the router, the backend
// on loopback for the step reports, and recording page services.
#include "core/navigation/app_navigation.h"
#include "features/onboarding/onboarding_view_model.h"
#include "features/onboarding/pages/onboarding_page_models.h"
#include "fake_onboarding_services.h"
#include "services/account/auth_test_base.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/term_store_ports.h"
#include "support/fake_debounce_timers.h"

namespace tavirol::test {

class RecordingPageServices final : public OnboardingPageServices {
public:
    // One list for all kinds of call, so a test can check their order against each other, as in
    // "light" before "next 0".
    QStringList calls;
    LanguagePair pair = LanguagePair::fromLanguageCodes(QStringLiteral("es-ES"), QStringLiteral("en-US"));
    bool failAdding = false;
    // The shipped order has no placement test; a test puts it in.
    bool placementActive = false;
    std::vector<LearningCourse> added;
    void selectionFeedback() override { calls << QStringLiteral("select"); }
    void lightImpact() override { calls << QStringLiteral("light"); }
    void playPositiveSound() override { calls << QStringLiteral("positive"); }
    QCoro::Task<void> addLearningCourse(LearningCourse course) override {
        // Noted before the failure is thrown, so a failed try shows in calls but not in added. In
        // a coroutine the exception reaches the caller when it awaits the task.
        calls << QStringLiteral("add course");
        if (failAdding) throw AppError(QStringLiteral("the courses could not be pushed"));
        added.push_back(std::move(course));
        co_return;
    }
    LanguagePair currentLanguagePair() const override { return pair; }
    void nextOnboardingStep(int skipCount) override { calls << QStringLiteral("next %1").arg(skipCount); }
    bool placementTestActive() const override { return placementActive; }
};

// The dictionaries as a test wants them: healthy, unhealthy or failing.
class ScriptedDictionaryWords final : public DictionaryWords {
public:
    bool healthy = true;
    bool fail = false;
    std::vector<std::vector<LocaleCode>> ensured;
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) override {
        // Recorded before a possible failure, so ensured counts the failed requests too.
        ensured.push_back(std::move(locales));
        if (fail) throw AppError(QStringLiteral("the dictionary download failed"));
        co_return;
    }
    // The two locales are ignored; one answer serves any pair.
    bool isDictionaryHealthyForPair(const LocaleCode&, const LocaleCode&) override { return healthy; }
};

inline LearningLanguage pageLanguage(const char* code, std::optional<QString> country, const char* name) {
    LearningLanguage l;
    l.languageCode = QString::fromUtf8(code);
    l.countryCode = std::move(country);
    l.name = QString::fromUtf8(name);
    return l;
}

class OnboardingPageTest : public AuthTest {
protected:
    // The base SetUp comes first: backend and auth, used below, are inherited from it.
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
        pages = std::make_shared<RecordingPageServices>();
        onboardingPageServicesPod.overrideWith(pages);
        dictionaries = std::make_shared<ScriptedDictionaryWords>();
        dictionaryWordsPod.overrideWith(dictionaries);
        i18nServicePod().initSync();
        appNavigationPod().setTransitionScale(0);
        auth->setUser(CloudUser{.uid = QStringLiteral("anon-1"), .isAnonymous = true});
        service();
    }
    OnboardingViewModel& vm() { return onboardingPod(); }
    // The step's page on top of the welcome page.
    static void showStep(OnboardingStep step) {
        // ASSERT_TRUE returns from showStep only, not from the test that called it; callers that
        // depend on the page must wait for it themselves.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
        ASSERT_TRUE(appNavigationPod().pushNamed(RouteNames::name(OnboardingSteps::routeName(step))));
    }
    static QString route() { return appNavigationPod().currentRouteNameText(); }

    std::shared_ptr<RecordingOnboardingServices> services;
    std::shared_ptr<ScriptedPickTermsSource> source;
    std::shared_ptr<ManualDebounceTimers> timers;
    std::shared_ptr<RecordingPageServices> pages;
    std::shared_ptr<ScriptedDictionaryWords> dictionaries;
};

}  // namespace tavirol::test
