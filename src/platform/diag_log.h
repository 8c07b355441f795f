#pragma once
// The diagnostics log: rare problems of the engine link and the records,
// written only while the switch "EnableDiagnosticLogs" (section "Settings" of
// the user's profile, else the machine-wide one) is a non-zero integer.
#include <string>

namespace velmora::platform {

enum class DiagnosticRoot { CurrentUser, LocalMachine };

// Whether the switch is on under the given profile.
bool IsDiagnosticLogEnabled(DiagnosticRoot root);

// Appends one line "HH:MM:SS, <tick>, Thread ID: <tid>, <message>\r\n" to
// <log folder>/<executable file name>.log when logging is on. The message is
// cut to 2,047 bytes. Never reports a failure.
void LogDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The file the lines go to (for tests and the user).
std::string DiagnosticLogPath();

}  // namespace velmora::platform
