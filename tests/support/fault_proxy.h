#pragma once
// A fault proxy for client tests: an HTTP server on 127.0.0.1 in front of another local
// server (a started development backend). Each request is forwarded as it came, or fails
// as the test's schedule says: an error status without forwarding, a forward whose answer is
// then dropped (the time-out after the backend committed), or a forward whose answer is
// damaged (cut, an array, a wrong-typed field, an unknown status, applied results without
// their record, "enabled": false). It counts the requests by path.
#include "shared/utils/json.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tavirol::test {

enum class ProxyFault {
    none,
    status500,
    status503,
    dropAfterCommit,    // forwarded; the connection closes before the answer
    cutBody,            // forwarded; half the answer's body
    arrayBody,          // forwarded; the body becomes []
    wrongType,          // forwarded; a field of the answer holds a value of the wrong type
    unknownStatus,      // forwarded; every result's status is one the client does not know
    appliedWithoutRecord,  // forwarded; applied results lose their record
    disabled,           // forwarded; "enabled": false
};

const char* toString(ProxyFault fault);

class FaultProxy {
public:
    // Chooses the fault of one request: its method, path and the number of requests before it.
    using Schedule = std::function<ProxyFault(const std::string& method, const std::string& path, int index)>;
    // Answers a request itself instead of forwarding it: status and JSON body, or none.
    using Responder = std::function<std::optional<std::pair<int, std::string>>(
        const std::string& method, const std::string& path, const std::string& query, const std::string& body)>;

    explicit FaultProxy(int targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    QString baseUrl() const;
    void setSchedule(Schedule schedule);
    void setResponder(Responder responder);
    int requestCount() const { return count_; }
    int requestCount(const std::string& path) const;
    void resetCounts();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int targetPort_ = 0;
    std::atomic<int> count_{0};
    mutable std::mutex mutex_;
    Schedule schedule_;
    Responder responder_;
    std::map<std::string, int> byPath_;
};

}  // namespace tavirol::test
