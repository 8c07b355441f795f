#include "support/blocking_paths.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <utility>

namespace testsupport {

std::vector<NonRegularPath> MakeNonRegularPaths(const std::string& folder) {
    std::vector<NonRegularPath> paths;
    const std::string pipe = folder + "/pipe";
    if (mkfifo(pipe.c_str(), 0600) == 0) paths.push_back({"pipe", pipe});
    const std::string link = folder + "/link-to-pipe";
    if (symlink(pipe.c_str(), link.c_str()) == 0) paths.push_back({"link-to-pipe", link});
    const std::string socketPath = folder + "/socket";
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (sock >= 0 && socketPath.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        if (bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            paths.push_back({"socket", socketPath});
    }
    if (sock >= 0) close(sock);  // the socket's file stays
    paths.push_back({"character device", "/dev/zero"});
    return paths;
}

PipeWatchdog::PipeWatchdog(std::vector<std::string> pipes, std::chrono::milliseconds limit)
    : pipes_(std::move(pipes)), thread_([this, limit] { Watch(limit); }) {}

PipeWatchdog::~PipeWatchdog() {
    stop_ = true;
    thread_.join();
}

void PipeWatchdog::Watch(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A faulty writer freed here may write into a pipe closed again.
    if (!stop_) std::signal(SIGPIPE, SIG_IGN);
    while (!stop_) {
        for (const std::string& pipe : pipes_) {
            // Opening the write end without waiting succeeds only while a
            // reader has the pipe open, or waits in its open.
            const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                caught_ = true;
                close(writer);
            }
            // A reader for a moment frees a writer waiting in its open.
            const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (reader >= 0) close(reader);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace testsupport
