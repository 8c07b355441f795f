/*
 * Tests StreamPaneLogic, which drives the stream pane through IStreamPaneWindows. ShowRecord of a
 * new session fills the list at once. Showing the same session again only starts the refresh
 * timer, and OnRefreshTimer later appends rows, rebuilds them, or defers the refill while a filter
 * drop-down is open. FakeWindows records rows, focus, text, timer state and call counts, and
 * resolves transaction ids through its store map. Builders create WebSocket, SSE and gRPC
 * transactions, and PaneFixture pairs the windows with the logic. The later groups cover filters,
 * the remembered selection, detail tabs, info categories and the empty-state texts.
 */
#include "views/core/stream_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "views/core/grpc_stream.h"
#include "views/core/sse_stream.h"
#include "views/core/websocket_stream.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

// The pane's windows as the logic sees them: a list of row numbers with a
// focused row, the filter row, the details and the timer, with counters.
class FakeWindows : public IStreamPaneWindows {
public:
    // One flag answers HasWindow, HasList, HasInfoGrid and HasTextView together, so clearing it
    // removes every window at once.
    bool window = true;
    bool dropDownOpen = false;
    // Item Numbers in the order they were added; a focus of 0 means no row.
    std::vector<int> rows;
    int focused = 0;
    // rowsAdded and removals count from the last Mark, and the others count from construction.
    int rowsAdded = 0;
    int removals = 0;
    std::vector<std::string> typeEntries;
    int typeFills = 0;
    std::vector<StreamInfoCategory> info;
    int infoSets = 0;
    DetailTab tab = DetailTab::NotSet;
    bool textShown = true;
    std::string text;
    bool textCleared = false;
    LexerKind kind = LexerKind::None;
    int textSets = 0;
    bool timerRunning = false;
    int timerStarts = 0;
    // Maps transaction ids to records for FindTransaction. An id missing from the map reads as a
    // freed record, even if the object still exists.
    std::map<uint32_t, HttpTransaction*> store;
    std::vector<StreamKind> seen;

    bool HasWindow() const override { return window; }
    bool HasList() const override { return window; }
    // Clears the focus as well. Any call counts as a rebuild, which the tests read as removals >
    // 0.
    void RemoveAllRows() override {
        rows.clear();
        focused = 0;
        ++removals;
    }
    void AddRow(const StreamDisplayItem& item) override {
        rows.push_back(item.Number);
        ++rowsAdded;
    }
    void CommitRows() override {}
    int FocusedRowNumber() const override { return focused; }
    // Fails for a number not in the list, as for a row hidden by a filter.
    bool FocusRowByNumber(int number) override {
        if (std::find(rows.begin(), rows.end(), number) == rows.end()) return false;
        focused = number;
        return true;
    }
    bool FocusFirstRow() override {
        focused = rows.empty() ? 0 : rows.front();
        return !rows.empty();
    }
    bool IsFilterDropDownOpen() const override { return dropDownOpen; }
    void SetTypeFilterEntries(const std::vector<std::string>& entries) override {
        typeEntries = entries;
        ++typeFills;
    }
    bool HasInfoGrid() const override { return window; }
    void ShowInfo(const std::vector<StreamInfoCategory>& categories) override {
        info = categories;
        ++infoSets;
    }
    void SelectDetailTab(DetailTab t) override { tab = t; }
    bool HasTextView() const override { return window; }
    bool IsTextViewShown() const override { return textShown; }
    void SetTextViewShown(bool shown) override { textShown = shown; }
    void ClearText() override {
        text.clear();
        textCleared = true;
        ++textSets;
    }
    // Keeps the text and lexer kind; the third argument is ignored.
    void SetText(std::string_view t, LexerKind k, bool) override {
        text = std::string(t);
        kind = k;
        textCleared = false;
        ++textSets;
    }
    void StartRefreshTimer() override {
        timerRunning = true;
        ++timerStarts;
    }
    void StopRefreshTimer() override { timerRunning = false; }
    HttpTransaction* FindTransaction(uint32_t id) const override {
        auto found = store.find(id);
        return found != store.end() ? found->second : nullptr;
    }
    void MarkStreamSeen(StreamKind kind) override { seen.push_back(kind); }
};

const std::string kHead = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

// The packet id is the count of blocks in both parts plus one, so ids rise across sent and
// received frames. The frame time is 1000 + packet. The append must return a value of 0 or more,
// or the test stops.
void AddFrame(HttpTransaction& t, bool sent, int32_t opCode, const std::string& payload) {
    MessagePart& part = sent ? t.Request : t.Response;
    const int32_t packet = static_cast<int32_t>(t.Request.Blocks.size() + t.Response.Blocks.size() + 1);
    ASSERT_GE(part.AppendWebSocketFrame(packet, opCode, 1, 0, 0, 0, payload.data(),
                                        static_cast<uint32_t>(payload.size()), 1000 + packet, 0),
              0);
}

// Frames alternate: even indexes are sent and odd ones received, each with the text "frame n".
std::unique_ptr<HttpTransaction> WebSocket(uint32_t id, int frames) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = id;
    t->IsWebsocket = 1;
    t->Response.Header = kHead;
    t->Timings.sendStart = 1000;
    for (int i = 0; i < frames; ++i) AddFrame(*t, i % 2 == 0, kWebSocketTextOpCode, "frame " + std::to_string(i + 1));
    return t;
}

// Numbers the event by list size plus one and sets the type flag only for a nonempty type. It
// pushes straight into the list without AddSseEvent's check for a repeated number.
void AddSseEvent(HttpTransaction& t, std::string data, std::string type = {}) {
    SseEventRecord e;
    e.Number = static_cast<int32_t>(t.Sse().SseEvents.size() + 1);
    e.Data = std::move(data);
    e.HasEventType = type.empty() ? 0 : 1;
    e.EventType = std::move(type);
    t.EditSse().SseEvents.push_back(std::move(e));
}

std::unique_ptr<HttpTransaction> Sse(uint32_t id, int events) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = id;
    t->IsSse = 1;
    t->Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n";
    for (int i = 0; i < events; ++i) AddSseEvent(*t, "event " + std::to_string(i + 1));
    return t;
}

// Direction 0 is a request and 1 a response. Numbers count within each direction's own list, and
// every message counts as parsed.
void AddGrpcMessage(HttpTransaction& t, bool request, std::string payload) {
    std::vector<GrpcMessageRecord>& list = (request ? t.EditGrpc().RequestGrpcMessages : t.EditGrpc().ResponseGrpcMessages).Edit();
    GrpcMessageRecord m;
    m.Direction = request ? 0 : 1;
    m.Number = static_cast<uint32_t>(list.size() + 1);
    m.Size = static_cast<uint32_t>(payload.size());
    m.ParseSucceeded = 1;
    m.Payload = std::move(payload);
    list.push_back(std::move(m));
}

// Requests are added before responses; the tests below rely on requests being listed first.
std::unique_ptr<HttpTransaction> Grpc(uint32_t id, int requests, int responses) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = id;
    t->IsGrpc = 1;
    t->EditGrpc().GrpcService = "demo.Echo";
    t->EditGrpc().GrpcMethod = "Chat";
    for (int i = 0; i < requests; ++i) AddGrpcMessage(*t, true, "ask " + std::to_string(i + 1));
    for (int i = 0; i < responses; ++i) AddGrpcMessage(*t, false, "answer " + std::to_string(i + 1));
    return t;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

// w is declared first, so it is constructed before the logic that is given it.
struct PaneFixture {
    FakeWindows w;
    StreamPaneLogic logic{w};

    void Store(HttpTransaction& t) { w.store[t.Id] = &t; }
    // What the selection feed does for a selected session, then the timer.
    void Refresh(HttpTransaction& t) {
        logic.ShowRecord(&t);
        if (w.timerRunning) logic.OnRefreshTimer();
    }
    // Focuses the row, then notifies the logic, in the order the list control would.
    void UserSelects(int number) {
        ASSERT_TRUE(w.FocusRowByNumber(number));
        logic.OnListSelectionChanged();
    }
    // Counters from here on.
    void Mark() {
        w.rowsAdded = 0;
        w.removals = 0;
    }
};

// ---- the refresh ----

TEST(StreamPaneRefreshTest, FirstShowOfEachKind) {
    // Each transaction lists three items: 3 frames, 3 events, or 1 request and 2 responses.
    auto ws = WebSocket(1, 3);
    auto sse = Sse(2, 3);
    auto grpc = Grpc(3, 1, 2);
    const struct {
        HttpTransaction* t;
        std::string protocol;
        std::vector<std::string> types;
        StreamKind kind;
    } cases[] = {
        {ws.get(), "WebSocket", {"All types", "Text", "Binary", "Ping", "Pong", "Close"}, StreamKind::WebSocket},
        {sse.get(), "SSE", {"All types", "Message"}, StreamKind::Sse},
        {grpc.get(), "gRPC", {"All types", "Request", "Response"}, StreamKind::Grpc},
    };
    // A fresh fixture for each kind, so "seen" holds exactly one kind.
    for (const auto& c : cases) {
        PaneFixture p;
        p.Store(*c.t);
        p.logic.ShowRecord(c.t);
        SCOPED_TRACE(c.protocol);
        EXPECT_EQ(p.logic.ShownTransaction(), c.t);
        EXPECT_EQ(p.logic.ShownView().Protocol, c.protocol);
        EXPECT_EQ(p.w.rows, Range(1, 3));
        EXPECT_EQ(p.w.focused, 1);
        EXPECT_EQ(p.logic.RememberedNumber(), 1);
        EXPECT_EQ(p.w.typeEntries, c.types);
        EXPECT_EQ(p.w.seen, std::vector<StreamKind>{c.kind});
        EXPECT_FALSE(p.w.timerRunning);  // a new session is shown at once
        EXPECT_FALSE(p.w.text.empty());
    }
}

// Each case makes a change after row 2 was selected, then refreshes with or without an open
// drop-down. For "two frames, open", the view already holds 5 items while the rows stay 1 to 3
// until the drop-down closes. For "new head", a changed response head rebuilds all three rows and
// the focus falls back to row 1.
TEST(StreamPaneRefreshTest, WebSocketUpdatesAppendOrRebuildOrDeferWhileADropDownIsOpen) {
    const struct {
        const char* name;
        std::function<void(HttpTransaction&)> change;
        bool dropDown;
        std::vector<int> rows;        // right after the refresh
        int added;
        bool rebuilt;
        bool deferred;
        size_t items;                 // in the shown view
        int focused;
        std::vector<int> rowsAfterClose;
        int focusedAfterClose;
    } cases[] = {
        {"nothing new", [](HttpTransaction&) {}, false, Range(1, 3), 0, false, false, 3, 2, Range(1, 3), 2},
        {"nothing new, open", [](HttpTransaction&) {}, true, Range(1, 3), 0, false, false, 3, 2, Range(1, 3), 2},
        {"two frames", [](HttpTransaction& t) {
             AddFrame(t, false, kWebSocketTextOpCode, "four");
             AddFrame(t, true, kWebSocketTextOpCode, "five");
         }, false, Range(1, 5), 2, false, false, 5, 2, Range(1, 5), 2},
        {"two frames, open", [](HttpTransaction& t) {
             AddFrame(t, false, kWebSocketTextOpCode, "four");
             AddFrame(t, true, kWebSocketTextOpCode, "five");
         }, true, Range(1, 3), 0, false, true, 5, 2, Range(1, 5), 2},
        {"new head", [](HttpTransaction& t) {
             t.Response.Header += "X-Later: 1\r\n";
         }, false, Range(1, 3), 3, true, false, 3, 1, Range(1, 3), 1},
        {"new head, open", [](HttpTransaction& t) {
             t.Response.Header += "X-Later: 1\r\n";
         }, true, Range(1, 3), 0, false, true, 3, 2, Range(1, 3), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaneFixture p;
        auto t = WebSocket(7, 3);
        p.Store(*t);
        p.logic.ShowRecord(t.get());
        p.UserSelects(2);
        c.change(*t);
        p.Mark();
        p.w.dropDownOpen = c.dropDown;
        // The same session again: only the timer starts.
        p.logic.ShowRecord(t.get());
        EXPECT_TRUE(p.w.timerRunning);
        EXPECT_EQ(p.w.rowsAdded, 0);  // nothing before the timer
        p.logic.OnRefreshTimer();
        EXPECT_FALSE(p.w.timerRunning);
        EXPECT_EQ(p.w.rows, c.rows);
        EXPECT_EQ(p.w.rowsAdded, c.added);
        EXPECT_EQ(p.w.removals > 0, c.rebuilt);
        EXPECT_EQ(p.logic.IsRefillDeferred(), c.deferred);
        EXPECT_EQ(p.logic.ShownView().Items.size(), c.items);
        EXPECT_EQ(p.w.focused, c.focused);
        p.w.dropDownOpen = false;
        // Closing the drop-down applies any deferred refill and clears the deferred flag.
        p.logic.OnFilterDropDownClosed();
        EXPECT_EQ(p.w.rows, c.rowsAfterClose);
        EXPECT_EQ(p.w.focused, c.focusedAfterClose);
        EXPECT_FALSE(p.logic.IsRefillDeferred());
    }
}

// The four-event SSE session starts with row 3 selected. A longer view of the same session appends
// 2 rows and keeps row 3. A view of the same length adds nothing. A shorter one rebuilds and
// focuses row 1. Another protocol or transaction rebuilds all 4 rows.
TEST(StreamPaneRefreshTest, SetStreamViewAppendsKeepsOrReplaces) {
    const struct {
        const char* name;
        int events;            // in the new view
        bool otherProtocol;
        bool otherTransaction;
        std::vector<int> rows;
        int added;
        bool rebuilt;
        int focused;
    } cases[] = {
        {"more items", 6, false, false, Range(1, 6), 2, false, 3},
        {"the same count", 4, false, false, Range(1, 4), 0, false, 3},
        {"fewer items", 2, false, false, Range(1, 2), 2, true, 1},
        {"another protocol", 4, true, false, Range(1, 4), 4, true, 1},
        {"another transaction", 4, false, true, Range(1, 4), 4, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaneFixture p;
        auto t = Sse(4, 4);
        // A second session with no events, used only as the "other transaction".
        auto other = Sse(5, 0);
        p.logic.ShowRecord(t.get());
        p.UserSelects(3);
        p.Mark();
        // The new view comes from a separate record with the same id, built with the case's event
        // count.
        auto source = Sse(4, c.events);
        StreamView view = BuildSseStreamView(source.get());
        if (c.otherProtocol) view.Protocol = "gRPC";
        p.logic.SetStreamView(c.otherTransaction ? other.get() : t.get(), std::move(view));
        EXPECT_EQ(p.w.rows, c.rows);
        EXPECT_EQ(p.w.rowsAdded, c.added);
        EXPECT_EQ(p.w.removals > 0, c.rebuilt);
        EXPECT_EQ(p.w.focused, c.focused);
        EXPECT_EQ(p.logic.ShownView().Items.size(), static_cast<size_t>(c.events));
        EXPECT_EQ(p.logic.ShownTransaction(), c.otherTransaction ? other.get() : t.get());
    }
}

// Items from a new view keep the details of the item they replace only when IsSameStreamMessage
// holds for the two.
TEST(StreamPaneRefreshTest, DecodedDetailsCarryOverToTheSameMessageOnly) {
    PaneFixture p;
    auto t = WebSocket(9, 2);
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    p.UserSelects(2);  // decodes frame 2; frame 1 was decoded when it was first selected
    ASSERT_TRUE(p.logic.ShownView().Items[0].DetailsReady);
    ASSERT_TRUE(p.logic.ShownView().Items[1].DetailsReady);
    const int revision = p.logic.ShownView().Items[1].DetailsRevision;

    // A view of the same frames in which the second is another message.
    StreamView view = BuildWebSocketStreamView(t.get());
    // A different PacketId at position 1 makes that item another message, so its decoded details
    // are dropped.
    view.Items[1].PacketId += 100;
    AddFrame(*t, false, kWebSocketTextOpCode, "three");
    // A third item, built from a view that includes the new frame, stands for a message that
    // arrives later.
    StreamDisplayItem third = BuildWebSocketStreamView(t.get()).Items[2];
    view.Items.push_back(third);
    ASSERT_FALSE(view.Items[0].DetailsReady);
    p.logic.SetStreamView(t.get(), std::move(view));

    const auto& items = p.logic.ShownView().Items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].DetailsReady);
    EXPECT_TRUE(items[0].Details != nullptr);
    EXPECT_EQ(items[0].DetailsRevision, 1);
    EXPECT_FALSE(items[1].DetailsReady);  // another message at the same place
    EXPECT_EQ(items[1].Details, nullptr);
    EXPECT_NE(items[1].DetailsRevision, revision);
    EXPECT_FALSE(items[2].DetailsReady);
}

// Both a multi-row selection and a session of no stream kind empty the pane. Each stops the
// pending refresh, refills the type entries as for no protocol, and shows kNoStreamText.
TEST(StreamPaneRefreshTest, ClearingAndSeveralRowsEmptyThePaneAndStopThePendingRefresh) {
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several rows" : "a row of another kind");
        PaneFixture p;
        auto t = WebSocket(1, 3);
        HttpTransaction plain;
        plain.Id = 2;
        p.logic.ShowRecord(t.get());
        // The second show of the same session leaves a refresh pending.
        p.logic.ShowRecord(t.get());
        ASSERT_TRUE(p.w.timerRunning);
        if (several) p.logic.ShowRecords();
        else p.logic.ShowRecord(&plain);
        EXPECT_FALSE(p.w.timerRunning);
        EXPECT_FALSE(p.logic.IsRefreshPending());
        EXPECT_EQ(p.logic.ShownTransaction(), nullptr);
        EXPECT_TRUE(p.w.rows.empty());
        EXPECT_EQ(p.w.typeEntries, TypeFilterEntries(""));
        EXPECT_EQ(p.w.text, kNoStreamText);
    }
    PaneFixture p;
    auto t = WebSocket(1, 3);
    p.logic.ShowRecord(t.get());
    // ClearStream also forgets the shown id and the remembered row number.
    p.logic.ClearStream();
    EXPECT_EQ(p.logic.ShownTransactionId(), 0u);
    EXPECT_EQ(p.logic.RememberedNumber(), 0);
    EXPECT_TRUE(p.w.rows.empty());
    EXPECT_EQ(p.w.text, kNoStreamText);
}

// Fifty more shows, each adding a frame, start the timer once. The rows stay at 2 until the tick,
// which brings in all 50 (2 + 50 = 52).
TEST(StreamPaneRefreshTest, ManyShowsGiveOneRefreshAndACancelledOneGivesNone) {
    PaneFixture p;
    auto t = WebSocket(3, 2);
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    for (int i = 0; i < 50; ++i) {
        AddFrame(*t, false, kWebSocketTextOpCode, "more");
        p.logic.ShowRecord(t.get());
    }
    EXPECT_EQ(p.w.timerStarts, 1);
    EXPECT_EQ(p.w.rows.size(), 2u);
    p.logic.OnRefreshTimer();
    EXPECT_EQ(p.w.rows.size(), 52u);
    p.logic.OnRefreshTimer();  // a late tick finds nothing pending
    EXPECT_EQ(p.w.rows.size(), 52u);

    AddFrame(*t, false, kWebSocketTextOpCode, "later");
    p.logic.ShowRecord(t.get());
    // A cancelled refresh leaves the rows and the shown transaction as they were, even when the
    // timer fires later.
    p.logic.CancelPendingRefresh();
    EXPECT_FALSE(p.w.timerRunning);
    p.logic.OnRefreshTimer();
    EXPECT_EQ(p.w.rows.size(), 52u);
    EXPECT_EQ(p.logic.ShownTransaction(), t.get());

    // Without a window a refresh of the shown session is not even queued.
    p.w.window = false;
    p.logic.ShowRecord(t.get());
    EXPECT_FALSE(p.logic.IsRefreshPending());
}

// The record is dropped from the store and freed while a refresh is pending. The tick must find
// the id missing and empty the pane instead of reading the record.
TEST(StreamPaneRefreshTest, APendingTransactionThatWasFreedLeavesThePaneEmpty) {
    PaneFixture p;
    auto t = WebSocket(5, 3);
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    p.logic.ShowRecord(t.get());
    ASSERT_TRUE(p.logic.IsRefreshPending());
    p.w.store.erase(5);
    t.reset();  // freed without a cancel: the timer must not read it
    p.logic.OnRefreshTimer();
    EXPECT_EQ(p.logic.ShownTransaction(), nullptr);
    EXPECT_TRUE(p.w.rows.empty());
    EXPECT_EQ(p.w.text, kNoStreamText);
}

// Two requests and one response: row 3 holds "answer 1". A new response appends row 4, and row 3
// stays focused.
TEST(StreamPaneRefreshTest, GrpcRefreshKeepsTheSelectedRowAndReshowsItsDetails) {
    PaneFixture p;
    auto t = Grpc(6, 2, 1);
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    p.UserSelects(3);
    const int infoSets = p.w.infoSets;
    AddGrpcMessage(*t, false, "answer 2");
    p.Mark();
    p.Refresh(*t);
    EXPECT_EQ(p.w.rows, Range(1, 4));
    EXPECT_EQ(p.w.rowsAdded, 1);
    EXPECT_EQ(p.w.focused, 3);
    EXPECT_GT(p.w.infoSets, infoSets);  // the keys were forgotten: shown again
    EXPECT_EQ(p.w.text, "answer 1");
}

// Rows are ask 1, answer 1, answer 2. A new request is listed second and pushes the responses
// down, so the rows below it are remade. Focus stays on row number 3, which now holds "answer 1".
TEST(StreamPaneRefreshTest, AGrpcRequestAfterTheResponsesRemakesTheRowsBelowIt) {
    PaneFixture p;
    auto t = Grpc(8, 1, 2);  // request 1, responses 2 and 3
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    p.UserSelects(3);
    AddGrpcMessage(*t, true, "ask 2");  // listed second: the responses move down
    p.Mark();
    p.Refresh(*t);
    EXPECT_GT(p.w.removals, 0);
    EXPECT_EQ(p.w.rows, Range(1, 4));
    EXPECT_EQ(p.w.focused, 3);
    EXPECT_EQ(p.w.text, "answer 1");

    // Another response only appends.
    AddGrpcMessage(*t, false, "answer 3");
    p.Mark();
    p.Refresh(*t);
    EXPECT_EQ(p.w.removals, 0);
    EXPECT_EQ(p.w.rowsAdded, 1);
}

// The first item was decoded when it was shown. After the store is emptied, selecting row 2 still
// moves the remembered number but decodes nothing.
TEST(StreamPaneRefreshTest, AFrameIsDecodedOnlyWhileTheStoreHoldsItsRecord) {
    PaneFixture p;
    auto t = WebSocket(4, 2);
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    ASSERT_TRUE(p.logic.ShownView().Items[0].DetailsReady);
    p.w.store.clear();  // freed without the pane being told
    p.UserSelects(2);
    EXPECT_FALSE(p.logic.ShownView().Items[1].DetailsReady);
    EXPECT_EQ(p.logic.RememberedNumber(), 2);
}

// ---- the filters ----

StreamDisplayItem Item(std::string type, StreamDirection direction, std::string category = {}) {
    StreamDisplayItem item;
    item.Number = 1;
    item.TypeText = std::move(type);
    item.Direction = direction;
    item.CategoryText = std::move(category);
    item.PreviewText = "Hello World";
    item.Payload.Pretty = "{\n  \"pretty\": 1\n}";
    item.Payload.Raw = "raw-only";
    item.Payload.Hex = "0000  68 65 78 2d 6f 6e 6c 79";
    item.Rows = {MakeStreamDetailRow("Close reason", "going away", StreamRowGroup::General),
                 MakeStreamDetailRow("NameOnly", "v", StreamRowGroup::General)};
    return item;
}

// A type filter with the given entry index and text, direction 0 (any) and no search.
StreamFilter Type(int index, std::string text) { return {index, std::move(text), 0, {}}; }

// Type text matches without regard to letter case, and index 0 lets every item through. An item
// with a category is matched by that category alone, as gRPC items are.
TEST(StreamPaneFilterTest, TypeByProtocol) {
    const auto S = StreamDirection::Sent;
    const struct {
        StreamDisplayItem item;
        StreamFilter filter;
        bool passes;
    } cases[] = {
        {Item("Ping", S), Type(3, "Ping"), true},
        {Item("ping", S), Type(3, "Ping"), true},       // letter case
        {Item("Text", S), Type(3, "Ping"), false},
        {Item("Continuation", S), Type(0, "All types"), true},
        {Item("Continuation", S), Type(1, "Text"), false},
        {Item("Continuation", S), Type(2, "Binary"), false},
        {Item("Message", S), Type(1, "message"), true},  // SSE
        {Item("update", S), Type(1, "Message"), false},
        // gRPC: the category decides, not the type text.
        {Item("Request", S, "Request message"), Type(1, "Request"), true},
        {Item("Request", S, "Request message"), Type(2, "Response"), false},
        {Item("Response", S, "Response message"), Type(2, "Response"), true},
        {Item("Request", S, "Response message"), Type(1, "Request"), false},
        {Item("Text", S, "Request message"), Type(1, "Text"), false},
        {Item("Response", S, "Response message"), Type(0, "All types"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesFilter(c.item, c.filter), c.passes) << c.item.TypeText << " / " << c.filter.typeText;
}

TEST(StreamPaneFilterTest, Direction) {
    // Direction 0 lets every item through, 1 only Sent and 2 only Received; an item with no
    // direction passes only with 0.
    for (auto [direction, filter, passes] : {std::tuple{StreamDirection::Sent, 1, true},
                                             {StreamDirection::Received, 1, false},
                                             {StreamDirection::None, 1, false},
                                             {StreamDirection::Received, 2, true},
                                             {StreamDirection::Sent, 2, false},
                                             {StreamDirection::None, 0, true},
                                             {StreamDirection::Received, 0, true}}) {
        StreamFilter f;
        f.direction = filter;
        EXPECT_EQ(PassesFilter(Item("Text", direction), f), passes) << static_cast<int>(direction) << "/" << filter;
    }
}

// The search is trimmed and matched without regard to case. A blank search lets every item
// through. It looks in the preview, the type, the Pretty and Raw texts and row values, but not in
// row names or the hex dump.
TEST(StreamPaneFilterTest, SearchLooksInTextsAndRowValuesButNotNamesOrHex) {
    const struct {
        std::string search;
        bool passes;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"  hello WORLD ", true},   // the preview, trimmed, any case
        {"TEXT", true},             // the type
        {"\"PRETTY\"", true},       // the Pretty text
        {"raw-ONLY", true},         // the Raw text
        {"Going Away", true},       // a row's value
        {"close reason", false},    // a row's name
        {"nameonly", false},
        {"68 65 78", false},        // the hex dump
        {"absent", false},
    };
    for (const auto& c : cases) {
        StreamFilter f;
        f.search = c.search;
        EXPECT_EQ(PassesFilter(Item("Text", StreamDirection::Sent), f), c.passes) << "'" << c.search << "'";
    }

    // A decoded item is searched in its decoded texts, not in its own.
    StreamDisplayItem decoded = Item("Text", StreamDirection::Received);
    decoded.Payload.Raw = "still compressed";
    decoded.Rows.clear();
    auto details = std::make_shared<StreamDisplayItemDetails>();
    details->Payload.Raw = "inflated words";
    details->Rows = {MakeStreamDetailRow("Decoded", "deflate", StreamRowGroup::General)};
    decoded.Details = details;
    decoded.DetailsReady = true;
    for (auto [search, passes] : {std::pair{"inflated", true}, {"DEFLATE", true}, {"still compressed", false}}) {
        StreamFilter f;
        f.search = search;
        EXPECT_EQ(PassesFilter(decoded, f), passes) << search;
    }
}

// A frame not decoded yet keeps no rows nor Pretty text of its own: the
// search still finds it by every value its info rows and its Pretty tab show,
// and by nothing else.
TEST(StreamPaneFilterTest, AFrameNotDecodedYetIsFoundByWhatItsDetailsShow) {
    // Two frames that are not decoded: a sent text frame and a received frame with op code 3.
    auto t = WebSocket(5, 0);
    AddFrame(*t, true, kWebSocketTextOpCode, "hello frame");
    AddFrame(*t, false, 3, "ab");  // an op code without a name
    const StreamView view = BuildWebSocketStreamView(t.get());
    ASSERT_EQ(view.Items.size(), 2u);
    for (const StreamDisplayItem& item : view.Items) {
        ASSERT_FALSE(item.DetailsReady);
        // ShownPrettyText and ShownRows give what the details would show; each of these values
        // must find its own item.
        std::vector<std::string> shown{std::string(ShownPrettyText(item))};
        for (const StreamDetailRow& row : ShownRows(item)) shown.push_back(row.Value);
        ASSERT_EQ(shown.size(), 6u) << item.Number;  // Pretty, direction, type, offset, bytes, op code
        for (const std::string& value : shown) {
            StreamFilter f;
            f.search = value;
            EXPECT_TRUE(PassesFilter(item, f)) << item.Number << " '" << value << "'";
        }
    }
    // "text (1)" and "Unknown (3)" are the op-code values each frame shows. "(1)" does not find
    // the frame whose value is "Unknown (3)", and "recv" finds only the received frame.
    const struct {
        size_t index;
        const char* search;
        bool passes;
    } cases[] = {
        {0, "text (1)", true},
        {1, "Unknown (3)", true},
        {0, "Unknown (3)", false},
        {1, "(1)", false},
        {0, "Opcode", false},  // a row's name
        {1, "recv", true},
        {0, "recv", false},
    };
    for (const auto& c : cases) {
        StreamFilter f;
        f.search = c.search;
        EXPECT_EQ(PassesFilter(view.Items[c.index], f), c.passes) << c.index << " '" << c.search << "'";
    }
}

// ---- selection and details ----

std::vector<std::pair<std::string, std::vector<std::string>>> Describe(const std::vector<StreamInfoCategory>& cats) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto& c : cats) {
        std::vector<std::string> rows;
        for (const auto& r : c.Rows) rows.push_back(r.Name);
        out.emplace_back(c.Caption, rows);
    }
    return out;
}


// Frames 2 and 4 are pings. While the Ping filter hides row 3, focus goes to row 2, the first
// visible row. Clearing the filter brings back row 3, the remembered row, and a later refresh
// keeps it and its text.
TEST(StreamPaneSelectionTest, RememberedMessageSurvivesFiltersAndRefills) {
    PaneFixture p;
    auto t = WebSocket(1, 0);
    AddFrame(*t, true, kWebSocketTextOpCode, "one");
    AddFrame(*t, false, kWebSocketPingOpCode, "");
    AddFrame(*t, true, kWebSocketTextOpCode, "three");
    AddFrame(*t, false, kWebSocketPingOpCode, "");
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    p.UserSelects(3);

    p.logic.SetFilter(Type(3, "Ping"));  // hides frame 3
    p.logic.OnFilterChanged();
    EXPECT_EQ(p.w.rows, (std::vector<int>{2, 4}));
    EXPECT_EQ(p.w.focused, 2);

    p.logic.SetFilter({});
    p.logic.OnFilterChanged();
    EXPECT_EQ(p.w.rows, Range(1, 4));
    EXPECT_EQ(p.w.focused, 3);

    // New frames keep the selection.
    AddFrame(*t, true, kWebSocketTextOpCode, "five");
    p.Refresh(*t);
    EXPECT_EQ(p.w.rows, Range(1, 5));
    EXPECT_EQ(p.w.focused, 3);
    EXPECT_EQ(p.w.text, "three");
}

// With nothing passing, no item is selected. The info grid holds only the call rows, as
// BuildInfoCategories gives them with no item.
TEST(StreamPaneSelectionTest, NoRowPassingShowsTheNoMatchTextAndOnlyTheCallRows) {
    PaneFixture p;
    auto t = Grpc(2, 1, 1);
    p.logic.ShowRecord(t.get());
    StreamFilter f;
    f.search = "nothing like this";
    p.logic.SetFilter(f);
    p.logic.OnFilterChanged();
    EXPECT_TRUE(p.w.rows.empty());
    EXPECT_EQ(p.logic.GetSelectedItem(), nullptr);
    EXPECT_EQ(p.w.text, kNoMatchText);
    EXPECT_EQ(Describe(p.w.info), Describe(BuildInfoCategories("gRPC", p.logic.ShownView(), nullptr)));
    size_t rows = 0;
    for (const auto& category : p.w.info) rows += category.Rows.size();
    EXPECT_EQ(rows, p.logic.ShownView().CallSummary.size());
    EXPECT_GT(rows, 0u);
}

// An SSE event's rows and texts are built when it is shown or searched: a
// search finds what only its formatted text holds, and the selected event
// shows its texts; a record the store no longer holds is not read.
TEST(StreamPaneSelectionTest, AnSseSearchAndTheSelectionBuildTheEventsDetails) {
    // The search text uses the spacing of the formatted JSON, which none of the raw data holds.
    // Only event 3 matches, so the details must be built for the search, and the shown text is its
    // formatted Pretty text.
    PaneFixture p;
    auto t = Sse(1, 0);
    AddSseEvent(*t, "{\"a\":1}");
    AddSseEvent(*t, "plain");
    AddSseEvent(*t, "{\"b\":2}");
    p.Store(*t);
    StreamFilter f;
    f.search = "\"b\" : 2";  // the formatted text's spacing
    p.logic.SetFilter(f);
    p.logic.ShowRecord(t.get());
    EXPECT_EQ(p.w.rows, (std::vector<int>{3}));
    EXPECT_EQ(p.w.text, "{\n   \"b\" : 2\n}\n");

    // Without a search only the selected event is built.
    PaneFixture plain;
    plain.Store(*t);
    plain.logic.ShowRecord(t.get());
    EXPECT_EQ(plain.w.rows, Range(1, 3));
    EXPECT_TRUE(plain.logic.ShownView().Items[0].DetailsReady);
    EXPECT_FALSE(plain.logic.ShownView().Items[1].DetailsReady);
    plain.UserSelects(2);
    EXPECT_EQ(plain.w.text, "plain");
    EXPECT_TRUE(plain.logic.ShownView().Items[1].DetailsReady);
    EXPECT_FALSE(plain.logic.ShownView().Items[2].DetailsReady);

    // The record was never put in the store: rows are listed, but nothing is decoded.
    PaneFixture gone;  // the store does not hold the record
    auto other = Sse(2, 2);
    gone.logic.ShowRecord(other.get());
    EXPECT_EQ(gone.w.rows, Range(1, 2));
    EXPECT_FALSE(gone.logic.ShownView().Items[0].DetailsReady);
}

TEST(StreamPaneSelectionTest, EmptyStateTexts) {
    auto ws = WebSocket(1, 0);
    auto sse = Sse(2, 0);
    auto grpc = Grpc(3, 0, 0);
    auto filled = Sse(4, 2);
    // Each kind with no items has its own empty text. A filled session with no search has none;
    // with an unmatched search it shows kNoMatchText.
    const struct {
        HttpTransaction* t;
        std::string search;
        std::string_view text;
    } cases[] = {
        {nullptr, "", kNoStreamText},
        {ws.get(), "", kNoWebSocketMessagesText},
        {sse.get(), "", kNoSseEventsText},
        {grpc.get(), "", kNoGrpcMessagesText},
        {filled.get(), "", ""},
        {filled.get(), "zzz", kNoMatchText},
    };
    for (const auto& c : cases) {
        PaneFixture p;
        StreamFilter f;
        f.search = c.search;
        p.logic.SetFilter(f);
        if (c.t != nullptr) p.logic.ShowRecord(c.t);
        else p.logic.ClearStream();
        EXPECT_EQ(p.logic.GetEmptyStateText(), c.text) << c.search;
        // The window's text is compared only when an empty-state text is expected.
        if (!c.text.empty()) EXPECT_EQ(p.w.text, c.text);
    }
    // A view of an unknown protocol, set through ReplaceView, falls back to kNoStreamItemsText.
    StreamView other;
    other.Protocol = "Other";
    PaneFixture p;
    p.logic.ReplaceView(other);
    EXPECT_EQ(p.logic.GetEmptyStateText(), kNoStreamItemsText);
}

// Each item opens on its preferred tab (the binary frame on Hex) until the user picks a tab. The
// user's pick then holds across items until a session of another protocol resets it.
TEST(StreamPaneSelectionTest, PreferredTabsGiveWayToTheUsersTabUntilAnotherProtocol) {
    PaneFixture p;
    auto t = WebSocket(1, 0);
    AddFrame(*t, true, kWebSocketTextOpCode, "text one");
    AddFrame(*t, false, kWebSocketBinaryOpCode, std::string("\x01\x02\x03", 3));
    AddFrame(*t, true, kWebSocketTextOpCode, "text two");
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    EXPECT_EQ(p.w.tab, DetailTab::Pretty);
    p.UserSelects(2);
    EXPECT_EQ(p.w.tab, DetailTab::Hex);  // the binary frame opens on Hex
    p.UserSelects(1);
    EXPECT_EQ(p.w.tab, DetailTab::Pretty);

    p.logic.OnTabChanged(DetailTab::Raw);  // the user's choice holds across frames
    EXPECT_EQ(p.w.text, "text one");
    p.UserSelects(2);
    EXPECT_EQ(p.w.tab, DetailTab::Raw);
    p.UserSelects(3);
    EXPECT_EQ(p.w.tab, DetailTab::Raw);
    EXPECT_EQ(p.w.text, "text two");

    auto grpc = Grpc(2, 1, 0);  // another protocol: preferred tabs again
    p.logic.ShowRecord(grpc.get());
    EXPECT_FALSE(p.logic.UserChoseTab());
    EXPECT_EQ(p.w.tab, EffectivePreferredTab(p.logic.ShownView().Items[0]));
}

// The Info tab hides the text view. Selections made while it is hidden set no text; the current
// item's text is set once the text view shows again.
TEST(StreamPaneSelectionTest, InfoHidesTheTextViewAndAStaleTextIsAppliedOnReturn) {
    PaneFixture p;
    auto t = Sse(1, 2);
    p.Store(*t);
    p.logic.ShowRecord(t.get());
    ASSERT_EQ(p.w.text, "event 1");
    p.logic.OnTabChanged(DetailTab::Info);
    EXPECT_FALSE(p.w.textShown);
    const int sets = p.w.textSets;
    p.UserSelects(2);
    EXPECT_EQ(p.w.textSets, sets);  // hidden: nothing set
    EXPECT_EQ(p.w.text, "event 1");
    p.logic.OnTabChanged(DetailTab::Raw);
    EXPECT_TRUE(p.w.textShown);
    EXPECT_EQ(p.w.text, "event 2");
    // Back on the tab it showed last: the stale text is set even though the
    // key would match.
    p.logic.OnTabChanged(DetailTab::Info);
    p.logic.OnTabChanged(DetailTab::Raw);
    EXPECT_EQ(p.w.text, "event 2");
    const int again = p.w.textSets;
    // With nothing changed, ShowSelectedItem sets no text again.
    p.logic.ShowSelectedItem();  // unchanged: not set again
    EXPECT_EQ(p.w.textSets, again);
}

// gRPC captions are Call, Request, Response and Trailers. An item's General rows go to the group
// of its direction: Received goes to Response and Sent goes to Request. A group outside the enum
// goes to Call. Categories with no rows are left out, so Response is missing for a sent item.
TEST(StreamPaneInfoTest, GroupsAndCaptionsPerProtocol) {
    using G = StreamRowGroup;
    StreamView view;
    view.CallSummary = {MakeStreamDetailRow("Service", "s", G::General), MakeStreamDetailRow("Status", "0", G::Trailers),
                        MakeStreamDetailRow("Meta", "m", G::Request)};
    StreamDisplayItem item;
    item.Number = 1;
    item.Direction = StreamDirection::Received;
    item.Rows = {MakeStreamDetailRow("Size", "3", G::General), MakeStreamDetailRow("Odd", "4", static_cast<G>(7)),
                 MakeStreamDetailRow("Sent side", "x", G::Request)};
    using D = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(Describe(BuildInfoCategories("gRPC", view, &item)),
              (D{{"Call", {"Service", "Odd"}}, {"Request", {"Sent side", "Meta"}}, {"Response", {"Size"}},
                 {"Trailers", {"Status"}}}));
    item.Direction = StreamDirection::Sent;
    EXPECT_EQ(Describe(BuildInfoCategories("gRPC", view, &item)),
              (D{{"Call", {"Service", "Odd"}}, {"Request", {"Size", "Sent side", "Meta"}}, {"Trailers", {"Status"}}}));
    EXPECT_EQ(Describe(BuildInfoCategories("gRPC", view, nullptr)),
              (D{{"Call", {"Service"}}, {"Request", {"Meta"}}, {"Trailers", {"Status"}}}));

    // The frame has no direction, so its General row stays in the first category. WebSocket and
    // SSE name that category after their own captions, and General and Trailers rows fall in
    // separate categories that share one caption.
    StreamView plain;
    StreamDisplayItem frame;
    frame.Rows = {MakeStreamDetailRow("Opcode", "1", G::General), MakeStreamDetailRow("Out", "1", G::Request),
                  MakeStreamDetailRow("In", "1", G::Response), MakeStreamDetailRow("Last", "1", G::Trailers)};
    EXPECT_EQ(Describe(BuildInfoCategories("WebSocket", plain, &frame)),
              (D{{"Frame", {"Opcode"}}, {"Sent", {"Out"}}, {"Received", {"In"}}, {"Frame", {"Last"}}}));
    EXPECT_EQ(Describe(BuildInfoCategories("SSE", plain, &frame)),
              (D{{"General", {"Opcode"}}, {"Request", {"Out"}}, {"Event", {"In"}}, {"General", {"Last"}}}));
    // With no item and no call rows, there are no categories at all.
    EXPECT_TRUE(BuildInfoCategories("SSE", plain, nullptr).empty());
}

// Pretty and Info both give the Pretty text, with the JSON lexer when IsJson is set. Raw and Hex
// give their text with no lexer. With an item, the fallback text is unused and the hex toggle is
// hidden. With no item, the fallback text is shown, or the view is cleared when that text is
// empty.
TEST(StreamPaneInfoTest, TextOfEachTab) {
    StreamDisplayItem item = Item("Text", StreamDirection::Sent);
    item.Payload.IsJson = true;
    const struct {
        DetailTab tab;
        std::string text;
        LexerKind kind;
    } cases[] = {
        {DetailTab::Pretty, item.Payload.Pretty, LexerKind::Json},
        {DetailTab::Info, item.Payload.Pretty, LexerKind::Json},
        {DetailTab::Raw, "raw-only", LexerKind::None},
        {DetailTab::Hex, item.Payload.Hex, LexerKind::None},
    };
    for (const auto& c : cases) {
        const StreamTextContent content = StreamTextFor(&item, c.tab, "unused");
        EXPECT_EQ(content.text, c.text);
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_TRUE(content.hideHexToggle);
        EXPECT_FALSE(content.clear);
    }
    const StreamTextContent empty = StreamTextFor(nullptr, DetailTab::Raw, kNoMatchText);
    EXPECT_EQ(empty.text, kNoMatchText);
    EXPECT_FALSE(empty.hideHexToggle);
    EXPECT_TRUE(StreamTextFor(nullptr, DetailTab::Raw, "").clear);
}

}  // namespace
