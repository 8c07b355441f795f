/*
 * Decides which panes the selection feed feeds and how: a chart pane is recognised by its int id,
 * a connection row is told apart from a transaction row, the stream pane's caption is picked from
 * the row's kind, and LastShownRow keeps a key of the row last shown so that an unchanged row is
 * not shown again.
 */
#include "shell/core/selection_feed.h"

#include <algorithm>

#include "session/http_transaction.h"
#include "session/transaction_texts.h"

namespace velmora::ui {
using namespace velmora::session;

bool IsAllRowsChartPane(int id) {
    // The id arrives as a plain int, so each pane is converted with ToInt before comparing.
    return std::any_of(kAllRowsChartPanes.begin(), kAllRowsChartPanes.end(),
                       [id](PaneId pane) { return ToInt(pane) == id; });
}

bool IsConnectionRow(const GridRowEntry& row) {
    // Either sign is enough: a null transaction, or the connection-row id.
    return row.transaction == nullptr || row.transactionId == kConnectionRowId;
}

std::string GetMessagesPaneTitle(const GridRowEntry* row) {
    if (row == nullptr || IsConnectionRow(*row)) return kMessagesPaneTitle;
    const HttpTransaction& t = *row->transaction;
    // Checked in this order, so a record flagged as both a WebSocket and SSE is captioned as
    // WebSocket.
    if (t.IsWebsocket != 0) return kWebSocketPaneTitle;
    if (IsGrpcTransaction(&t)) return kGrpcPaneTitle;
    if (t.IsSse != 0) return kSsePaneTitle;
    return kMessagesPaneTitle;
}

bool LastShownRow::TakeSingleRow(const GridRowEntry& row) {
    if (IsConnectionRow(row)) {
        // Forgetting the key means the next transaction row always differs from it and is shown.
        Forget();
        return true;
    }
    const auto& timing = row.transaction->Timings;
    // The timings are part of the key, so the same id is shown again once its send start or
    // receive end changes.
    if (row.transaction->Id == id_ && timing.sendStart == sendStart_ && timing.recvEnd == recvEnd_) return false;
    id_ = row.transaction->Id;
    sendStart_ = timing.sendStart;
    recvEnd_ = timing.recvEnd;
    return true;
}

}  // namespace velmora::ui
