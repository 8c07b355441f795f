/*
 * Sets up and tears down a private environment for one test. The constructor makes a private
 * temporary folder and builds a namespace name unique to this process and object. It then points
 * the program's environment variables at folders under that root and drops the proxy variables.
 * Set and Unset record each variable's earlier state in saved_ before changing it. The destructor
 * unlinks the shared-memory objects that carry the namespace, puts the variables back and deletes
 * the folder.
 */
#include "support/test_env.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_folder.h"

namespace testsupport {

namespace {
// Counts the environments made in this process, so that two environments in one process get
// different namespaces.
std::atomic<int> g_counter{0};

// Told apart from the namespaces of an earlier process with the same id,
// whose objects may still be there if it was killed.
const std::string& ProcessToken() {
    // Made once per process, on first use, as eight hex digits from one random_device draw.
    static const std::string token = [] {
        std::random_device random;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
        return std::string(text);
    }();
    return token;
}
}  // namespace

TestEnvironment::TestEnvironment() {
    root_ = MakeTempFolder("velmora-test");
    // Thrown before any variable is changed, so a failed constructor leaves nothing to restore.
    if (root_.empty()) throw std::runtime_error("no private folder could be made under " + TempRoot());
    // For pid 4242 and the first environment this gives "vt4242_<token>_0_". The trailing
    // underscore keeps the prefix match in NamespaceObjects from taking environment 10's objects
    // for environment 1's.
    ns_ = "vt" + std::to_string(getpid()) + "_" + ProcessToken() + "_" + std::to_string(g_counter++) + "_";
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
    // libcurl would send even loopback requests through a proxy named here.
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"}) Unset(proxy);
}

TestEnvironment::~TestEnvironment() {
    // shm_unlink needs the object name with a leading slash, which the /dev/shm listing does not
    // give.
    for (const std::string& name : NamespaceObjects(ns_)) shm_unlink(("/" + name).c_str());
    // Restoring newest first means a variable saved twice ends with the value it had before the
    // first change.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.first) setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else unsetenv(it->first.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TestEnvironment::Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, {old != nullptr, old ? old : ""}});
    setenv(name, value.c_str(), 1);
}

void TestEnvironment::Unset(const char* name) {
    const char* old = std::getenv(name);
    saved_.push_back({name, {old != nullptr, old ? old : ""}});
    unsetenv(name);
}

std::vector<std::string> NamespaceObjects(const std::string& ns) {
    std::vector<std::string> names;
    std::error_code error;
    // When /dev/shm cannot be listed, the error is set and the loop runs zero times, so the list
    // is empty.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(ns, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        // The condition is asked once more at the deadline, so one that came true during the last
        // sleep still counts.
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

std::string RandomBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // Each byte is bits 16 to 23 of the updated 32-bit seed. Unsigned arithmetic wraps, so the
    // same seed always yields the same bytes.
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    return bytes;
}

}  // namespace testsupport

