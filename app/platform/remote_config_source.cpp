/*
 * Merges up to two JSON files into a table of raw texts and reads typed values from it.
 * fetchAndActivate fills a new table and swaps it in as active_; until then rawValue finds
 * nothing. The typed getters go through rawValue and parse the text at each call, so a text that
 * does not parse reads like a key that is absent.
 */
#include "platform/remote_config_source.h"

#include "shared/utils/json.h"

#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

namespace tavirol {

const Pod<RemoteConfigSource> remoteConfigSourcePod;

bool RemoteConfigSource::getBool(const QString& key) const {
    const auto raw = rawValue(key);
    if (!raw) return false;
    // Spaces and case do not matter: " Yes " is true. Other texts, such as "2", are false.
    const QString v = raw->trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("t") ||
           v == QLatin1String("yes") || v == QLatin1String("y") || v == QLatin1String("on");
}

std::int64_t RemoteConfigSource::getInt(const QString& key) const {
    const auto raw = rawValue(key);
    if (!raw) return 0;
    bool ok = false;
    const qlonglong v = raw->trimmed().toLongLong(&ok);
    // The whole text must be an integer: "12" gives 12, while "12.5" and "3.0" give 0.
    return ok ? v : 0;
}

double RemoteConfigSource::getDouble(const QString& key) const {
    const auto raw = rawValue(key);
    if (!raw) return 0.0;
    bool ok = false;
    const double v = raw->trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString RemoteConfigSource::getString(const QString& key) const { return rawValue(key).value_or(QString()); }

DesktopRemoteConfigSource::DesktopRemoteConfigSource(QString filePath, QString publishedFilePath)
    : filePath_(std::move(filePath)), publishedFilePath_(std::move(publishedFilePath)) {}

QString DesktopRemoteConfigSource::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/remote_config.json");
}

namespace {

// Adds the values of one file to `values` (a key it holds replaces the one there; null is no
// value); a missing file adds nothing.
bool readRemoteConfigFile(const QString& path, QHash<QString, QString>& values) {
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.exists()) return false;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Could not read the remote configuration file");
    const QByteArray bytes = file.readAll();
    // Parsing is told not to throw; bad JSON comes back as a discarded value and is handled with
    // the non-object case.
    const auto doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw std::runtime_error("The remote configuration file does not hold a JSON object");
    for (const auto& [k, v] : doc.items()) {
        QString text;
        // Texts are stored without quotes, which dump() would add. Other values keep their JSON
        // form, so true becomes "true" and 5 becomes "5".
        if (v.is_string()) text = QString::fromStdString(v.get<std::string>());
        else if (v.is_null()) continue;
        else text = QString::fromStdString(v.dump());
        values.insert(QString::fromStdString(k), text);
    }
    return true;
}

}  // namespace

QCoro::Task<bool> DesktopRemoteConfigSource::fetchAndActivate() {
    // Filled aside, so a file that cannot be read or parsed throws with active_ untouched.
    QHash<QString, QString> values;
    // The order sets the precedence: the second file replaces equal keys of the first, and a null
    // in it leaves the published value standing.
    const bool published = readRemoteConfigFile(publishedFilePath_, values);
    const bool own = readRemoteConfigFile(filePath_, values);
    if (!published && !own) co_return false;  // nothing delivered: every key reads as its static default
    // Compared before the move below, which empties the new table.
    const bool changed = values != active_;
    active_ = std::move(values);
    co_return changed;
}

std::optional<QString> DesktopRemoteConfigSource::rawValue(const QString& key) const {
    const auto it = active_.constFind(key);
    if (it == active_.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace tavirol
