/*
 * Starts the velmora-engine binary as a forked child whose stdout and stderr go to files in the
 * test's folder, then lets the test poll those files and the child's status. Readiness and logged
 * lines are found by rereading the whole stdout file on every check and matching line prefixes.
 * status_ holds the exit code once waitpid has reaped the child, and its -1 value tells Signal,
 * Wait and the destructor that the child is still unreaped. The destructor kills and reaps any
 * child left unreaped, so no child outlives the object.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/test_env.h"

EngineProcess::EngineProcess(const testsupport::TestEnvironment& env, const std::vector<std::string>& arguments,
                             const std::string& name)
    : stdoutPath_(env.Path(name + ".out")), stderrPath_(env.Path(name + ".err")) {
    // VELMORA_BINARY_DIR must expand to a string literal, because it is joined to the file name by
    // literal concatenation.
    const std::string binary = VELMORA_BINARY_DIR "/velmora-engine";
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Everything the child needs is made before fork: a threaded process may
    // not allocate in the child.
    std::vector<char*> args;
    // The pointers point into argv's strings, so argv must stay alive and unchanged until execv
    // has run.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Taken before fork so the child can tell that the parent died before prctl ran, in which case
    // no death signal would ever come.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A test process killed outright takes its stand-in with it (which
        // then removes its kernel objects as on any ending).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        const int out = open(stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Signals the test process blocks would stay blocked in the child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(args[0], args.data());
        // _exit rather than exit, so the child runs none of the test process's atexit handlers;
        // Wait then reports 127.
        _exit(127);
    }
}

EngineProcess::~EngineProcess() {
    if (pid_ > 0 && status_ == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool EngineProcess::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
    // Polls every 5 ms, rereading stdout each time.
    return testsupport::WaitUntil(
        [&] {
            if (!Lines(prefix).empty()) return true;
            return false;
        },
        timeout, std::chrono::milliseconds(5));
}

bool EngineProcess::WaitReady(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before the exit status, so a child that printed its ready line and then ended
        // still counts as ready.
        if (!Lines("ready").empty()) return true;
        int status = 0;
        if (status_ == -1 && waitpid(pid_, &status, WNOHANG) == pid_) {
            // For example, exit(2) gives 2, and a SIGTERM (15) kill gives 128 + 15 = 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void EngineProcess::Signal(int signal) {
    if (pid_ > 0 && status_ == -1) kill(pid_, signal);
}

int EngineProcess::Wait(std::chrono::milliseconds timeout) {
    // A reaped child can't be waited for again, so the cached code is returned.
    if (status_ != -1) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // status_ stays -1, so a later Wait can still reap the child and the destructor still kills
    // it.
    return -1;
}

std::string EngineProcess::Stdout() const { return testsupport::ReadFileText(stdoutPath_); }
std::string EngineProcess::Stderr() const { return testsupport::ReadFileText(stderrPath_); }

std::vector<std::string> EngineProcess::Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::istringstream in(Stdout());
    for (std::string line; std::getline(in, line);) {
        // rfind at position 0 tests for a prefix; an empty prefix matches every line.
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<int> EngineProcess::LoggedCommandCodes() const {
    static const std::string kPrefix = "command ";
    std::vector<int> codes;
    // "command 42" gives 42; std::stoi throws if no number follows the prefix.
    for (const std::string& line : Lines(kPrefix)) codes.push_back(std::stoi(line.substr(kPrefix.size())));
    return codes;
}
