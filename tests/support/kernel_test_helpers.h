#pragma once
// Helpers for tests of kernel objects across processes.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A forked copy of the test process that runs `body` and exits with its
// result. The body must not use test assertions (they would be counted in the
// child); it reports through its exit code. A child still running when the
// object is destroyed is killed and reaped.
class ChildProcess {
public:
    explicit ChildProcess(std::function<int()> body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits for the child: its exit code, 128 + the signal that ended it, or -1.
    int Wait();
    // Ends the child with SIGKILL and reaps it.
    void Kill();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Unlinks the named kernel objects a test made, when it goes out of scope.
// Declare it after the test's TestEnvironment, whose namespace the names use.
class KernelObjectCleanup {
public:
    explicit KernelObjectCleanup(std::vector<std::string> windowsNames = {})
        : names_(std::move(windowsNames)) {}
    ~KernelObjectCleanup();
    KernelObjectCleanup(const KernelObjectCleanup&) = delete;
    KernelObjectCleanup& operator=(const KernelObjectCleanup&) = delete;

    // Registers a name and gives it back.
    std::string Add(std::string windowsName);

private:
    std::vector<std::string> names_;
};

// Milliseconds since `start`.
int64_t MsSince(std::chrono::steady_clock::time_point start);

}  // namespace testsupport
