#pragma once
// What a sessions grid tells about one of its rows.
#include <cstdint>

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// The transaction id a connection row (a grouping row with no transaction of
// its own) stands for.
inline constexpr uint32_t kConnectionRowId = 0xFFFFFFFFu;

// A grid's row: the transaction id (kConnectionRowId for a connection row),
// the record (null for a connection row) and the grid's own record of the
// row. Owned by the grid.
struct GridRowEntry {
    uint32_t transactionId = 0;
    session::HttpTransaction* transaction = nullptr;
    const void* row = nullptr;  // the report record, an opaque key to the grid
};

}  // namespace velmora::ui
