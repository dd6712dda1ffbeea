#pragma once
// Keyed providers: a family holds one value per key, computed on first read and kept until
// the key is invalidated. `invalidate(key)` drops the key's value, computes it anew when
// someone had it or listens to it, and calls the key's listeners. Like Pod, every family is
// emptied by PodRegistry::resetAll() (values and test overrides; listeners belong to their
// subscriptions and stay).
//
// - PodFamily<K, V>: the value is computed at once by a plain function.
// - FuturePodFamily<K, V>: the value comes from a QCoro task; a read gives the key's
//   FamilyValue (loading, a value or an error) and starts the load when there is none.
//   A reload keeps the previous value visible while it runs; the answer of a load that was
//   overtaken by a newer invalidation (or by a reset) is dropped.
//
// Keys need operator<. Listeners run on the thread that invalidates (or where the load
// finishes), outside the family's lock, so a listener may read the family again.
#include "base/di/pod.h"
#include "base/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// Ends a listener's registration when it goes (or at reset()). Move-only.
class FamilySubscription {
public:
    FamilySubscription() = default;
    explicit FamilySubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    FamilySubscription(FamilySubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    FamilySubscription& operator=(FamilySubscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    FamilySubscription(const FamilySubscription&) = delete;
    FamilySubscription& operator=(const FamilySubscription&) = delete;
    ~FamilySubscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

namespace pod_family_detail {

// The listeners of every key, shared by both kinds of family.
template <class Key>
class Listeners {
public:
    using Callback = std::function<void()>;

    std::uint64_t add(const Key& key, Callback callback) {
        const auto id = ++lastId_;
        byKey_[key].emplace(id, std::move(callback));
        return id;
    }
    void remove(const Key& key, std::uint64_t id) {
        auto it = byKey_.find(key);
        if (it == byKey_.end()) return;
        it->second.erase(id);
        if (it->second.empty()) byKey_.erase(it);
    }
    bool has(const Key& key) const { return byKey_.contains(key); }
    std::size_t count(const Key& key) const {
        auto it = byKey_.find(key);
        return it == byKey_.end() ? 0 : it->second.size();
    }
    std::vector<Callback> of(const Key& key) const {
        std::vector<Callback> out;
        if (auto it = byKey_.find(key); it != byKey_.end())
            for (const auto& [id, callback] : it->second) out.push_back(callback);
        return out;
    }
    std::vector<Key> keys() const {
        std::vector<Key> out;
        for (const auto& [key, callbacks] : byKey_) out.push_back(key);
        return out;
    }

private:
    std::uint64_t lastId_ = 0;
    std::map<Key, std::map<std::uint64_t, Callback>> byKey_;
};

inline void notify(const std::vector<std::function<void()>>& callbacks) {
    for (const auto& callback : callbacks) callback();
}

}  // namespace pod_family_detail

template <class Key, class V>
class PodFamily {
public:
    using Compute = std::function<V(const Key&)>;

    explicit PodFamily(Compute compute) : compute_(std::move(compute)) {}

    // The key's value; computed on the first read after a creation, invalidation or reset.
    // An exception of the computation reaches the caller and nothing is kept.
    V operator()(const Key& key) const {
        Compute compute;
        {
            std::lock_guard lock(mutex_);
            if (auto it = values_.find(key); it != values_.end()) return it->second;
            compute = activeCompute();
        }
        V value = compute(key);
        std::lock_guard lock(mutex_);
        registerReset();
        return values_.insert_or_assign(key, std::move(value)).first->second;
    }

    // Drops the key's value; when it had one or is listened to, computes it anew, then calls
    // the key's listeners.
    void invalidate(const Key& key) const {
        bool recompute = false;
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard lock(mutex_);
            recompute = values_.erase(key) > 0 || listeners_.has(key);
            callbacks = listeners_.of(key);
        }
        if (recompute) {
            try {
                (void)(*this)(key);
            } catch (...) {
                // Left empty: the next read computes again and meets the failure itself.
            }
        }
        pod_family_detail::notify(callbacks);
    }

    void invalidateAll() const {
        std::vector<Key> keys;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [key, value] : values_) keys.push_back(key);
            for (const auto& key : listeners_.keys())
                if (!values_.contains(key)) keys.push_back(key);
        }
        for (const auto& key : keys) invalidate(key);
    }

    // Calls `onChange` after every invalidation of the key while the subscription lives.
    [[nodiscard]] FamilySubscription listen(const Key& key, std::function<void()> onChange) const {
        std::lock_guard lock(mutex_);
        const auto id = listeners_.add(key, std::move(onChange));
        return FamilySubscription([this, key, id] {
            std::lock_guard lock(mutex_);
            listeners_.remove(key, id);
        });
    }

    // Computes every key with `compute` instead (tests); dropped values are computed anew.
    void overrideWith(Compute compute) const {
        std::lock_guard lock(mutex_);
        override_ = std::move(compute);
        values_.clear();
        registerReset();
    }

    bool isCreated(const Key& key) const {
        std::lock_guard lock(mutex_);
        return values_.contains(key);
    }
    std::size_t listenerCount(const Key& key) const {
        std::lock_guard lock(mutex_);
        return listeners_.count(key);
    }

private:
    const Compute& activeCompute() const { return override_ ? override_ : compute_; }
    void registerReset() const {
        if (registered_) return;
        registered_ = true;
        PodRegistry::add([this] { reset(); });
    }
    void reset() const {
        std::map<Key, V> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(values_);
            override_ = {};
            registered_ = false;
        }
    }

    mutable std::recursive_mutex mutex_;
    Compute compute_;
    mutable Compute override_;
    mutable std::map<Key, V> values_;
    mutable pod_family_detail::Listeners<Key> listeners_;
    mutable bool registered_ = false;
};

// The state of one key of a FuturePodFamily.
template <class V>
struct FamilyValue {
    bool loading = false;
    std::optional<V> value;  // the last value (kept while a reload runs)
    QString error;           // the last failure's text when the last load failed

    bool hasError() const { return !loading && !error.isEmpty(); }
    // The value, or `fallback` while loading the first time or after a failure.
    V valueOr(V fallback) const { return value && error.isEmpty() ? *value : fallback; }
};

// What a FuturePodFamily does with a key nobody listens to any more.
enum class FamilyDisposal {
    keep,                      // the state stays until invalidated or reset
    autoDisposeUnlessLoaded,   // dropped (an unfinished load's answer too) unless a load succeeded
    autoDispose,               // dropped (an unfinished load's answer too), loaded or not
};

template <class Key, class V>
class FuturePodFamily {
public:
    using Compute = std::function<QCoro::Task<V>(Key)>;

    // With a keep-alive, a disposing family keeps a key's state for that many seconds of
    // clockPod() time after it was made, listened to or not; after that a key nobody listens
    // to is dropped when its last listener goes or at its next read, which loads it anew.
    explicit FuturePodFamily(Compute compute, FamilyDisposal disposal = FamilyDisposal::keep,
                             std::int64_t keepAliveSeconds = 0)
        : compute_(std::move(compute)), disposal_(disposal), keepAliveSeconds_(keepAliveSeconds) {}

    // The key's state; starts its load when it has none.
    FamilyValue<V> operator()(const Key& key) const {
        {
            std::lock_guard lock(mutex_);
            if (auto it = states_.find(key); it != states_.end()) {
                if (!(keepAliveSeconds_ > 0 && disposal_ != FamilyDisposal::keep && !listeners_.has(key) &&
                      keptAliveUntilPassed(it->second)))
                    return it->second.value;
                states_.erase(it);
            }
        }
        start(key);
        std::lock_guard lock(mutex_);
        return states_[key].value;
    }

    // Starts the key's load anew when it had a state or is listened to (the previous value
    // stays visible while it runs), then calls the key's listeners; they are called again
    // when the load ends.
    void invalidate(const Key& key) const {
        bool reload = false;
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard lock(mutex_);
            reload = states_.contains(key) || listeners_.has(key);
            callbacks = listeners_.of(key);
        }
        if (reload) start(key);
        pod_family_detail::notify(callbacks);
    }

    // invalidate() for every key that has a state or listeners.
    void invalidateAll() const {
        std::vector<Key> keys;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [key, slot] : states_) keys.push_back(key);
            for (const auto& key : listeners_.keys())
                if (!states_.contains(key)) keys.push_back(key);
        }
        for (const auto& key : keys) invalidate(key);
    }

    [[nodiscard]] FamilySubscription listen(const Key& key, std::function<void()> onChange) const {
        std::lock_guard lock(mutex_);
        const auto id = listeners_.add(key, std::move(onChange));
        return FamilySubscription([this, key, id] {
            std::lock_guard lock(mutex_);
            listeners_.remove(key, id);
            if (disposal_ == FamilyDisposal::keep || listeners_.has(key)) return;
            auto it = states_.find(key);
            if (it == states_.end()) return;
            if (keepAliveSeconds_ > 0 && !keptAliveUntilPassed(it->second)) return;
            const bool loaded = it->second.value.value && it->second.value.error.isEmpty();
            if (disposal_ == FamilyDisposal::autoDispose || !loaded) states_.erase(it);
        });
    }

    // Loads every key with `compute` instead (tests).
    void overrideWith(Compute compute) const {
        std::lock_guard lock(mutex_);
        override_ = std::move(compute);
        states_.clear();
        ++epoch_;
        registerReset();
    }

    bool isCreated(const Key& key) const {
        std::lock_guard lock(mutex_);
        return states_.contains(key);
    }
    std::size_t listenerCount(const Key& key) const {
        std::lock_guard lock(mutex_);
        return listeners_.count(key);
    }

private:
    struct Slot {
        FamilyValue<V> value;
        std::uint64_t generation = 0;
        std::optional<Instant> madeAt;
    };

    bool keptAliveUntilPassed(const Slot& slot) const {
        return !slot.madeAt || clockPod().now() >= slot.madeAt->addSeconds(keepAliveSeconds_);
    }

    const Compute& activeCompute() const { return override_ ? override_ : compute_; }

    void start(const Key& key) const {
        Compute compute;
        std::uint64_t generation = 0;
        std::uint64_t epoch = 0;
        {
            std::lock_guard lock(mutex_);
            registerReset();
            auto& slot = states_[key];
            if (keepAliveSeconds_ > 0 && !slot.madeAt) slot.madeAt = clockPod().now();
            slot.value.loading = true;
            // Family-wide, so a state made again after a disposal never matches an old load.
            generation = slot.generation = ++lastGeneration_;
            epoch = epoch_;
            compute = activeCompute();
        }
        // The coroutine runs on by itself once this task object goes.
        auto running = load(key, std::move(compute), generation, epoch);
    }

    QCoro::Task<void> load(Key key, Compute compute, std::uint64_t generation, std::uint64_t epoch) const {
        std::optional<V> value;
        QString error;
        try {
            auto task = compute(key);
            value = co_await task;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty()) error = QStringLiteral("failed");
        } catch (...) {
            error = QStringLiteral("failed");
        }
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard lock(mutex_);
            if (epoch != epoch_) co_return;
            auto it = states_.find(key);
            if (it == states_.end() || it->second.generation != generation) co_return;
            auto& state = it->second.value;
            state.loading = false;
            if (value) {
                state.value = std::move(value);
                state.error.clear();
            } else {
                state.error = error;
            }
            callbacks = listeners_.of(key);
        }
        pod_family_detail::notify(callbacks);
    }

    void registerReset() const {
        if (registered_) return;
        registered_ = true;
        PodRegistry::add([this] { reset(); });
    }
    void reset() const {
        std::map<Key, Slot> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(states_);
            override_ = {};
            ++epoch_;
            registered_ = false;
        }
    }

    mutable std::recursive_mutex mutex_;
    Compute compute_;
    FamilyDisposal disposal_ = FamilyDisposal::keep;
    std::int64_t keepAliveSeconds_ = 0;
    mutable std::uint64_t lastGeneration_ = 0;
    mutable Compute override_;
    mutable std::map<Key, Slot> states_;
    mutable pod_family_detail::Listeners<Key> listeners_;
    mutable std::uint64_t epoch_ = 0;
    mutable bool registered_ = false;
};

}  // namespace tavirol
