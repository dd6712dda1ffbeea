#pragma once
// Remote configuration's first fetch, run from a test: returns once every task that was
// waiting for `RemoteConfig::ready` has gone on (their wait ends on a later turn of the
// event loop, in the order they began waiting), so that a test can tell what they did, and
// also that they did nothing.
#include "services/firebase/remote_config.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <memory>

namespace tavirol::test {

namespace detail {
inline QCoro::Task<void> noteWhenRemoteConfigReady(std::shared_ptr<bool> seen) {
    auto ready = remoteConfigPod().ready();
    co_await ready;
    *seen = true;
}
}  // namespace detail

inline void makeRemoteConfigReady() {
    auto seen = std::make_shared<bool>(false);
    // Begins waiting after every earlier waiter, so it goes on after them.
    auto watching = detail::noteWhenRemoteConfigReady(seen);
    runTask(remoteConfigPod().init());
    ASSERT_TRUE(waitUntil([&] { return *seen; }, 20000)) << "remote configuration never became ready";
}

}  // namespace tavirol::test
