#pragma once
// The rules of the account forms' fields, checked when a form validates: the e-mail field
// (required, a valid address) and the password field (required, 6 to 20 characters, a
// digit, an ASCII letter). A failing rule gives a translation key and its named arguments;
// a passing field gives nothing.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

struct FieldMessage {
    QString key;
    // Named arguments, in the order the English text takes them as positional ones.
    std::vector<std::pair<QString, QString>> namedArgs;

    QStringList positionalArgs() const;
    bool operator==(const FieldMessage&) const = default;
};

namespace AccountFieldRules {

inline constexpr int kPasswordMinLength = 6;
inline constexpr int kPasswordMaxLength = 20;

// None when the text is a valid address (white space anywhere makes it invalid).
std::optional<FieldMessage> emailError(const QString& text);
// With `rules` off every text passes (the log-in form and the new-password form).
std::optional<FieldMessage> passwordError(const QString& text, bool rules = true);

}  // namespace AccountFieldRules

}  // namespace tavirol
