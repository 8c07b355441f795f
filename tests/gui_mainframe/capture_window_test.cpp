// The capture commands in the whole window: starting and stopping capture,
// saving, clearing and opening the captured sessions with velmora-engine
// feeding traffic, and the panes letting go of records that are removed or
// cleared.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/session_file.h"
#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "panes/core/main_ids.h"
#include "panes/pane_content.h"
#include "platform/regular_file.h"
#include "rules/rule_records.h"
#include "session/http_transaction.h"
#include "shell/core/capture_control.h"
#include "shell/core/selection_feed.h"
#include "shell/main_frame_capture.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "support/blocking_paths.h"
#include "support/engine_process.h"
#include "support/log_folder_fixture.h"
#include "widgets/core/modal_seam.h"

using std::chrono::milliseconds;
using std::chrono::seconds;
using velmora::session::HttpTransaction;

namespace {

std::string ResponseBody(const HttpTransaction& t) {
    std::string body;
    for (const auto& block : t.Response.Blocks)
        if (!block.IsWebSocket) body.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    return body;
}

class CaptureWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profile_.Open(Profile::UserProfilePath())); }
    void TearDown() override {
        std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : open) window->Close(true);
        testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
    }

    testsupport::TestEnvironment env_;
    std::unique_ptr<EngineProcess> engine_;
    IPCControllerClient client_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
};

TEST_F(CaptureWindow, SavedSessionsOpenAgainAndLiveTrafficWaitsForCapture) {
    engine_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--rate", "40", "--seed", "13", "--sizes", "small"});
    ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    CMainFrame* frame = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame, nullptr);
    const TransactionStore& store = frame->Store();
    ASSERT_FALSE(frame->IsCaptureStopped());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store.Count() >= 25; }, seconds(30)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return engine_->LoggedCommandCodes().size() >= 3; }));

    // Stopping capture is the program's own: the button changes, the engine hears nothing.
    RunCommand(frame, cmd::ToggleCapture);
    EXPECT_TRUE(frame->IsCaptureStopped());
    EXPECT_EQ(frame->Ribbon()->CaptureIconId(), 302);
    RunCommand(frame, cmd::ToggleCapture);
    EXPECT_FALSE(frame->IsCaptureStopped());
    EXPECT_EQ(frame->Ribbon()->CaptureIconId(), 303);
    RunCommand(frame, cmd::ToggleCapture);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));
    EXPECT_EQ(engine_->LoggedCommandCodes(), (std::vector<int>{9, 11, 2}));

    // What the store holds, by id.
    std::map<uint32_t, std::pair<std::string, std::string>> saved;
    for (const auto& t : store.Transactions()) saved[t->Id] = {t->Url, ResponseBody(*t)};
    ASSERT_EQ(saved.size(), store.Count());
    const std::string path = env_.Path("window-sessions.xml");
    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    presenter.Answer(IDOK, path);
    RunCommand(frame, cmd::SaveSessions);

    frame->ClearSessions();
    EXPECT_EQ(store.Count(), 0u);
    presenter.Answer(IDOK, path);
    RunCommand(frame, cmd::OpenSessions);
    ASSERT_EQ(presenter.Requests().size(), 2u);  // no question: the store was empty
    EXPECT_EQ(presenter.Requests()[1].kind, ModalKind::OpenFile);
    EXPECT_TRUE(frame->IsCaptureStopped());
    ASSERT_EQ(store.Count(), saved.size());
    for (const auto& t : store.Transactions()) {
        ASSERT_TRUE(saved.count(t->Id)) << t->Id;
        EXPECT_EQ(t->Url, saved[t->Id].first);
        EXPECT_EQ(ResponseBody(*t), saved[t->Id].second) << t->Id;
    }
    // The grids show the records once the refresh ran.
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame->OutboundGrid()->GetRowCount() + frame->InboundGrid()->GetRowCount() ==
                     static_cast<int>(saved.size()); },
        seconds(30)));

    // Live traffic goes on but is dropped until capture is started again:
    // the first record after that has a later id than the next one sent.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(1000));
    EXPECT_EQ(store.Count(), saved.size());
    const uint32_t lastSaved = saved.rbegin()->first;
    RunCommand(frame, cmd::ToggleCapture);
    EXPECT_FALSE(frame->IsCaptureStopped());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store.Count() > saved.size() + 5; }, seconds(30)));
    const HttpTransaction& firstLive = *store.Transactions()[saved.size()];
    EXPECT_GT(firstLive.Id, lastSaved + 1);
    EXPECT_FALSE(saved.count(firstLive.Id));
    CloseFrame(frame);
}

// Saving as "trace" beside an existing "trace.xml": the file dialog asked
// about "trace", so the save asks about "trace.xml" before it writes, and a
// No leaves the old file as it was.
TEST_F(CaptureWindow, SavingOverAFileNamedOnlyByTheAddedExtensionAsksFirst) {
    engine_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--rate", "40", "--seed", "5", "--sizes", "small"});
    ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    CMainFrame* frame = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->Store().Count() >= 5; }, seconds(30)));
    RunCommand(frame, cmd::ToggleCapture);

    const std::string typed = env_.Path("trace");
    const std::string old = "<?xml version=\"1.0\"?>\n<kept>old bytes\r\n</kept>\n";
    WriteFile(typed + ".xml", old);
    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    presenter.Answer(IDOK, typed);
    presenter.Answer(IDCANCEL);
    RunCommand(frame, cmd::SaveSessions);
    ASSERT_EQ(presenter.Requests().size(), 2u);
    EXPECT_EQ(presenter.Requests()[1].kind, ModalKind::ProgramBox);
    EXPECT_NE(presenter.Requests()[1].text.find("\"trace.xml\" already exists"), std::string::npos)
        << presenter.Requests()[1].text;
    EXPECT_EQ(testsupport::ReadFileText(typed + ".xml"), old);
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(typed)));

    presenter.Answer(IDOK, typed);
    presenter.Answer(IDOK);
    RunCommand(frame, cmd::SaveSessions);
    EXPECT_EQ(presenter.Unanswered(), 0u);
    std::vector<std::unique_ptr<velmora::session::SessionItem>> saved;
    ASSERT_TRUE(velmora::formats::LoadSessionFile(saved, typed + ".xml", nullptr));
    EXPECT_EQ(saved.size(), frame->Store().Count());
    CloseFrame(frame);
}

// Opening a file whose root holds only text, or a named pipe chosen as the
// file, with sessions shown: the box says why and the rows stay.
TEST_F(CaptureWindow, AFileWithNoSessionOrANamedPipeIsToldAndTheRowsStay) {
    engine_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--rate", "40", "--seed", "7", "--sizes", "small"});
    ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    CMainFrame* frame = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->Store().Count() >= 5; }, seconds(30)));
    RunCommand(frame, cmd::ToggleCapture);
    const auto rows = [&] { return frame->OutboundGrid()->GetRowCount() + frame->InboundGrid()->GetRowCount(); };
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return rows() == static_cast<int>(frame->Store().Count()); }, seconds(30)));
    const size_t count = frame->Store().Count();
    const int shown = rows();

    const std::string textOnly = env_.Path("text-only.xml");
    WriteFile(textOnly, "<VelmoraSession Version=\"3\">only text in the root, no record at all</VelmoraSession>");
    const std::string pipe = env_.Path("sessions.pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    testsupport::PipeWatchdog watchdog({pipe});
    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    for (const auto& [path, reason] :
         {std::pair{textOnly, std::string(kNoSessionInFileText)},
          std::pair{pipe, std::string(velmora::platform::kNotRegularFileText)}}) {
        SCOPED_TRACE(path);
        presenter.Answer(IDOK);  // the question: the sessions shown will be discarded
        presenter.Answer(IDOK, path);
        const auto start = std::chrono::steady_clock::now();
        RunCommand(frame, cmd::OpenSessions);
        EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(1));
        ASSERT_EQ(presenter.PendingAnswers(), 0u);
        const ModalRequest& box = presenter.Requests().back();
        EXPECT_EQ(box.kind, ModalKind::StandardBox);
        EXPECT_EQ(box.text.rfind(kSessionLoadFailedText, 0), 0u) << box.text;
        EXPECT_NE(box.text.find(reason), std::string::npos) << box.text;
        testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));
        EXPECT_EQ(frame->Store().Count(), count);
        EXPECT_EQ(rows(), shown);
    }
    EXPECT_FALSE(watchdog.Caught());
    CloseFrame(frame);
}

// The import command over a log folder whose first-sorted outbound
// transaction starts later than another: every transaction with a head
// arrives, in folder order, into the store and the grids, and a second
// import loads them again.
TEST_F(CaptureWindow, AnImportedLogFolderFillsTheStoreAndGridsInFolderOrder) {
    engine_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--count", "6", "--rate", "0", "--seed", "3", "--sizes", "small"});
    ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    CMainFrame* frame = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame, nullptr);
    const TransactionStore& store = frame->Store();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store.Count() >= 6; }, seconds(30)));
    const std::string folder = env_.Path("logs");
    WriteLogFolderFixture(folder);

    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const size_t asked = presenter.Requests().size();
        presenter.Answer(IDOK);  // discard what the store holds
        presenter.Answer(IDOK, folder);
        RunCommand(frame, cmd::ImportLogFolder);
        ASSERT_EQ(presenter.Requests().size(), asked + 2);  // no message after the picker
        EXPECT_EQ(presenter.Requests().back().kind, ModalKind::FolderPicker);
        std::vector<std::string> urls;
        for (const auto& t : store.Transactions()) urls.push_back(t->Url);
        EXPECT_EQ(urls, (std::vector<std::string>{"https://a.example/upload", "https://g.example/s/M",
                                                  "http://c.example/"}));
        // The totals start from the folder's earliest outbound send, not from
        // the first-sorted transaction's later one.
        ASSERT_EQ(store.Count(), 3u);
        EXPECT_GT(store.Transactions()[0]->Timings.sendStart, store.Transactions()[1]->Timings.sendStart);
        EXPECT_EQ(store.Totals().EarliestStart, store.Transactions()[1]->Timings.sendStart);
        EXPECT_TRUE(frame->IsCaptureStopped());
        EXPECT_FALSE(store.IsReplaying());
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame->OutboundGrid()->GetRowCount() == 2 && frame->InboundGrid()->GetRowCount() == 1; },
            seconds(30)));
    }
    CloseFrame(frame);
}

// A pane that holds the transactions of the rows it was given and reads
// them on every call: a record freed while a pane holds it is a use after
// free, which the sanitizer build reports.
class HoldingPane : public CEmptyPane {
public:
    HoldingPane() : CEmptyPane(0) { all.push_back(this); }
    ~HoldingPane() override { std::erase(all, this); }
    static inline std::vector<HoldingPane*> all;
    std::vector<const HttpTransaction*> held;
    int calls = 0;

    void ShowRecord(const GridRowEntry* row, bool) override { Hold({row}); }
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool) override { Hold(rows); }

private:
    void Hold(const std::vector<const GridRowEntry*>& rows) {
        ++calls;
        size_t read = 0;
        for (const HttpTransaction* t : held) read += t->Id + t->Url.size();
        held.clear();
        for (const GridRowEntry* row : rows)
            if (!IsConnectionRow(*row)) held.push_back(row->transaction);
        touched += read;
    }
    size_t touched = 0;
};

class PaneRelease : public MainFrameWithTestEngine {
protected:
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
    }
    void Feed(uint32_t id, int64_t sendStart) {
        RequestHeadersRecord r;
        r.Head.TransactionId = id;
        r.Head.Timing.sendStart = sendStart;
        r.Head.Timing.recvEnd = sendStart + 10;
        r.ProcessName = "browser";
        r.IsClient = 1;
        r.Url = "http://www.example.com/" + std::to_string(id);
        r.RequestHead = "GET /" + std::to_string(id) + " HTTP/1.1\r\nHost: www.example.com\r\n\r\n";
        frame_->OnRequestHeaders(r);
    }
    // Every transaction a pane holds is a record of the store.
    void ExpectNoPaneHoldsAFreedRecord() {
        std::set<const HttpTransaction*> records;
        for (const auto& t : frame_->Store().Transactions()) records.insert(t.get());
        for (const HoldingPane* pane : HoldingPane::all)
            for (const HttpTransaction* t : pane->held) EXPECT_TRUE(records.count(t)) << "a pane holds a freed record";
    }
    HoldingPane* PaneOf(PaneId id) { return dynamic_cast<HoldingPane*>(frame_->GetPaneById(ToInt(id))); }
    // Twelve outbound records; the summary and the timeline hold the selected
    // 4, 5 and 6, a shown chart and a chart behind it (hidden) every row.
    void HoldRecordsInPanes() {
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        CTabGroupLayer& layer = *frame_->DockLayer();
        const PaneId panes[] = {PaneId::Summary, PaneId::Timeline, PaneId::Converter, PaneId::LargestRequests,
                                PaneId::TopDomains};
        for (PaneId id : panes) layer.RegisterPaneContent(id, {[] { return std::make_unique<HoldingPane>(); }, {}});
        // Each pane in a place of its own, but the last chart a tab behind the other.
        layer.BeginChanges();
        layer.DockAtEdge(PaneId::Summary, DockSide::Right);
        layer.DockBeside(PaneId::Timeline, PaneId::Summary, DockSide::Bottom);
        layer.DockAtEdge(PaneId::Converter, DockSide::Bottom);
        layer.DockBeside(PaneId::LargestRequests, PaneId::Converter, DockSide::Right);
        layer.AttachAsTab(PaneId::TopDomains, PaneId::LargestRequests);
        for (PaneId id : panes) layer.Show(id);
        layer.EndChanges();
        layer.BringToFront(PaneId::LargestRequests);
        layer.BringToFront(PaneId::TopDomains);
        for (uint32_t id = 1; id <= 12; ++id) Feed(id, 1000 + id);
        CGridControl* grid = frame_->OutboundGrid();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid->GetRowCount() == 12; }, seconds(30)));
        // Each pane holds records: several selected rows, and every row for the charts.
        grid->SelectTransactions({4, 5, 6});
        frame_->ArmRefreshTimers(true);
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                for (PaneId id : {PaneId::Summary, PaneId::Timeline, PaneId::Converter, PaneId::TopDomains}) {
                    HoldingPane* pane = PaneOf(id);
                    if (pane == nullptr || pane->held.empty()) return false;
                }
                return PaneOf(PaneId::Summary)->held.size() == 3 && PaneOf(PaneId::TopDomains)->held.size() == 12;
            },
            seconds(30)));
        // The chart in front of the other is made too; then the other comes to the front.
        layer.BringToFront(PaneId::LargestRequests);
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                const wxWindow* hidden = layer.ContentWindow(PaneId::TopDomains);
                return hidden != nullptr && !hidden->IsShownOnScreen() &&
                       layer.ContentWindow(PaneId::LargestRequests)->IsShownOnScreen();
            },
            seconds(30)));
        frame_->ArmRefreshTimers(true);
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return PaneOf(PaneId::LargestRequests) && PaneOf(PaneId::LargestRequests)->held.size() == 12; },
            seconds(30)));
        ASSERT_EQ(PaneOf(PaneId::TopDomains)->held.size(), 12u);
    }

    CMainFrame* frame_ = nullptr;
};

TEST_F(PaneRelease, NoPaneHoldsARecordThatARemovalOrAClearFreed) {
    ASSERT_NO_FATAL_FAILURE(HoldRecordsInPanes());
    CGridControl* grid = frame_->OutboundGrid();

    // Delete in the grid: the selected rows go.
    RunCommand(frame_, cmd::RemoveSelected);
    EXPECT_EQ(frame_->Store().Count(), 9u);
    EXPECT_EQ(grid->GetRowCount(), 9);
    ExpectNoPaneHoldsAFreedRecord();
    EXPECT_TRUE(PaneOf(PaneId::TopDomains)->held.empty());
    EXPECT_EQ(PaneOf(PaneId::LargestRequests)->held.size(), 9u);
    // The row just above the removed ones took the focus.
    const GridRowEntry* focused = grid->GetRowEntry(grid->GetReportModel()->GetFocusedRecord());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->transactionId, 3u);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->StatusPaneText(kStatusRequestCountPane) == "9 requests"; }, seconds(30)));

    // A removal of a record that the selection does not hold, then a clear.
    grid->SelectTransactions({2});
    frame_->ArmRefreshTimers(true);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return PaneOf(PaneId::Summary)->held.size() == 1; }, seconds(30)));
    EXPECT_EQ(frame_->Capture().Control().RemoveTransactions({2, 9}), 2);
    ExpectNoPaneHoldsAFreedRecord();
    frame_->ClearSessions();
    EXPECT_EQ(frame_->Store().Count(), 0u);
    for (const HoldingPane* pane : HoldingPane::all) EXPECT_TRUE(pane->held.empty());
    // Pumping afterwards shows nothing freed either.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    ExpectNoPaneHoldsAFreedRecord();
}



// A saved filter rule removes records the panes hold: the selected 4 and 5
// and the charts' 11.
TEST_F(PaneRelease, NoPaneHoldsARecordThatASavedFilterRuleRemoved) {
    ASSERT_NO_FATAL_FAILURE(HoldRecordsInPanes());
    velmora::rules::UrlRule rule;
    rule.Id = 21;
    rule.Url = "/(4|5|11)$";
    rule.UrlMatch = static_cast<int32_t>(velmora::rules::MatchMode::Regex);
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedFilterRule, reinterpret_cast<intptr_t>(&rule)), 1);
    EXPECT_EQ(frame_->Store().Count(), 9u);
    EXPECT_EQ(frame_->Store().HitCounts(HitCountList::HttpFilter), (HitCountMap{{21, 3}}));
    ExpectNoPaneHoldsAFreedRecord();
    EXPECT_TRUE(PaneOf(PaneId::TopDomains)->held.empty());
    EXPECT_EQ(PaneOf(PaneId::LargestRequests)->held.size(), 9u);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    ExpectNoPaneHoldsAFreedRecord();
}}  // namespace
