#pragma once
// What the user is told when a file the program keeps could not be used as
// it is: the profile set aside, an unreadable rules file, rules too large to
// send. One text each, for the start-up and for the rule panes alike.
#include <cstddef>
#include <string>

#include "platform/profile.h"

namespace velmora::ui {

// The profile at `path` could not be read at all or is too large (`report`
// says which and where it went); the program starts as on a first run.
std::string ProfileSetAsideNotice(const std::string& path, const velmora::platform::ProfileReadReport& report);

// The rules file at `path` could not be read (`problem` as the reader says
// it): its rules are not applied, and it is set aside before the next save,
// or was already, to `copy`.
std::string RulesFileDamagedNotice(const std::string& path, const std::string& problem, const std::string& copy);

// The rules, printed as `xmlBytes` bytes, do not fit one settings packet: the
// engine keeps the rules it had; nothing is cut or dropped.
std::string RulesTooLargeNotice(size_t xmlBytes);

}  // namespace velmora::ui
