#pragma once
// Runs the current test again in a fresh process of this test binary, for
// behaviour that is once per process or needs process-wide limits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/diag_log.h"
#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::platform;

namespace testsupport {

inline constexpr const char* kChildModeVariable = "VELMORA_TEST_CHILD_MODE";

// The child's mode when this process is such a fresh process, else null.
inline const char* ChildMode() { return std::getenv(kChildModeVariable); }

// Appends `options` to the sanitizer options variable `name` of this process.
inline void AppendSanitizerOptions(const char* name, const std::string& options) {
    const char* old = std::getenv(name);
    const std::string joined = old != nullptr && *old != '\0' ? std::string(old) + ":" + options : options;
    setenv(name, joined.c_str(), 1);
}

// Runs the current test in a new process with ChildMode() == mode; the
// environment (the test's private folders) is inherited. With a non-zero
// `refuseAllocationsAboveMiB`, the sanitizers' allocator of the new process
// answers any single allocation larger than that with null (under a
// sanitizer address-space limits do not work: its shadow memory takes far
// more address space than any limit would leave). Returns the exit status of
// the child's test run (0 when its test passed).
inline int RunCurrentTestInFreshProcess(const char* mode, unsigned refuseAllocationsAboveMiB = 0) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kChildModeVariable, mode, 1);
        if (refuseAllocationsAboveMiB != 0) {
            const std::string refuse =
                "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(refuseAllocationsAboveMiB);
            AppendSanitizerOptions("ASAN_OPTIONS", refuse);
            AppendSanitizerOptions("TSAN_OPTIONS", refuse);
        }
        execl("/proc/self/exe", program_invocation_short_name, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Turns the diagnostics log on in the test environment's user profile.
inline void EnableDiagnosticLog() {
    velmora::platform::Profile profile;
    ASSERT_TRUE(profile.Open(velmora::platform::Profile::UserProfilePath()));
    ASSERT_TRUE(profile.WriteInt("Settings", "EnableDiagnosticLogs", 1));
}

// How many times `text` occurs in the diagnostics log (one line each).
inline int CountLogLines(const std::string& text) {
    const std::string log = testsupport::ReadFileText(DiagnosticLogPath());
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

}  // namespace testsupport
