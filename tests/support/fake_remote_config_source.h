#pragma once
// A remote-configuration source with values set by the test; can be told to fail its fetch
// or its reads.
#include "base/errors/app_error.h"
#include "platform/remote_config_source.h"

#include <map>
#include <stdexcept>
#include <string>

namespace tavirol::test {

class FakeRemoteConfigSource final : public RemoteConfigSource {
public:
    std::map<std::string, std::string> values;  // raw texts by key
    bool failFetch = false;
    bool failReads = false;
    // When set, reads throw an AppError with this key.
    QString failKey;
    int fetches = 0;

    void setSettings(const Settings& s) override { settings_ = s; }
    Settings settings() const override { return settings_; }
    QCoro::Task<bool> fetchAndActivate() override {
        ++fetches;
        if (failFetch) throw std::runtime_error("remote configuration fetch failed");
        co_return true;
    }
    std::optional<QString> rawValue(const QString& key) const override {
        if (failReads) throw std::runtime_error("remote configuration cannot be read");
        if (!failKey.isEmpty()) throw AppError("remote configuration cannot be read", failKey);
        const auto it = values.find(key.toStdString());
        if (it == values.end()) return std::nullopt;
        return QString::fromStdString(it->second);
    }

private:
    Settings settings_;
};

}  // namespace tavirol::test
