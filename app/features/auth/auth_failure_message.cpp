/*
 * Turns the text of a failed provider request into a key to show, a line to log, or neither. The
 * decision in AuthFailureMessage::of has no side effects; handleAuthFailure does the logging and
 * hands the key back to the caller.
 */
#include "features/auth/auth_failure_message.h"

#include "services/logger/logger_service.h"

namespace tavirol {

AuthFailureMessage AuthFailureMessage::of(const QString& text, AuthFailureFlow flow) {
    if (text == QLatin1String("cancelled") || text == QLatin1String("unknown")) return {};
    // Without this test the text would reach the log lines below, as it still does for a link:
    // "Account link error: no-user-exists".
    if (flow != AuthFailureFlow::link && text == QLatin1String("no-user-exists"))
        return {QStringLiteral("auth_pages.toast.newUserSignUpPrompt"), std::nullopt};
    if (text.contains(QLatin1Char('.'))) return {text, std::nullopt};
    switch (flow) {
    case AuthFailureFlow::appleSignIn: return {std::nullopt, std::pair{QStringLiteral("signin"), QStringLiteral("Apple signin error: ") + text}};
    case AuthFailureFlow::googleSignIn: return {std::nullopt, std::pair{QStringLiteral("signin"), QStringLiteral("Google signin error: ") + text}};
    case AuthFailureFlow::link: break;
    }
    return {std::nullopt, std::pair{QStringLiteral("link-account"), QStringLiteral("Account link error: ") + text}};
}

std::optional<QString> handleAuthFailure(const QString& failureText, AuthFailureFlow flow) {
    const auto message = AuthFailureMessage::of(failureText, flow);
    if (message.logLine) DevLogger(message.logLine->first).error(message.logLine->second);
    return message.key;
}

}  // namespace tavirol
