// The request and response views in the whole window: velmora-engine replays
// a session file, the test selects sessions in the real sessions grid, and
// the views' tab strips, tab timer and fills follow.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "formats/session_file.h"
#include "frame_fixture.h"
#include "session/body_text.h"
#include "session/http_transaction.h"
#include "shell/core/dock_rules.h"
#include "shell/core/docking_panes.h"
#include "shell/core/layout_preset.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "views/http_view_pane.h"
#include "views/image_viewer.h"
#include "views/core/syntax_view_logic.h"
#include "views/find_text_dlg.h"
#include "views/property_grid_control.h"
#include "views/scintilla_ctrl.h"
#include "views/summary_pane.h"
#include "views/syntax_edit_control.h"

using namespace velmora::session;
using velmora::formats::SaveSessionFile;
using std::chrono::milliseconds;
using std::chrono::seconds;
namespace tab = http_view_tab;

namespace {

// The sessions of the replay, in send order; the engine numbers them from 1.
enum SessionNumber : uint32_t {
    // Values follow the order in which SetUp pushes the sessions: kHtml is 1 and each next name is
    // one more, so kPng is 11 and kGzip is 14. A session pushed out of this order would make
    // Select and the expected fills name the wrong session.
    kHtml = 1, kText, kJsonA, kJsonB, kPlain, kQuery, kForm,
    kJsonBody, kBigText, kBinary, kPng, kBadPng, kHttp2, kGzip,
    // Numbering starts at 1 with no gaps, so the last number is also the count; SetUp waits until
    // the outbound grid holds exactly this many rows.
    kSessionCount = kGzip
};

// 3 * 1024 * 1024 = 3,145,728 bytes. The big-text test expects the content and raw tabs to cut the
// body at kTextViewerLimit and add kTextViewerNote, so this size must stay above that limit.
constexpr size_t kBigTextBytes = 3 * 1024 * 1024;

// Encodes a blank 3 by 2 image as PNG in memory and returns its bytes, or an empty string if
// encoding fails; SetUp asserts on the empty case.
std::string PngBytes() {
    // SaveFile with wxBITMAP_TYPE_PNG needs a registered PNG handler. Adding one only when none is
    // found keeps later fixtures from registering it again.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    // The image tab test and the summary test both check this 3 by 2 size.
    wxImage picture(3, 2);
    wxMemoryOutputStream png;
    if (!picture.SaveFile(png, wxBITMAP_TYPE_PNG)) return {};
    // The string is sized to the stream's length first so that CopyTo fills it in place.
    std::string bytes(png.GetLength(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::unique_ptr<HttpTransaction> MakeSession(uint32_t number, std::string_view responseFields, std::string_view body,
                                             std::string_view query = {}, std::string_view requestFields = {}) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = number;
    t->ClientId = number;
    t->IsClient = 1;
    t->ProcessId = 100;
    t->App = "browser x64";
    t->Url = "http://views.test/" + std::to_string(number) + std::string(query);
    t->IpAddr = "127.0.0.1";
    t->ProtocolVersion = kProtocolHttp11;
    t->StatusCode = "HTTP/1.1 200 OK";
    t->Request.Header = "GET /" + std::to_string(number) + std::string(query) + " HTTP/1.1\r\nHost: views.test\r\n" +
                        std::string(requestFields) + "\r\n";
    // Content-Length comes from the body. For kJsonBody, {"b":[1,2],"a":"x"} is 19 bytes, which is
    // the "Content-Length=19" row the JSON header test expects.
    t->Response.Header = "HTTP/1.1 200 OK\r\n" + std::string(responseFields) +
                         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // An empty body appends no chunk at all.
    if (!body.empty()) t->Response.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
    // The body is stored as it is, so the raw and unzipped sizes match; the gzip session overrides
    // the unzipped size afterwards.
    t->Response.ContentSizeRaw = t->Response.ContentSizeUnzip = static_cast<uint32_t>(body.size());
    // Each session gets its own start time, 1000 apart. Session 3, for example, starts at
    // 1,003,000, and the next five timing values step by one from there.
    const int64_t start = 1'000'000 + int64_t(number) * 1000;
    t->Timings = {start, start + 1, start + 2, start + 3, start + 4, start + 5, 0, 1'000'000};
    return t;
}

// Returns the tab ids in strip order, so tests can compare both the set of tabs and their order.
std::vector<int> Tabs(const CPaneHttpView* view) { return view->TabStrip()->TabIds(); }

// Each test gets a new fixture. It builds the fourteen sessions, saves them as a session file,
// starts velmora-engine replaying that file, opens the shown main window on the fixture's own
// link, and waits until every row has arrived and been handled.
class ViewPanesWindow : public testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion here ends SetUp and gtest skips the test body. frame_ then stays null,
        // so TearDown closes nothing.
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        // The cache is a fixture member, so TearDown clears the global pointer before the fixture
        // and its cache are destroyed.
        SetCurrentLayoutPresetCache(&layoutPreset_);
        std::vector<std::unique_ptr<HttpTransaction>> sessions;
        sessions.push_back(MakeSession(kHtml, "Content-Type: text/html\r\nSet-Cookie: a=1; Path=/\r\n",
                                       "<html><body>hi</body></html>"));
        sessions.push_back(MakeSession(kText, "Content-Type: text/plain\r\n", "plain"));
        sessions.push_back(MakeSession(kJsonA, "Content-Type: application/json\r\n", "{\"a\":1}"));
        sessions.push_back(MakeSession(kJsonB, "Content-Type: application/json\r\n", "[1,2]"));
        sessions.push_back(MakeSession(kPlain, "Content-Type: text/css\r\n", "p{}"));
        // The query mixes a percent escape, a literal '+' and the malformed escape %zz. The
        // parameters test expects "a b", "1+2" and "%zz". The Cookie field gives the request view
        // a cookies tab.
        sessions.push_back(MakeSession(kQuery, "Content-Type: text/plain\r\n", "q", "?name=a%20b&plus=1+2&bad=%zz",
                                       "Cookie: id=7; theme=dark\r\n"));
        auto form = MakeSession(kForm, "Content-Type: text/plain\r\n", "ok");
        const std::string formBody = "a=1&b=%41";
        // Replaces the GET head with a POST head. "a=1&b=%41" is exactly the 9 bytes that
        // Content-Length declares, and the form test expects %41 to be shown decoded as "A".
        form->Request.Header = "POST /form HTTP/1.1\r\nHost: views.test\r\nContent-Type: "
                               "application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n";
        // The request body needs both the chunk and the two sizes, just as MakeSession does for
        // responses.
        form->Request.AppendChunk(1, formBody.data(), static_cast<uint32_t>(formBody.size()), 0);
        form->Request.ContentSizeRaw = form->Request.ContentSizeUnzip = static_cast<uint32_t>(formBody.size());
        sessions.push_back(std::move(form));
        // The fields are out of order and mixed in case, and the body lists "b" before "a". The
        // JSON test expects the header rows sorted without regard to case and the formatted body
        // with "a" first.
        sessions.push_back(MakeSession(kJsonBody, "Content-Type: application/json\r\nX-Zeta: z\r\naccept-ranges: bytes\r\n",
                                       R"({"b":[1,2],"a":"x"})"));
        // The text is built from lines "line of text N\n", where N is the length so far. The first
        // line is 15 bytes, which the raw check adds to the header length. The loop stops at the
        // first line that reaches kBigTextBytes, so the body ends slightly past it.
        std::string big;
        while (big.size() < kBigTextBytes) big += "line of text " + std::to_string(big.size()) + "\n";
        sessions.push_back(MakeSession(kBigText, "Content-Type: text/plain\r\n", big));
        std::string binary;
        // Holds the byte values 0 to 255 four times over, 1024 bytes in all. This is why the hex
        // dump begins 00 01 02 and so on.
        for (int i = 0; i < 1024; ++i) binary += static_cast<char>(i % 256);
        sessions.push_back(MakeSession(kBinary, "Content-Type: application/octet-stream\r\n", binary));
        const std::string png = PngBytes();
        ASSERT_FALSE(png.empty());
        sessions.push_back(MakeSession(kPng, "Content-Type: image/png\r\n", png));
        // Keeps the 8-byte PNG signature but replaces the rest with text. The image test expects
        // decoding to fail quietly, leaving no picture and no dialog.
        sessions.push_back(MakeSession(kBadPng, "Content-Type: image/png\r\n", png.substr(0, 8) + "not a picture"));
        // An HTTP/2 stream with lowercase fields and raw metadata. The header test for this
        // session expects :status, server and content-type as rows, and no row for the x-exhdr-tls
        // line.
        auto http2 = MakeSession(kHttp2, "content-type: text/plain\r\n", "h2");
        http2->ProtocolVersion = kProtocolHttp2;
        http2->StreamId = 1;
        http2->Response.Header = "HTTP/2 200\r\ncontent-type: text/plain\r\ncontent-length: 2\r\n\r\n";
        http2->EditGrpc().ResponseMetadataRaw = ":status: 200\r\nx-exhdr-tls: 1.3\r\nserver: s\r\ncontent-type: text/plain";
        sessions.push_back(std::move(http2));
        // 300 stored bytes with a declared unzipped size of 1000. The summary test expects (1000 -
        // 300) / 1000 = 70.0 % and 1000 / 1024 = 0.977 KB.
        auto gzip = MakeSession(kGzip, "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n", std::string(300, 'z'));
        gzip->Response.ContentSizeUnzip = 1000;
        sessions.push_back(std::move(gzip));
        // SaveSessionFile takes plain pointers. The unique_ptrs in sessions keep the objects alive
        // until SetUp returns, which is after the file has been written.
        std::vector<SessionItem*> items;
        for (auto& t : sessions) items.push_back(t.get());
        const std::string path = env_.Path("views.xml");
        ASSERT_TRUE(SaveSessionFile(items, path));
        // The engine replays the saved file. If it never becomes ready, its stderr is added to the
        // failure message.
        engine_ = std::make_unique<EngineProcess>(env_, std::vector<std::string>{"--session", path});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        // The window uses the fixture's own client_, not the process-wide link that the picker
        // tests use.
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(20, 20, 1200, 800));
        // Both view panes must exist as well as all fourteen rows, because tests call RequestView
        // and ResponseView without checking them.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return frame_->OutboundGrid()->GetRowCount() == int(kSessionCount) && RequestView() && ResponseView();
            },
            seconds(30)));
        // Every message of the sessions has arrived and been handled: nothing
        // changes a record while the test watches the fills.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return !engine_->Lines("source done").empty() && frame_->Reader().QueuedMessageCount() == 0; },
            seconds(60)));
        // The predicate never holds, so this always pumps for the full 300 ms, letting events that
        // arrive late be handled before the test starts.
        testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));
    }
    void TearDown() override {
        // Skipped when SetUp failed before the window existed.
        if (frame_ != nullptr) CloseFrame(frame_);
        // Clears the global pointer before layoutPreset_, a member, is destroyed.
        SetCurrentLayoutPresetCache(nullptr);
    }

    // Looked up on each call instead of being cached, because closing and reopening a pane can
    // change what the window returns.
    CPaneHttpView* RequestView() const { return frame_->ViewPane(PaneId::RequestView); }
    CPaneHttpView* ResponseView() const { return frame_->ViewPane(PaneId::ResponseView); }

    // Selects sessions and waits until the response view shows them.
    void Select(const std::vector<uint32_t>& ids) {
        // Selects the rows in the outbound grid, then arms the refresh so the panes take up the
        // new selection.
        frame_->SelectTransactions(SessionGrid::Outbound, ids);
        frame_->ArmRefreshTimers(true);
        // The view may show the row already (the focused row before the
        // selection): the refresh armed here must have run too.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                CPaneHttpView* view = ResponseView();
                // While the refresh is still armed, the view may still be showing the row that was
                // focused before, which can already match; waiting for the timer to clear rules
                // that out.
                if (frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshPanes)) return false;
                // A single id must be shown as exactly that transaction. Several ids only require
                // the view to be in its several-rows state.
                return view != nullptr && (ids.size() == 1 ? !view->Logic().SeveralRows() &&
                                                                 view->ShownTransactionId() == ids.front()
                                                           : view->Logic().SeveralRows());
            },
            seconds(30)))
            << "the response view did not show the selection";
    }
    // Puts a tab on top as a click does.
    static void ClickTab(CPaneHttpView* view, int tabId) {
        // A negative index means the tab is not in the strip, for example a cookies tab on a
        // response without cookies; the tab id goes into the failure message.
        const int index = view->TabStrip()->FindTabIndex(tabId);
        ASSERT_GE(index, 0) << tabId;
        // Selecting by index is the same path a mouse click on the tab takes.
        view->TabStrip()->SetSelection(static_cast<size_t>(index));
    }
    // Waits until the view's timer has fired and the fills settle.
    static void WaitForTick(CPaneHttpView* view) {
        // The timer stops once it has fired. Pumping the pending events afterwards lets the fill
        // that the tick queued actually run.
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !view->IsTabTimerRunning(); }, seconds(30)));
        testsupport::PumpPendingEvents();
    }

    // Members are built in declaration order. layoutPreset_ takes profile_ in its initializer, so
    // profile_ must stay declared above it.
    testsupport::TestEnvironment env_;
    IPCControllerClient client_;
    velmora::platform::Profile profile_;
    LayoutPresetCache layoutPreset_{profile_};
    std::unique_ptr<EngineProcess> engine_;
    CMainFrame* frame_ = nullptr;
};

// A text/html response with Set-Cookie gets the HTML and Cookies tabs after the three basic ones;
// the request view gets only the basic three.
TEST_F(ViewPanesWindow, AnHtmlResponseShowsItsTabsInTableOrderAndTheNextSessionDropsThem) {
    CPaneHttpView* response = ResponseView();
    Select({kHtml});
    EXPECT_EQ(Tabs(response), (std::vector<int>{tab::kHeaders, tab::kContent, tab::kRaw, tab::kHtml, tab::kCookies}));
    EXPECT_EQ(Tabs(RequestView()), (std::vector<int>{tab::kHeaders, tab::kContent, tab::kRaw}));
    // Index 3 is the fourth tab, kHtml, so this checks its caption.
    EXPECT_EQ(response->TabStrip()->GetPageText(3), "HTML");

    // The click starts the tab timer, and the fill shows only after the tick, recorded as a pair
    // of tab id and session number.
    ClickTab(response, tab::kHtml);
    WaitForTick(response);
    ASSERT_FALSE(response->Fills().empty());
    EXPECT_EQ(response->Fills().back(), (std::pair<int, uint32_t>{tab::kHtml, kHtml}));

    // kText has no HTML tab, so the view falls back to its first tab and fills the headers for
    // session 2.
    Select({kText});
    EXPECT_EQ(Tabs(response), (std::vector<int>{tab::kHeaders, tab::kContent, tab::kRaw}));
    EXPECT_EQ(response->TabStrip()->SelectedTabId(), tab::kHeaders) << "the first tab when HTML went";
    EXPECT_EQ(response->Fills().back(), (std::pair<int, uint32_t>{tab::kHeaders, kText}));
}

TEST_F(ViewPanesWindow, TheJsonTabStaysOnTopAcrossJsonSessionsAndAfterThePaneIsClosedAndReopened) {
    CPaneHttpView* response = ResponseView();
    Select({kJsonA});
    ClickTab(response, tab::kJson);
    WaitForTick(response);
    EXPECT_EQ(response->Fills().back(), (std::pair<int, uint32_t>{tab::kJson, kJsonA}));

    Select({kJsonB});
    // kJsonB is JSON too, so the tab picked for kJsonA stays on top and is filled without another
    // click.
    EXPECT_EQ(response->TabStrip()->SelectedTabId(), tab::kJson);
    EXPECT_EQ(response->Fills().back(), (std::pair<int, uint32_t>{tab::kJson, kJsonB}));

    // Closing the pane as its caption button does stops the armed timer and
    // frees the image view's frames.
    wxImage pixel(2, 2);
    // Puts a 2 by 2 PNG straight into the image view so that closing the pane has a frame to free.
    wxMemoryOutputStream png;
    ASSERT_TRUE(pixel.SaveFile(png, wxBITMAP_TYPE_PNG));
    MessagePart part;
    std::string bytes(png.GetLength(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    part.AppendChunk(1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    // Both sizes are taken from ContentBytes, which AppendChunk has just set.
    part.ContentSizeRaw = part.ContentSizeUnzip = part.ContentBytes;
    response->ImageView()->ShowImage(part, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n");
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return response->ImageView()->CurrentImage() != nullptr; },
                                             seconds(30)));
    // Moving off JSON and back arms the tab timer again, so that the close can be seen stopping
    // it.
    ClickTab(response, tab::kRaw);
    ClickTab(response, tab::kJson);
    ASSERT_TRUE(response->IsTabTimerRunning());
    // Closes the pane in the dock layer, then runs the window's reaction to the dock event, the
    // same two steps the caption button leads to.
    frame_->DockLayer()->Close(PaneId::ResponseView);
    ReactToDockEvent(DockEvent::Closed, PaneId::ResponseView, *frame_);
    EXPECT_FALSE(response->IsTabTimerRunning());
    EXPECT_EQ(response->ImageView()->CurrentImage(), nullptr);

    // Reopened, the pane keeps JSON on top for the next JSON session.
    frame_->ShowToolPane(ToInt(PaneId::ResponseView));
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return ResponseView() != nullptr && ResponseView()->Window()->IsShownOnScreen(); }, seconds(30)));
    // The pane reopens as the same object, so the JSON choice it kept still applies.
    EXPECT_EQ(ResponseView(), response) << "the layer keeps the pane object";
    Select({kJsonA});
    EXPECT_EQ(response->TabStrip()->SelectedTabId(), tab::kJson);
    EXPECT_EQ(response->Fills().back(), (std::pair<int, uint32_t>{tab::kJson, kJsonA}));
}

// Three quick clicks each restart the tab timer, so only the last tab, Cookies, gets filled.
TEST_F(ViewPanesWindow, QuickTabChangesFillTheFinalTabOnceAndTwoSessionsLeaveOnlyTheHeaders) {
    CPaneHttpView* response = ResponseView();
    Select({kHtml});
    WaitForTick(response);
    const size_t before = response->Fills().size();
    ClickTab(response, tab::kContent);
    ClickTab(response, tab::kRaw);
    ClickTab(response, tab::kCookies);
    WaitForTick(response);
    // Long enough for a second tick, had one been armed.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    // Exactly one fill more than before the clicks, after waiting long enough for any second tick.
    ASSERT_EQ(response->Fills().size(), before + 1);
    EXPECT_EQ(response->Fills().back(), (std::pair<int, uint32_t>{tab::kCookies, kHtml}));

    // The counter is read before the two-row selection so that its growth shows the statistics
    // were filled.
    const int statistics = response->StatisticsFills();
    Select({kHtml, kJsonA});
    // With two sessions both views keep only the headers tab, which holds the statistics.
    EXPECT_EQ(Tabs(response), std::vector<int>{tab::kHeaders});
    EXPECT_EQ(Tabs(RequestView()), std::vector<int>{tab::kHeaders});
    EXPECT_GT(response->StatisticsFills(), statistics);
    // No tab fill is pending for several rows.
    EXPECT_FALSE(response->IsTabTimerRunning());

    // Going back to one session brings all five tabs back in their table order.
    Select({kHtml});
    EXPECT_EQ(Tabs(response), (std::vector<int>{tab::kHeaders, tab::kContent, tab::kRaw, tab::kHtml, tab::kCookies}));
}

TEST_F(ViewPanesWindow, ALayoutPresetMovesBothStrips) {
    // The tabs take the room above the page or below it.
    const auto tabsOnTop = [](CPaneHttpView* view) {
        // The tabs take the room above or below the page. With a client height of 400 and a page
        // bottom of 399, the room below is 400 - 399 - 1 = 0, so any page.y above 0 counts as tabs
        // on top.
        const wxRect page = view->TabWindow(tab::kHeaders)->GetRect();
        const int below = view->TabStrip()->GetClientSize().y - page.GetBottom() - 1;
        return page.y > below;
    };
    // Preset 1 puts the tabs on top and preset 0 at the bottom. Going 0, 1, 0 checks both moves
    // and the return.
    for (int preset : {0, 1, 0}) {
        SCOPED_TRACE(preset);
        frame_->Panes()->ApplyLayoutPreset(preset, true);
        testsupport::PumpPendingEvents();
        for (CPaneHttpView* view : {RequestView(), ResponseView()}) {
            ASSERT_NE(view, nullptr);
            const long style = view->TabStrip()->GetWindowStyleFlag();
            EXPECT_EQ((style & wxAUI_NB_TOP) != 0, preset == 1);
            EXPECT_EQ((style & wxAUI_NB_BOTTOM) != 0, preset == 0);
            // The window style changes at once but the layout may lag behind it, so the geometry
            // is polled.
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return tabsOnTop(view) == (preset == 1); }, seconds(30)));
            EXPECT_EQ(Tabs(view).front(), tab::kHeaders);
        }
    }
}

// The tick runs after every row and transaction is gone. It fills nothing, but the pane's own copy
// of the shown row stays readable.
TEST_F(ViewPanesWindow, ARemovalThatFreesTheShownRowLeavesTheTickNothingToShow) {
    CPaneHttpView* response = ResponseView();
    Select({kJsonA});
    ClickTab(response, tab::kRaw);
    ASSERT_TRUE(response->IsTabTimerRunning());
    const size_t before = response->Fills().size();
    // Every transaction and row entry goes while the timer runs.
    frame_->ClearSessions();
    WaitForTick(response);
    EXPECT_EQ(response->Fills().size(), before);
    ASSERT_NE(response->ShownRow(), nullptr) << "the pane's copy stays readable";
    EXPECT_EQ(response->ShownRow()->transactionId, uint32_t(kJsonA));
}

TEST_F(ViewPanesWindow, SaveFromAViewAsksTheMainWindowForItsSidesBody) {
    std::vector<int> commands;
    // Each side's command id is recorded in the order the events reach the main window.
    for (int id : {cmd::SaveRequestBody, cmd::SaveResponseBody})
        frame_->Bind(wxEVT_MENU, [&commands](wxCommandEvent& e) { commands.push_back(e.GetId()); }, id);
    for (CPaneHttpView* view : {RequestView(), ResponseView()}) {
        // Both views send the same save command; the main window receives it as a separate command
        // for each side.
        wxCommandEvent save(wxEVT_MENU, CPaneHttpView::kSaveContentCommand);
        view->Window()->ProcessWindowEvent(save);
    }
    EXPECT_EQ(commands, (std::vector<int>{cmd::SaveRequestBody, cmd::SaveResponseBody}));
}

// "name=value" of each row the grid shows, children indented.
std::vector<std::string> GridRows(wxWindow* window) {
    // A window that is not a property grid gives an empty list, so comparisons fail instead of
    // crashing.
    auto* grid = dynamic_cast<CPropertyGridControl*>(window);
    std::vector<std::string> rows;
    if (grid == nullptr) return rows;
    const ReportModel& model = grid->GetGrid()->GetModel();
    for (int i = 0; i < model.GetRowCount(); ++i) {
        // A child row is indented by two spaces; for example, the cookie attribute shows as "
        // Path=/" under "a=1".
        const ReportRecord& record = *model.GetRowRecord(i);
        rows.push_back(std::string(record.GetParent() != nullptr ? "  " : "") +
                       model.GetCaption(record, kPropertyNameItem) + "=" + model.GetCaption(record, kPropertyValueItem));
    }
    return rows;
}

// True when the names form a tree, so nested rows such as cookie attributes fold under their
// parent.
bool IsNameTreeColumn(wxWindow* window) {
    auto* grid = dynamic_cast<CPropertyGridControl*>(window);
    return grid != nullptr && grid->GetGrid()->GetModel().GetTreeColumn() == kPropertyNameItem;
}

TEST_F(ViewPanesWindow, TheNameValueTabsListCookiesParametersAndTheStatisticsOfSeveralSessions) {
    CPaneHttpView* request = RequestView();
    CPaneHttpView* response = ResponseView();

    // Two sessions: the statistics under the headers tab, which its search
    // box filters.
    Select({kJsonA, kJsonB});
    wxWindow* headers = response->TabWindow(tab::kHeaders);
    std::vector<std::string> stats;
    // The statistics grid fills asynchronously. The assignment inside the predicate keeps the last
    // rows read once at least five are there.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return (stats = GridRows(headers)).size() >= 5; }, seconds(30)));
    EXPECT_EQ(stats[0], "Main=");
    EXPECT_EQ(stats[1], "  Responses=2");
    EXPECT_NE(std::find(stats.begin(), stats.end(), "Content type="), stats.end());
    EXPECT_TRUE(IsNameTreeColumn(headers));
    auto* headersGrid = dynamic_cast<CPropertyGridControl*>(headers);
    // The search box narrows the rows to those matching the text, which must leave at least the
    // content type value row.
    headersGrid->GetSearchBox()->SetValue("application/json");
    const std::vector<std::string> filtered = GridRows(headers);
    EXPECT_LT(filtered.size(), stats.size());
    EXPECT_NE(std::find_if(filtered.begin(), filtered.end(),
                           [](const std::string& row) { return row.find("application/json=") != std::string::npos; }),
              filtered.end());
    // Cleared so that the filter is not left in place for the rest of the test.
    headersGrid->GetSearchBox()->SetValue("");

    // One session again: its tabs, the cookies as a tree in the response view.
    Select({kHtml});
    ClickTab(response, tab::kCookies);
    WaitForTick(response);
    // "a=1; Path=/" becomes the cookie as parent and its Path attribute as a child.
    EXPECT_EQ(GridRows(response->TabWindow(tab::kCookies)), (std::vector<std::string>{"a=1", "  Path=/"}));
    EXPECT_TRUE(IsNameTreeColumn(response->TabWindow(tab::kCookies)));

    // A request with cookies and a query: a flat cookie list, and the decoded
    // parameters ('+' kept, a bad escape shown as it stands).
    Select({kQuery});
    // The Cookie field and the query add the request's cookies and query parameter tabs.
    EXPECT_EQ(Tabs(request), (std::vector<int>{tab::kHeaders, tab::kContent, tab::kRaw, tab::kCookies,
                                               tab::kQueryParams}));
    ClickTab(request, tab::kCookies);
    WaitForTick(request);
    EXPECT_EQ(GridRows(request->TabWindow(tab::kCookies)), (std::vector<std::string>{"id=7", "theme=dark"}));
    // Request cookies carry no attributes and are listed flat, not as a tree.
    EXPECT_FALSE(IsNameTreeColumn(request->TabWindow(tab::kCookies)));
    ClickTab(request, tab::kQueryParams);
    WaitForTick(request);
    EXPECT_EQ(GridRows(request->TabWindow(tab::kQueryParams)),
              (std::vector<std::string>{"name=a b", "plus=1+2", "bad=%zz"}));

    // The form tab keys on the request body: shown again unchanged, it is
    // not filled again.
    Select({kForm});
    ClickTab(request, tab::kFormParams);
    WaitForTick(request);
    auto* form = dynamic_cast<CPropertyGridControl*>(request->TabWindow(tab::kFormParams));
    EXPECT_EQ(GridRows(form), (std::vector<std::string>{"a=1", "b=A"}));
    // Emptying the grid by hand, without the pane knowing, means any rows that show up after the
    // next tick can only come from the pane parsing the body again.
    form->ClearRows();
    form->Populate();
    ClickTab(request, tab::kHeaders);
    ClickTab(request, tab::kFormParams);
    WaitForTick(request);
    // The tick still records a fill for the form tab even though the body did not change.
    EXPECT_EQ(request->Fills().back(), (std::pair<int, uint32_t>{tab::kFormParams, kForm}));
    EXPECT_TRUE(GridRows(form).empty()) << "refilled although the body did not change";
}

// The section rows (marked '#') and then the rows of a header grid.
std::vector<std::string> HeaderGridRows(wxWindow* window) {
    auto* grid = dynamic_cast<CPropertyGridControl*>(window);
    std::vector<std::string> rows;
    if (grid == nullptr) return rows;
    const ReportModel& model = grid->GetGrid()->GetModel();
    // The pinned section rows come first, marked with '#', for example "#[Response]=HTTP/1.1 200
    // OK".
    for (const ReportRecord* record : model.GetPinnedRecords(RecordPin::Header))
        rows.push_back("#" + model.GetCaption(*record, kPropertyNameItem) + "=" +
                       model.GetCaption(*record, kPropertyValueItem));
    for (const std::string& row : GridRows(window)) rows.push_back(row);
    return rows;
}

// A wrong window type yields a placeholder string, which appears in the failure message instead of
// a null dereference.
std::string TextOf(CPaneHttpView* view, int tabId) {
    auto* text = dynamic_cast<CSyntaxEditControl*>(view->TabWindow(tabId));
    return text != nullptr ? text->GetText() : std::string("<no text view>");
}

TEST_F(ViewPanesWindow, AJsonResponseShowsItsHeadersSortedAndItsBodyFormattedAndColoured) {
    CPaneHttpView* response = ResponseView();
    Select({kJsonBody});
    ClickTab(response, tab::kHeaders);
    WaitForTick(response);
    // The fields are sorted without regard to case: accept-ranges, Content-Length, Content-Type,
    // X-Zeta.
    EXPECT_EQ(HeaderGridRows(response->TabWindow(tab::kHeaders)),
              (std::vector<std::string>{"#[Response]=HTTP/1.1 200 OK", "accept-ranges=bytes", "Content-Length=19",
                                        "Content-Type=application/json", "X-Zeta=z"}));
    EXPECT_EQ(HeaderGridRows(RequestView()->TabWindow(tab::kHeaders)),
              (std::vector<std::string>{"#[Request]=GET /8 HTTP/1.1", "Host=views.test"}));

    ClickTab(response, tab::kContent);
    WaitForTick(response);
    // Keys are sorted and indented by three spaces, so "a" comes before "b" although the body
    // sends "b" first.
    const std::string formatted = "{\n   \"a\" : \"x\",\n   \"b\" : [ 1, 2 ]\n}\n";
    EXPECT_EQ(TextOf(response, tab::kContent), formatted);
    auto* content = dynamic_cast<CSyntaxEditControl*>(response->TabWindow(tab::kContent));
    EXPECT_EQ(content->GetLexerKind(), LexerKind::Json);
    CScintillaCtrl* editor = content->Editor();
    // Styles the whole document at once, so GetStyleAt returns lexer styles without waiting for a
    // paint.
    editor->Colourise(0, -1);
    const int key = static_cast<int>(formatted.find("\"a\""));
    const int number = static_cast<int>(formatted.find('1'));
    EXPECT_NE(editor->GetStyleAt(key), 0) << "the key is coloured";
    // The key and the number must be styled differently, not merely both styled.
    EXPECT_NE(editor->GetStyleAt(key), editor->GetStyleAt(number));

    ClickTab(response, tab::kRaw);
    WaitForTick(response);
    // The raw tab shows the body exactly as received, after the blank line.
    EXPECT_TRUE(TextOf(response, tab::kRaw).ends_with("\r\n\r\n{\"b\":[1,2],\"a\":\"x\"}")) << "Raw is not formatted";
}

TEST_F(ViewPanesWindow, ABodyOfThreeMebibytesShowsTwoAndTheNoteOnTheContentAndRawTabs) {
    CPaneHttpView* response = ResponseView();
    Select({kBigText});
    // A reference to the stored header, whose size is the first part of the expected raw length.
    const std::string& head = response->ShownRow()->transaction->Response.Header;
    ClickTab(response, tab::kContent);
    WaitForTick(response);
    const std::string content = TextOf(response, tab::kContent);
    // The content is kTextViewerLimit bytes of body followed by the note.
    EXPECT_EQ(content.size(), kTextViewerLimit + kTextViewerNote.size());
    EXPECT_TRUE(content.starts_with("line of text 0\n"));
    EXPECT_TRUE(content.ends_with(kTextViewerNote));

    ClickTab(response, tab::kRaw);
    WaitForTick(response);
    const std::string raw = TextOf(response, tab::kRaw);
    EXPECT_EQ(raw.size(), head.size() + kTextViewerLimit + kTextViewerNote.size());
    // head.size() + 15 covers the header and the 15-byte first line "line of text 0\n".
    EXPECT_EQ(raw.substr(0, head.size() + 15), head + "line of text 0\n");
    EXPECT_TRUE(raw.ends_with(kTextViewerNote));
}

TEST_F(ViewPanesWindow, ABinaryResponseShowsAHexDumpAndTheHexOptionRefillsItAsLines) {
    // The text views keep their options in the profile, as the program does.
    SetSyntaxOptionProfile(&profile_);
    struct Restore {
        ~Restore() { SetSyntaxOptionProfile(nullptr); }
    } restore;
    CPaneHttpView* response = ResponseView();
    Select({kBinary});
    ClickTab(response, tab::kContent);
    WaitForTick(response);
    auto* content = dynamic_cast<CSyntaxEditControl*>(response->TabWindow(tab::kContent));
    ASSERT_TRUE(content->IsHexView());
    const std::string dump = content->GetText();
    // The first row shows bytes 00 to 0F, followed by the separator.
    EXPECT_TRUE(dump.starts_with("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F |")) << dump.substr(0, 80);
    EXPECT_EQ(dump, GetContentHexDump(response->ShownRow()->transaction->Response, true));

    // The option changes as the view's menu does; the main window tells the
    // pane, which fills the tab again on its next tick.
    content->RunCommand(syntax_cmd::HexView);
    ASSERT_FALSE(content->IsHexView());
    response->OnHexViewChanged();
    WaitForTick(response);
    const std::string lines = content->GetText();
    EXPECT_EQ(lines, GetContentHexDump(response->ShownRow()->transaction->Response, false));
    EXPECT_EQ(lines.substr(0, 34), std::string(32, ' ') + " !") << "printable bytes as they are";
    // The pane's own flag follows the option it was told about.
    EXPECT_FALSE(response->contentHexView);
}

TEST_F(ViewPanesWindow, APictureShowsOnTheImageTabAndADamagedOneLeavesItEmptyWithoutABox) {
    CPaneHttpView* response = ResponseView();
    Select({kPng});
    ClickTab(response, tab::kImage);
    WaitForTick(response);
    CImageViewer* image = response->ImageView();
    // Decoding runs asynchronously, so the picture is polled for.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return image->CurrentImage() != nullptr; }, seconds(30)));
    EXPECT_EQ(image->CurrentImage()->GetSize(), wxSize(3, 2));

    Select({kBadPng});
    // kBadPng is also image/png, so the image tab stays selected and tries to decode it.
    EXPECT_EQ(response->TabStrip()->SelectedTabId(), tab::kImage);
    // Waits for the decode to end, then handles the events it queued, before checking for an empty
    // view.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !image->IsDecodePending(); }, seconds(30)));
    testsupport::PumpPendingEvents();
    EXPECT_EQ(image->CurrentImage(), nullptr);
    // A failed decode must not raise a dialog; any shown top-level dialog fails the test.
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<wxDialog*>(window) != nullptr && window->IsShown()) << "no box";
}

TEST_F(ViewPanesWindow, AnHttp2ResponseShowsItsMetadataRows) {
    CPaneHttpView* response = ResponseView();
    Select({kHttp2});
    ClickTab(response, tab::kHeaders);
    WaitForTick(response);
    // The rows come from the raw metadata, not from the HTTP/1.1-style header text.
    EXPECT_EQ(HeaderGridRows(response->TabWindow(tab::kHeaders)),
              (std::vector<std::string>{"#[Response]=HTTP/2 200", ":status=200", "server=s", "content-type=text/plain"}));
}

TEST_F(ViewPanesWindow, TheFindKeysOfTheContentTabFindTheSelectedTextAndOneFindWindowShowsAtATime) {
    CPaneHttpView* response = ResponseView();
    Select({kBigText});
    ClickTab(response, tab::kContent);
    WaitForTick(response);
    auto* content = dynamic_cast<CSyntaxEditControl*>(response->TabWindow(tab::kContent));
    ASSERT_NE(content, nullptr);
    // Sends the control's menu id for a command through its event handler, the way the shortcut
    // key does.
    const auto key = [](CSyntaxEditControl* view, int command) {
        wxCommandEvent event(wxEVT_MENU, CSyntaxEditControl::MenuItemId(command));
        view->GetEventHandler()->ProcessEvent(event);
    };
    // Selects the first four characters, "line", which the find window takes as its text.
    content->Editor()->SetSelection(0, 4);
    key(content, syntax_cmd::Find);
    CFindTextDlg* window = FindWindowOf(*content, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->Edit()->GetValue(), "line");

    key(content, syntax_cmd::FindNext);
    // The next "line" begins after the 15-byte first line, at 15, and ends at 19.
    EXPECT_EQ(content->Editor()->GetSelectionStart(), 15) << "the next line";
    EXPECT_EQ(content->Editor()->GetSelectionEnd(), 19);
    // Another pass of the pane keeps the text and the hit: the body is unchanged.
    frame_->ArmRefreshTimers(true);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    EXPECT_EQ(response->TabStrip()->SelectedTabId(), tab::kContent);
    EXPECT_EQ(content->Editor()->GetSelectionStart(), 15);

    auto* requestContent = dynamic_cast<CSyntaxEditControl*>(RequestView()->TabWindow(tab::kContent));
    ASSERT_NE(requestContent, nullptr);
    // Opening find in the request view hides the response view's find window, so only one is shown
    // at a time.
    key(requestContent, syntax_cmd::Find);
    EXPECT_FALSE(window->IsShown()) << "the request view's window took its place";
    EXPECT_EQ(ActiveFindWindow(), FindWindowOf(*requestContent, false));
}

TEST_F(ViewPanesWindow, TheSummaryPaneListsTheSelectionAndShowsItAgainWhenReopened) {
    // Looked up by id on each call, because closing and reopening can give a new pane object.
    auto summary = [&] { return dynamic_cast<CPaneSummary*>(frame_->GetPaneById(ToInt(PaneId::Summary))); };
    // Polls until the value under the category path and caption matches, since the summary fills
    // asynchronously.
    auto shows = [&](const SummaryCategory& path, const std::string& caption, const std::string& value) {
        return testsupport::PumpEventsUntil(
            [&] { return summary() != nullptr && summary()->FindValue(path, caption) == value; }, seconds(30));
    };
    frame_->ShowToolPane(ToInt(PaneId::Summary));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return summary() != nullptr && summary()->IsShownOnScreen(); },
                                             seconds(30)));

    Select({kPng});
    ASSERT_TRUE(shows({"Response", "Image"}, "Size", "3 x 2"));
    EXPECT_EQ(summary()->FindValue({"Request"}, "URL"), "http://views.test/" + std::to_string(kPng));
    EXPECT_EQ(summary()->FindValue({"Response"}, "Content type"), "image/png");
    EXPECT_EQ(summary()->FindValue({"Response", "Image"}, "Type"), "png");
    EXPECT_EQ(summary()->FindValue({"General"}, "Application"), "browser x64");

    Select({kGzip});
    // 300 stored bytes against 1000 unzipped gives (1000 - 300) / 1000 = 70.0 %.
    ASSERT_TRUE(shows({"Response", "Compression"}, "Compression ratio", "70.0 %"));
    EXPECT_EQ(summary()->FindValue({"Response", "Compression"}, "Content encoding"), "gzip");
    // 1000 / 1024 = 0.9766 KB, shown rounded to three decimals.
    EXPECT_EQ(summary()->FindValue({"Response", "Compression"}, "Decompressed size (KB)"), "0.977");
    EXPECT_FALSE(summary()->HasCategory({"Response", "Image"}));

    // With two rows the summary shows totals under Main and Sizes and drops the per-session
    // General category.
    Select({kPng, kGzip});
    ASSERT_TRUE(shows({"Main"}, "Requests", "2"));
    EXPECT_TRUE(summary()->HasCategory({"Sizes", "Compression"}));
    EXPECT_FALSE(summary()->HasCategory({"General"}));

    // Closed as its caption button does, then shown again: a new pane that
    // shows the selection once more.
    frame_->DockLayer()->Close(PaneId::Summary);
    ReactToDockEvent(DockEvent::Closed, PaneId::Summary, *frame_);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return summary() == nullptr || !summary()->IsShownOnScreen(); },
                                             seconds(30)));
    frame_->ShowToolPane(ToInt(PaneId::Summary));
    // The pane shown again lists the current two-row selection without another Select.
    ASSERT_TRUE(shows({"Main"}, "Requests", "2"));
}

}  // namespace
