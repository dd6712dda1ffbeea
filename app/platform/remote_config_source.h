#pragma once
// The remote-configuration source: typed values per key, fetched and activated once.
// A key the source does not deliver reads as false, 0, 0.0 or the empty text.
// The desktop source reads "remote_config.json" files: a JSON object from key to value
// (booleans, numbers and texts; objects and arrays stand for their JSON text). The values the
// host publishes with its assets come first; the one in the application-support folder
// overrides them key by key. Without either file nothing is delivered.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>

namespace tavirol {

class RemoteConfigSource {
public:
    struct Settings {
        int fetchTimeoutMs = 60 * 1000;
        int minimumFetchIntervalMs = 12 * 60 * 60 * 1000;
    };

    virtual ~RemoteConfigSource() = default;

    // May fail, for example when the source has not started.
    virtual void setSettings(const Settings& settings) = 0;
    virtual Settings settings() const = 0;
    // Fetches the values and makes them the active ones; true when new values were
    // activated. Fails when the fetch fails.
    virtual QCoro::Task<bool> fetchAndActivate() = 0;

    // Raw text of a key, or nothing when it was not delivered.
    virtual std::optional<QString> rawValue(const QString& key) const = 0;

    // The typed readings of a raw text, with the static defaults for undelivered keys.
    bool getBool(const QString& key) const;
    std::int64_t getInt(const QString& key) const;
    double getDouble(const QString& key) const;
    QString getString(const QString& key) const;
};

// Values from a JSON file (by default "remote_config.json" in the application-support folder),
// over those of a published file when one is named (the host's own "remote_config.json").
class DesktopRemoteConfigSource final : public RemoteConfigSource {
public:
    explicit DesktopRemoteConfigSource(QString filePath = defaultFilePath(), QString publishedFilePath = {});
    static QString defaultFilePath();

    void setSettings(const Settings& settings) override { settings_ = settings; }
    Settings settings() const override { return settings_; }
    QCoro::Task<bool> fetchAndActivate() override;
    std::optional<QString> rawValue(const QString& key) const override;

private:
    QString filePath_;
    QString publishedFilePath_;
    Settings settings_;
    QHash<QString, QString> active_;
};

// The source RemoteConfig reads; the composition root binds the platform's.
extern const Pod<RemoteConfigSource> remoteConfigSourcePod;

}  // namespace tavirol
