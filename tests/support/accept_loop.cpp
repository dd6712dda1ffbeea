#include "support/accept_loop.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace tavirol::test {

std::thread startAcceptLoop(httplib::Server& server, std::chrono::milliseconds deadline) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread loop([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    // The server offers no signal for the loop's start: look at its state until it runs.
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!server.is_running()) {
        if (*ended || std::chrono::steady_clock::now() > until) {
            server.stop();
            loop.join();
            throw std::runtime_error("the test server's accept loop did not start");
        }
        std::this_thread::yield();
    }
    return loop;
}

}  // namespace tavirol::test
