#pragma once
// A loopback HTTP/1.1 server for tests of the online services: it listens on
// an ephemeral port of 127.0.0.1, records every request byte for byte and
// answers each from a script. One thread serves every connection; each answer
// closes its connection, except a stalled one, which stays open unanswered
// until the client leaves or the server stops.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string target;                    // path and query as sent
    std::vector<std::string> headerLines;  // without their CR LF, in order
    std::string body;                      // exactly the Content-Length bytes
    std::string head;                      // the request line and header lines, CR LF included

    // The value of the first header called `name` (any case), without the
    // blanks around it; nothing when there is none.
    std::optional<std::string> Header(const std::string& name) const;
};

struct ScriptedAnswer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> headerLines;  // besides Content-Length and Connection
    std::string body;
    bool stall = false;  // never answer (or nothing after `raw`); keep the connection open
    // When set, these bytes are the whole answer, sent as they stand (empty:
    // the connection closes without an answer).
    std::optional<std::string> raw = std::nullopt;

    static ScriptedAnswer Ok(std::string body) { return {200, "OK", {}, std::move(body)}; }
    static ScriptedAnswer Status(int status, std::string reason) { return {status, std::move(reason), {}, {}}; }
    static ScriptedAnswer Redirect(const std::string& location) {
        return {302, "Found", {"Location: " + location}, "Moved to " + location};
    }
    static ScriptedAnswer Stall() { return {0, {}, {}, {}, true}; }
    static ScriptedAnswer Raw(std::string bytes) { return {0, {}, {}, {}, false, std::move(bytes)}; }
    // `bytes`, then the connection stays open unanswered.
    static ScriptedAnswer RawThenStall(std::string bytes) { return {0, {}, {}, {}, true, std::move(bytes)}; }
};

class LoopbackHttpServer {
public:
    using Script = std::function<ScriptedAnswer(const RecordedRequest& request)>;

    // Listens at once; every request gets 404 until a script is set.
    LoopbackHttpServer();
    ~LoopbackHttpServer();  // stops and closes every connection
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    void SetScript(Script script);
    // Every request gets `answer`.
    void AnswerAlways(ScriptedAnswer answer);

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    // Waits until at least `count` requests arrived; false on time-out.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until clients closed at least `count` stalled connections; false on time-out.
    bool WaitForStallsLeft(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Connection {
        int fd = -1;
        std::string received;
        bool stalled = false;
    };

    void Serve();
    // Answers the complete requests in `c`; false when the connection is done.
    bool HandleInput(Connection& c);

    int listenFd_ = -1;
    int wakeFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    Script script_;
    std::vector<RecordedRequest> requests_;
    size_t stallsLeft_ = 0;  // stalled connections the client closed
};

// A loopback port on which nothing listens (connections are refused).
uint16_t RefusedLoopbackPort();

// The number of threads of this process.
int ProcessThreadCount();

}  // namespace testsupport
