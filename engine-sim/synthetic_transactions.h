#pragma once
// Synthetic HttpTransaction records for the grids' tests and benchmarks: the
// stand-in's traffic generator (seeded, so the same every run) turned into
// the records the main window keeps, with the display fields filled from the
// URL and the heads and ids given in order. Some records are bookmarked with
// a comment, some marked modified.
#include <cstdint>
#include <memory>
#include <vector>

#include "session/http_transaction.h"

namespace velmora::sim {

struct SyntheticOptions {
    uint64_t Seed = 7;
    // Bodies, frames, gRPC messages and events stay; without them the records
    // keep their heads, sizes and times only (the benchmarks' millions).
    bool KeepPayloads = false;
    uint32_t FirstId = 1;
};

// `count` records; ids run from FirstId, client and server numbers count
// each direction from 1.
std::vector<std::unique_ptr<session::HttpTransaction>> MakeSyntheticTransactions(size_t count,
                                                                                 const SyntheticOptions& options = {});

// The same records as plain pointers, as the grids take them.
std::vector<session::HttpTransaction*> TransactionPointers(
    const std::vector<std::unique_ptr<session::HttpTransaction>>& records);

}  // namespace velmora::sim
