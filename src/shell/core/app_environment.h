#pragma once
// The start-up's environment in the running program: the process's engine
// link, the single-instance lock and the process's rules store.
#include <memory>

#include "shell/core/app_startup.h"

namespace velmora::ui {

// The kernel object that keeps a second copy of the program from running.
inline constexpr const char* kSingleInstanceLockName = "Local\\VelmoraSingleInstance";

std::unique_ptr<IStartupEnvironment> MakeProgramStartupEnvironment();

}  // namespace velmora::ui
