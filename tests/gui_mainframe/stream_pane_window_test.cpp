// The stream-messages pane in the real main window, fed by velmora-engine's
// generator with WebSocket, Server-Sent-Events and gRPC sessions: the
// selected session's messages, live additions within one refresh, a
// compressed frame's decoded text, the drop-down freezing the rows, and the
// pane emptied for several rows and for cleared sessions.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/grid_control.h"
#include "panes/core/pane_ids.h"
#include "session/http_transaction.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "views/my_property_grid.h"
#include "views/stream_messages_grid.h"
#include "views/stream_messages_pane.h"
#include "views/syntax_edit_control.h"
#include "widgets/themed_combo_box.h"

using std::chrono::seconds;
using velmora::session::ContentBlock;
using velmora::session::HttpTransaction;

namespace {

// The message of a permessage-deflate frame that began its sender's
// compression context.
std::string Inflate(std::string_view compressed) {
    std::string input(compressed);
    input.append("\x00\x00\xff\xff", 4);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    std::string out;
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_SYNC_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (z.avail_in == 0) break;
    }
    inflateEnd(&z);
    return out;
}

size_t FrameCount(const HttpTransaction& t) {
    size_t frames = 0;
    for (const auto* part : {&t.Request, &t.Response})
        for (const ContentBlock& block : part->Blocks) frames += block.IsWebSocket ? 1 : 0;
    return frames;
}

class StreamPaneWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override { ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath())); }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
    }

    void Start() {
        constexpr size_t kCount = 45;
        standIn_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(kCount), "--seed", "55", "--rate", "0",
                                           "--sizes", "small", "--inbound", "0", "--protocols",
                                           "websocket=40,sse=30,grpc=30"});
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(10, 10, 1400, 900));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return !standIn_->Lines("source done").empty() && frame_->Store().Count() == kCount &&
                       frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0;
            },
            seconds(90)));
        frame_->ShowToolPane(ToInt(PaneId::MessagesEvents));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                pane_ = frame_->MessagesPane();
                return pane_ != nullptr && pane_->IsShownOnScreen();
            },
            seconds(30)));
    }

    HttpTransaction* Find(const std::function<bool(const HttpTransaction&)>& wanted) const {
        for (const auto& record : frame_->Store().Transactions())
            if (record->IsClient != 0 && wanted(*record)) return record.get();
        return nullptr;
    }

    // Selects the sessions in the outbound grid as the user does and waits
    // until the pane took the selection.
    bool Select(const std::vector<uint32_t>& ids, const std::function<bool()>& shown) {
        frame_->SelectTransactions(SessionGrid::Outbound, ids);
        frame_->ArmRefreshTimers(true);
        return testsupport::PumpEventsUntil(shown, seconds(30));
    }
    bool SelectStream(HttpTransaction* t, size_t rows) {
        return Select({t->Id}, [&] {
            return pane_->ShownTransaction() == t && pane_->List()->GetModel().GetRowCount() == static_cast<int>(rows);
        });
    }
    int FocusedNumber() const {
        const ReportRecord* record = pane_->List()->GetModel().GetFocusedRecord();
        return record != nullptr ? CStreamMessageRecord::ItemNumber(*record) : 0;
    }
    int RowCount() const { return pane_->List()->GetModel().GetRowCount(); }
    // A frame received now, as the engine's reader adds it, and the
    // session's receive end moved on, which makes the feed show it again.
    void ReceiveFrame(HttpTransaction& t, const std::string& text) {
        const int64_t time = t.Timings.recvEnd + 5;
        ASSERT_GE(t.Response.AppendWebSocketFrame(900000 + static_cast<int32_t>(t.Response.Blocks.size()), 1, 1, 0,
                                                  0, 0, text.data(), static_cast<uint32_t>(text.size()), time, 0),
                  0);
        t.Timings.recvEnd = time;
        frame_->ArmRefreshTimers(false);
    }
    void PickTab(const char* caption) {
        wxAuiNotebook* tabs = pane_->Tabs();
        for (size_t i = 0; i < tabs->GetPageCount(); ++i)
            if (tabs->GetPageText(i) == caption) tabs->SetSelection(i);
    }

    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
    CPaneMessagesEvents* pane_ = nullptr;
};

TEST_F(StreamPaneWindow, TheSelectedStreamsMessagesLiveWithTheirDetails) {
    Start();
    // A conversation with the compression agreed: its first frame is the
    // client's compressed text message.
    HttpTransaction* ws = Find([](const HttpTransaction& t) {
        return t.IsWebsocket != 0 && t.Response.Header.find("permessage-deflate") != std::string::npos;
    });
    ASSERT_NE(ws, nullptr);
    const size_t frames = FrameCount(*ws);
    ASSERT_TRUE(SelectStream(ws, frames)) << RowCount() << " of " << frames;
    EXPECT_EQ(pane_->RowTexts(1).at(0), "1");
    EXPECT_EQ(pane_->RowTexts(1).at(1), "->");
    EXPECT_EQ(FocusedNumber(), 1);

    const ContentBlock& first = ws->Request.Blocks.at(0);
    ASSERT_TRUE(first.IsWebSocket && first.Compress);
    const std::string message = Inflate(std::string_view(reinterpret_cast<const char*>(first.Payload.get()), first.Length));
    ASSERT_FALSE(message.empty());
    PickTab("Raw");
    EXPECT_EQ(pane_->Logic().CurrentTab(), DetailTab::Raw);
    EXPECT_EQ(pane_->TextView()->GetText(), message);

    // New frames come in within one refresh, appended, the selection kept.
    ReceiveFrame(*ws, "late frame");
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RowCount() == static_cast<int>(frames + 1); }, seconds(30)));
    EXPECT_EQ(pane_->RowTexts(static_cast<int>(frames + 1)).at(5), "late frame");
    EXPECT_EQ(pane_->RowTexts(static_cast<int>(frames + 1)).at(1), "<-");
    EXPECT_EQ(FocusedNumber(), 1);
    EXPECT_EQ(pane_->TextView()->GetText(), message);

    // An open drop-down freezes the rows; closing it refills and keeps the
    // message.
    pane_->TypeFilter()->Popup();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return pane_->TypeFilter()->IsPopupShown(); }, seconds(30)));
    ReceiveFrame(*ws, "while open");
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return pane_->Logic().IsRefillDeferred(); }, seconds(30)));
    EXPECT_EQ(RowCount(), static_cast<int>(frames + 1));
    EXPECT_EQ(pane_->Logic().ShownView().Items.size(), frames + 2);
    pane_->TypeFilter()->Dismiss();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RowCount() == static_cast<int>(frames + 2); }, seconds(30)));
    EXPECT_EQ(FocusedNumber(), 1);
    EXPECT_FALSE(pane_->Logic().IsRefillDeferred());

    // Server-Sent Events and a gRPC call with its call rows.
    HttpTransaction* sse = Find([](const HttpTransaction& t) { return t.IsSse != 0 && !t.Sse().SseEvents.empty(); });
    ASSERT_NE(sse, nullptr);
    ASSERT_TRUE(SelectStream(sse, sse->Sse().SseEvents.size()));
    EXPECT_EQ(pane_->Logic().ShownView().Protocol, "SSE");
    EXPECT_EQ(pane_->TypeFilter()->GetCount(), 2u);
    EXPECT_FALSE(pane_->Logic().UserChoseTab()) << "another protocol: the preferred tabs again";

    HttpTransaction* grpc = Find([](const HttpTransaction& t) {
        return t.IsGrpc != 0 && !t.Grpc().RequestGrpcMessages.empty() && !t.Grpc().ResponseGrpcMessages.empty();
    });
    ASSERT_NE(grpc, nullptr);
    ASSERT_TRUE(SelectStream(grpc, grpc->Grpc().RequestGrpcMessages.size() + grpc->Grpc().ResponseGrpcMessages.size()));
    EXPECT_EQ(pane_->RowTexts(1).at(3), "Request");
    PickTab("Info");
    EXPECT_FALSE(pane_->TextView()->IsShown());
    CMyPropertyGrid* info = pane_->InfoGrid();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsShown());
    ASSERT_NE(info->GetPropertyByLabel("Call"), nullptr);
    // Every category shows its rows; one the user closes stays closed for the
    // next message while the others show theirs.
    const auto openCategories = [&] {
        std::vector<std::string> open;
        for (unsigned i = 0; i < info->GetRoot()->GetChildCount(); ++i)
            if (info->GetRoot()->Item(i)->IsExpanded()) open.push_back(info->GetRoot()->Item(i)->GetLabel().utf8_string());
        return open;
    };
    ASSERT_GE(info->GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(openCategories().size(), info->GetRoot()->GetChildCount());
    info->Collapse(info->GetPropertyByLabel("Call"));
    pane_->Logic().SelectByNumber(2);
    ASSERT_NE(info->GetPropertyByLabel("Call"), nullptr);
    EXPECT_FALSE(info->GetPropertyByLabel("Call")->IsExpanded());
    EXPECT_EQ(openCategories().size() + 1, info->GetRoot()->GetChildCount());
}

TEST_F(StreamPaneWindow, SeveralRowsAndClearedSessionsEmptyThePaneWithoutALaterRefresh) {
    Start();
    HttpTransaction* ws = Find([](const HttpTransaction& t) { return t.IsWebsocket != 0; });
    HttpTransaction* other = Find([](const HttpTransaction& t) { return t.IsSse != 0; });
    ASSERT_NE(ws, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(SelectStream(ws, FrameCount(*ws)));

    // A refresh is pending when two sessions are selected.
    ws->Timings.recvEnd += 5;
    pane_->ShowRecord(frame_->GetSelectedRows().data(), true);
    ASSERT_TRUE(pane_->Logic().IsRefreshPending());
    ASSERT_TRUE(Select({ws->Id, other->Id}, [&] { return pane_->ShownTransaction() == nullptr; }));
    EXPECT_FALSE(pane_->Logic().IsRefreshPending());
    EXPECT_FALSE(pane_->IsRefreshTimerRunning());
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(pane_->TextView()->GetText(), std::string(kNoStreamText));

    // Cleared while a refresh of the shown session waits: nothing is left to
    // read the freed records.
    ASSERT_TRUE(SelectStream(ws, FrameCount(*ws)));
    pane_->ShowRecord(frame_->GetSelectedRows().data(), true);
    ASSERT_TRUE(pane_->Logic().IsRefreshPending());
    const int passes = pane_->RefreshPasses();
    frame_->ClearSessions();
    EXPECT_EQ(pane_->ShownTransaction(), nullptr);
    EXPECT_FALSE(pane_->Logic().IsRefreshPending());
    EXPECT_FALSE(pane_->IsRefreshTimerRunning());
    EXPECT_EQ(RowCount(), 0);
    // Past the refresh period the pane has not refreshed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4 * StreamPaneLogic::kRefreshMs);
    testsupport::PumpEventsUntil([&] { return std::chrono::steady_clock::now() > until; }, seconds(30));
    EXPECT_EQ(pane_->RefreshPasses(), passes);
    EXPECT_EQ(pane_->ShownTransaction(), nullptr);
}

}  // namespace
