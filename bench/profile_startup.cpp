// The profile at its largest: how long start-up and exit take with a profile
// of 3 million keys (above the 16 MiB the program reads: it is set aside) and
// with the largest profile that is still read, next to the time to read and
// write that file once.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/folders.h"
#include "platform/profile.h"
#include "shell/core/app_startup.h"
#include "support/temp_folder.h"
#include "widgets/core/modal_seam.h"

using namespace velmora::platform;
using namespace velmora::ui;
using Clock = std::chrono::steady_clock;

namespace {

// Times one run of `work` in wall milliseconds on the steady clock, so a change of the system
// clock during the run cannot skew the figure.
double MillisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the peak resident size in kB from the VmHWM line; strtol starts after the six characters
// of "VmHWM:" and skips the blanks. It returns -1 when no line matches. Nothing resets the peak,
// so the figure printed after the second Measure covers both runs.
long PeakResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A valid profile of `keys` integer values, 1000 to a section, sorted as the
// program writes it.
std::string ProfileText(size_t keys) {
    std::string text = "VelmoraProfile 1\n[]\nAppVer=str:Velmora 0.1.0.0\nFirstRun=int:0\n";
    char line[64];
    // A section starts while its first key is below `keys`. For example, 1500 keys give section 0
    // with keys 0 to 999 and section 1 with keys 1000 to 1499. Key 12 becomes
    // "Width0000012=int:84".
    for (size_t section = 0; section * 1000 < keys; ++section) {
        std::snprintf(line, sizeof line, "[Layout\\GridControl%07zu]\n", section);
        text += line;
        for (size_t key = section * 1000; key < keys && key < (section + 1) * 1000; ++key) {
            std::snprintf(line, sizeof line, "Width%07zu=int:%zu\n", key, key * 7);
            text += line;
        }
    }
    return text;
}

// The profile as the start-up meets it; nothing else is slow.
struct QuickEnvironment : IStartupEnvironment {
    bool StartEngineLink() override { return true; }
    bool AcquireSingleInstanceLock() override { return true; }
    std::string RulesFilePath() override { return {}; }
    velmora::rules::RulesFileReading LoadRules(const std::string&) override { return {}; }
    velmora::rules::SettingsSendResult SendRulesToEngine(uint32_t) override { return {true, 100}; }
    void SeedDefaultRules() override {}
    bool IsCaCertificatePresent() override { return false; }
    std::string AppVersionTitle() override { return "Velmora 0.1.0.0"; }
};

struct QuickWindow : IMainWindow {
    bool CreateMainWindow(bool) override { return true; }
    void HideMainWindow() override {}
    void ResetLayoutAndTheme() override {}
    void ShowMainWindow() override {}
};

void Measure(const char* name, size_t keys) {
    const std::string path = Profile::UserProfilePath();
    const std::string text = ProfileText(keys);
    // The file is written before anything is timed, so start-up meets exactly this text.
    WriteFileAtomically(path, text);

    std::string read;
    const double readOnce = MillisecondsOf([&] {
        // Opening at the end lets tellg give the file size, and seekg(0) returns to the start so
        // the whole file is read in one call.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        read.resize(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(read.data(), static_cast<std::streamsize>(read.size()));
    });
    const double writeOnce = MillisecondsOf([&] { WriteFileAtomically(path + ".copy", read); });
    std::remove((path + ".copy").c_str());

    QuickEnvironment environment;
    ScriptedModalPresenter boxes;
    // Routes message boxes to the scripted presenter, so start-up never waits on a dialog and the
    // number of requests can be printed.
    ScopedModalOverride quiet(boxes);
    UsageOnceFlags flags;
    QuickWindow window;
    double start = 0, exit = 0, close = 0;
    std::string setAside;
    {
        ApplicationCore app(environment, boxes, flags);
        start = MillisecondsOf([&] { app.InitInstance([&] { return &window; }); });
        setAside = app.GetProfile().ReadReport().setAsidePath;
        exit = MillisecondsOf([&] { app.ExitInstance(); });
        close = MillisecondsOf([&] { app.GetProfile().Close(); });
    }
    std::printf("%s: %zu keys, %.1f MiB\n", name, keys, static_cast<double>(text.size()) / (1 << 20));
    std::printf("  read the file once %.0f ms, write it once %.0f ms (together %.0f ms)\n", readOnce, writeOnce,
                readOnce + writeOnce);
    std::printf("  start-up %.0f ms, exit %.0f ms, releasing the values %.0f ms (together %.0f ms, %.1f x)\n", start,
                exit, close, start + exit + close, (start + exit + close) / (readOnce + writeOnce));
    std::printf("  %s; %zu boxes; peak resident %ld MiB so far\n",
                setAside.empty() ? "read in place" : ("set aside as " + setAside).c_str(), boxes.Requests().size(),
                PeakResidentKb() / 1024);
    std::remove(path.c_str());
    // Removing the set-aside file as well lets the next Measure start with an empty folder.
    if (!setAside.empty()) std::remove(setAside.c_str());
}

}  // namespace

int main() {
    const testsupport::TempFolder folder("velmora-bench-profile");
    // An empty path means the temporary folder could not be made, so the benchmark stops with exit
    // code 1.
    if (folder.Path().empty()) return 1;
    // These variables are set before any profile or config path is asked for, so the program's
    // paths fall inside the temporary folder.
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    setenv("VELMORA_LOG_DIR", folder.Path().c_str(), 1);
    setenv("VELMORA_SYSTEM_CONFIG_DIR", folder.Path().c_str(), 1);
    CreateFolders(ConfigFolderPath());

    // Just below the limit: the largest profile still read.
    Measure("largest profile read", 650'000);
    // This runs after the smaller profile, so the peak it prints covers both runs.
    Measure("3-million-key profile", 3'000'000);
    return 0;
}
