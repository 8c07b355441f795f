/*
 * Holds the same capability lowering as ScopedPermissionChecks, plus RunWithFileSizeLimit. That
 * function forks a child that lowers RLIMIT_FSIZE, runs the body, and sends the body's text back
 * over a pipe. The parent reads until end of file, then reaps the child, and trusts the text only
 * when the child exited with 0.
 */
#include "support/file_refusals.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace testsupport {

namespace {

// The capabilities that let a process pass file permission checks.
constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool SetOverridesEffective(bool effective) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (const unsigned cap : kOverrides) {
        const unsigned bit = 1u << (cap % 32);
        if (effective) {
            data[cap / 32].effective |= bit & data[cap / 32].permitted;
        } else {
            data[cap / 32].effective &= ~bit;
        }
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedPermissionChecks::ScopedPermissionChecks() {
    if (geteuid() != 0) {
        active_ = true;
        return;
    }
    lowered_ = SetOverridesEffective(false);
    active_ = lowered_;
}

ScopedPermissionChecks::~ScopedPermissionChecks() {
    if (lowered_) SetOverridesEffective(true);
}

std::optional<std::string> RunWithFileSizeLimit(size_t limitBytes, const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(channel[0]);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both lowered, so the body cannot raise its own limit back.
        const rlimit lowered{limitBytes, limitBytes};
        // Exit codes 3 here and 2 below both come out as nullopt in the parent.
        if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) _exit(3);
        const std::string text = body();
        const bool sent = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 2);
    }
    // The parent's copy of the write end must be closed, or read would never see end of file.
    close(channel[1]);
    std::string text;
    char buffer[512];
    // Read before waitpid: a text larger than the pipe's buffer would otherwise leave the child
    // blocked in write and the parent blocked in waitpid.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace testsupport
