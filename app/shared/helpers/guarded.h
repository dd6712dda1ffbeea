#pragma once
// Guards for the functions QML calls: Q_INVOKABLEs, property accessors, slots and the
// constructors of QML types. An exception that reaches the QML engine ends the application,
// so such a function runs the part that can throw (a service reached through its provider,
// a repository, the object database, a JSON reader, ...) through `guarded`: a failure is
// logged with the AppError key, and the function gives a fallback instead. A view model
// with an error state passes a sink that receives the key (errorKeyOf).
//
//     enabled_ = guarded(log_, QStringLiteral("Reading the guide switch"), [] { return settings.enabled(); }, false);
//     guarded(log_, QStringLiteral("Deleting the term"), [&] { remove(); }, [this](const QString& key) { setErrorKey(key); });
#include "base/errors/app_error.h"
#include "services/logger/logger_service.h"

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavirol {

// Receives the translation key of a failure.
using ErrorKeySink = std::function<void(const QString& key)>;

namespace guarded_detail {
// Logs that `what` failed, with the key; then gives the key to `onError`, if any.
inline void report(const DevLogger& log, const QString& what, const QString& key, const std::optional<LogError>& error,
                   const ErrorKeySink& onError) {
    log.error(QStringLiteral("%1 failed [%2]").arg(what, key), error);
    if (!onError) return;
    try {
        onError(key);
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Showing the failure of %1 failed").arg(what), LogError(e));
    } catch (...) {
        log.error(QStringLiteral("Showing the failure of %1 failed").arg(what));
    }
}
}  // namespace guarded_detail

// Runs `body`; whatever it throws is logged (and given to `onError`). True when it completed.
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&>>
bool guarded(const DevLogger& log, const QString& what, F&& body, const ErrorKeySink& onError = {}) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        guarded_detail::report(log, what, errorKeyOf(e), LogError(e), onError);
    } catch (...) {
        guarded_detail::report(log, what, AppError::kUnknownKey, std::nullopt, onError);
    }
    return false;
}

// Runs `body` and gives its value; when it throws, logs the failure (and gives the key to
// `onError`) and gives `fallback`.
template <class F, class R = std::invoke_result_t<F&>>
    requires(!std::is_void_v<R>)
R guarded(const DevLogger& log, const QString& what, F&& body, std::type_identity_t<R> fallback = R{},
          const ErrorKeySink& onError = {}) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        guarded_detail::report(log, what, errorKeyOf(e), LogError(e), onError);
    } catch (...) {
        guarded_detail::report(log, what, AppError::kUnknownKey, std::nullopt, onError);
    }
    return fallback;
}

}  // namespace tavirol
