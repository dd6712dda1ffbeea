#pragma once
// GlobalErrorHandler: what happens to errors that nothing else handled.
//
// - Framework errors (reported by the view layer while building, laying out or drawing a
//   screen): a pure classifier decides whether the error resets navigation. Image-loading
//   errors and layout overflows never do and are only noted at debug level. A script error
//   in a QML binding or handler (a TypeError, a ReferenceError, a value that cannot be
//   assigned) never does either: the engine leaves the property as it was and the screen
//   goes on, so it is logged as a warning and nothing more. Every other one (a screen or
//   component that cannot be made, an error the code throws on purpose, ...) is logged at
//   the highest level, recorded in the crash reports as fatal with "uid: " and "page: "
//   lines, and, in a later turn of the event loop, sends the user to "authCheck".
// - Platform errors (asynchronous failures nothing caught): logged and recorded the same
//   way, "platform error! Screen: \"<page>\""; navigation does not change.
//
// A screen that fails at every build would bounce authCheck → home → error for ever; the
// reset guard allows at most one jump per 5 seconds and none while one is pending. Errors
// inside that window are still logged and recorded. Logs go to "UNHANDLED".
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QQmlEngine;
class QQmlError;

namespace tavirol {

// The view layer's names of the libraries that report errors.
namespace framework_library {
inline const QString imageResourceService = QStringLiteral("image resource service");
inline const QString renderingLibrary = QStringLiteral("rendering library");
inline const QString widgetsLibrary = QStringLiteral("widgets library");
// The QML engine, for a script error while it evaluated a binding or ran a handler.
inline const QString scriptEvaluation = QStringLiteral("script evaluation");
}  // namespace framework_library

struct FrameworkError {
    QString library;
    QString text;
    QString stack;
};

// Whether a framework error sends the user back through "authCheck".
bool frameworkErrorResetsNavigation(const QString& library, const QString& text);

// Whether the error is recovered from where it happened and is only worth a warning.
bool frameworkErrorIsRecoverableScriptError(const QString& library);

// How a QML engine warning reads as a framework error: failures to load a picture come
// from the image resource service; layout loops (the view layer's overflow) from the
// rendering library, as an overflow; script errors of bindings and handlers from the script
// evaluation; everything else from the widgets library.
FrameworkError frameworkErrorFromQml(const QQmlError& error);

// At most one reset per gap, none while one is pending.
class ResetLoopGuard {
public:
    explicit ResetLoopGuard(std::chrono::milliseconds minimumGap = std::chrono::seconds(5)) : gap_(minimumGap) {}
    // True when a reset may start now; it is then pending until finish().
    bool tryBegin(Instant now);
    void finish() { pending_ = false; }
    bool isPending() const { return pending_; }

private:
    std::chrono::milliseconds gap_;
    bool pending_ = false;
    std::optional<Instant> last_;
};

class GlobalErrorHandler : public QObject {
    Q_OBJECT
public:
    GlobalErrorHandler();

    // Routes the engine's warnings to handleFrameworkError; once per engine.
    void install(QQmlEngine* engine);

    void handleFrameworkError(const FrameworkError& error);
    // Reports a failure as handled: the process goes on.
    void handlePlatformError(const QString& error, const QString& stack = {});

    // The name of the last page of the root navigator ("" when none).
    static QString pageName();
    // The signed-in user's uid, or "unknown".
    static QString userIdentity();

    ResetLoopGuard& resetGuard() { return guard_; }

signals:
    // A jump to "authCheck" was made.
    void navigationReset();

private:
    void record(const QString& error, const QString& stack, const QString& reason);
    void scheduleReset();

    DevLogger log_{QStringLiteral("UNHANDLED")};
    ResetLoopGuard guard_;
    QObject* installedOn_ = nullptr;
};

extern const Pod<GlobalErrorHandler> globalErrorHandlerPod;

}  // namespace tavirol
