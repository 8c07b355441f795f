// Start-up marks: written only where VELMORA_STARTUP_MARKS names a file, each
// step once, with the wall clock and the processor time; the variable is read
// once a process, so each case runs in a fresh process.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/startup_marks.h"
#include "support/fresh_process.h"

namespace {

struct MarkLine {
    std::string step;
    double wall = 0;
    double cpu = 0;
};

std::vector<MarkLine> ReadMarkLines(const std::string& path) {
    std::vector<MarkLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        // The step may hold blanks: the two figures are the last two fields.
        const size_t cpuAt = text.rfind(' ');
        const size_t wallAt = text.rfind(' ', cpuAt - 1);
        EXPECT_NE(wallAt, std::string::npos) << text;
        if (wallAt == std::string::npos) break;
        lines.push_back({text.substr(0, wallAt), std::stod(text.substr(wallAt + 1, cpuAt - wallAt - 1)),
                         std::stod(text.substr(cpuAt + 1))});
    }
    return lines;
}

double WallNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(StartupMarks, EachStepOnceWithTheClockAndTheProcessorTime) {
    if (testsupport::ChildMode() != nullptr) {
        velmora::platform::MarkStartup("window built");
        volatile unsigned sink = 0;  // some processor time between the marks
        for (int i = 0; i < 20000000; ++i) sink = sink + 1;
        velmora::platform::MarkStartup("window shown");
        velmora::platform::MarkStartup("window built");
        return;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velmora-startup-marks-" + std::to_string(getpid()) + ".txt")).string();
    std::filesystem::remove(path);

    // Without the variable nothing is written.
    unsetenv("VELMORA_STARTUP_MARKS");
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("off"), 0);
    setenv("VELMORA_STARTUP_MARKS", "", 1);
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("empty"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    const double before = WallNow();
    setenv("VELMORA_STARTUP_MARKS", path.c_str(), 1);
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("on"), 0);
    unsetenv("VELMORA_STARTUP_MARKS");
    const double after = WallNow();

    const std::vector<MarkLine> lines = ReadMarkLines(path);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].step, "window built");
    EXPECT_EQ(lines[1].step, "window shown");
    EXPECT_GE(lines[0].wall, before);
    EXPECT_LE(lines[0].wall, lines[1].wall);
    EXPECT_LE(lines[1].wall, after);
    EXPECT_GT(lines[0].cpu, 0);
    EXPECT_GT(lines[1].cpu, lines[0].cpu);
}

}  // namespace
