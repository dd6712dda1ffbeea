#pragma once
// The long-lived background services the root view keeps once the one-time initialisation
// has finished (reminder planning, the widget feed, the sync service, the quick actions).
// Their subsystems add a maker here (in the composition root); the root view calls
// startAll() on the first build after initialisation, and the made objects live as long as
// the registry (the process).
#include "base/di/pod.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tavirol {

class KeepAliveProviders {
public:
    void add(QString name, std::function<std::shared_ptr<void>()> make) {
        makers_.push_back({std::move(name), std::move(make)});
    }
    // Makes every one not made yet; a maker that fails is logged and skipped.
    void startAll();
    bool isStarted() const { return started_; }
    std::size_t aliveCount() const { return alive_.size(); }

private:
    struct Maker {
        QString name;
        std::function<std::shared_ptr<void>()> make;
    };
    std::vector<Maker> makers_;
    std::vector<std::shared_ptr<void>> alive_;
    bool started_ = false;
};

extern const Pod<KeepAliveProviders> keepAliveProvidersPod;

}  // namespace tavirol
