/*
 * Holds preferences of different types as variants in one hash. The typed getters and setters all
 * pass through get and set, which is where the failure switches are applied and successful writes
 * are counted.
 */
#pragma once
// In-memory preferences for tests; can be told to fail reads or writes.
#include "platform/key_value_store.h"

#include <QHash>
#include <QVariant>

namespace tavirol::test {

class FakeKeyValueStore final : public KeyValueStore {
public:
    bool failReads = false;
    bool failWrites = false;
    // Counts values stored through the setters, also when the value is unchanged. Failed writes
    // and removals are not counted.
    int writeCount = 0;
    QHash<QString, QVariant> values;

    std::optional<bool> getBool(const QString& key) const override { return get<bool>(key); }
    std::optional<qint64> getInt(const QString& key) const override { return get<qint64>(key); }
    std::optional<double> getDouble(const QString& key) const override { return get<double>(key); }
    std::optional<QString> getString(const QString& key) const override { return get<QString>(key); }
    void setBool(const QString& key, bool v) override { set(key, v); }
    void setInt(const QString& key, qint64 v) override { set(key, v); }
    void setDouble(const QString& key, double v) override { set(key, v); }
    void setString(const QString& key, const QString& v) override { set(key, v); }
    // Not affected by failReads, unlike the getters and keysStartingWith.
    bool contains(const QString& key) const override { return values.contains(key); }
    void remove(const QString& key) override {
        if (failWrites) throw KeyValueStoreError("fake write failure");
        values.remove(key);
    }
    QStringList keysStartingWith(const QString& prefix) const override {
        if (failReads) throw KeyValueStoreError("fake read failure");
        // The order of the keys is that of the hash and is not defined, so a test should sort
        // before comparing.
        QStringList keys;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.key().startsWith(prefix)) keys.push_back(it.key());
        return keys;
    }

private:
    template <class T>
    std::optional<T> get(const QString& key) const {
        if (failReads) throw KeyValueStoreError("fake read failure");
        const auto it = values.constFind(key);
        if (it == values.constEnd()) return std::nullopt;
        // No value means only that the key is absent. A value of another type is converted by
        // QVariant: the text "12" read with getInt gives 12, while "abc" gives 0.
        return it->value<T>();
    }
    void set(const QString& key, const QVariant& v) {
        if (failWrites) throw KeyValueStoreError("fake write failure");
        ++writeCount;
        values.insert(key, v);
    }
};

}  // namespace tavirol::test
