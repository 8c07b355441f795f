#pragma once
// A loopback HTTP/1.1 server whose answer never ends: a head, then a body
// sent as fast as the client reads it, or one byte at a time with a pause
// between. One thread serves the connections one after another; it stops,
// closing the connection, when the client leaves or the server is destroyed.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

class StreamingHttpServer {
public:
    // A zero `pause` sends the body in large pieces without a pause.
    explicit StreamingHttpServer(std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    ~StreamingHttpServer();
    StreamingHttpServer(const StreamingHttpServer&) = delete;
    StreamingHttpServer& operator=(const StreamingHttpServer&) = delete;

    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Connections whose client went away while the body was being sent.
    size_t ClientsLeft() const { return clientsLeft_; }
    // Body bytes sent over all connections.
    size_t BodyBytesSent() const { return bodyBytes_; }

private:
    bool Wait(int fd, short events, std::chrono::milliseconds timeout);
    void Serve();

    std::chrono::milliseconds pause_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> clientsLeft_{0};
    std::atomic<size_t> bodyBytes_{0};
    std::thread thread_;
};

}  // namespace testsupport
