#pragma once
// What a sessions grid tells about one of its rows.
#include <cstdint>
#include <vector>

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// An id no transaction row carries; selection lists that mix in rows
// without a transaction mark them with it.
inline constexpr uint32_t kConnectionRowId = 0xFFFFFFFFu;

// A grid's transaction row: the transaction id, the record and the grid's own
// record of the row. Owned by the grid. Rows without a transaction
// (connection rows, structure nodes) have no entry.
struct GridRowEntry {
    uint32_t transactionId = 0;
    session::HttpTransaction* transaction = nullptr;
    const void* row = nullptr;  // the report record, an opaque key to the grid
};

// Pointers to the entries of `rows`, in their order, as the panes and the
// exports take them; valid while `rows` is unchanged.
inline std::vector<const GridRowEntry*> EntryPointers(const std::vector<GridRowEntry>& rows) {
    std::vector<const GridRowEntry*> pointers;
    pointers.reserve(rows.size());
    for (const GridRowEntry& row : rows) pointers.push_back(&row);
    return pointers;
}

}  // namespace velmora::ui
