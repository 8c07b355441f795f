#pragma once
// The traffic sources of the stand-in: the generator and the two replays.
// The replays read through the core (the session file, the log-folder
// files and their details) and hand the transactions over in order of their
// send start: a stable sort of the file's order, or of the sort-key order of
// the log folder.
#include <optional>
#include <string>
#include <vector>

#include "traffic_source.h"

namespace velmora::sim {

// The records of a session file in send order. Empty, with `error` naming
// the problem, when the file is missing or does not load.
std::optional<std::vector<SourceTransaction>> LoadSessionReplay(const std::string& path, std::string& error);

// The transactions of an engine log folder (searched recursively) in send
// order: each details file with its heads, bodies, metadata and trailers.
// Transactions without a request head, or whose files cannot be read, are
// left out and counted in `skipped`. Empty, with `error` naming the problem,
// when the folder is missing, holds no details files, or none can be read.
std::optional<std::vector<SourceTransaction>> LoadLogFolderReplay(const std::string& folder, std::string& error,
                                                                   size_t* skipped = nullptr);

}  // namespace velmora::sim
