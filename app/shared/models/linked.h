#pragma once
// The target of a single link held by a record: empty, or one immutable record shared by
// every copy (a deck of terms of one course shares one course value). Compares by value.
#include <memory>
#include <optional>
#include <utility>

namespace tavirol {

template <class T>
class Linked {
public:
    Linked() = default;
    Linked(std::nullopt_t) {}                                         // NOLINT: implicit on purpose
    Linked(T value) : p_(std::make_shared<const T>(std::move(value))) {}  // NOLINT
    Linked(std::optional<T> value) {                                  // NOLINT
        if (value) p_ = std::make_shared<const T>(std::move(*value));
    }
    Linked(std::shared_ptr<const T> shared) : p_(std::move(shared)) {}  // NOLINT

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *p_; }
    const T* operator->() const { return p_.get(); }
    const T& value() const {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    std::optional<T> toOptional() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }
    const std::shared_ptr<const T>& shared() const { return p_; }
    void reset() { p_.reset(); }

    bool operator==(const Linked& o) const {
        if (!p_ || !o.p_) return !p_ && !o.p_;
        return p_ == o.p_ || *p_ == *o.p_;
    }

private:
    std::shared_ptr<const T> p_;
};

}  // namespace tavirol
