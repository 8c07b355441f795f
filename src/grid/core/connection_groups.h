#pragma once
// Connection grouping of the sessions grids, free of any toolkit: with the
// grid's switch on, HTTP/2 and HTTP/3 transactions sit under one bold,
// expanded row per connection. A group remembers its row, the transaction
// whose texts the row shows and the time span of its transactions; the row's
// cells are read from the group whenever they are asked for.
#include <cstdint>
#include <string>

#include "grid/core/cell_source.h"
#include "grid/core/column_kind.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

class ReportRecord;

struct ConnectionGroup {
    uint32_t connectionId = 0;
    ReportRecord* record = nullptr;  // the connection row
    // The transaction that made the row, or after a removal the first
    // remaining child: the row shows its texts.
    session::HttpTransaction* firstTransaction = nullptr;
    int64_t earliestStart = 0;  // ms, of the children's positive send starts
    int64_t latestEnd = 0;      // ms, of the children's receive ends
    bool hasTimes = false;      // some child had a positive send start or receive end
};

// Grouped: the switch is on, the transaction has a connection id and its
// protocol version is 20 (HTTP/2) or more.
bool IsGroupedTransaction(int connectionTreeMode, const session::HttpTransaction& transaction);

// Widens the group's span by the transaction's send start and receive end.
void WidenConnectionTimes(ConnectionGroup& group, const session::HttpTransaction& transaction);

// The span in seconds; 0 without times, without any positive send start, or
// when the latest end is not after the earliest start.
double GetConnectionSpanSeconds(const ConnectionGroup& group);

// The class of a connection row's cell in a column of `kind`: plain and empty
// for the columns that say nothing of a connection, a number cell for the
// duration (the span), text cells for the rest; None for the structure
// grid's count.
CellClass GetConnectionCellClass(ColumnKind kind);
// The text of a connection row's text cell (the application cell's full
// label); empty for the others and for a group without transaction.
std::string GetConnectionCellText(const ConnectionGroup& group, ColumnKind kind);

}  // namespace velmora::ui
