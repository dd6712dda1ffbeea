/*
 * Checks a field's text one rule at a time and reports the first rule that fails, so a field has
 * at most one message. The messages hold translation keys rather than text, which leaves the
 * wording and the language to the caller.
 */
#include "features/auth/account_field_rules.h"

#include "shared/extensions/string_ext.h"

namespace tavirol {

// Drops the names and keeps the order of namedArgs, so a rule with several arguments must list
// them in placeholder order.
QStringList FieldMessage::positionalArgs() const {
    QStringList out;
    for (const auto& [name, value] : namedArgs) out << value;
    return out;
}

namespace AccountFieldRules {

std::optional<FieldMessage> emailError(const QString& text) {
    if (text.isEmpty()) return FieldMessage{QStringLiteral("fields.email.required"), {}};
    if (!StringExt::isValidEmail(text)) return FieldMessage{QStringLiteral("fields.email.invalid"), {}};
    return std::nullopt;
}

std::optional<FieldMessage> passwordError(const QString& text, bool rules) {
    if (!rules) return std::nullopt;
    if (text.isEmpty()) return FieldMessage{QStringLiteral("fields.password.required"), {}};
    // Both limits are inclusive: 6 and 20 pass, 5 and 21 fail. size() counts UTF-16 units, so most
    // emoji count as two.
    if (text.size() < kPasswordMinLength || text.size() > kPasswordMaxLength) {
        return FieldMessage{QStringLiteral("fields.password.invalidLength"),
                            {{QStringLiteral("min"), QString::number(kPasswordMinLength)}}};
    }
    if (!StringExt::hasNumbers(text)) return FieldMessage{QStringLiteral("fields.password.shouldContainNumbers"), {}};
    if (!StringExt::hasLetters(text)) return FieldMessage{QStringLiteral("fields.password.shouldContainLetters"), {}};
    return std::nullopt;
}

}  // namespace AccountFieldRules

}  // namespace tavirol
