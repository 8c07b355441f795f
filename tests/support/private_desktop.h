#pragma once
// Where a workbook export writes and what opens it, private to one test:
// TMPDIR names a folder of the test's environment, and PATH leads to a
// desktop opener that a recording launcher stands in for, so that nothing
// is started.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped_variable.h"
#include "support/test_env.h"
#include "widgets/core/shell_launch.h"

namespace testsupport {

class PrivateDesktop {
public:
    explicit PrivateDesktop(const TestEnvironment& env) : tmp(env.Path("tmp")), bin(env.Path("bin")) {
        std::filesystem::create_directories(tmp);
        std::filesystem::create_directories(bin);
        std::ofstream(Opener()) << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(Opener(), std::filesystem::perms::owner_all);
    }

    // The opener the launcher is asked to start.
    std::string Opener() const { return bin + "/" + velmora::ui::kDesktopOpenerName; }

    // The files the exports left in the temporary folder.
    std::vector<std::string> Workbooks() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        return files;
    }

    const std::string tmp;
    const std::string bin;
    velmora::ui::RecordingLauncher launcher;

private:
    ScopedVariable tmpdir_{"TMPDIR", tmp};
    ScopedVariable path_{"PATH", bin + ":/usr/bin:/bin"};
    velmora::ui::ScopedLauncherOverride launch_{launcher};
};

}  // namespace testsupport
