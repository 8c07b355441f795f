#pragma once
// The program's version and the identifiers the online services send.
#include <string>

#include "widgets/core/user_agent.h"  // GetUserAgent: title "/" GetFileVersionString

namespace velmora::ui {

// The build's four-part version "a.b.c.d", set when the program is compiled.
std::string GetFileVersionString();
// "Velmora " followed by GetFileVersionString: the title "AppVer" holds.
std::string GetAppVersionTitle();

// Compares two "a.b.c.d" versions: `result` becomes -1 when `a` is lower, 0
// when both are equal, 1 when `a` is higher, comparing the four numbers in
// order as signed integers. False, `result` untouched, unless both texts
// begin with four numbers.
bool CompareVersions(const std::string& a, const std::string& b, int& result);

// An identifier of this machine for this program alone: HMAC-SHA256 of the
// machine id file under a fixed key of the program, its first 16 bytes as 32
// lower-case hexadecimal digits. Empty when the file cannot be read. The raw
// machine id never leaves the function.
std::string ReadMachineGuid(const std::string& machineIdPath = "/etc/machine-id");

}  // namespace velmora::ui
