/*
 * Supports comparing two captured sessions in an outside tool. CanCompareSelection gates the
 * command. CompareFolder makes a private folder for this run the first time it is asked, and keeps
 * its path until Remove. WriteCompareTempFile then writes one file into that folder for each
 * transaction, in heads or bodies form. CompareToolCommand builds the tool's argument vector from
 * the two file paths.
 */
#include "shell/core/compare_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "formats/body_files.h"
#include "platform/folders.h"
#include "session/session_item.h"
#include "shell/core/selection_feed.h"

namespace velmora::ui {

// Each failing case returns false: any row count but two, a connection row, a row without a
// transaction, a lookup that tests false, or a session the lookup no longer finds.
bool CanCompareSelection(const std::vector<GridRowEntry>& rows, const StoredLookup& stored) {
    if (rows.size() != 2) return false;
    for (const GridRowEntry& row : rows)
        if (IsConnectionRow(row) || row.transaction == nullptr || !stored || stored(row.transactionId) == nullptr)
            return false;
    return true;
}

namespace {

// $XDG_RUNTIME_DIR is used only when it is an absolute path naming an existing folder. Otherwise
// the system temporary folder is used, falling back to "/tmp" when that lookup fails or gives an
// empty path. The error_code overload keeps the lookup from throwing.
std::string TempRoot() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    std::error_code noTemp;
    std::string root = std::filesystem::temp_directory_path(noTemp).string();
    return noTemp || root.empty() ? "/tmp" : root;
}

}  // namespace

// Once the folder exists, later calls return the cached path and leave `error` untouched. After a
// failure path_ stays empty, so the next call tries again.
const std::string& CompareFolder::Path(std::string& error) {
    if (!path_.empty()) return path_;
    const std::string root = TempRoot();
    std::string folder = root + "/velmora-compare-XXXXXX";
    // mkdtemp fills in the six X characters inside the string's own buffer and creates the folder
    // with mode 0700.
    if (mkdtemp(folder.data()) == nullptr) {
        error = "no folder could be made in " + root + ": " + velmora::platform::ErrorText(errno);
        return path_;
    }
    path_ = std::move(folder);
    return path_;
}

void CompareFolder::Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Errors from removal are ignored. path_ is cleared even so, which lets the next Path call
    // make a fresh folder.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

bool WriteCompareTempFile(const session::SessionItem& transaction, CompareMode mode, const std::string& folder,
                          std::string& path, std::string& error) {
    path.clear();
    std::string name = folder + "/httpXXXXXX";
    // O_CLOEXEC closes the descriptor in any program this process execs, so the tool does not
    // inherit it.
    const int fd = mkostemp(name.data(), O_CLOEXEC);  // 0600
    if (fd < 0) {
        error = velmora::platform::ErrorText(errno);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    // fdopen failed, so the raw descriptor is closed by hand and the half-made file unlinked,
    // keeping the promise that no file is left behind.
    if (file == nullptr) {
        error = velmora::platform::ErrorText(errno);
        close(fd);
        unlink(name.c_str());
        return false;
    }
    bool written = false;
    // errno is cleared before writing and saved before fclose, so a write error is not hidden by
    // fclose changing errno.
    errno = 0;
    if (mode == CompareMode::Heads) {
        const std::string text = HeadsText(transaction);
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    } else {
        written = formats::WriteTransactionText(file, &transaction, false, true);
    }
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // Reports the write's error when the write failed; otherwise the error from fclose.
        error = velmora::platform::ErrorText(!written ? writeError : errno);
        unlink(name.c_str());
        return false;
    }
    path = std::move(name);
    return true;
}

std::vector<std::string> CompareToolCommand(const std::string& tool, const std::string& first,
                                            const std::string& second) {
    // The tool comes first, then the two paths as separate arguments, each kept whole.
    return {tool, first, second};
}

}  // namespace velmora::ui
