/*
 * Keeps preferences as text in an ini file through one QSettings object, guarded by a mutex. The
 * typed getters go through read and parse the text; the typed setters turn the value into text and
 * go through write, which syncs the file before returning. A missing key gives no value, while
 * text that does not parse as the wanted type throws KeyValueStoreError. Reads, writes and
 * removals pass the key through flatKey, so they agree on the stored name.
 */
#include "platform/key_value_store.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace tavirol {

namespace {

QString defaultPreferencesPath() {
    // The location depends on the application's names set in Qt, so they must be set before the
    // default store is made.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return dir + QStringLiteral("/preferences.ini");
}

// QSettings treats "/" and "\" in keys as group separators; keys are flat names here.
QString flatKey(const QString& key) {
    // "a/b" and "a_b" end up as the same entry, "a_b".
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return k;
}

}  // namespace

struct IniKeyValueStore::Impl {
    explicit Impl(const QString& path) : settings(path, QSettings::IniFormat) {}
    mutable QMutex mutex;
    QSettings settings;
};

IniKeyValueStore::IniKeyValueStore() : IniKeyValueStore(defaultPreferencesPath()) {}

IniKeyValueStore::IniKeyValueStore(QString filePath) : path_(std::move(filePath)) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    impl_ = std::make_unique<Impl>(path_);
}

// Defined here because the unique_ptr can destroy Impl only where that type is complete.
IniKeyValueStore::~IniKeyValueStore() = default;

std::optional<QVariant> IniKeyValueStore::read(const QString& key) const {
    QMutexLocker lock(&impl_->mutex);
    if (impl_->settings.status() == QSettings::FormatError) {
        throw KeyValueStoreError("preferences file is not readable: " + path_.toStdString());
    }
    const QString k = flatKey(key);
    if (!impl_->settings.contains(k)) return std::nullopt;
    return impl_->settings.value(k);
}

void IniKeyValueStore::write(const QString& key, const QVariant& value) {
    QMutexLocker lock(&impl_->mutex);
    impl_->settings.setValue(flatKey(key), value);
    // setValue changes only memory; sync writes the file and updates the status, so the check must
    // follow it.
    impl_->settings.sync();
    if (impl_->settings.status() != QSettings::NoError) {
        throw KeyValueStoreError("preferences file could not be written: " + path_.toStdString());
    }
}

std::optional<bool> IniKeyValueStore::getBool(const QString& key) const {
    const auto v = read(key);
    if (!v) return std::nullopt;
    // The ini format stores every value as text.
    const QString text = v->toString().trimmed().toLower();
    // Surrounding space and letter case are ignored, so " TRUE " reads as true, but "1" throws.
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    throw KeyValueStoreError("preference is not a bool: " + key.toStdString());
}

std::optional<qint64> IniKeyValueStore::getInt(const QString& key) const {
    const auto v = read(key);
    if (!v) return std::nullopt;
    bool ok = false;
    // The whole text must be a base-ten integer: "42" passes, "4.5" throws.
    const qint64 n = v->toString().toLongLong(&ok);
    if (!ok) throw KeyValueStoreError("preference is not an integer: " + key.toStdString());
    return n;
}

std::optional<double> IniKeyValueStore::getDouble(const QString& key) const {
    const auto v = read(key);
    if (!v) return std::nullopt;
    bool ok = false;
    const double d = v->toString().toDouble(&ok);
    if (!ok) throw KeyValueStoreError("preference is not a number: " + key.toStdString());
    return d;
}

std::optional<QString> IniKeyValueStore::getString(const QString& key) const {
    const auto v = read(key);
    if (!v) return std::nullopt;
    return v->toString();
}

void IniKeyValueStore::setBool(const QString& key, bool value) {
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void IniKeyValueStore::setInt(const QString& key, qint64 value) { write(key, QString::number(value)); }
void IniKeyValueStore::setDouble(const QString& key, double value) {
    // Seventeen significant digits bring a finite double back unchanged: 0.1 + 0.2 is stored as
    // 0.30000000000000004, where 15 digits would give 0.3.
    write(key, QString::number(value, 'g', 17));
}
void IniKeyValueStore::setString(const QString& key, const QString& value) { write(key, value); }

bool IniKeyValueStore::contains(const QString& key) const {
    QMutexLocker lock(&impl_->mutex);
    return impl_->settings.contains(flatKey(key));
}

void IniKeyValueStore::remove(const QString& key) {
    QMutexLocker lock(&impl_->mutex);
    impl_->settings.remove(flatKey(key));
    impl_->settings.sync();
    if (impl_->settings.status() != QSettings::NoError) {
        throw KeyValueStoreError("preferences file could not be written: " + path_.toStdString());
    }
}

QStringList IniKeyValueStore::keysStartingWith(const QString& prefix) const {
    QMutexLocker lock(&impl_->mutex);
    const QString flat = flatKey(prefix);
    QStringList keys;
    // childKeys lists only keys outside groups, which covers the keys written here because flatKey
    // leaves no separators. The result holds flattened names: prefix "a/" finds "a_x".
    for (const QString& k : impl_->settings.childKeys())
        if (k.startsWith(flat)) keys.push_back(k);
    return keys;
}

const Pod<KeyValueStore> keyValueStorePod;

}  // namespace tavirol
