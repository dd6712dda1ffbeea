#pragma once
// An app group whose defaults live in memory; its container is a given folder, or none.
#include "platform/app_group.h"

#include <mutex>

namespace tavirol::widget::test {

class FakeAppGroup final : public AppGroup {
public:
    explicit FakeAppGroup(std::optional<QString> container = std::nullopt) : container_(std::move(container)) {}

    std::optional<QString> containerFolder() const override { return container_; }
    std::optional<QJsonObject> readDefaults() const override {
        const std::lock_guard lock(mutex_);
        ++reads;
        if (!openable_) return std::nullopt;
        return defaults_;
    }
    bool changeDefaults(const std::function<void(QJsonObject&)>& change) override {
        const std::lock_guard lock(mutex_);
        if (!openable_) return false;
        change(defaults_);
        return true;
    }

    void set(const QString& key, const QJsonValue& value) {
        const std::lock_guard lock(mutex_);
        defaults_.insert(key, value);
    }
    QJsonValue value(const QString& key) const {
        const std::lock_guard lock(mutex_);
        return defaults_.value(key);
    }
    // Defaults that cannot be opened.
    void setOpenable(bool openable) { openable_ = openable; }
    // How often the defaults were read.
    mutable int reads = 0;

private:
    mutable std::mutex mutex_;
    std::optional<QString> container_;
    QJsonObject defaults_;
    bool openable_ = true;
};

}  // namespace tavirol::widget::test
