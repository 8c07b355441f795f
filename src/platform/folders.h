#pragma once
// The program's folders on this platform.
#include <string>

namespace velmora::platform {

// The shared data folder of the program and the engine (rules file, certificate):
// $VELMORA_DATA_DIR, else $XDG_DATA_HOME/Corvantis, else ~/.local/share/Corvantis.
// Empty when none can be found. Not created here.
std::string DataFolderPath();

// The diagnostics-log folder: $VELMORA_LOG_DIR, else $XDG_STATE_HOME/Corvantis/Logs,
// else ~/.local/state/Corvantis/Logs. Empty when none can be found.
std::string LogFolderPath();

// The user's configuration folder of the program: $XDG_CONFIG_HOME/Ostrandt/Corvantis,
// else ~/.config/Ostrandt/Corvantis. Empty when none can be found.
std::string ConfigFolderPath();

// The machine-wide configuration folder: $VELMORA_SYSTEM_CONFIG_DIR, else
// /etc/xdg/Ostrandt/Corvantis.
std::string SystemConfigFolderPath();

// Creates `path` and its missing parents with `mode`; true when it exists afterwards.
bool CreateFolders(const std::string& path, unsigned mode = 0700);

// Writes `data` to `path` through a temporary file in the same folder and a
// rename, checking every write, the flush and the close. A previous file stays
// untouched on failure, and keeps its permission bits on success (new files get
// `newFileMode`). On failure `error` (when given) receives the C library's message.
bool WriteFileAtomically(const std::string& path, const std::string& data,
                         std::string* error = nullptr, unsigned newFileMode = 0600);

}  // namespace velmora::platform
