#pragma once
// The data folder that the program and the engine share: the engine keeps its
// rules file there, and the root certificate lies below it. Paths are empty
// when no folder can be found (no variable and no home): they then name no file.
#include <string>

namespace velmora::rules {

// $VELMORA_DATA_DIR, else $XDG_DATA_HOME/Corvantis, else ~/.local/share/Corvantis;
// created with its parents (mode 0700) when missing, a failure being ignored.
std::string GetDataFolder();

// The engine's rules file, "settings.xml" in the data folder.
std::string GetRulesFilePath();

// The root certificate's file below the data folder. The program never writes it.
std::string GetCaCertificatePath();

// Whether a file exists at the certificate path.
bool IsCaCertificatePresent();

}  // namespace velmora::rules
