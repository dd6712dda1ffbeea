/*
 * Runs a local HTTP server whose answers come from a script per route, and keeps a copy of each
 * request it handles. The constructor registers one handler, binds a free port and starts the
 * accept loop on a thread. The handler copies the request into a record, asks serve for the
 * route's next answer, then sends it whole, in chunks or cut short. The answer builders only fill
 * fields; the handler gives them their effect. The test and the server's threads share scripts,
 * counters and records under one mutex, and an atomic flag ends waits at shutdown.
 */
#include "support/fake_backend.h"

#include "support/accept_loop.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace tavirol::test {

namespace {
bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}
}  // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (equalsNoCase(n, name)) return v;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& name) const {
    for (const auto& [n, v] : query)
        if (n == name) return v;
    return std::nullopt;
}

// Joins the decoded pairs without encoding them again: a pair q with value a&b gives q=a&b. Use
// target for the text as it was sent.
std::string RecordedRequest::rawQuery() const {
    std::string out;
    for (const auto& [n, v] : query) {
        if (!out.empty()) out += '&';
        out += n + "=" + v;
    }
    return out;
}

Json RecordedRequest::jsonBody() const {
    // A body that does not parse, an empty one included, gives a discarded value instead of an
    // exception; a test can check is_discarded().
    return Json::parse(body, nullptr, false);
}

ScriptedAnswer ScriptedAnswer::json(const Json& value, int status) {
    ScriptedAnswer a;
    a.status = status;
    a.body = value.dump();
    return a;
}

ScriptedAnswer ScriptedAnswer::text(const std::string& body, int status) {
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = "text/plain";
    return a;
}

ScriptedAnswer ScriptedAnswer::empty(int status) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType.clear();
    return a;
}

ScriptedAnswer ScriptedAnswer::errorBody(int status, const std::string& code, const std::string& message,
                                         const std::string& reason) {
    Json body = {{"error", code}, {"message", message}};
    body["details"] = reason.empty() ? Json(nullptr) : Json{{"reason", reason}};
    return json(body, status);
}

ScriptedAnswer ScriptedAnswer::slow(int delayMs, const Json& value) {
    ScriptedAnswer a = json(value);
    a.delayMs = delayMs;
    return a;
}

ScriptedAnswer ScriptedAnswer::closed() {
    ScriptedAnswer a;
    a.closeConnection = true;
    return a;
}

ScriptedAnswer ScriptedAnswer::notJson(int status) {
    ScriptedAnswer a;
    a.status = status;
    a.body = "<html>not json";
    return a;
}

ScriptedAnswer ScriptedAnswer::redirect(int status, const std::string& location) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType.clear();
    a.headers.emplace_back("Location", location);
    return a;
}

// The pause comes before each byte, the first one too: 20 bytes at 100 ms take about 2 s in all.
ScriptedAnswer ScriptedAnswer::drip(std::size_t bytes, int intervalMs) {
    ScriptedAnswer a;
    a.body = std::string(bytes, ' ');
    a.contentType = "application/octet-stream";  // not compressed: each byte leaves at once
    a.chunkBytes = 1;
    a.chunkIntervalMs = intervalMs;
    return a;
}

ScriptedAnswer ScriptedAnswer::large(std::size_t bytes, bool declared) {
    ScriptedAnswer a;
    a.body = std::string(bytes, 'x');
    // Not a type the server compresses: the client gets the bytes as they are.
    a.contentType = "application/octet-stream";
    // Undeclared, 200000 bytes go out as three pieces of 65536 and one of 3392. Declared,
    // chunkBytes stays 0 and set_content sends the length.
    if (!declared) a.chunkBytes = 64 * 1024;
    return a;
}

ScriptedAnswer ScriptedAnswer::badGzip(int status) {
    ScriptedAnswer a;
    a.status = status;
    a.body = "this is not a gzip stream";
    a.contentType = "application/octet-stream";
    a.headers.emplace_back("Content-Encoding", "gzip");
    return a;
}

ScriptedAnswer ScriptedAnswer::nested(int depth, int status) {
    ScriptedAnswer a;
    a.status = status;
    // Depth 3 gives [[[]]]. The depth must not be negative, since the cast would make it a huge
    // length.
    a.body = std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    return a;
}

FakeBackend::FakeBackend() : server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.params) r.query.emplace_back(k, v);
        for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        r.body = req.body;
        for (const auto& [name, file] : req.files)
            r.parts.push_back({file.name, file.filename, file.content_type, file.content});
        ScriptedAnswer answer;
        // serve copies the answer out and drops the lock before any wait, so a slow answer holds
        // up neither the test's own calls nor the records of other requests.
        serve(r, answer);
        if (answer.delayMs > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers) res.set_header(name.c_str(), value.c_str());
        // Chunking is looked at first, so an answer that also sets closeConnection still goes out
        // in chunks. Status and extra headers are set above because they hold for each way of
        // sending.
        if (answer.chunkBytes > 0) {
            // The body in chunks, each after a pause; stops when the client has gone.
            auto body = std::make_shared<std::string>(std::move(answer.body));
            const std::size_t chunk = answer.chunkBytes;
            const int intervalMs = answer.chunkIntervalMs;
            res.set_chunked_content_provider(
                answer.contentType.empty() ? "text/plain" : answer.contentType.c_str(),
                [this, body, chunk, intervalMs](size_t offset, httplib::DataSink& sink) {
                    // The provider runs after the handler has returned, hence the shared body. An
                    // empty body ends here at once, without a pause.
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
                    while (!stopping_ && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    // Returning false breaks off the response without its closing chunk, so the
                    // client sees a truncated body.
                    if (stopping_ || !sink.is_writable()) return false;
                    return sink.write(body->data() + offset, std::min(chunk, body->size() - offset));
                });
            return;
        }
        if (answer.closeConnection) {
            // Promise a body, then stop: the connection closes before the answer is complete.
            res.set_content_provider(
                64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (!answer.body.empty() || !answer.contentType.empty())
            res.set_content(answer.body, answer.contentType.empty() ? "text/plain" : answer.contentType.c_str());
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    // Handlers are in place and the port is known before the loop starts, so baseUrl() works as
    // soon as the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = startAcceptLoop(*server_);
}

FakeBackend::~FakeBackend() {
    // Set before stop() so that handlers still waiting leave their loops; the thread must be
    // joined before the members it uses are destroyed.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

QString FakeBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void FakeBackend::script(const std::string& method, const std::string& path, std::vector<ScriptedAnswer> answers) {
    std::lock_guard lock(mutex_);
    scripts_[{method, path}] = std::move(answers);
    // A new script starts at its first answer, even if the old one was half used.
    served_[{method, path}] = 0;
}

// Notes the request first, so unscripted ones count too; a route with an empty list of answers
// also gets 404. With two answers, n = 0, 1, 2 picks indexes 0, 1, 1, as min(n, 1) holds at the
// last.
void FakeBackend::serve(const RecordedRequest& recorded, ScriptedAnswer& out) {
    std::lock_guard lock(mutex_);
    requests_.push_back(recorded);
    const auto key = std::make_pair(recorded.method, recorded.path);
    auto it = scripts_.find(key);
    if (it == scripts_.end() || it->second.empty()) {
        out = ScriptedAnswer::json({{"error", "not_found"}, {"message", "No such route"}}, 404);
        return;
    }
    std::size_t& n = served_[key];
    out = it->second[std::min(n, it->second.size() - 1)];
    ++n;
}

std::vector<RecordedRequest> FakeBackend::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeBackend::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

RecordedRequest FakeBackend::lastRequest() const {
    std::lock_guard lock(mutex_);
    // EXPECT_FALSE reports but does not stop the test, so the line below must still cope with an
    // empty list.
    EXPECT_FALSE(requests_.empty()) << "the fake backend got no request";
    return requests_.empty() ? RecordedRequest{} : requests_.back();
}

void FakeBackend::clearRequests() {
    std::lock_guard lock(mutex_);
    // Forgets the records only; each route keeps its place in its script.
    requests_.clear();
}

}  // namespace tavirol::test
