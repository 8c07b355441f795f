#include "support/test_env.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};
}

TestEnvironment::TestEnvironment() {
    char tmpl[] = "/tmp/velmora-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    root_ = made ? made : "/tmp";
    ns_ = "vt" + std::to_string(getpid()) + "_" + std::to_string(g_counter++) + "_";
    configHome_ = root_ + "/config";
    systemConfig_ = root_ + "/etc";
    dataDir_ = root_ + "/data";
    logDir_ = root_ + "/logs";
    Set("VELMORA_IPC_NAMESPACE", ns_);
    Set("XDG_CONFIG_HOME", configHome_);
    Set("XDG_DATA_HOME", root_ + "/xdg-data");
    Set("XDG_STATE_HOME", root_ + "/xdg-state");
    Set("XDG_CACHE_HOME", root_ + "/xdg-cache");
    Set("VELMORA_SYSTEM_CONFIG_DIR", systemConfig_);
    Set("VELMORA_DATA_DIR", dataDir_);
    Set("VELMORA_LOG_DIR", logDir_);
}

TestEnvironment::~TestEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.first) setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else unsetenv(it->first.c_str());
    }
    if (root_ != "/tmp") {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

void TestEnvironment::Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, {old != nullptr, old ? old : ""}});
    setenv(name, value.c_str(), 1);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(step);
    }
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace testsupport
