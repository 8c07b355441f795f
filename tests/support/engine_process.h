#pragma once
// Runs velmora-engine as a child process in the test's environment (its
// namespace and folders), with its output in files of the test's folder.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {
class TestEnvironment;
}

class EngineProcess {
public:
    // Starts the stand-in with `arguments`; its stdout and stderr go to files
    // named after `name` in the environment's folder.
    EngineProcess(const testsupport::TestEnvironment& env, const std::vector<std::string>& arguments,
                  const std::string& name = "engine");
    // Kills a stand-in still running (SIGKILL) and reaps it.
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits for the "ready" line; false when the process ended or `timeout` passed first.
    // A sanitizer build's stand-in on two busy cores took over 10 s to start.
    bool WaitReady(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until stdout holds a line beginning with `prefix`.
    bool WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Signal(int signal);
    // The exit code (128 + signal when a signal ended it), or -1 when it did
    // not end within `timeout`.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::string Stdout() const;
    std::string Stderr() const;
    // The lines of stdout that begin with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix) const;
    // The codes of the engine commands it logged, in order.
    std::vector<int> LoggedCommandCodes() const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string stdoutPath_;
    std::string stderrPath_;
};

// Writes `content` to `path`, making its folders.
void WriteFile(const std::string& path, const std::string& content);
