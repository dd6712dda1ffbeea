#include "services/logger/sensitive_encoder.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <vector>

namespace tavirol {

namespace {

using Replacer = std::function<QString(const QRegularExpressionMatch&)>;

// Replaces every non-overlapping match, left to right.
QString replaceAll(const QString& text, const QRegularExpression& re, const Replacer& replace) {
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    bool any = false;
    while (it.hasNext()) {
        const auto m = it.next();
        any = true;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replace(m);
        last = m.capturedEnd();
    }
    if (!any) return text;
    out += QStringView(text).mid(last);
    return out;
}

constexpr auto CI = QRegularExpression::CaseInsensitiveOption;

const QString kDottedTokenPattern =
    QStringLiteral("(?:[A-Za-z0-9_-]{8,})\\.(?:[A-Za-z0-9_-]{8,})\\.(?:[A-Za-z0-9_-]{8,})");
const QString kLongWordPattern = QStringLiteral("\\b[A-Za-z0-9_-]{50,}\\b");
const QString kEmailPattern = QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");

// Compiled once, at first use.
struct Patterns {
    QRegularExpression authorization{QStringLiteral("\\b(authorization)\\s*:\\s*[^\\r\\n]+"), CI};
    QRegularExpression cookie{QStringLiteral("\\b(cookie)\\s*:\\s*[^\\r\\n]+"), CI};
    std::vector<QRegularExpression> keyValue;
    std::vector<QRegularExpression> jsonPair;
    std::vector<QRegularExpression> dumpPair;
    // The cloud provider's API keys begin with these four characters.
    QRegularExpression cloudApiKey{QStringLiteral("\\bAIza[0-9A-Za-z\\-_]{35,40}\\b")};
    QRegularExpression dottedToken{kDottedTokenPattern};
    QRegularExpression longWord{kLongWordPattern};
    QRegularExpression userDump{QStringLiteral("User\\([^)]+\\)")};
    QRegularExpression email{kEmailPattern};
    QRegularExpression excessRun{QStringLiteral("[*\\x{2022}\\x{00D7}\\x{FFFD}]{25,}")};
    QRegularExpression keepLength{
        QStringLiteral("^(.*?)([A-Za-z0-9+\\/=._-]+?)([^A-Za-z0-9+\\/=._-]*)\\z")};

    Patterns() {
        for (const QString& key : sensitiveKeys()) {
            keyValue.emplace_back(QStringLiteral("(?<![A-Za-z0-9_])(") + QRegularExpression::escape(key) +
                                      QStringLiteral(")(\\s*[:=]\\s*)([\"']?)([^\"'\\s]+)([\"']?)"),
                                  CI);
            jsonPair.emplace_back(QStringLiteral("(\"") + QRegularExpression::escape(key) +
                                      QStringLiteral("\"\\s*:\\s*\")(.*?)(\")"),
                                  CI);
            dumpPair.emplace_back(QStringLiteral("(") + QRegularExpression::escape(key) +
                                      QStringLiteral(")\\s*:\\s*([^,)]*?)(?=\\s*[,)])"),
                                  CI);
        }
        // Compiled up front: each is matched against every message. Every pattern is
        // compiled before the set is published, so no thread ever compiles one that
        // another may be matching.
        for (auto* list : {&keyValue, &jsonPair, &dumpPair}) {
            for (auto& re : *list) re.optimize();
        }
        for (auto* re : {&authorization, &cookie, &cloudApiKey, &dottedToken, &longWord, &userDump, &email,
                         &excessRun, &keepLength}) {
            re->optimize();
        }
    }
};

const Patterns& patterns() {
    static const Patterns p;
    return p;
}

// Which keys may occur in the text: a plain search on a lower-cased copy, which is far
// cheaper than a case-insensitive search. Text with non-ASCII characters may hold case
// variants that only the pattern knows, so there every key counts as possible.
std::vector<bool> keysThatMayOccur(const QString& text) {
    const QStringList& keys = sensitiveKeys();
    std::vector<bool> out(keys.size(), true);
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) return out;
    const QString lowered = text.toLower();
    for (qsizetype k = 0; k < keys.size(); ++k) out[k] = lowered.contains(keys[k].toLower());
    return out;
}

QString valueRule(const QString& value) {
    if (patterns().dottedToken.match(value).hasMatch()) return QStringLiteral("***.***.***");
    if (value.size() < 50) return sensitive_masks::maskKeepingLength(value);
    return sensitive_masks::maskLongToken(value);
}

// A text of one character becomes "*"; a longer one keeps its first character.
QString maskInitial(const QString& s) {
    if (s.isEmpty()) return s;
    if (s.size() == 1) return QStringLiteral("*");
    return s.left(1) + QString(s.size() - 1, QLatin1Char('*'));
}

QString maskSecrets(const QString& text) { return maskedSecretsPod().mask(text); }

}  // namespace

void prepareSensitiveMasking() { patterns(); }

const Pod<MaskedSecrets> maskedSecretsPod([] { return std::make_shared<MaskedSecrets>(); });

void MaskedSecrets::add(const QString& value) {
    if (value.size() < 4) return;
    QMutexLocker lock(&mutex_);
    if (!values_.contains(value)) {
        values_.push_back(value);
        // Longer secrets first, so that one holding another is blotted out whole.
        std::sort(values_.begin(), values_.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }
}

QString MaskedSecrets::mask(QString text) const {
    QMutexLocker lock(&mutex_);
    for (const QString& s : values_) {
        if (text.contains(s)) text.replace(s, QString(s.size(), QLatin1Char('*')));
    }
    return text;
}

const QStringList& sensitiveKeys() {
    static const QStringList keys = {
        QStringLiteral("password"),     QStringLiteral("passwd"),        QStringLiteral("pwd"),
        QStringLiteral("secret"),       QStringLiteral("token"),         QStringLiteral("access_token"),
        QStringLiteral("refresh_token"), QStringLiteral("refreshToken"), QStringLiteral("id_token"),
        QStringLiteral("session_token"), QStringLiteral("session"),      QStringLiteral("auth"),
        QStringLiteral("authorization"), QStringLiteral("apikey"),       QStringLiteral("api_key"),
        QStringLiteral("x-api-key"),    QStringLiteral("client_secret"), QStringLiteral("clientSecret"),
        QStringLiteral("private_key"),  QStringLiteral("privateKey"),    QStringLiteral("credit_card"),
        QStringLiteral("card_number"),  QStringLiteral("cvv"),           QStringLiteral("pin"),
        QStringLiteral("otp"),          QStringLiteral("code"),          QStringLiteral("displayName"),
        QStringLiteral("photoURL"),     QStringLiteral("phoneNumber"),   QStringLiteral("username"),
        QStringLiteral("productIdentifier"),
    };
    return keys;
}

namespace sensitive_masks {

QString maskKeepingLength(const QString& value) {
    const auto m = patterns().keepLength.match(value);
    if (!m.hasMatch()) return QString(value.size(), QLatin1Char('*'));
    return m.captured(1) + QString(m.capturedLength(2), QLatin1Char('*')) + m.captured(3);
}

QString maskLongToken(const QString& value) {
    return value.left(3) + QString(20, QLatin1Char('*')) + value.right(3);
}

QString maskEmail(const QString& email) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at < 0) return maskInitial(email);
    const QString local = email.left(at);
    const QString domain = email.mid(at + 1);
    const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? domain : domain.left(dot);
    const QString top = dot < 0 ? QString() : domain.mid(dot + 1);
    return maskInitial(local) + QLatin1Char('@') + maskInitial(head) + QLatin1Char('.') + top;
}

QString sanitizeUserDump(const QString& dump) {
    QString out = dump;
    const auto mayOccur = keysThatMayOccur(out);
    for (std::size_t k = 0; k < mayOccur.size(); ++k) {
        if (!mayOccur[k]) continue;
        out = replaceAll(out, patterns().dumpPair[k], [](const QRegularExpressionMatch& m) {
            const QString value = m.captured(2).trimmed();
            if (value.isEmpty()) return m.captured(0);
            return m.captured(1) + QStringLiteral(": ") + maskKeepingLength(value);
        });
    }
    out = replaceAll(out, patterns().longWord, [](const auto& m) { return maskLongToken(m.captured(0)); });
    out = replaceAll(out, patterns().email, [](const auto& m) { return maskEmail(m.captured(0)); });
    return out;
}

QString limitExcessiveEncoding(const QString& text) {
    static const QString collapsed = QString(3, QChar(0x2022)) + QStringLiteral("...") + QString(3, QChar(0x2022));
    return replaceAll(text, patterns().excessRun, [](const auto&) { return collapsed; });
}

}  // namespace sensitive_masks

QString sanitizeSensitive(const QString& text) {
    if (text.isEmpty()) return text;
    const Patterns& p = patterns();
    QString s = maskSecrets(text);

    // 1-2. Header lines: the word as written, then ": ******"; the rest of the line goes.
    const auto header = [](const QRegularExpressionMatch& m) { return m.captured(1) + QStringLiteral(": ******"); };
    s = replaceAll(s, p.authorization, header);
    s = replaceAll(s, p.cookie, header);

    // 3. key=value and key: value pairs. A key that does not occur cannot match: the
    // plain search skips most patterns cheaply.
    // Masking keeps every key as written, so one look before step 3 serves steps 3 and 4.
    const auto mayOccur = keysThatMayOccur(s);
    for (std::size_t k = 0; k < mayOccur.size(); ++k) {
        if (!mayOccur[k]) continue;
        s = replaceAll(s, p.keyValue[k], [](const QRegularExpressionMatch& m) {
            return m.captured(1) + m.captured(2) + m.captured(3) + valueRule(m.captured(4)) + m.captured(5);
        });
    }

    // 4. JSON pairs: "key": "value".
    for (std::size_t k = 0; k < mayOccur.size(); ++k) {
        if (!mayOccur[k]) continue;
        s = replaceAll(s, p.jsonPair[k], [](const QRegularExpressionMatch& m) {
            if (m.capturedLength(2) == 0) return m.captured(0);
            return m.captured(1) + valueRule(m.captured(2)) + m.captured(3);
        });
    }

    // 5. Cloud API keys.
    s = replaceAll(s, p.cloudApiKey, [](const auto&) { return QStringLiteral("AIza") + QString(21, QLatin1Char('*')); });
    // 6. Three-part dotted tokens.
    s = replaceAll(s, p.dottedToken, [](const auto&) { return QStringLiteral("***.***.***"); });
    // 7. Words of 50 characters or more.
    s = replaceAll(s, p.longWord, [](const auto& m) { return sensitive_masks::maskLongToken(m.captured(0)); });
    // 8. Dumps of the user object.
    s = replaceAll(s, p.userDump, [](const auto& m) { return sensitive_masks::sanitizeUserDump(m.captured(0)); });
    // 9. E-mail addresses.
    s = replaceAll(s, p.email, [](const auto& m) { return sensitive_masks::maskEmail(m.captured(0)); });
    // 10. Runs of 25 or more mask characters.
    return sensitive_masks::limitExcessiveEncoding(s);
}

}  // namespace tavirol
