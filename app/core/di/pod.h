#pragma once
// The application-wide container of providers. A Pod<T> is one provider: it creates its
// single instance on first use and keeps it for the life of the process. Tests replace
// an instance with overrideWith() and drop every instance with PodRegistry::resetAll().
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavirol {

class PodRegistry {
public:
    // Drops every created instance (tests only); the next use creates them anew.
    static void resetAll() {
        std::vector<std::function<void()>> resets;
        {
            std::lock_guard lock(mutex());
            resets.swap(list());
        }
        for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
    }
    static void add(std::function<void()> reset) {
        std::lock_guard lock(mutex());
        list().push_back(std::move(reset));
    }

private:
    static std::vector<std::function<void()>>& list() {
        static std::vector<std::function<void()>> l;
        return l;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
};

template <class T>
class Pod {
public:
    using Factory = std::function<std::shared_ptr<T>()>;
    explicit Pod(Factory factory) : factory_(std::move(factory)) {}

    T& operator()() const { return *get(); }
    T* operator->() const { return get().get(); }

    std::shared_ptr<T> get() const {
        if (!instance_) {
            instance_ = factory_();
            PodRegistry::add([this] { instance_.reset(); });
        }
        return instance_;
    }

    // Puts a given instance in place of the created one (tests, host wiring).
    void overrideWith(std::shared_ptr<T> value) const {
        const bool wasEmpty = !instance_;
        instance_ = std::move(value);
        if (wasEmpty) PodRegistry::add([this] { instance_.reset(); });
    }

    bool isCreated() const { return static_cast<bool>(instance_); }

private:
    Factory factory_;
    mutable std::shared_ptr<T> instance_;
};

}  // namespace tavirol
