#pragma once
// Compact stand-ins for the members of records held by the ten thousand, whose values are
// mostly absent or empty.
//
// CompactOptional<T>: an optional value held as one pointer, null when absent, the value on
// the heap when present. It has the std::optional interface the records' users need
// (has_value, bool, *, ->, value, value_or, reset, emplace, assignment of nullopt, of a value
// and of a std::optional, conversion to std::optional, comparison), so a record member can
// change from std::optional<T> to it without changing what it means. Copies are deep; a move
// takes the pointer and leaves the source absent.
//
// CompactVector<T>: a list held as one pointer, null when empty, the elements in a
// std::vector on the heap otherwise. It reads as a `const std::vector<T>&` (one shared empty
// vector when empty) and has the vector operations the records' users need.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavirol {

namespace compact_detail {
template <class U>
struct IsStdOptional : std::false_type {};
template <class U>
struct IsStdOptional<std::optional<U>> : std::true_type {};
}  // namespace compact_detail

template <class T>
class CompactOptional {
    // A value argument: neither this type, nor nullopt, nor in_place, nor a std::optional.
    template <class U>
    static constexpr bool kValueArgument = !std::is_same_v<std::remove_cvref_t<U>, CompactOptional> &&
                                           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                           !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> &&
                                           !compact_detail::IsStdOptional<std::remove_cvref_t<U>>::value;

public:
    using value_type = T;

    CompactOptional() noexcept = default;
    CompactOptional(std::nullopt_t) noexcept {}  // NOLINT: implicit, as std::optional's
    template <class U = T>
        requires kValueArgument<U> && std::is_constructible_v<T, U&&>
    explicit(!std::is_convertible_v<U&&, T>) CompactOptional(U&& value)  // NOLINT
        : p_(std::make_unique<T>(std::forward<U>(value))) {}
    CompactOptional(const std::optional<T>& other)  // NOLINT
        : p_(other ? std::make_unique<T>(*other) : nullptr) {}
    CompactOptional(std::optional<T>&& other)  // NOLINT
        : p_(other ? std::make_unique<T>(std::move(*other)) : nullptr) {}
    CompactOptional(const CompactOptional& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
    CompactOptional(CompactOptional&& other) noexcept = default;

    CompactOptional& operator=(const CompactOptional& other) {
        if (this != &other) assignFrom(other.p_.get());
        return *this;
    }
    CompactOptional& operator=(CompactOptional&& other) noexcept = default;
    CompactOptional& operator=(std::nullopt_t) noexcept {
        p_.reset();
        return *this;
    }
    CompactOptional& operator=(const std::optional<T>& other) {
        assignFrom(other ? &*other : nullptr);
        return *this;
    }
    CompactOptional& operator=(std::optional<T>&& other) {
        if (!other) p_.reset();
        else *this = std::move(*other);
        return *this;
    }
    template <class U = T>
        requires kValueArgument<U> && std::is_constructible_v<T, U&&> && std::is_assignable_v<T&, U&&>
    CompactOptional& operator=(U&& value) {
        if (p_) *p_ = std::forward<U>(value);
        else p_ = std::make_unique<T>(std::forward<U>(value));
        return *this;
    }

    operator std::optional<T>() const& {  // NOLINT: implicit on purpose
        if (!p_) return std::nullopt;
        return *p_;
    }
    operator std::optional<T>() && {  // NOLINT
        if (!p_) return std::nullopt;
        return std::move(*p_);
    }

    bool has_value() const noexcept { return p_ != nullptr; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    const T& operator*() const& { return *p_; }
    T& operator*() & { return *p_; }
    T&& operator*() && { return std::move(*p_); }
    const T* operator->() const { return p_.get(); }
    T* operator->() { return p_.get(); }

    const T& value() const& {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    T& value() & {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    T&& value() && {
        if (!p_) throw std::bad_optional_access();
        return std::move(*p_);
    }
    template <class U>
    T value_or(U&& fallback) const& {
        return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T value_or(U&& fallback) && {
        return p_ ? std::move(*p_) : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { p_.reset(); }
    template <class... Args>
    T& emplace(Args&&... args) {
        p_.reset();
        p_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *p_;
    }
    void swap(CompactOptional& other) noexcept { p_.swap(other.p_); }

    friend bool operator==(const CompactOptional& a, const CompactOptional& b) {
        return a.p_ ? (b.p_ && *a.p_ == *b.p_) : !b.p_;
    }
    friend bool operator==(const CompactOptional& a, std::nullopt_t) noexcept { return !a.p_; }
    friend bool operator==(const CompactOptional& a, const std::optional<T>& b) {
        return a.p_ ? (b && *a.p_ == *b) : !b;
    }
    // A value of T or of a type that converts to T (a text literal for a QString). Other
    // types are left out, so that comparisons of unrelated types never look in here.
    template <class U>
        requires kValueArgument<U> && std::is_convertible_v<const U&, T>
    friend bool operator==(const CompactOptional& a, const U& b) {
        return a.p_ && *a.p_ == b;
    }

private:
    void assignFrom(const T* source) {
        if (!source) p_.reset();
        else if (p_) *p_ = *source;
        else p_ = std::make_unique<T>(*source);
    }

    std::unique_ptr<T> p_;
};

template <class T>
class CompactVector {
public:
    using Vector = std::vector<T>;
    using value_type = T;
    using size_type = typename Vector::size_type;
    using difference_type = typename Vector::difference_type;
    using reference = T&;
    using const_reference = const T&;
    using iterator = typename Vector::iterator;
    using const_iterator = typename Vector::const_iterator;

    CompactVector() noexcept = default;
    CompactVector(const Vector& elements)  // NOLINT: implicit on purpose
        : p_(elements.empty() ? nullptr : std::make_unique<Vector>(elements)) {}
    CompactVector(Vector&& elements)  // NOLINT
        : p_(elements.empty() ? nullptr : std::make_unique<Vector>(std::move(elements))) {}
    CompactVector(std::initializer_list<T> elements) : CompactVector(Vector(elements)) {}
    CompactVector(const CompactVector& other) : p_(other.p_ ? std::make_unique<Vector>(*other.p_) : nullptr) {}
    CompactVector(CompactVector&& other) noexcept = default;

    CompactVector& operator=(const CompactVector& other) {
        if (this != &other) *this = static_cast<const Vector&>(other);
        return *this;
    }
    CompactVector& operator=(CompactVector&& other) noexcept = default;
    CompactVector& operator=(const Vector& elements) {
        if (elements.empty()) p_.reset();
        else if (p_) *p_ = elements;
        else p_ = std::make_unique<Vector>(elements);
        return *this;
    }
    CompactVector& operator=(Vector&& elements) {
        if (elements.empty()) p_.reset();
        else if (p_) *p_ = std::move(elements);
        else p_ = std::make_unique<Vector>(std::move(elements));
        return *this;
    }
    CompactVector& operator=(std::initializer_list<T> elements) { return *this = Vector(elements); }

    operator const Vector&() const noexcept { return p_ ? *p_ : emptyVector(); }  // NOLINT: implicit on purpose
    const Vector& vector() const noexcept { return *this; }

    bool empty() const noexcept { return !p_ || p_->empty(); }
    size_type size() const noexcept { return p_ ? p_->size() : 0; }

    const_iterator begin() const noexcept { return vector().begin(); }
    const_iterator end() const noexcept { return vector().end(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    // An empty list has no storage to point into: its range is two equal null iterators.
    iterator begin() noexcept { return p_ ? p_->begin() : iterator(); }
    iterator end() noexcept { return p_ ? p_->end() : iterator(); }

    const T& operator[](size_type i) const { return (*p_)[i]; }
    T& operator[](size_type i) { return (*p_)[i]; }
    const T& front() const { return p_->front(); }
    T& front() { return p_->front(); }
    const T& back() const { return p_->back(); }
    T& back() { return p_->back(); }

    void clear() noexcept { p_.reset(); }
    void reserve(size_type n) {
        if (n > 0) storage().reserve(n);
    }
    void push_back(const T& value) { storage().push_back(value); }
    void push_back(T&& value) { storage().push_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return storage().emplace_back(std::forward<Args>(args)...);
    }
    template <class... Args>
    iterator insert(const_iterator at, Args&&... args) {
        // Before the first element, the null iterator of an empty list stands for the end.
        if (!p_) {
            Vector& v = storage();
            return v.insert(v.end(), std::forward<Args>(args)...);
        }
        return p_->insert(at, std::forward<Args>(args)...);
    }
    iterator erase(const_iterator at) { return dropIfEmpty(p_->erase(at)); }
    iterator erase(const_iterator first, const_iterator last) {
        if (first == last) return p_ ? p_->begin() + (first - p_->cbegin()) : iterator();
        return dropIfEmpty(p_->erase(first, last));
    }

    friend bool operator==(const CompactVector& a, const CompactVector& b) { return a.vector() == b.vector(); }
    friend bool operator==(const CompactVector& a, const Vector& b) { return a.vector() == b; }

private:
    static const Vector& emptyVector() noexcept {
        static const Vector* const empty = new Vector();  // never destroyed: records may outlive statics
        return *empty;
    }
    Vector& storage() {
        if (!p_) p_ = std::make_unique<Vector>();
        return *p_;
    }
    // After an erase that left the list empty, the storage goes (and the null end is given).
    iterator dropIfEmpty(iterator next) {
        if (!p_->empty()) return next;
        p_.reset();
        return iterator();
    }

    std::unique_ptr<Vector> p_;
};

}  // namespace tavirol
