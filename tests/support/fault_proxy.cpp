/*
 * Runs a local HTTP server whose single handler serves every route. The handler numbers the
 * request, asks the schedule for a fault, and then either answers an error at once or obtains a
 * real answer from the responder or the backend, which it drops, damages or passes on. Handler
 * threads and the test share the schedule, the responder and the per-path counts under one mutex.
 * The server runs on its own thread from construction until the destructor joins it.
 */
#include "support/fault_proxy.h"

#include "support/accept_loop.h"

#include <QString>
#include <httplib.h>
#include <set>

namespace tavirol::test {

const char* toString(ProxyFault fault) {
    switch (fault) {
    case ProxyFault::none: return "none";
    case ProxyFault::status500: return "500";
    case ProxyFault::status503: return "503";
    case ProxyFault::dropAfterCommit: return "drop after commit";
    case ProxyFault::cutBody: return "cut body";
    case ProxyFault::arrayBody: return "array body";
    case ProxyFault::wrongType: return "wrong type";
    case ProxyFault::unknownStatus: return "unknown status";
    case ProxyFault::appliedWithoutRecord: return "applied without record";
    case ProxyFault::disabled: return "disabled";
    }
    return "?";
}

namespace {

// The answer's body as the fault wants it; `drop` when the connection must close.
std::string damaged(ProxyFault fault, const std::string& body) {
    // Rounds down, so 101 bytes become 50. The length sent is that of the cut text: the client
    // gets a complete HTTP answer holding broken JSON.
    if (fault == ProxyFault::cutBody) return body.substr(0, body.size() / 2);
    if (fault == ProxyFault::arrayBody) return "[]";
    // Parsing without exceptions gives a non-object for bad JSON, and such a body passes through
    // unchanged.
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object()) return body;
    switch (fault) {
    case ProxyFault::disabled: j["enabled"] = false; break;
    case ProxyFault::wrongType:
        // The first result gets a number as its client_id; without results, next_since becomes a
        // word, and is added if it was absent.
        if (j.contains("results") && j["results"].is_array() && !j["results"].empty()) j["results"][0]["client_id"] = 17;
        else j["next_since"] = "soon";
        break;
    case ProxyFault::unknownStatus:
        if (j.contains("results") && j["results"].is_array())
            for (auto& r : j["results"]) r["status"] = "postponed";
        break;
    // Only results whose status is "applied" lose their record; the others stay whole, and erasing
    // an absent key does nothing.
    case ProxyFault::appliedWithoutRecord:
        if (j.contains("results") && j["results"].is_array())
            for (auto& r : j["results"])
                if (r.value("status", "") == "applied")
                    for (const char* key : {"term", "list", "lesson", "setting"}) r.erase(key);
        break;
    default: break;
    }
    return j.dump();
}

}  // namespace

FaultProxy::FaultProxy(int targetPort) : server_(std::make_unique<httplib::Server>()), targetPort_(targetPort) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        // Taken before the increment, so the first request has index 0.
        const int index = count_++;
        Schedule schedule;
        Responder responder;
        {
            // Copies are taken so that both callbacks run without the lock; a schedule may then
            // call requestCount(path) without a deadlock.
            std::lock_guard lock(mutex_);
            ++byPath_[req.path];
            schedule = schedule_;
            responder = responder_;
        }
        std::string query;
        for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
        const ProxyFault fault = schedule ? schedule(req.method, req.path, index) : ProxyFault::none;
        // Returns before the responder or the backend is asked, so nothing is committed, yet the
        // request has been counted.
        if (fault == ProxyFault::status500 || fault == ProxyFault::status503) {
            res.status = fault == ProxyFault::status500 ? 500 : 503;
            res.set_content(R"({"error":"unavailable","message":"Injected fault"})", "application/json");
            return;
        }
        int status = 0;
        std::string body;
        // A responder that returns nothing lets the request go on to the backend.
        if (auto own = responder ? responder(req.method, req.path, query, req.body) : std::nullopt) {
            status = own->first;
            body = std::move(own->second);
        } else {
            // A client per request keeps handler threads from sharing a connection.
            httplib::Client client("127.0.0.1", targetPort_);
            client.set_read_timeout(30, 0);
            httplib::Headers headers;
            for (const auto& [k, v] : req.headers) {
                // Header names ignore case, so they are compared in lower case. Content-Type is
                // held back because it is passed separately with the body.
                std::string lower = k;
                for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                // Hop-by-hop headers, the server's own notes and compression stay behind.
                static const std::set<std::string> kept = {"host", "content-length", "connection", "accept-encoding",
                                                           "remote_addr", "remote_port", "local_addr", "local_port",
                                                           "transfer-encoding", "content-type"};
                if (!kept.contains(lower)) headers.emplace(k, v);
            }
            const std::string target = query.empty() ? req.path : req.path + "?" + query;
            const std::string contentType = req.get_header_value("Content-Type");
            const std::string type = contentType.empty() ? "application/json" : contentType;
            auto answer = req.method == "GET"      ? client.Get(target, headers)
                          : req.method == "PUT"    ? client.Put(target, headers, req.body, type)
                          : req.method == "PATCH"  ? client.Patch(target, headers, req.body, type)
                          : req.method == "DELETE" ? client.Delete(target, headers, req.body, type)
                                                   : client.Post(target, headers, req.body, type);
            // No answer from the backend gives 502 whatever the fault, since there is nothing to
            // drop or damage.
            if (!answer) {
                res.status = 502;
                return;
            }
            status = answer->status;
            body = answer->body;
        }
        if (fault == ProxyFault::dropAfterCommit) {
            // Promises 64 bytes and supplies none, so the connection ends with the answer
            // unfinished although the request has already been carried out.
            res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.status = status;
        // Only a 200 answer is damaged; a 404 keeps its body even when a fault is scheduled.
        res.set_content(status == 200 && fault != ProxyFault::none ? damaged(fault, body) : body, "application/json");
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    // The client keeps its connections: the proxy must not close them between requests.
    server_->set_keep_alive_max_count(1'000'000);
    server_->set_keep_alive_timeout(60);
    // Binding comes before the accept loop, so the port is known when baseUrl() is first called.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = startAcceptLoop(*server_);
}

FaultProxy::~FaultProxy() {
    // The handler uses this object's members, so the loop must end and its thread be joined before
    // they are destroyed.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

QString FaultProxy::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

// Requests that have already copied the old schedule finish with it; an empty function means no
// faults.
void FaultProxy::setSchedule(Schedule schedule) {
    std::lock_guard lock(mutex_);
    schedule_ = std::move(schedule);
}

void FaultProxy::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

// The path is matched without its query; one never requested gives 0.
int FaultProxy::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = byPath_.find(path);
    return it == byPath_.end() ? 0 : it->second;
}

// Also restarts the index the schedule sees at 0.
void FaultProxy::resetCounts() {
    std::lock_guard lock(mutex_);
    byPath_.clear();
    count_ = 0;
}

}  // namespace tavirol::test
