#pragma once
// What an account screen does with the text of a failed provider request: show a
// translation key as an error toast, or nothing. "cancelled" and "unknown" are silent; a
// text with a full stop is a key; any other text is logged (under the sign-in or the
// link group) and shows nothing. Sign-in also turns "no-user-exists" into the prompt to
// sign up.
#include <QString>
#include <optional>

namespace tavirol {

enum class AuthFailureFlow { appleSignIn, googleSignIn, link };

struct AuthFailureMessage {
    // The key to show; none: nothing is shown.
    std::optional<QString> key;
    // The group and line to log the failure under; none: not logged.
    std::optional<std::pair<QString, QString>> logLine;

    bool operator==(const AuthFailureMessage&) const = default;

    static AuthFailureMessage of(const QString& failureText, AuthFailureFlow flow);
};

// Logs the failure when the message says so and gives the key to show.
std::optional<QString> handleAuthFailure(const QString& failureText, AuthFailureFlow flow);

}  // namespace tavirol
