#pragma once

#include <chrono>
#include <thread>

namespace httplib {
class Server;
}

namespace tavirol::test {

// Runs the accept loop of `server`, already bound to its port, on a thread of its own and
// returns that thread once the loop accepts: a later stop() reaches only a running loop.
// Throws (after stopping and joining the thread) if the loop ends or does not run within
// `deadline`.
std::thread startAcceptLoop(httplib::Server& server, std::chrono::milliseconds deadline = std::chrono::seconds(30));

}  // namespace tavirol::test
