#pragma once
// The seams' tests and unattended mode: a scope without VELMORA_UNATTENDED,
// and a forked child that runs with it and its stderr captured.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

class ScopedUnsetUnattended {
public:
    ScopedUnsetUnattended() {
        const char* v = std::getenv("VELMORA_UNATTENDED");
        had_ = v != nullptr;
        if (had_) old_ = v;
        unsetenv("VELMORA_UNATTENDED");
    }
    ~ScopedUnsetUnattended() {
        if (had_) setenv("VELMORA_UNATTENDED", old_.c_str(), 1);
    }

private:
    bool had_ = false;
    std::string old_;
};

struct UnattendedChildResult {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string errors;  // what it wrote to stderr
};

// Runs `body` in a child process with VELMORA_UNATTENDED=1; its result is the exit code.
inline UnattendedChildResult RunUnattendedChild(const std::function<int()>& body) {
    UnattendedChildResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDERR_FILENO);
        setenv("VELMORA_UNATTENDED", "1", 1);
        _exit(body());
    }
    close(pipeFds[1]);
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) result.errors.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace testsupport
