/*
 * Decides which transactions sit under a connection row and derives what that row shows: a time
 * span widened by each child, and texts taken from the group's first transaction. The span and
 * texts are computed on request from the group's fields, which grow as WidenConnectionTimes is
 * called for each child.
 */
#include "grid/core/connection_groups.h"

#include "grid/core/session_grid_columns.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"

namespace velmora::ui {
using namespace velmora::session;

bool IsGroupedTransaction(int connectionTreeMode, const HttpTransaction& transaction) {
    // The version is bounded only from below, so later protocol versions group too; a zero
    // connection id is never grouped.
    return connectionTreeMode != 0 && transaction.ConnectionId != 0 && transaction.ProtocolVersion >= kProtocolHttp2;
}

void WidenConnectionTimes(ConnectionGroup& group, const HttpTransaction& transaction) {
    const int64_t start = transaction.Timings.sendStart;
    const int64_t end = transaction.Timings.recvEnd;
    // The first positive start counts even after a child that gave only an
    // end: otherwise the span would reach back to time zero.
    if (start > 0 && (group.earliestStart <= 0 || start < group.earliestStart)) group.earliestStart = start;
    // Ends need no positive check: latestEnd starts at 0, so a zero or negative end never raises
    // it.
    if (end > group.latestEnd) group.latestEnd = end;
    if (start > 0 || end > 0) group.hasTimes = true;
}

double GetConnectionSpanSeconds(const ConnectionGroup& group) {
    // Example: an earliest start of 1000 ms and a latest end of 3500 ms give 2.5 seconds; an end
    // not after the start gives 0 rather than a negative span.
    if (!group.hasTimes || group.earliestStart <= 0 || group.latestEnd <= group.earliestStart) return 0;
    return static_cast<double>(group.latestEnd - group.earliestStart) / 1000.0;
}

CellClass GetConnectionCellClass(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Duration: return CellClass::Number;
    case ColumnKind::Version:
    case ColumnKind::Url:
    case ColumnKind::Application:
    case ColumnKind::Domain:
    case ColumnKind::IpAddress:
    case ColumnKind::User:
    case ColumnKind::TypeCategory: return CellClass::Text;
    // A connection row has no cell in the structure grid's count column.
    case ColumnKind::Count: return CellClass::None;
    default: return CellClass::Plain;
    }
}

std::string GetConnectionCellText(const ConnectionGroup& group, ColumnKind kind) {
    const HttpTransaction* first = group.firstTransaction;
    if (first == nullptr) return {};
    switch (kind) {
    case ColumnKind::Version: return TrafficText(GetProtocolText(first));
    case ColumnKind::Url: return TrafficText(GetConnectionCaption(first));
    case ColumnKind::Application: return TrafficText(first->App);
    case ColumnKind::Domain: return TrafficText(first->ServerName);
    case ColumnKind::IpAddress: return TrafficText(first->IpAddr);
    case ColumnKind::User: return TrafficText(first->User);
    // The category key is not passed through TrafficText, unlike the other texts.
    case ColumnKind::TypeCategory: return GetCategoryKeyText(GetCategoryRow(*first));
    default: return {};
    }
}

}  // namespace velmora::ui
