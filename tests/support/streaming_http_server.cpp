/*
 * The constructor binds a loopback socket to port 0, reads back the port the kernel chose, and
 * only then starts the thread running Serve; if any step fails, port_ stays 0 and no thread runs.
 * Serve waits through Wait, which rechecks stop_ every 50 ms. Setting stop_ in the destructor
 * therefore ends the loop within about that time, before the join and the close of the listener.
 */
#include "support/streaming_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

StreamingHttpServer::StreamingHttpServer(std::chrono::milliseconds pause) : pause_(pause) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

StreamingHttpServer::~StreamingHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// Whether `fd` became ready for `events` within `timeout` (false once stopped).
bool StreamingHttpServer::Wait(int fd, short events, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    pollfd p{fd, events, 0};
    while (!stop_) {
        // Short polls, instead of one long one, let stop_ interrupt the wait; the deadline is
        // checked only after a poll that saw nothing.
        if (::poll(&p, 1, 50) > 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
    }
    return false;
}

void StreamingHttpServer::Serve() {
    constexpr auto kForever = std::chrono::hours(1);
    while (!stop_) {
        if (!Wait(listenFd_, POLLIN, kForever)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Up to 4096 bytes of whatever arrives first are read and not parsed; any non-empty read
        // counts as the request.
        char request[4096];
        if (Wait(fd, POLLIN, kForever) && ::recv(fd, request, sizeof request, 0) > 0) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
            bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            // One byte per piece with a pause, 16384 without.
            const std::string piece(pause_.count() > 0 ? 1 : 16384, 'x');
            while (open && !stop_) {
                if (pause_.count() > 0) {
                    // Sleeps in poll on the socket, so a client that leaves is seen at once.
                    pollfd p{fd, POLLIN, 0};
                    // Readability during the pause means data or end of stream: a recv of zero or
                    // an error marks the client gone, while stray data is discarded.
                    if (::poll(&p, 1, static_cast<int>(pause_.count())) > 0) {
                        char ignored[256];
                        if (::recv(fd, ignored, sizeof ignored, MSG_DONTWAIT) <= 0) open = false;
                    }
                    if (!open) break;
                }
                if (!Wait(fd, POLLOUT, kForever)) break;
                const ssize_t sent = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                if (sent > 0) bodyBytes_ += static_cast<size_t>(sent);
                else open = false;
            }
            // Counted only after a failed recv or send, not when stop_ or a Wait timeout ended the
            // loop.
            if (!open) ++clientsLeft_;
        }
        ::close(fd);
    }
}

}  // namespace testsupport
