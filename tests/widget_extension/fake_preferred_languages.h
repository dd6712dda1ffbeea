#pragma once
#include "platform/preferred_languages.h"

#include <atomic>

namespace tavirol::widget::test {

// Answers a fixed list and counts how often it was asked.
class FakePreferredLanguages final : public PreferredLanguages {
public:
    explicit FakePreferredLanguages(QStringList languages) : languages_(std::move(languages)) {}
    QStringList languages() const override {
        ++asked;
        return languages_;
    }
    mutable std::atomic<int> asked{0};

private:
    QStringList languages_;
};

}  // namespace tavirol::widget::test
