/*
 * Sorts errors by how much harm they do and answers each kind differently. A QML warning becomes a
 * FrameworkError with a library label, and that label, in one case with the text, decides whether
 * it is only logged or also recorded as a crash and followed by a return to the auth-check route.
 * ResetLoopGuard limits how often that return happens, so that an error raised by the new page
 * does not cause an endless chain of resets. Platform errors are logged and recorded but do not
 * move the navigation.
 */
#include "features/app/global_error_handler.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "platform/crash_reporter.h"
#include "services/firebase/cloud_support.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QTimer>

namespace tavirol {

const Pod<GlobalErrorHandler> globalErrorHandlerPod([] { return std::make_shared<GlobalErrorHandler>(); });

bool frameworkErrorResetsNavigation(const QString& library, const QString& text) {
    if (library == framework_library::imageResourceService) return false;
    if (frameworkErrorIsRecoverableScriptError(library)) return false;
    // This text is the prefix that frameworkErrorFromQml() puts on binding and polish loops. The
    // two strings must stay equal, or such loops would begin to reset the navigation.
    if (library == framework_library::renderingLibrary && text.contains(QStringLiteral("A RenderFlex overflowed")))
        return false;
    return true;
}

bool frameworkErrorIsRecoverableScriptError(const QString& library) {
    return library == framework_library::scriptEvaluation;
}

FrameworkError frameworkErrorFromQml(const QQmlError& error) {
    const QString text = error.toString();
    // The marks are matched against the description because toString() puts the location in front,
    // which would defeat the startsWith() test below.
    const QString description = error.description();
    static const QStringList imageMarks = {QStringLiteral("QML Image:"), QStringLiteral("QML AnimatedImage:"),
                                           QStringLiteral("QML BorderImage:"), QStringLiteral("Cannot open: "),
                                           QStringLiteral("Error decoding"), QStringLiteral("LottieAnimation")};
    for (const auto& mark : imageMarks) {
        if (description.contains(mark)) return {framework_library::imageResourceService, text, {}};
    }
    if (description.contains(QStringLiteral("Binding loop detected")) ||
        description.contains(QStringLiteral("polish() loop"))) {
        return {framework_library::renderingLibrary, QStringLiteral("A RenderFlex overflowed: ") + text, {}};
    }
    // What the engine reports when a binding or a handler hits a script error: the binding
    // keeps its last value, the handler stops; the items and the screen stay. An error that
    // the code throws itself ("Error: ...") is not among them.
    static const QStringList scriptMarks = {QStringLiteral("TypeError: "), QStringLiteral("ReferenceError: "),
                                            QStringLiteral("RangeError: "), QStringLiteral("URIError: "),
                                            QStringLiteral("Unable to assign ")};
    for (const auto& mark : scriptMarks) {
        // Only the start counts. "TypeError: x is null" is a script error and gets a warning,
        // while "Error: TypeError: x" falls through to the widgets library and leads to a reset.
        if (description.startsWith(mark)) return {framework_library::scriptEvaluation, text, {}};
    }
    return {framework_library::widgetsLibrary, text, {}};
}

bool ResetLoopGuard::tryBegin(Instant now) {
    if (pending_) return false;
    // The gap is measured from the start of the last accepted reset, and refused attempts do not
    // extend it. With a gap of 5 s and a reset begun at 10 s, a try at 14.9 s is refused
    // (4,900,000 is below 5,000,000) and one at 15 s is accepted, provided the first has finished.
    if (last_ && now.micros - last_->micros < std::chrono::duration_cast<std::chrono::microseconds>(gap_).count())
        return false;
    pending_ = true;
    last_ = now;
    return true;
}

GlobalErrorHandler::GlobalErrorHandler() = default;

void GlobalErrorHandler::install(QQmlEngine* engine) {
    // A second install on the same engine would connect the signal twice and handle each warning
    // twice.
    if (!engine || installedOn_ == engine) return;
    installedOn_ = engine;
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        for (const auto& e : errors) handleFrameworkError(frameworkErrorFromQml(e));
    });
    connect(engine, &QObject::destroyed, this, [this, engine] {
        // The comparison keeps the end of an older engine from clearing the entry of a newer one.
        if (installedOn_ == engine) installedOn_ = nullptr;
    });
}

QString GlobalErrorHandler::pageName() {
    // An error that comes before navigation has been created is reported with an empty page name.
    if (!appNavigationPod.isCreated()) return {};
    return appNavigationPod().lastRouteName();
}

QString GlobalErrorHandler::userIdentity() {
    const auto uid = currentUserPod().uid();
    return uid ? *uid : QStringLiteral("unknown");
}

void GlobalErrorHandler::record(const QString& error, const QString& stack, const QString& reason) {
    CrashReport report;
    report.error = error;
    report.stackTrace = stack;
    report.reason = reason;
    report.information = {QStringLiteral("uid: ") + userIdentity(), QStringLiteral("page: ") + pageName()};
    report.fatal = true;
    try {
        cloud_support::startDetached(crashReporterPod().recordError(std::move(report)), log_,
                                     QStringLiteral("Could not record the error"));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Could not record the error"), e);
    }
}

void GlobalErrorHandler::handleFrameworkError(const FrameworkError& error) {
    const QString text = QStringLiteral("framework error! Library: \"") + error.library +
                         QStringLiteral("\" Screen: \"") + pageName() + QStringLiteral("\"");
    if (frameworkErrorIsRecoverableScriptError(error.library)) {
        log_.warning(QStringLiteral("recoverable ") + text, error.text);
        return;
    }
    if (!frameworkErrorResetsNavigation(error.library, error.text)) {
        log_.debug(QStringLiteral("ignored recoverable ") + text);
        return;
    }
    log_.wtf(text, error.text, error.stack);
    record(error.text, error.stack, text);
    // Comes after the record, so the report names the page where the error happened and not the
    // one the reset leads to.
    scheduleReset();
}

void GlobalErrorHandler::handlePlatformError(const QString& error, const QString& stack) {
    const QString text = QStringLiteral("platform error! Screen: \"") + pageName() + QStringLiteral("\"");
    log_.wtf(text, error, stack);
    record(error, stack, text);
}

void GlobalErrorHandler::scheduleReset() {
    // When three errors arrive in one batch, all three are recorded but only the first schedules a
    // reset.
    if (!guard_.tryBegin(clockPod().now())) {
        log_.info(QStringLiteral("Navigation reset skipped: one was made in the last 5 seconds or is pending"));
        return;
    }
    // The zero timer puts the navigation off until control is back in the event loop, after the
    // engine has finished delivering its warnings. The guard stays pending until goNamed()
    // returns, so errors raised during the move do not schedule another.
    QTimer::singleShot(0, this, [this] {
        appNavigationPod().goNamed(RouteNames::name(RouteName::authCheck));
        guard_.finish();
        emit navigationReset();
    });
}

}  // namespace tavirol
