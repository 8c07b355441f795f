// The feed's rules: the last shown key, the fed panes and the stream pane's caption.
#include "refresh_fixture.h"
#include "shell/core/selection_feed.h"

namespace velmora::ui::testing {
namespace {

// The key changes when the row, the record's send start or its receive end changes. Rows with
// kConnectionRowId never leave a key, so they always show, and so does the row taken after them.
TEST(SelectionFeed, SingleRowShowsAgainOnlyWhenItsKeyChangesOrIsForgotten) {
    session::HttpTransaction a, b;
    a.Id = 1;
    a.Timings.sendStart = 100;
    b.Id = 2;
    // rowA and rowB differ in id and record. The two connection entries share kConnectionRowId,
    // one with a record and one without.
    const GridRowEntry rowA{1, &a, nullptr}, rowB{2, &b, nullptr};
    const GridRowEntry connection{kConnectionRowId, nullptr, nullptr};
    const GridRowEntry connectionWithRecord{kConnectionRowId, &a, nullptr};
    LastShownRow key;
    struct Step {
        const char* what;
        std::function<void()> change;
        const GridRowEntry* row;
        bool shown;
    };
    const Step steps[] = {
        {"first", [] {}, &rowA, true},
        {"same again", [] {}, &rowA, false},
        {"receive end moved", [&] { a.Timings.recvEnd = 200; }, &rowA, true},
        {"send start moved", [&] { a.Timings.sendStart = 150; }, &rowA, true},
        {"unchanged", [] {}, &rowA, false},
        {"forgotten", [&] { key.Forget(); }, &rowA, true},
        {"another row", [] {}, &rowB, true},
        {"back", [] {}, &rowA, true},
        {"connection row", [] {}, &connection, true},
        {"connection row again", [] {}, &connection, true},
        {"connection-marked row", [] {}, &connectionWithRecord, true},
        {"after a connection row", [] {}, &rowA, true},
    };
    // Each step makes its change first, then takes its row. TakeSingleRow returns true when the
    // row should be shown and keeps its key for the next step.
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(key.TakeSingleRow(*step.row), step.shown) << step.what;
    }
}

TEST(SelectionFeed, PaneSetsAndStreamPaneCaptions) {
    for (PaneId id : kAllPaneIds) {
        const int n = ToInt(id);
        // Exactly the pane ids 1015 to 1018 count as all-rows chart panes.
        EXPECT_EQ(IsAllRowsChartPane(n), n >= 1015 && n <= 1018) << n;
        const bool fed = std::find(kSelectionFedPanes.begin(), kSelectionFedPanes.end(), id) != kSelectionFedPanes.end();
        // The six panes fed from the selection are 1011 to 1014, 1024 and 1032.
        const bool expectFed = n == 1011 || n == 1012 || n == 1013 || n == 1014 || n == 1024 || n == 1032;
        EXPECT_EQ(fed, expectFed) << n;
    }
    // A default transaction has no stream flags set. grpcWs has both the WebSocket and gRPC flags.
    session::HttpTransaction plain, ws, grpc, sse, grpcWs;
    ws.IsWebsocket = 1;
    grpc.IsGrpc = 1;
    sse.IsSse = 1;
    grpcWs.IsWebsocket = 1;
    grpcWs.IsGrpc = 1;
    const GridRowEntry connection{kConnectionRowId, nullptr, nullptr};
    const GridRowEntry rows[] = {{1, &plain, nullptr}, {2, &ws, nullptr}, {3, &grpc, nullptr},
                                 {4, &sse, nullptr},   {5, &grpcWs, nullptr}};
    // A null row, the connection row and a plain record all get the generic caption. When both
    // WebSocket and gRPC are set, the WebSocket caption wins.
    const struct {
        const GridRowEntry* row;
        std::string title;
    } cases[] = {
        {nullptr, "Messages and Events"},   {&connection, "Messages and Events"},
        {&rows[0], "Messages and Events"},  {&rows[1], "WebSocket Messages"},
        {&rows[2], "gRPC Messages"},        {&rows[3], "Server-Sent Events"},
        {&rows[4], "WebSocket Messages"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMessagesPaneTitle(c.row), c.title);
}

}  // namespace
}  // namespace velmora::ui::testing
