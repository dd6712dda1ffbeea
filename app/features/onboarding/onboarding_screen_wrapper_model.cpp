/*
 * Holds what the frame around an onboarding page shows and runs its submit and back flows. Setters
 * store a value and emit `changed`; colour roles and progress are worked out from the content type
 * and the route name at each read. submit marks the model busy and detaches runSubmit, which asks
 * the page first and then moves the onboarding to its next step unless the answer is false. The
 * back methods combine the page's callbacks with the navigation. The busy flag keeps a second
 * submit out and silences onBackPressed during a back gesture.
 */
#include "features/onboarding/onboarding_screen_wrapper_model.h"

#include "core/navigation/app_navigation.h"
#include "features/onboarding/onboarding_step_table.h"
#include "features/onboarding/onboarding_view_model.h"
#include "services/firebase/cloud_support.h"
#include "shared/extensions/device_size.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

// The match is exact and case-sensitive; every other name, such as "Black" or an empty one,
// becomes surface.
OnboardingScreenContentWrapperType contentWrapperTypeFromName(const QString& name) {
    if (name == QLatin1String("primary")) return OnboardingScreenContentWrapperType::primary;
    if (name == QLatin1String("surfaceContainerHighest")) return OnboardingScreenContentWrapperType::surfaceContainerHighest;
    if (name == QLatin1String("black")) return OnboardingScreenContentWrapperType::black;
    return OnboardingScreenContentWrapperType::surface;
}

OnboardingScreenWrapperModel::OnboardingScreenWrapperModel(QObject* parent) : QObject(parent) {}
OnboardingScreenWrapperModel::~OnboardingScreenWrapperModel() = default;

QString OnboardingScreenWrapperModel::contentType() const {
    switch (type_) {
    case OnboardingScreenContentWrapperType::surface: return QStringLiteral("surface");
    case OnboardingScreenContentWrapperType::primary: return QStringLiteral("primary");
    case OnboardingScreenContentWrapperType::surfaceContainerHighest: return QStringLiteral("surfaceContainerHighest");
    case OnboardingScreenContentWrapperType::black: return QStringLiteral("black");
    }
    // Reached only by a value outside the enumerators, and gives the same fallback as
    // contentTypeWrapper names that are unknown.
    return QStringLiteral("surface");
}

void OnboardingScreenWrapperModel::setContentType(const QString& name) {
    // An unknown name is stored as surface, so contentType can read back another name than the one
    // set.
    type_ = contentWrapperTypeFromName(name);
    emit changed();
}

void OnboardingScreenWrapperModel::setRouteName(const QString& name) {
    if (routeName_ == name) return;
    routeName_ = name;
    emit changed();
}

void OnboardingScreenWrapperModel::setShowBackButton(bool show) {
    if (showBackButton_ == show) return;
    showBackButton_ = show;
    emit changed();
}

// Stored unchecked: whether the value is callable is tested when it is used, so setting undefined
// or null removes the callback.
void OnboardingScreenWrapperModel::setOnSubmit(const QJSValue& v) {
    onSubmit_ = v;
    emit changed();
}
void OnboardingScreenWrapperModel::setBeforeSubmit(const QJSValue& v) {
    beforeSubmit_ = v;
    emit changed();
}
void OnboardingScreenWrapperModel::setOnBack(const QJSValue& v) {
    onBack_ = v;
    emit changed();
}
void OnboardingScreenWrapperModel::setOnBackPressed(const QJSValue& v) {
    onBackPressed_ = v;
    emit changed();
}
void OnboardingScreenWrapperModel::setSubmitAction(QObject* action) {
    // The cast gives null for an object of another type, and runSubmit then uses the script
    // callbacks instead.
    submitAction_ = qobject_cast<OnboardingSubmitAction*>(action);
    emit changed();
}

int OnboardingScreenWrapperModel::progressValue() const { return OnboardingSteps::getProgressBarValues(routeName_).first; }
int OnboardingScreenWrapperModel::progressTotal() const { return OnboardingSteps::getProgressBarValues(routeName_).second; }

QString OnboardingScreenWrapperModel::backgroundRole() const {
    switch (type_) {
    case OnboardingScreenContentWrapperType::primary: return QStringLiteral("primary");
    case OnboardingScreenContentWrapperType::surfaceContainerHighest: return QStringLiteral("surfaceContainerHighest");
    // Black has no role of its own: it takes onSurface as background, and foregroundRole pairs
    // that with onPrimary. Change the two together or the text may lose its contrast.
    case OnboardingScreenContentWrapperType::black: return QStringLiteral("onSurface");
    case OnboardingScreenContentWrapperType::surface: break;
    }
    return QStringLiteral("surface");
}

QString OnboardingScreenWrapperModel::foregroundRole() const {
    switch (type_) {
    case OnboardingScreenContentWrapperType::primary:
    case OnboardingScreenContentWrapperType::black: return QStringLiteral("onPrimary");
    default: return QStringLiteral("onSurface");
    }
}

// On a primary background a primary accent would not show, so there the accent equals the
// foreground.
QString OnboardingScreenWrapperModel::accentRole() const {
    switch (type_) {
    case OnboardingScreenContentWrapperType::primary:
    case OnboardingScreenContentWrapperType::black: return QStringLiteral("onPrimary");
    default: return QStringLiteral("primary");
    }
}

// Follows foregroundRole, as statusBarStyle does, so a new content type is sorted in one place.
// Black gives an onPrimary button and a light status bar, surface an onBackground button and a
// dark one.
QString OnboardingScreenWrapperModel::backButtonType() const {
    return foregroundRole() == QLatin1String("onPrimary") ? QStringLiteral("onPrimary") : QStringLiteral("onBackground");
}

QString OnboardingScreenWrapperModel::statusBarStyle() const {
    return foregroundRole() == QLatin1String("onPrimary") ? QStringLiteral("light") : QStringLiteral("dark");
}

double OnboardingScreenWrapperModel::bottomPadding() const {
    // The 32.0 is the fallback for a failed reading, so the layout still gets a usable number.
    return guarded(log_, QStringLiteral("Reading the screen size"), [] { return deviceSizePod().screenContentMainBottomPadding(); }, 32.0);
}

void OnboardingScreenWrapperModel::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit changed();
}

void OnboardingScreenWrapperModel::call(QJSValue& action, const QString& what) {
    // A callback that was not set is no error. A script exception comes back as an error value,
    // which is logged here and goes no further.
    if (!action.isCallable()) return;
    const QJSValue result = action.call();
    if (result.isError()) log_.warning(what + QStringLiteral(" failed: ") + result.toString());
}

void OnboardingScreenWrapperModel::submit() {
    if (busy_) return;
    // Busy at once, so a second tap in the same frame meets a disabled button.
    setBusy(true);
    cloud_support::startDetached(runSubmit(), log_, QStringLiteral("The onboarding submit failed"));
}

QCoro::Task<void> OnboardingScreenWrapperModel::runSubmit() {
    // The page can be destroyed during any wait below, so `self` is tested before members are used
    // again.
    QPointer<OnboardingScreenWrapperModel> self(this);
    setBusy(true);
    // Counts each run, including those that fail or are answered with false. setBusy(true) is
    // silent after submit, so the count needs its own signal.
    ++submitCount_;
    emit changed();
    QPointer<OnboardingSubmitAction> action = submitAction_;
    // Keeps the exception until busy is cleared; otherwise a failed submit would leave the button
    // disabled.
    std::exception_ptr failure;
    try {
        // beforeSubmit: its failure is ignored.
        try {
            // A submit action takes precedence over the script callbacks. If it is destroyed while
            // beforeSubmit runs, the check further down finds null and turns to onSubmit_.
            if (action) {
                auto before = action->beforeSubmit();
                co_await before;
            } else {
                call(beforeSubmit_, QStringLiteral("beforeSubmit"));
            }
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("beforeSubmit failed"), LogError(e));
        }
        if (!self) co_return;
        std::optional<bool> answer;
        if (action) {
            auto submitting = action->onSubmit();
            answer = co_await submitting;
        } else if (onSubmit_.isCallable()) {
            const QJSValue result = onSubmit_.call();
            // Not done through call(), which would only log the error: throwing skips the move to
            // the next step.
            if (result.isError()) throw AppError(QStringLiteral("onSubmit failed: ") + result.toString());
            if (result.isBool()) answer = result.toBool();
        }
        if (!self) co_return;
        // Only an explicit false keeps the user on the page. No handler, or a script result that
        // is not a boolean, such as undefined or 0, leaves the answer empty and counts as true.
        if (answer.value_or(true)) {
            auto onboarding = onboardingPod.get();
            // Leaving the mascot introduction asks for the tracking consent first.
            if (OnboardingSteps::fromRouteName(routeName_) == OnboardingStep::mascotIntro) {
                auto consent = onboarding->requestTrackingConsentForAttribution();
                co_await consent;
                // If the page went away during the consent question, the step stays where it is.
                if (!self) co_return;
            }
            auto moving = onboarding->nextOnboardingStep();
            co_await moving;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) self->setBusy(false);
    // Passes the failure on to the detached start, which has the log line for it.
    if (failure) std::rethrow_exception(failure);
}

void OnboardingScreenWrapperModel::backButtonPressed() {
    guarded(log_, QStringLiteral("Going back"), [this] {
        // onBackPressed replaces the navigation, whereas onBack merely precedes it. A script error
        // in onBack is logged and the page is still left.
        if (onBackPressed_.isCallable()) {
            call(onBackPressed_, QStringLiteral("onBackPressed"));
            return;
        }
        call(onBack_, QStringLiteral("onBack"));
        appNavigationPod().goBack();
    });
}

bool OnboardingScreenWrapperModel::backGesture() {
    return guarded(log_, QStringLiteral("The back gesture"), [this] {
        if (backGestureAllowed()) {
            call(onBack_, QStringLiteral("onBack"));
            return appNavigationPod().pop();
        }
        // The gesture was refused, so nothing is popped, but the page's own handler may still
        // react unless a submit is running.
        if (onBackPressed_.isCallable() && !busy_) call(onBackPressed_, QStringLiteral("onBackPressed"));
        return false;
    }, false);
}

// Runs onBack without navigating. backGesture already calls onBack itself, so using both for one
// gesture would run it twice.
void OnboardingScreenWrapperModel::poppedByGesture() {
    guarded(log_, QStringLiteral("Leaving the page"), [this] { call(onBack_, QStringLiteral("onBack")); });
}

}  // namespace tavirol
