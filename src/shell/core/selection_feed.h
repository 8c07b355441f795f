#pragma once
// The rules of the selection feed: which panes follow the selection of the
// active sessions grid, which take every row, when the one selected row is
// shown again, and the stream-messages pane's caption.
#include <array>
#include <cstdint>
#include <string>

#include "grid/core/grid_row_entry.h"
#include "panes/core/pane_ids.h"

namespace velmora::ui {

// The panes that follow the selection, in the order they are fed. The rule
// panes, the composer, the charts, the structure pane and the left pane are
// never fed the selection.
inline constexpr std::array<PaneId, 6> kSelectionFedPanes = {
    PaneId::RequestView, PaneId::ResponseView, PaneId::Summary,
    PaneId::Timeline,    PaneId::Converter,    PaneId::MessagesEvents,
};
// The charts that take every row of the active grid, in the order they are fed.
inline constexpr std::array<PaneId, 4> kAllRowsChartPanes = {
    PaneId::LargestRequests, PaneId::LongestRequests, PaneId::TopContentTypes, PaneId::TopDomains,
};
bool IsAllRowsChartPane(int id);

// A row without a transaction of its own: a connection row.
bool IsConnectionRow(const GridRowEntry& row);

// The stream-messages pane's caption for the row (none: null).
std::string GetMessagesPaneTitle(const GridRowEntry* row);
inline constexpr char kMessagesPaneTitle[] = "Messages and Events";
inline constexpr char kWebSocketPaneTitle[] = "WebSocket Messages";
inline constexpr char kGrpcPaneTitle[] = "gRPC Messages";
inline constexpr char kSsePaneTitle[] = "Server-Sent Events";

// The key of the single row the view panes were given last.
class LastShownRow {
public:
    // Whether the one selected row must be shown: a connection row always,
    // a transaction row when its id, send start or receive end differ from
    // the key, which it then becomes.
    bool TakeSingleRow(const GridRowEntry& row);
    void Forget() { id_ = 0, sendStart_ = 0, recvEnd_ = 0; }
    uint32_t Id() const { return id_; }

private:
    uint32_t id_ = 0;
    int64_t sendStart_ = 0;
    int64_t recvEnd_ = 0;
};

}  // namespace velmora::ui
