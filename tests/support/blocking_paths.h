#pragma once
// Paths that are no regular file, for tests of the program's openers: a
// named pipe no one writes or reads (an open that waits never ends), a link
// to it, a socket and a character device. A watchdog ends such a wait when a
// faulty opener is caught in it, so that the test fails instead of hanging.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct NonRegularPath {
    const char* what;
    std::string path;
};

// Makes the pipe ("pipe"), a symbolic link to it ("link-to-pipe") and a
// socket ("socket") in `folder`, and adds /dev/zero.
std::vector<NonRegularPath> MakeNonRegularPaths(const std::string& folder);

// While it lives, watches the named pipes `pipes`: from `limit` on it looks
// every 20 ms for a reader waiting on one (Caught() then turns true) and
// opens each from both ends for a moment, which ends any open that waits.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::vector<std::string> pipes,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(1000));
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // Whether a reader was found waiting on a pipe after the limit.
    bool Caught() const { return caught_.load(); }

private:
    void Watch(std::chrono::milliseconds limit);

    std::vector<std::string> pipes_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> caught_{false};
    std::thread thread_;
};

}  // namespace testsupport
