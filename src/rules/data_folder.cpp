/*
 * Builds paths inside the program's data folder and creates that folder on each lookup. Every path
 * helper goes through GetDataFolder, so when no folder can be found every path comes back empty.
 */
#include "rules/data_folder.h"

#include <sys/stat.h>

#include "platform/folders.h"

namespace velmora::rules {
using namespace velmora::platform;

namespace {

// `name` inside the data folder; empty when there is no folder.
std::string InDataFolder(const char* name) {
    const std::string folder = GetDataFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

}  // namespace

std::string GetDataFolder() {
    const std::string folder = velmora::platform::DataFolderPath();
    if (!folder.empty()) velmora::platform::CreateFolders(folder, 0700);
    return folder;
}

std::string GetRulesFilePath() { return InDataFolder("settings.xml"); }

std::string GetCaCertificatePath() { return InDataFolder("Cert/SSL/VELMORA CA for DEBUG ONLY 3.cer"); }

bool IsCaCertificatePresent() {
    const std::string path = GetCaCertificatePath();
    struct stat st{};
    // The check passes only when stat succeeds and reports a regular file, so a directory at that
    // path counts as absent; an empty path is refused before stat is called.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace velmora::rules
