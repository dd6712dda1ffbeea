#pragma once
// Key-value preferences: a few device flags that live outside the database. The desktop
// keeps them in an ini file in the application-support folder; tests use an in-memory
// fake. Reads answer no value for a missing key; failures of the store are thrown as
// KeyValueStoreError.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tavirol {

class KeyValueStoreError : public AppError {
public:
    using AppError::AppError;
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual std::optional<double> getDouble(const QString& key) const = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;

    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;

    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
    // The stored keys that begin with `prefix`.
    virtual QStringList keysStartingWith(const QString& prefix) const = 0;
};

// Preferences in an ini file; every write is synced to disk before it returns.
class IniKeyValueStore final : public KeyValueStore {
public:
    // The default file is "preferences.ini" in the application-support folder.
    IniKeyValueStore();
    explicit IniKeyValueStore(QString filePath);
    ~IniKeyValueStore() override;

    const QString& filePath() const { return path_; }

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<double> getDouble(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;
    void setBool(const QString& key, bool value) override;
    void setInt(const QString& key, qint64 value) override;
    void setDouble(const QString& key, double value) override;
    void setString(const QString& key, const QString& value) override;
    bool contains(const QString& key) const override;
    void remove(const QString& key) override;
    QStringList keysStartingWith(const QString& prefix) const override;

private:
    std::optional<QVariant> read(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    struct Impl;
    QString path_;
    std::unique_ptr<Impl> impl_;
};

// The process-wide preferences (the composition root binds the ini store).
extern const Pod<KeyValueStore> keyValueStorePod;

}  // namespace tavirol
