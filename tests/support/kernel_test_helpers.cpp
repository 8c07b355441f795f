/*
 * Runs test code in a forked child, reporting through its exit status, and unlinks registered
 * kernel objects when their owner goes out of scope.
 */
#include "support/kernel_test_helpers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel_objects.h"

using namespace velmora::platform;

namespace testsupport {

ChildProcess::ChildProcess(std::function<int()> body) {
    pid_ = fork();
    // The child leaves through _exit, so the parent's destructors and atexit handlers do not run a
    // second time in the copy.
    if (pid_ == 0) _exit(body());
}

ChildProcess::~ChildProcess() { Kill(); }

// If fork failed, pid_ is already -1 and Wait returns -1.
int ChildProcess::Wait() {
    if (pid_ > 0) {
        int status = 0;
        pid_t done;
        do {
            done = waitpid(pid_, &status, 0);
        } while (done < 0 && errno == EINTR);
        // Once the child is reaped, later calls return the status kept in status_. A child ended
        // by SIGKILL yields 137.
        pid_ = -1;
        if (done < 0) status_ = -1;
        else if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) status_ = 128 + WTERMSIG(status);
    }
    return status_;
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
}

KernelObjectCleanup::~KernelObjectCleanup() {
    for (const std::string& name : names_) velmora::platform::UnlinkKernelObject(name);
}

std::string KernelObjectCleanup::Add(std::string windowsName) {
    names_.push_back(windowsName);
    return windowsName;
}

int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace testsupport
