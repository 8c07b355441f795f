// The main window with a test engine in the test's own namespace and folders.
#include "shell/main_frame.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/aui/auibook.h>

#include <thread>

#include "link/engine_command.h"
#include "link/ipc_client.h"
#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "platform/kernel_objects.h"
#include "platform/profile.h"
#include "rules/rules_store.h"
#include "shell/core/first_run.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/theme.h"
#include "widgets/vmsg.h"
#include "frame_fixture.h"
#include "support/engine_host.h"
#include "support/gui/gui_test.h"
#include "support/scoped_rules_store.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::rules;
using namespace velmora::ui;
using namespace velmora::session;


namespace {

// Each test makes its frame through Make, or sets frame_ itself, and TearDown closes any frame
// still open and hands SetGridFactory an empty factory, so a factory set by one test does not
// reach the next.
class MainFrameTest : public MainFrameWithTestEngine {
protected:
    void TearDown() override {
        // Close nulls frame_, so a test that already closed its frame is not closed a second time
        // here.
        if (frame_ != nullptr) Close();
        SetGridFactory({});
    }

    // Makes and creates the frame; null when creation failed.
    CMainFrame* Make(bool firstRun) { return frame_ = CreateShownFrame(firstRun, profile_, client_); }
    // The frame is closed through the fixture's CloseFrame, then frame_ is cleared so TearDown
    // skips it.
    void Close() {
        CloseFrame(frame_);
        frame_ = nullptr;
    }

    // The codes of the engine commands written so far: the `expected` number
    // are waited for patiently (the client's sender thread may be slow to
    // run), any more only briefly.
    std::vector<int32_t> Commands(size_t expected) {
        std::vector<int32_t> codes;
        // Each read waits 5000 ms while fewer than `expected` codes are in, then 200 ms, so the
        // loop ends soon after the last expected packet; an extra command is still collected, so
        // Commands(3) with four packets returns four codes and an equality check fails.
        while (auto packet = engine_.ReadPacket(kEngineCommandChannelName, codes.size() < expected ? 5000 : 200)) {
            MessageBuffer message = packet->Message();
            // Only the leading int32 of each message, the command code, is kept; the rest of the
            // packet is not read.
            codes.push_back(message.ReadInt32());
        }
        return codes;
    }

    // The frame under test, or null when creation failed or after Close.
    CMainFrame* frame_ = nullptr;
};

// Runs the same checks for a first run and for a later run; each pass closes its frame before the
// next.
TEST_F(MainFrameTest, CreationSendsTheStartCommandsSetsCaptureHidesTheStripAndArmsTheStartTimer) {
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun);
        // The first-run dialog ends as its close button ends it.
        ScriptedModalPresenter dialogs;
        // Dialogs go to the scripted presenter, which records each request; on a first run one
        // request, the first-run dialog, is checked below.
        ScopedModalOverride answered(dialogs);
        // Created but not yet shown: no event, so no tick of the start timer, was handled.
        auto* frame = new CMainFrame(firstRun, profile_, client_);
        ASSERT_TRUE(frame->CreateMainWindow());
        // Kept in frame_ so TearDown closes the frame if an assertion returns early.
        frame_ = frame;
        // A first run starts with capture stopped; the start timer turns it on, as checked after
        // the timer fires.
        EXPECT_EQ(frame->IsCaptureStopped(), firstRun);
        EXPECT_EQ(frame->StartTimerFires(), 0);
        EXPECT_EQ(frame->GetTitle(), "Corvantis");
        // The lock was taken before the commands went out: another holder cannot take it now.
        auto other = velmora::platform::NamedMutex::Open(kUiAliveMutexName);
        ASSERT_TRUE(other);
        // A zero timeout means the take fails at once while the frame holds the named mutex.
        EXPECT_FALSE(other->Take(0));
        // The three start commands, in this order and no others.
        EXPECT_EQ(Commands(3), (std::vector<int32_t>{kEngineCommandUiStarted, kEngineCommandUiReady,
                                                    kEngineCommandUserName}));
        EXPECT_FALSE(frame->IsTabStripVisible());
        // With the strip hidden the tab control reports zero height.
        EXPECT_EQ(frame->SessionTabs()->GetTabCtrlHeight(), 0);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->StartTimerFires() == 1; }));
        // Pumping 700 ms more with no stop condition shows the start timer fires once only: the
        // count is still one afterwards.
        testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(700));
        EXPECT_EQ(frame->StartTimerFires(), 1);
        EXPECT_FALSE(frame->IsCaptureStopped());  // a first run's capture comes on with the timer
        // One dialog request on a first run, none otherwise.
        ASSERT_EQ(dialogs.Requests().size(), firstRun ? 1u : 0u);
        if (firstRun) EXPECT_EQ(dialogs.Requests()[0].text, kFirstRunDialog);
        Close();
        // Closing sends exactly one command, UiClosing, and stops the client.
        EXPECT_EQ(Commands(1), std::vector<int32_t>{kEngineCommandUiClosing});
        EXPECT_FALSE(client_.IsStarted());
    }
}

TEST_F(MainFrameTest, ReaderStartFailureShowsTheErrorBoxFailsCreationAndStillSendsTheClosingCommand) {
    auto other = velmora::platform::NamedMutex::Open(kUiAliveMutexName);
    // The test takes the alive mutex first, so the frame cannot take it and creation fails.
    ASSERT_TRUE(other && other->Take(0));
    ScriptedModalPresenter presenter;
    ScopedModalOverride override(presenter);
    EXPECT_EQ(Make(false), nullptr);
    ASSERT_EQ(presenter.Requests().size(), 1u);
    const ModalRequest& box = presenter.Requests()[0];
    EXPECT_EQ(box.kind, ModalKind::ProgramBox);
    EXPECT_EQ(box.iconKind, 16u);
    EXPECT_FALSE(box.withCancel);
    // The error box has a parent window even though creation failed.
    EXPECT_NE(box.parent, nullptr);
    // Every top-level window is destroyed once pending events are handled.
    EXPECT_TRUE(testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); }));
    // The closing command still goes out after the failed creation.
    EXPECT_EQ(Commands(1), std::vector<int32_t>{kEngineCommandUiClosing});
}

TEST_F(MainFrameTest, PlacementRoundTripsAndWithoutARecordTheWindowGrowsByFive) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    const wxRect created = frame->GetRect();
    frame->SetSize(wxRect(50, 60, 1000, 800));
    // The resize is waited for, since the toolkit may apply the new rectangle only once events are
    // handled.
    testsupport::PumpEventsUntil([&] { return frame->GetRect() == wxRect(50, 60, 1000, 800); });
    Close();
    auto stored = profile_.GetBinary("Layout\\CMainFrame", "WindowPlacement");
    ASSERT_TRUE(stored);
    auto placement = DecodePlacement(*stored);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->showCmd, kShowNormal);
    // The stored rectangle holds left, top, right and bottom: 50 + 1000 = 1050 and 60 + 800 = 860.
    EXPECT_EQ(placement->normal, (PlacementRect{50, 60, 1050, 860}));
    // The rectangle taken at creation, when no placement record existed yet.
    EXPECT_EQ(created.GetSize(), wxSize(1285, 805));  // first creation had no record

    // An off-screen rectangle comes back onto the display.
    WindowPlacement offScreen;
    // Left -5000 to right -4000 is 1000 wide; it comes back as 0 to 1000, keeping its width and
    // its top and bottom.
    offScreen.normal = {-5000, 100, -4000, 800};
    profile_.WriteBinary("Layout\\CMainFrame", "WindowPlacement", EncodePlacement(offScreen));
    frame = Make(false);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->NormalRect(), (PlacementRect{0, 100, 1000, 800}));
    Close();

    // A record of another size is ignored.
    profile_.WriteBinary("Layout\\CMainFrame", "WindowPlacement", std::vector<uint8_t>(40, 0));
    frame = Make(false);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSize(), wxSize(1285, 805));
}

TEST_F(MainFrameTest, MinimumSizeFollowsTheRules) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    frame->UpdateMinSize();
    // The minimum width is 600 and the height is whatever GetMinFrameHeight reports.
    EXPECT_EQ(frame->GetMinSize().x, 600);
    EXPECT_EQ(frame->GetMinSize().y, frame->GetMinFrameHeight());
}

TEST_F(MainFrameTest, SessionTabsFollowTheStripAndTheActiveGrid) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    wxAuiNotebook* tabs = frame->SessionTabs();
    EXPECT_EQ(tabs->GetId(), 1000);
    ASSERT_NE(frame->OutboundGrid(), nullptr);
    ASSERT_NE(frame->InboundGrid(), nullptr);
    EXPECT_EQ(frame->OutboundGrid()->GetWindow()->GetId(), 1001);
    EXPECT_EQ(frame->InboundGrid()->GetWindow()->GetId(), 1002);
    // The outbound grid is active before any tab is chosen.
    EXPECT_EQ(frame->GetActiveGrid(), frame->OutboundGrid());

    frame->SetTabStripVisible(true);
    EXPECT_GT(tabs->GetTabCtrlHeight(), 0);
    tabs->SetSelection(1);
    // The active grid changes only once the selection event has been handled.
    testsupport::PumpPendingEvents();
    EXPECT_EQ(frame->GetActiveGrid(), frame->InboundGrid());
    // The focus moves once the toolkit has handled the change.
    wxWindow* const inbound = frame->InboundGrid()->GetReport();
    EXPECT_TRUE(testsupport::PumpEventsUntil([inbound] { return wxWindow::FindFocus() == inbound; }));
    frame->SetTabStripVisible(false);
    // Hiding the strip returns the selection to the first page and the outbound grid.
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(frame->GetActiveGrid(), frame->OutboundGrid());
    EXPECT_EQ(frame->OutboundGrid()->GetReport()->GetEmptyText().empty(), false);
}

TEST_F(MainFrameTest, AGridThatCannotBeMadeStaysNullAndTheFrameRuns) {
    // The factory returns null for the Server kind only, and the results below show that this
    // leaves the inbound grid missing.
    SetGridFactory([](GridKind kind) -> std::unique_ptr<CGridControl> {
        if (kind == GridKind::Server) return nullptr;
        return std::make_unique<CGridStream>();
    });
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->OutboundGrid(), nullptr);
    EXPECT_EQ(frame->InboundGrid(), nullptr);
    frame->SetTabStripVisible(true);
    frame->SessionTabs()->SetSelection(1);
    // With the inbound page selected and its grid missing, there is no active grid.
    EXPECT_EQ(frame->GetActiveGrid(), nullptr);
    frame->ClearSessions();
    // Clearing sessions and asking for the missing grid's selection run without a grid and give an
    // empty list.
    EXPECT_TRUE(frame->SelectedRowIds(SessionGrid::Inbound).empty());
}

TEST_F(MainFrameTest, StatusBarSettersHideEmptyValuesAndRewriteOnlyChangedTexts) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    for (int id : {kStatusAutoResponderPane, kStatusModifierPane, kStatusRedirectorPane, kStatusRequestCountPane,
                   kStatusTrafficPane, kStatusDurationPane})
        EXPECT_FALSE(frame->IsStatusPaneShown(id)) << id;

    frame->SetStatusPaneText(kStatusAutoResponderPane, "on");
    EXPECT_TRUE(frame->IsStatusPaneShown(kStatusAutoResponderPane));
    // StatusTextWrites counts writes to the bar; setting the same text again must not add one.
    const int writes = frame->StatusTextWrites();
    frame->SetStatusPaneText(kStatusAutoResponderPane, "on");
    EXPECT_EQ(frame->StatusTextWrites(), writes);
    frame->SetStatusPaneText(kStatusAutoResponderPane, "");
    EXPECT_FALSE(frame->IsStatusPaneShown(kStatusAutoResponderPane));
    EXPECT_EQ(frame->StatusPaneText(kStatusAutoResponderPane), "");

    frame->SetStatusRequestCount(12);
    EXPECT_TRUE(frame->IsStatusPaneShown(kStatusRequestCountPane));
    EXPECT_TRUE(frame->StatusPaneText(kStatusRequestCountPane).StartsWith("12 "));
    frame->SetStatusRequestCount(0);
    EXPECT_FALSE(frame->IsStatusPaneShown(kStatusRequestCountPane));

    frame->SetStatusPaneNumber(1.25, kStatusTrafficPane, "%.1f Kb");
    // %.1f prints 1.25 as 1.2.
    EXPECT_EQ(frame->StatusPaneText(kStatusTrafficPane), "1.2 Kb");
    frame->SetStatusPaneNumber(0.0, kStatusTrafficPane, "%.1f Kb");
    EXPECT_FALSE(frame->IsStatusPaneShown(kStatusTrafficPane));
    // An unknown pane id is ignored.
    frame->SetStatusPaneText(4242, "no such pane");  // nothing happens

    // The last pane holds room after its text for the size grip, which is
    // drawn over the bar's right end.
    frame->SetStatusPaneText(kStatusDurationPane, "38.6 sec");
    wxStatusBar* bar = frame->GetStatusBar();
    wxRect last;
    ASSERT_TRUE(bar->GetFieldRect(bar->GetFieldsCount() - 1, last));
    // The client height of the bar stands for the size grip's width, so the last pane must be at
    // least that much wider than its text.
    EXPECT_GE(last.width, bar->GetTextExtent("38.6 sec").x + bar->GetClientSize().y);
}

TEST_F(MainFrameTest, ToolPanesShowExactlyWhileOneOfTheirRulesIsEnabled) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    const testsupport::ScopedRulesStore rulesStore;
    RulesStore& store = RulesStore::Instance();
    struct Case {
        bool responder, modifier, redirector;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}, {false, false, false}};
    // Each pass rebuilds all three lists, so no case inherits the one before it.
    for (const auto& c : cases) {
        store.AutoResponderRules.assign(2, UrlRule{});
        store.HttpModifierRules.assign(1, ModifierRule{});
        store.TcpRedirectRules.assign(1, TcpRedirectRule{});
        // Rule 0 stays disabled, so the responder pane shows only through rule 1 being enabled.
        store.AutoResponderRules[0].Enabled = 0;  // a disabled rule beside the one that counts
        store.AutoResponderRules[1].Enabled = c.responder;
        store.HttpModifierRules[0].Enabled = c.modifier;
        store.TcpRedirectRules[0].Enabled = c.redirector;
        frame->UpdateStatusBar();
        EXPECT_EQ(frame->IsStatusPaneShown(kStatusAutoResponderPane), c.responder);
        EXPECT_EQ(frame->IsStatusPaneShown(kStatusModifierPane), c.modifier);
        EXPECT_EQ(frame->IsStatusPaneShown(kStatusRedirectorPane), c.redirector);
    }
}

// The window's side of the store: a filtered transaction's text on its grid,
// and the memory box, a fresh modeless program box each time, closed on the
// store's word.
TEST_F(MainFrameTest, StoreNoticesReachTheGridsAndTheMemoryBox) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    // Each call adds one to a grid's filtered count: going by the checks below, 1 counts on the
    // outbound grid and 0 on the inbound, giving 1 and 2.
    frame->OnTransactionFiltered(1, 4);
    frame->OnTransactionFiltered(0, 4);
    frame->OnTransactionFiltered(0, 4);
    CGrid* outbound = frame->OutboundGrid()->GetReport();
    CGrid* inbound = frame->InboundGrid()->GetReport();
    ASSERT_TRUE(outbound != nullptr && inbound != nullptr);
    EXPECT_EQ(outbound->GetEmptyText(), wxString(FilteredCountText(1)));
    EXPECT_EQ(inbound->GetEmptyText(), wxString(FilteredCountText(2)));
    // Filtering added no rows, so the active grid is still empty.
    EXPECT_EQ(frame->ActiveGridRowCount(), 0);

    frame->ShowMemoryMessageBox("first");
    // A weak reference, so the check below can see the first box destroyed.
    wxWeakRef<CMessageBoxDlg> first = frame->MemoryMessageBox();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(first->IsModal());
    EXPECT_EQ(first->GetText(), "first");
    EXPECT_FALSE(first->HasCancel());
    EXPECT_EQ(first->GetIconArtId(), MessageBoxArtId(MB_ICONINFORMATION));
    EXPECT_EQ(first->GetParent(), frame);
    frame->ShowMemoryMessageBox(kMemoryLimitText);
    CMessageBoxDlg* second = frame->MemoryMessageBox();
    ASSERT_NE(second, nullptr);
    // A second call makes a new box rather than reusing the first.
    EXPECT_NE(second, first.get());
    EXPECT_TRUE(second->IsShown());
    EXPECT_EQ(second->GetText(), wxString(kMemoryLimitText));
    // The first box is destroyed once events have been handled.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !first; }));
    // Closed when the store says its word is out of date.
    wxWeakRef<CMessageBoxDlg> shown = second;
    frame->CloseMemoryMessageBox();
    // Closing needs the event loop to run before the box is gone.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !shown; }));
    EXPECT_EQ(frame->MemoryMessageBox(), nullptr);
    // A second close with no box does nothing.
    frame->CloseMemoryMessageBox();  // none left: nothing to do
}

TEST_F(MainFrameTest, AfterShutdownQueuedMessagesAndTimersDoNothing) {
    CMainFrame* frame = Make(false);
    ASSERT_NE(frame, nullptr);
    auto bus = frame->Bus();
    // One posted message plus one Send from the worker make the two pending messages waited for
    // below.
    ASSERT_TRUE(frame->PostVMsg(WM_FIX_LEFT_PANE));
    std::atomic<intptr_t> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = bus->Send(velmora::platform::BusMessage{WM_FIX_LEFT_PANE, 0, 0, {}, 0});
        done = true;
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus->PendingCount() == 2; }, std::chrono::seconds(10)));
    const auto start = std::chrono::steady_clock::now();
    // OnDestroy must release the worker's blocked Send, which returns 0 within the five seconds
    // checked below.
    frame->OnDestroy();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(frame->IsShutDown());
    EXPECT_FALSE(client_.IsStarted());
    // A Send after shutdown returns 0 without blocking.
    EXPECT_EQ(bus->Send(velmora::platform::BusMessage{WM_FIX_LEFT_PANE, 0, 0, {}, 0}), 0);
    // A timer event still queued reaches a handler that does nothing.
    const int fires = frame->StartTimerFires();
    wxTimer timer(frame, static_cast<int>(MainFrameTimer::Startup));
    wxTimerEvent tick(timer);
    // The timer event is delivered directly rather than through a real tick; after shutdown the
    // handler must not count it.
    frame->ProcessWindowEvent(tick);
    EXPECT_EQ(frame->StartTimerFires(), fires);
    testsupport::PumpPendingEvents();
    // Close still runs after OnDestroy, and it clears frame_ so TearDown skips the frame.
    Close();
}

}  // namespace
