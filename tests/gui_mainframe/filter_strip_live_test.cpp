// The outbound grid's filter strip in the real main window fed by
// velmora-engine: the bar's place across resizes, the word filter while
// traffic arrives, a Domain picked in its popup and the popup's close
// request through the window, the find button and the count chip, the
// status bar's filtered count, and a theme switch.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "gui_grid/button_events.h"
#include "grid/core/facets.h"
#include "grid/core/grid_commands.h"
#include "grid/core/session_grid_columns.h"
#include "grid/direction_grids.h"
#include "grid/filter_button.h"
#include "grid/filter_fields_dlg.h"
#include "grid/filter_strip.h"
#include "grid/picker_list.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "widgets/edit_with_icon.h"
#include "widgets/vmsg.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::session::HttpTransaction;

namespace {

class LiveFilterStrip : public MainFrameWithTestEngine {
protected:
    // The stand-in makes the engine's objects itself: no test engine here.
    void SetUp() override {
        // The profile is opened before Start so CreateShownFrame can read it, and the fixture's
        // theme cache is installed globally for every window created afterwards.
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&themeCache_);
    }
    void TearDown() override {
        // frame_ stays null when Start failed before or at frame creation.
        if (frame_ != nullptr) CloseFrame(frame_);
        // Rules pushed into the singleton outlive the fixture; left here, the next test would
        // start with a rule enabled.
        RulesStore::Instance().HttpFilterRules.clear();
        // themeCache_ is a fixture member, so the global pointer to it is cleared before the
        // fixture is destroyed.
        SetCurrentThemeCache(nullptr);
    }
    // ASSERT in a void helper only returns from Start, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Start(size_t count, int rate) {
        count_ = count;
        standIn_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(count), "--seed", "61", "--rate",
                                           std::to_string(rate), "--sizes", "small", "--inbound", "0",
                                           "--protocols", "http1=100"});
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        // A fixed starting size gives the strip a known width, which the resize test needs in
        // order to see a change.
        frame_->SetSize(wxRect(10, 10, 1400, 900));
        grid_ = frame_->OutboundGrid();
        // GetFilterStrip is called only after the grid reports that it has a strip.
        ASSERT_TRUE(grid_->HasFilterStrip());
        strip_ = grid_->GetFilterStrip();
        bar_ = strip_->Bar();
        ASSERT_NE(bar_, nullptr);
    }
    bool PumpUntilAllArrived() {
        return testsupport::PumpEventsUntil(
            [&] {
                return !standIn_->Lines("source done").empty() && frame_->Store().Count() == count_ &&
                       frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0 &&
                       !grid_->IsRefreshScheduled();
            },
            seconds(90));
    }
    // A dynamic_cast to a reference throws std::bad_cast when the grid is not a CDirectionGrid,
    // failing the test instead of crashing it.
    DirectionSessionsGrid& Core() { return dynamic_cast<CDirectionGrid&>(*grid_).GetCore(); }
    // The ids of the rows the grid shows.
    std::set<uint32_t> ShownIds() {
        // A set, so display order does not matter; rows whose record has no entry are skipped, so
        // the set can be smaller than GetRowCount.
        std::set<uint32_t> ids;
        const ReportModel& model = Core().Model();
        for (int i = 0; i < model.GetRowCount(); ++i)
            if (const GridRowEntry* entry = Core().GetRowEntry(model.GetRowRecord(i))) ids.insert(entry->transactionId);
        return ids;
    }
    // The ids of the stored transactions `keep` accepts.
    template <class Pred>
    std::set<uint32_t> StoredIds(Pred keep) const {
        std::set<uint32_t> ids;
        // Walks the store rather than the grid, which gives the expected set independently of what
        // the filter lets through.
        for (const auto& record : frame_->Store().Transactions())
            if (keep(*record)) ids.insert(record->Id);
        return ids;
    }

    // The raw pointers below are not owned by the fixture; they point into the frame and are used
    // only while frame_ is open.
    std::unique_ptr<EngineProcess> standIn_;
    size_t count_ = 0;
    CMainFrame* frame_ = nullptr;
    CGridControl* grid_ = nullptr;
    CGridQuickFilter* strip_ = nullptr;
    CFiltersDlg* bar_ = nullptr;
};

TEST_F(LiveFilterStrip, TheBarStaysInsideTheStripAndEachTypedCharacterRefiltersWhileTrafficArrives) {
    ASSERT_NO_FATAL_FAILURE(Start(4000, 150));  // about 27 s of traffic
    for (const wxSize size : {wxSize(1000, 700), wxSize(1600, 950)}) {
        SCOPED_TRACE(size.x);
        // Keeping the old width makes the wait require a real layout pass; otherwise a bar rect
        // left over from the previous size could pass at once.
        const int before = strip_->GetSize().x;
        frame_->SetSize(wxRect(wxPoint(10, 10), size));
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return strip_->GetSize().x != before &&
                       bar_->GetRect() == wxRect(strip_->GetClientSize()).Deflate(CGridQuickFilter::kBarMargin);
            },
            seconds(30)))
            << bar_->GetRect().width << " in " << strip_->GetSize().x;
        // GetRight is inclusive, so +1 gives the edit's exclusive right edge, which must sit 2
        // pixels inside the bar; with a 500-pixel bar client width the edit's GetRight must be
        // 497.
        EXPECT_EQ(bar_->SearchEdit()->GetRect().GetRight() + 1, bar_->GetClientSize().x - 2);
    }

    // At least 30 rows are needed so that the typed word has rows to narrow.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid_->GetRowCount() >= 30; }, seconds(60)));
    const std::string word = "cdn.example.net";
    std::string typed;
    for (const char c : word) {
        typed += c;
        // SetValue, unlike ChangeValue, raises a text event, and that event is what updates the
        // model's filter text checked on the next line.
        bar_->SearchEdit()->SetValue(wxString::FromUTF8(typed));
        EXPECT_EQ(Core().Model().GetFilterText(), typed);
        if (typed.size() >= 3) {  // "cdn" stands in no other column
            for (const uint32_t id : ShownIds())
                EXPECT_NE(frame_->Store().FindTransaction(id)->Url.find(typed), std::string::npos) << typed << " " << id;
        }
        testsupport::PumpPendingEvents();  // traffic goes on between the keys
    }
    // Proves the filtering ran against a set that was still growing.
    ASSERT_LT(frame_->Store().Count(), count_) << "typed while the stand-in still sends";
    // Rows keep coming; those the grid has taken in and shows are exactly the ones on that host.
    const auto mappedOnHost = [&] {
        // GetAllTransactions returns every row the grid has taken in, shown or not; keeping those
        // whose URL holds the word gives the set the filter should show.
        std::vector<GridRowEntry> all;
        grid_->GetAllTransactions(all);
        std::set<uint32_t> ids;
        for (const GridRowEntry& entry : all)
            if (entry.transaction->Url.find(word) != std::string::npos) ids.insert(entry.transactionId);
        return ids;
    };
    // Both sets are read again on each pumping pass because rows arrive between the reads; the
    // wait ends when one pass sees them equal and non-empty.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !ShownIds().empty() && ShownIds() == mappedOnHost(); },
                                             seconds(30)))
        << ShownIds().size() << " rows shown of " << mappedOnHost().size();

    // A text no URL holds must empty the grid at once, and clearing it must show every taken-in
    // row again.
    bar_->SearchEdit()->SetValue("no-row-holds-this");
    EXPECT_EQ(grid_->GetRowCount(), 0);
    bar_->SearchEdit()->SetValue("");
    std::vector<GridRowEntry> all;
    grid_->GetAllTransactions(all);
    EXPECT_EQ(grid_->GetRowCount(), static_cast<int>(all.size()));
}

TEST_F(LiveFilterStrip, ADomainPickedInThePopupNarrowsTheRowsAndItsCloseRequestReachesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Start(150, 0));
    ASSERT_TRUE(PumpUntilAllArrived());
    ASSERT_EQ(grid_->GetRowCount(), 150);
    // Index 1 is the facet this test treats as Domain; its popup items are matched on Value, and
    // the result is checked against ServerName.
    CFilterStripButton* domainButton = bar_->FacetButton(1);
    ClickButton(domainButton);
    CFilterFieldsDlg* picker = bar_->Picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return picker->IsShownOnScreen(); }, seconds(30)));
    // The serial identifies this popup; it is kept so that its close message can be replayed later
    // while another popup is open.
    const uint64_t serial = picker->Serial();
    const std::string chosen = "cdn.example.net";
    int index = -1;
    const auto& items = picker->List()->GetItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].entry.Value == chosen) index = static_cast<int>(i);
    ASSERT_GE(index, 0) << "the generator's hosts are offered";
    picker->List()->SetSelection(index);
    // Enter is delivered straight to the picker as a char hook, so no real keyboard or focus is
    // needed.
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    picker->HandleWindowEvent(enter);

    // The request goes through the window's message bus to the strip that opened the popup.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return bar_->Picker() == nullptr; }, seconds(30)));
    // 0 means that no popup is open; the check further down shows that FacetButton(0)'s popup
    // reports 1.
    EXPECT_EQ(bar_->OpenFacetId(), 0);
    EXPECT_TRUE(domainButton->IsActive());
    EXPECT_EQ(domainButton->GetLabel(), chosen);
    const std::set<uint32_t> onHost = StoredIds([&](const HttpTransaction& t) { return t.ServerName == chosen; });
    // A non-empty set smaller than the 150 rows proves that the pick really narrowed the grid.
    ASSERT_FALSE(onHost.empty());
    ASSERT_LT(onHost.size(), 150u);
    EXPECT_EQ(ShownIds(), onHost);

    // The same request again finds another facet's popup open: it stays, the rows stay.
    ClickButton(bar_->FacetButton(0));
    CFilterFieldsDlg* application = bar_->Picker();
    ASSERT_NE(application, nullptr);
    // Replays the closed Domain popup's serial: the strip must not close facet 0's popup for a
    // serial that is not its own.
    frame_->SendVMsg(WM_VALUE_PICKER_CLOSED, serial, 0);
    EXPECT_EQ(bar_->Picker(), application);
    EXPECT_EQ(bar_->OpenFacetId(), 1);
    EXPECT_EQ(ShownIds(), onHost);

    // A click on the open facet's button closes its popup and does not open it again.
    SendMouse(bar_->FacetButton(0), wxEVT_LEFT_DOWN);
    SendMouse(bar_->FacetButton(0), wxEVT_LEFT_UP);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return bar_->Picker() == nullptr; }, seconds(30)));
    testsupport::PumpPendingEvents();
    EXPECT_EQ(bar_->Picker(), nullptr);
    // The inbound grid's strip must not have opened a popup in response to any of this.
    EXPECT_EQ(frame_->InboundGrid()->GetFilterStrip()->Bar()->Picker(), nullptr);
}

TEST_F(LiveFilterStrip, FindButtonAndCountChipReachTheWindowTheStatusBarFeedsTheChipAndEnterAndEscDoNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(40, 0));
    ASSERT_TRUE(PumpUntilAllArrived());
    std::vector<int> commands;
    // One handler per command id records the command, and Skip lets the frame's own handler run
    // too.
    for (const int id : {cmd::Find, cmd::ShowFilterList}) {
        frame_->Bind(
            wxEVT_MENU,
            [&commands](wxCommandEvent& event) {
                commands.push_back(event.GetId());
                event.Skip();
            },
            id);
    }

    // The status bar gives the chip the hidden sessions while an HTTP filter rule is enabled.
    CFilterStripButton* chip = bar_->CountChip();
    frame_->UpdateStatusBar();
    // With no HTTP filter rule the chip stays hidden.
    EXPECT_FALSE(chip->IsShown());
    const testsupport::ScopedRulesStore rulesStore{testsupport::ScopedRulesStore::Start::Empty};
    RulesStore& rules = RulesStore::Instance();
    velmora::rules::UrlRule rule;
    rule.Id = rules.NextHttpFilterId++;
    rule.Name = "hide";
    rule.Enabled = 1;
    rules.HttpFilterRules.push_back(rule);
    // Seven calls with 1 and one with 0 under the same rule make the chip read "8", so both kinds
    // count.
    for (int i = 0; i < 7; ++i) frame_->Store().OnTransactionFiltered(1, rule.Id);
    frame_->Store().OnTransactionFiltered(0, rule.Id);
    frame_->UpdateStatusBar();
    ASSERT_TRUE(chip->IsShown());
    EXPECT_EQ(chip->GetLabel(), "8");
    // Disabling the only rule hides the chip even though the counts remain.
    rules.HttpFilterRules.front().Enabled = 0;
    frame_->UpdateStatusBar();
    EXPECT_FALSE(chip->IsShown());
    rules.HttpFilterRules.front().Enabled = 1;
    frame_->UpdateStatusBar();
    ASSERT_TRUE(chip->IsShown());

    ClickButton(bar_->FindButton());
    // The Find button dispatches synchronously, so its command is recorded before any pumping.
    EXPECT_EQ(commands, std::vector<int>{cmd::Find});
    ClickButton(chip);
    EXPECT_EQ(commands.size(), 1u) << "the chip's command is posted";
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return commands.size() == 2; }, seconds(30)));
    EXPECT_EQ(commands, (std::vector<int>{cmd::Find, cmd::ShowFilterList}));

    // Enter and Esc in the edit: no command, no change of text or rows, the window stays.
    bar_->SearchEdit()->SetValue("example");
    const int rows = grid_->GetRowCount();
    // GetEntry returns a const pointer, but sending events needs a non-const window.
    auto* entry = const_cast<wxTextCtrl*>(bar_->SearchEdit()->GetEntry());
    for (const int key : {WXK_RETURN, WXK_ESCAPE}) {
        SCOPED_TRACE(key);
        // Each key goes through all three key stages so that none of them can trigger a command or
        // close anything.
        for (const wxEventType type : {wxEVT_CHAR_HOOK, wxEVT_KEY_DOWN, wxEVT_CHAR}) {
            wxKeyEvent press(type);
            press.m_keyCode = key;
            press.SetEventObject(entry);
            entry->HandleWindowEvent(press);
        }
        testsupport::PumpPendingEvents();
        EXPECT_EQ(bar_->SearchEdit()->GetValue(), "example");
        EXPECT_EQ(grid_->GetRowCount(), rows);
        EXPECT_EQ(commands.size(), 2u);
        EXPECT_TRUE(frame_->IsShown());
        EXPECT_EQ(bar_->Picker(), nullptr);
    }
}

TEST_F(LiveFilterStrip, ASwitchOfThemeRecoloursTheStripItsButtonsAndTheEdit) {
    // Light is stored before Start so the frame is created light and the first sample is the light
    // one.
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    ASSERT_NO_FATAL_FAILURE(Start(5, 0));
    struct Colours {
        COLORREF strip;
        wxColour bar;
        std::vector<unsigned char> facet;  // the button's pixels
        wxColour edit;
        // A defaulted == lets the last check compare all four samples at once.
        bool operator==(const Colours&) const = default;
    };
    const auto colours = [&] {
        const wxImage image = testsupport::RenderToImage(strip_->GetClientSize(), 0x00FF00FF,
                                                         [&](wxDC& dc) { strip_->DrawTo(dc); });
        CFilterStripButton* facet = bar_->FacetButton(1);
        const wxImage button = testsupport::RenderToImage(facet->GetSize(), 0x00FF00FF,
                                                          [&](wxDC& dc) { facet->DrawTo(dc); });
        const unsigned char* pixels = button.GetData();
        // One pixel inside the strip's edge samples its own painting; the button bytes are 3 per
        // pixel (RGB) times width times height.
        return Colours{testsupport::PixelAt(image, 1, 1), bar_->GetBackgroundColour(),
                       std::vector<unsigned char>(pixels, pixels + 3 * button.GetWidth() * button.GetHeight()),
                       bar_->SearchEdit()->GetEntry()->GetBackgroundColour()};
    };
    const auto run = [&](int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        // ProcessWindowEvent handles the menu event synchronously, so the colours can be sampled
        // right after.
        frame_->ProcessWindowEvent(event);
    };
    const Colours light = colours();
    run(cmd::ThemeDark);
    const Colours dark = colours();
    EXPECT_NE(dark.strip, light.strip);
    EXPECT_NE(dark.bar, light.bar);
    EXPECT_NE(dark.facet, light.facet);
    EXPECT_NE(dark.edit, light.edit);
    run(cmd::ThemeLight);
    // Switching back must restore every sample exactly, so a theme switch leaves nothing behind.
    EXPECT_EQ(colours(), light);
}

}  // namespace
