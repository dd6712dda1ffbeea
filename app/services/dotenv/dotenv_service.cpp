/*
 * Parses the environment text into names and values and serves them from a table guarded by a
 * mutex. loadSync() empties the table, reads the file and passes its text to loadFromText(), which
 * parses it, fills the table, masks the anonymous key and last checks the required variables;
 * load() wraps the same work in a task. parseDotenv() goes from top to bottom, so a reference sees
 * just the variables defined above it. Before loading, get() throws while getBool() gives no
 * value.
 */
#include "services/dotenv/dotenv_service.h"

#include "platform/host_assets.h"
#include "services/logger/sensitive_encoder.h"

#include <QFile>
#include <algorithm>

namespace tavirol {

// ---- variables ----

const std::vector<DotenvVariable>& DotenvVariables::all() {
    // Hand-written list: a new enumerator has to be added here as well, or keys() and the check
    // for required variables pass over it.
    static const std::vector<DotenvVariable> values = {
        DotenvVariable::privacyPolicyUrl, DotenvVariable::tosUrl,
        DotenvVariable::apiUrl,           DotenvVariable::apiAnonKey,
        DotenvVariable::debugDisableSupabase, DotenvVariable::publicApiUrl,
        DotenvVariable::publicDeckLinkUrl,
    };
    return values;
}

QString DotenvVariables::name(DotenvVariable v) {
    switch (v) {
    case DotenvVariable::privacyPolicyUrl: return QStringLiteral("PRIVACY_POLICY_URL");
    case DotenvVariable::tosUrl: return QStringLiteral("TOS_URL");
    case DotenvVariable::apiUrl: return QStringLiteral("API_URL");
    case DotenvVariable::apiAnonKey: return QStringLiteral("API_ANON_KEY");
    case DotenvVariable::debugDisableSupabase: return QStringLiteral("DEBUG_DISABLE_SUPABASE");
    case DotenvVariable::publicApiUrl: return QStringLiteral("TAVIROL_API_URL");
    case DotenvVariable::publicDeckLinkUrl: return QStringLiteral("PUBLIC_DECK_LINK_URL");
    }
    return {};
}

QStringList DotenvVariables::keys() {
    QStringList out;
    for (auto v : all()) out << name(v);
    return out;
}

bool DotenvVariables::isRequired(DotenvVariable v) {
    // Of the seven variables five are required. A new one is required by default unless its name
    // starts with "DEBUG_".
    return !name(v).startsWith(QStringLiteral("DEBUG_")) && v != DotenvVariable::publicDeckLinkUrl;
}

QString DotenvVariables::toString(DotenvVariable v) {
    switch (v) {
    case DotenvVariable::privacyPolicyUrl: return QStringLiteral("DotenvVariable.privacyPolicyUrl");
    case DotenvVariable::tosUrl: return QStringLiteral("DotenvVariable.tosUrl");
    case DotenvVariable::apiUrl: return QStringLiteral("DotenvVariable.apiUrl");
    case DotenvVariable::apiAnonKey: return QStringLiteral("DotenvVariable.apiAnonKey");
    case DotenvVariable::debugDisableSupabase: return QStringLiteral("DotenvVariable.debugDisableSupabase");
    case DotenvVariable::publicApiUrl: return QStringLiteral("DotenvVariable.publicApiUrl");
    case DotenvVariable::publicDeckLinkUrl: return QStringLiteral("DotenvVariable.publicDeckLinkUrl");
    }
    return {};
}

// ---- errors ----

DotenvFileNotFoundError::DotenvFileNotFoundError(const QString& path)
    : DotenvError("Environment file not found: " + path.toStdString()) {}
DotenvEmptyFileError::DotenvEmptyFileError(const QString& path)
    : DotenvError("Environment file is empty: " + path.toStdString()) {}
DotenvNotInitializedError::DotenvNotInitializedError()
    : DotenvError("Environment file not loaded: DotenvService.load() has not completed") {}
DotenvMissingVariablesError::DotenvMissingVariablesError() : DotenvError("Missing required environment variables") {}

// ---- parser ----

namespace {

// The limit of 128 keeps names to ASCII, as QChar's own tests also accept letters and digits of
// other scripts.
bool isNameStart(QChar c) { return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter()); }
bool isNameChar(QChar c) { return isNameStart(c) || (c.unicode() < 128 && c.isDigit()); }

// Replaces "$NAME" and "${NAME}" by the value of a variable defined earlier in the file;
// "\$" stands for a literal "$".
QString substitute(const QString& value, const QHash<QString, QString>& known) {
    // One pass from left to right; inserted text is not scanned again. With HOST defined as "a",
    // "x${HOST}y" meets "$" at 1, reads the name from 3 up to the brace at 7, and goes on at 8,
    // giving "xay".
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char('$')) {
            out += QLatin1Char('$');
            ++i;
            continue;
        }
        if (c != QLatin1Char('$') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        const bool braced = value[j] == QLatin1Char('{');
        if (braced) ++j;
        const qsizetype start = j;
        if (j < value.size() && isNameStart(value[j])) {
            while (j < value.size() && isNameChar(value[j])) ++j;
        }
        // Covers "$5" and an unclosed "${A": just the "$" is copied here, and the characters after
        // it follow as plain text.
        if (j == start || (braced && (j >= value.size() || value[j] != QLatin1Char('}')))) {
            out += c;  // not a reference
            continue;
        }
        // An unknown name yields an empty string, so the reference vanishes from the value.
        out += known.value(value.mid(start, j - start));
        // The loop adds one afterwards: a braced reference ends on its brace, a plain one on the
        // last character of its name.
        i = braced ? j : j - 1;
    }
    return out;
}

QString unescapeDoubleQuoted(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Handles a pair as a unit, so an escaped backslash followed by "n" gives a backslash and
        // an "n", not a line break. Other pairs keep their backslash, which lets "\$" reach
        // substitute() intact.
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('"') || n == QLatin1Char('\\')) { out += n; ++i; continue; }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

std::vector<std::pair<QString, QString>> parseDotenv(const QString& text) {
    std::vector<std::pair<QString, QString>> result;
    QHash<QString, QString> known;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QStringLiteral("export "))) line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" and lines that start with it; malformed lines are skipped
        // without an error.
        if (eq <= 0) continue;
        const QString name = line.left(eq).trimmed();
        // A dot is allowed in a defined name but ends a reference: "$a.b" is the value of "a"
        // followed by ".b".
        if (name.isEmpty() || !isNameStart(name[0]) ||
            !std::all_of(name.begin(), name.end(), [](QChar c) { return isNameChar(c) || c == QLatin1Char('.'); })) {
            continue;
        }
        QString raw = line.mid(eq + 1).trimmed();
        QString value;
        const QChar q = raw.isEmpty() ? QChar() : raw[0];
        // A quote with no second one after it is not treated as quoting; the value is then read as
        // unquoted and keeps the quote character.
        if ((q == QLatin1Char('\'') || q == QLatin1Char('"')) && raw.indexOf(q, 1) > 0) {
            // Quoted: up to the closing quote (an escaped double quote does not close).
            qsizetype end = 1;
            for (; end < raw.size(); ++end) {
                if (q == QLatin1Char('"') && raw[end] == QLatin1Char('\\')) { ++end; continue; }
                if (raw[end] == q) break;
            }
            // What follows the closing quote is ignored, so a quoted "a b" with a comment behind
            // it gives "a b".
            const QString inner = raw.mid(1, end - 1);
            // Single quotes keep the text verbatim. In double quotes the escapes are resolved
            // first and the references after them.
            value = q == QLatin1Char('\'') ? inner : substitute(unescapeDoubleQuoted(inner), known);
        } else {
            // Unquoted: a " #" starts a comment.
            const qsizetype hash = raw.indexOf(QStringLiteral(" #"));
            // A "#" without a space before it belongs to the value: "a#b #c" is cut at index 3 and
            // leaves "a#b".
            if (hash >= 0) raw = raw.left(hash).trimmed();
            value = substitute(raw, known);
        }
        // Recorded after the substitution, so a variable can build on its earlier value: "A=1" and
        // then "A=${A}2" gives "12".
        known.insert(name, value);
        auto it = std::find_if(result.begin(), result.end(), [&](const auto& p) { return p.first == name; });
        // A repeated name takes the last value but keeps its first position in the result.
        if (it != result.end()) it->second = value; else result.emplace_back(name, value);
    }
    return result;
}

// ---- service ----

const Pod<DotenvService> dotenvServicePod([] { return std::make_shared<DotenvService>(); });

QString DotenvService::defaultFilePath() { return hostAssetsPod().path(QStringLiteral(".env")); }

void DotenvService::forget() {
    QMutexLocker lock(&mutex_);
    values_.clear();
    loaded_ = false;
}

void DotenvService::loadFromText(const QString& text) {
    const auto parsed = parseDotenv(text);
    {
        // The lock ends with this block because get(), called below, takes the same non-recursive
        // mutex and would otherwise deadlock.
        QMutexLocker lock(&mutex_);
        values_.clear();
        for (const auto& [k, v] : parsed) values_.insert(k, v);
        loaded_ = true;
    }
    // The anonymous key must never reach the log, whatever a caller writes.
    for (const auto& [k, v] : parsed) {
        // Done before the required check, so the key is masked even when that check throws.
        if (k == DotenvVariables::name(DotenvVariable::apiAnonKey)) maskedSecretsPod().add(v);
    }
    for (auto v : DotenvVariables::all()) {
        if (DotenvVariables::isRequired(v) && get(v).isEmpty()) throw DotenvMissingVariablesError();
    }
}

void DotenvService::loadSync(const QString& filePath) {
    // Clearing first means that a missing or empty file leaves the service not loaded instead of
    // serving older values.
    forget();
    const QString path = filePath.isEmpty() ? defaultFilePath() : filePath;
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) throw DotenvFileNotFoundError(path);
    const QString text = QString::fromUtf8(f.readAll());
    // Text of blanks alone counts as empty. A file with nothing but comments gets past this and
    // fails on the required variables.
    if (text.trimmed().isEmpty()) throw DotenvEmptyFileError(path);
    loadFromText(text);
}

QCoro::Task<void> DotenvService::load(QString filePath) {
    // Nothing is awaited: the file is read during the call itself, and an exception reaches
    // whoever awaits the task.
    loadSync(filePath);
    co_return;
}

bool DotenvService::isLoaded() const {
    QMutexLocker lock(&mutex_);
    return loaded_;
}

QString DotenvService::get(const QString& name) const {
    QMutexLocker lock(&mutex_);
    if (!loaded_) throw DotenvNotInitializedError();
    return values_.value(name);
}

QString DotenvService::get(DotenvVariable variable) const { return get(DotenvVariables::name(variable)); }

std::optional<bool> DotenvService::getBool(DotenvVariable variable) const {
    try {
        QMutexLocker lock(&mutex_);
        if (!loaded_) return std::nullopt;
        // Looks in the table directly because get() cannot tell a missing variable from an empty
        // one: missing gives no value, empty gives false.
        const auto it = values_.constFind(DotenvVariables::name(variable));
        if (it == values_.constEnd() || *it == QLatin1String("null")) return std::nullopt;
        return *it == QLatin1String("true");
    } catch (...) {
        return std::nullopt;
    }
}

bool DotenvService::isSupabaseApiEnabled() const {
    // No value differs from true, so the result is also true when the variable is missing or
    // nothing has been loaded.
    return getBool(DotenvVariable::debugDisableSupabase) != std::optional<bool>(true);
}

}  // namespace tavirol
