#pragma once
// Comparing two captured sessions in the outside comparison tool, free of any
// toolkit: whether the selection can be compared, the two files the tool
// reads, and the folder that holds them. The files hold captured heads and
// bodies, so they are the user's alone (0600 in a 0700 folder of this run)
// and go with the folder when the main window shuts down.
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "shell/core/session_commands.h"

namespace velmora::session {
struct SessionItem;
}

namespace velmora::ui {

// What a compare file holds.
enum class CompareMode : int {
    Heads = 0,   // the request head, CR LF, the response head
    Bodies = 1,  // the request body, CR LF, the response body
};

// Exactly two rows, each with a transaction of its own that `stored` still finds.
bool CanCompareSelection(const std::vector<GridRowEntry>& rows, const StoredLookup& stored);

// The folder of this run's compare files, made on first use (mkdtemp, 0700)
// in $XDG_RUNTIME_DIR when that names a folder, else in the temporary
// folder; removed with everything in it by Remove or when the object goes.
class CompareFolder {
public:
    CompareFolder() = default;
    ~CompareFolder() { Remove(); }
    CompareFolder(const CompareFolder&) = delete;
    CompareFolder& operator=(const CompareFolder&) = delete;

    // The folder's path, made now when it is not yet; empty (the reason in
    // `error`) when it cannot be made.
    const std::string& Path(std::string& error);
    // The folder as made so far; empty before the first use and after Remove.
    const std::string& MadePath() const { return path_; }
    void Remove();

private:
    std::string path_;
};

// Writes a new compare file ("http" and six random characters, 0600) into
// `folder` with what `mode` asks of `transaction`; its path in `path`. False
// with the reason in `error`; no file is left then.
bool WriteCompareTempFile(const session::SessionItem& transaction, CompareMode mode, const std::string& folder,
                          std::string& path, std::string& error);

// The comparison tool's argument vector for the two files.
std::vector<std::string> CompareToolCommand(const std::string& tool, const std::string& first,
                                            const std::string& second);

}  // namespace velmora::ui
