#pragma once
// Keyed actions: reading a key runs the family's action for that key and gives its task.
// Nothing is kept, so every read runs the action anew (two visits of one deck are two
// visits). Like the other families, tests put their own action in place with overrideWith(),
// and PodRegistry::resetAll() drops it.
#include "base/di/pod.h"

#include <QCoroTask>

#include <functional>
#include <mutex>
#include <utility>

namespace tavirol {

template <class Key, class V>
class ActionPodFamily {
public:
    using Action = std::function<QCoro::Task<V>(Key)>;

    explicit ActionPodFamily(Action action) : action_(std::move(action)) {}

    // Runs the action for the key; the task runs on by itself when nobody awaits it.
    QCoro::Task<V> operator()(Key key) const {
        Action action;
        {
            std::lock_guard lock(mutex_);
            action = override_ ? override_ : action_;
        }
        return action(std::move(key));
    }

    // Runs `action` instead for every key (tests).
    void overrideWith(Action action) const {
        std::lock_guard lock(mutex_);
        override_ = std::move(action);
        if (registered_) return;
        registered_ = true;
        PodRegistry::add([this] {
            std::lock_guard lock(mutex_);
            override_ = {};
            registered_ = false;
        });
    }

private:
    mutable std::mutex mutex_;
    Action action_;
    mutable Action override_;
    mutable bool registered_ = false;
};

}  // namespace tavirol
