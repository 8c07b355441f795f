#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <strings.h>

namespace testsupport {

namespace {

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    // An all-blank value gives an empty string. Otherwise find_last_not_of also succeeds, so the
    // length cannot go wrong.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Parses the request at the start of `buffer` when it is complete; returns
// the bytes it took, 0 when more must arrive.
size_t ParseRequest(const std::string& buffer, RecordedRequest& request) {
    const size_t headEnd = buffer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    request = {};
    request.head = buffer.substr(0, headEnd + 4);
    size_t lineStart = 0;
    bool first = true;
    while (lineStart < headEnd) {
        size_t lineEnd = buffer.find("\r\n", lineStart);
        const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
        if (first) {
            // The method and target are the text before the first space and between the first and
            // second spaces.
            const size_t space = line.find(' ');
            const size_t second = line.find(' ', space + 1);
            request.method = line.substr(0, space);
            request.target = line.substr(space + 1, second - space - 1);
            first = false;
        } else {
            request.headerLines.push_back(line);
        }
        lineStart = lineEnd + 2;
    }
    size_t length = 0;
    // Content-Length is matched without regard to case, and a missing header means an empty body.
    // Only the first request in the buffer is taken; any bytes after it stay for the next call.
    if (const auto value = request.Header("Content-Length")) length = std::strtoul(value->c_str(), nullptr, 10);
    if (buffer.size() < headEnd + 4 + length) return 0;
    request.body = buffer.substr(headEnd + 4, length);
    return headEnd + 4 + length;
}

void WriteAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE in the test
        // process. Any other failure drops the rest of the data without notice.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string AnswerText(const ScriptedAnswer& answer) {
    std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    for (const std::string& line : answer.headerLines) text += line + "\r\n";
    // 204 and 304 answers carry no body length. Every answer says Connection: close, matching the
    // server closing the connection once it has answered.
    if (answer.status != 204 && answer.status != 304)
        text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text + answer.body;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
    for (const std::string& line : headerLines) {
        const size_t colon = line.find(':');
        // The colon must sit exactly at the name's length, so "Content-Length-X:" does not match
        // "Content-Length". The first matching line wins.
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0)
            return Trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer() {
    // Binding port 0 lets the kernel choose a free port, which getsockname then reports. If any
    // step fails, no thread is started.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listenFd_ < 0 || wakeFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&LoopbackHttpServer::Serve, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Making the eventfd readable ends Serve's poll. The thread is joined before the
        // descriptors it polls are closed.
        const ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
        (void)ignored;
        thread_.join();
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::string LoopbackHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpServer::SetScript(Script script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = std::move(script);
}

void LoopbackHttpServer::AnswerAlways(ScriptedAnswer answer) {
    SetScript([answer](const RecordedRequest&) { return answer; });
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// stallsLeft_ counts stalled connections that the client has closed.
bool LoopbackHttpServer::WaitForStallsLeft(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return stallsLeft_ >= count; });
}

// Returns true to keep the connection open and false to have Serve close it.
bool LoopbackHttpServer::HandleInput(Connection& c) {
    char buffer[16384];
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // End of stream or an error from the peer. A stalled connection closing this way is counted,
    // and waiting threads are woken.
    if (n <= 0) {
        if (c.stalled) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++stallsLeft_;
            }
            arrived_.notify_all();
        }
        return false;
    }
    if (c.stalled) return true;  // a stalled connection ignores what follows
    c.received.append(buffer, static_cast<size_t>(n));

    RecordedRequest request;
    const size_t taken = ParseRequest(c.received, request);
    if (taken == 0) return true;
    c.received.erase(0, taken);
    Script script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        // The script is copied and called outside the lock, so a script that is slow, or that
        // calls Requests(), does not block other callers or deadlock.
        script = script_;
    }
    arrived_.notify_all();
    const ScriptedAnswer answer = script ? script(request) : ScriptedAnswer::Status(404, "Not Found");
    // Raw bytes are sent as they are and then the connection closes, unless the answer also stalls
    // it; a stall can follow a partial answer.
    if (answer.raw) WriteAll(c.fd, *answer.raw);
    if (answer.stall) {
        c.stalled = true;
        return true;
    }
    if (!answer.raw) WriteAll(c.fd, AnswerText(answer));
    return false;
}

void LoopbackHttpServer::Serve() {
    std::vector<Connection> connections;
    while (true) {
        std::vector<pollfd> fds = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A wake from the destructor ends the loop before any pending input is handled.
        if (fds[0].revents != 0) break;
        // Connections first: their indices in `fds` stay valid while none is added.
        for (size_t i = connections.size(); i-- > 0;) {
            if (fds[i + 2].revents == 0) continue;
            // Walking backwards means erasing entry i shifts only entries already handled.
            if (!HandleInput(connections[i])) {
                ::close(connections[i].fd);
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            // The new connection is polled from the next round on.
            if (fd >= 0) connections.push_back({fd, {}, false});
        }
    }
    for (const Connection& c : connections) ::close(c.fd);
}

uint16_t RefusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    // Bound and never listening: connections to the port are refused while
    // the socket lives; closed, the port is free again but not listened on.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

int ProcessThreadCount() {
    int count = 0;
    // Each thread of the process has one entry in /proc/self/task, and the dot entries are
    // skipped. If the folder cannot be opened, the count is 0.
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace testsupport
