#pragma once
// The application-wide container of providers. A Pod<T> is one provider of a single
// instance, created on first use and kept for the life of the process.
//
// - A concrete service declares its pod with the factory that builds it.
// - A service behind an interface declares its pod without a factory; the composition
//   root (app/main/) binds the implementation at start-up. Using a pod that nothing bound
//   throws ServiceNotWiredError.
// - Tests put fakes in place with overrideWith() and restore a clean world with
//   PodRegistry::resetAll(), which drops every instance (bindings stay).
#include "base/errors/app_error.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace tavirol {

class ServiceNotWiredError : public AppError {
public:
    explicit ServiceNotWiredError(const char* typeName)
        : AppError(QStringLiteral("no implementation bound for ") + QString::fromUtf8(typeName)) {}
};

class PodRegistry {
public:
    // Drops every created or overridden instance; the next use creates them anew.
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
    // A provider whose implementation the composition root binds.
    Pod() = default;
    // A provider that builds its service itself.
    explicit Pod(Factory factory) : factory_(std::move(factory)) {}

    T& operator()() const { return *get(); }
    T* operator->() const { return get().get(); }

    // Safe from any thread; the first use creates the instance.
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        if (!instance_) {
            if (!factory_) throw ServiceNotWiredError(typeid(T).name());
            instance_ = factory_();
            PodRegistry::add([this] { drop(); });
        }
        return instance_;
    }

    // Chooses the implementation (the composition root, and the test main for tests).
    // An instance already created is dropped.
    void bind(Factory factory) const {
        std::lock_guard lock(mutex_);
        factory_ = std::move(factory);
        instance_.reset();
    }

    // Puts a given instance in place of the created one (tests).
    void overrideWith(std::shared_ptr<T> value) const {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = !instance_;
        instance_ = std::move(value);
        if (wasEmpty) PodRegistry::add([this] { drop(); });
    }

    bool isCreated() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(instance_);
    }

    // Whether using the provider gives an instance (bound, or given one).
    bool isBound() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(factory_) || static_cast<bool>(instance_);
    }

private:
    void drop() const {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(instance_);
        }
        // Destroyed outside the lock: a destructor may use other providers.
    }

    // Recursive: a factory may read its own provider's binding through other services.
    mutable std::recursive_mutex mutex_;
    mutable Factory factory_;
    mutable std::shared_ptr<T> instance_;
};

}  // namespace tavirol
