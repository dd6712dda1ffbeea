#pragma once
// A fake backend for client tests: an HTTP server on 127.0.0.1 with an ephemeral port,
// running in its own thread. It records every request it gets and answers from a script
// per method and path: each route has a queue of answers, consumed in order, whose last
// answer repeats. Unscripted routes answer 404. Faults: any status with any body, a
// slow answer, a connection closed before the answer is complete, a body that is not JSON,
// a redirect (to another backend on another port, or anywhere), a body dripped slowly, an
// over-size body (with or without its length declared), a body that does not decompress,
// and JSON nested very deep.
// Its stop waits for every connection a client still keeps open to end, up to the server's
// keep-alive time of 5 s: let the clients (and the services that hold them) go first.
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
    std::string path;  // without the query, percent-decoded
    std::string target;  // the request target as sent (path and query, still encoded)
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
    std::vector<std::pair<std::string, std::string>> headers;  // extra answer headers
    // When chunkBytes > 0 the body goes out chunked (no declared length), chunkBytes at a
    // time with chunkIntervalMs between chunks.
    std::size_t chunkBytes = 0;
    int chunkIntervalMs = 0;

    static ScriptedAnswer json(const Json& value, int status = 200);
    static ScriptedAnswer text(const std::string& body, int status = 200);
    static ScriptedAnswer empty(int status = 200);
    // {"error": code, "message": message, "details": {"reason": reason}}
    static ScriptedAnswer errorBody(int status, const std::string& code, const std::string& message,
                                    const std::string& reason = {});
    static ScriptedAnswer slow(int delayMs, const Json& value = Json::object());
    static ScriptedAnswer closed();
    static ScriptedAnswer notJson(int status = 200);  // JSON content type, body that does not parse
    // A redirect answer with Location `location` (a full address or a path).
    static ScriptedAnswer redirect(int status, const std::string& location);
    // `bytes` bytes of body, one every `intervalMs`.
    static ScriptedAnswer drip(std::size_t bytes, int intervalMs);
    // A body of `bytes` bytes; `declared` sends its length up front, else it goes chunked.
    static ScriptedAnswer large(std::size_t bytes, bool declared);
    // "Content-Encoding: gzip" over a body that is no gzip stream.
    static ScriptedAnswer badGzip(int status = 200);
    // A JSON array nested `depth` levels deep: [[[...]]].
    static ScriptedAnswer nested(int depth, int status = 200);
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
