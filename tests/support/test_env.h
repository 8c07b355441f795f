#pragma once
// Private surroundings for one test: a unique kernel-object namespace and
// private folders for the profile, data, logs and state, and no proxy for web
// requests, restored afterwards.
// Whatever is left in the namespace (a killed engine's objects, say) is
// removed with the environment, so that no later test meets it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    const std::string& Root() const { return root_; }          // private temp folder
    const std::string& Namespace() const { return ns_; }       // VELMORA_IPC_NAMESPACE
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    const std::string& ConfigHome() const { return configHome_; }   // XDG_CONFIG_HOME
    const std::string& SystemConfigDir() const { return systemConfig_; }  // VELMORA_SYSTEM_CONFIG_DIR
    const std::string& DataDir() const { return dataDir_; }         // VELMORA_DATA_DIR
    const std::string& LogDir() const { return logDir_; }           // VELMORA_LOG_DIR

private:
    void Set(const char* name, const std::string& value);
    void Unset(const char* name);

    std::string root_, ns_, configHome_, systemConfig_, dataDir_, logDir_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// The shared-memory objects whose names begin with the namespace (an
// environment's VELMORA_IPC_NAMESPACE), sorted.
std::vector<std::string> NamespaceObjects(const std::string& ns);

// Polls `condition` until it holds or `timeout` passes; returns its last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::chrono::milliseconds step = std::chrono::milliseconds(2));

// Reads a whole file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

// `size` bytes of noise, the same for the same `seed` (a damaged file's content).
std::string RandomBytes(size_t size, uint32_t seed);

}  // namespace testsupport
