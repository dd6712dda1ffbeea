#pragma once
// A fake backend for client tests: an HTTP server on 127.0.0.1 with an ephemeral port,
// running in its own thread. It records every request it gets and answers from a script
// per method and path: each route has a queue of answers, consumed in order, whose last
// answer repeats. Unscripted routes answer 404. Faults: any status with any body, a
// slow answer, a connection closed before the answer is complete, a body that is not JSON.
#include "shared/utils/json.h"

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace tavirol::test {

struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;  // as received (names in lower case)
    std::string body;  // empty for multipart bodies, whose parts are in `parts`
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
    };
    std::vector<Part> parts;

    // A header's value, or nothing (names compared in any letter case).
    std::optional<std::string> header(const std::string& name) const;
    bool hasHeader(const std::string& name) const { return header(name).has_value(); }
    std::optional<std::string> queryValue(const std::string& name) const;
    std::string rawQuery() const;
    Json jsonBody() const;
};

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;               // wait before answering
    bool closeConnection = false;  // send the status line and headers, then close

    static ScriptedAnswer json(const Json& value, int status = 200);
    static ScriptedAnswer text(const std::string& body, int status = 200);
    static ScriptedAnswer empty(int status = 200);
    // {"error": code, "message": message, "details": {"reason": reason}}
    static ScriptedAnswer errorBody(int status, const std::string& code, const std::string& message,
                                    const std::string& reason = {});
    static ScriptedAnswer slow(int delayMs, const Json& value = Json::object());
    static ScriptedAnswer closed();
    static ScriptedAnswer notJson(int status = 200);  // JSON content type, body that does not parse
};

class FakeBackend {
public:
    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Replaces the script of a route with these answers (the last one repeats).
    void script(const std::string& method, const std::string& path, std::vector<ScriptedAnswer> answers);
    void script(const std::string& method, const std::string& path, ScriptedAnswer answer) {
        script(method, path, std::vector<ScriptedAnswer>{std::move(answer)});
    }

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    RecordedRequest lastRequest() const;  // fails the test when there is none
    void clearRequests();

private:
    void serve(const RecordedRequest& recorded, ScriptedAnswer& out);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::vector<ScriptedAnswer>> scripts_;
    std::map<std::pair<std::string, std::string>, std::size_t> served_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace tavirol::test
