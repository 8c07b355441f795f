/*
 * Exercises the value picker popup over a grid whose cells come from TableSource, with the
 * settings engine and IPC client running so that choices show up as settings packets. A choice
 * writes the column's entry in the model's ColumnValueFilters and publishes settings once. It then
 * asks the main window to close the popup by posting WM_VALUE_PICKER_CLOSED with the popup's
 * serial, which the fixture captures through SetMainWindowPoster. Keys go through the popup's
 * char-hook pre-translation and clicks through the list's left-up handler. A few tests use
 * wxUIActionSimulator for real input. TearDown destroys any popup and pumps events before the
 * poster and IPC client go away.
 */
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <map>
#include <string>
#include <vector>

#include "grid/core/facets.h"
#include "grid/core/grid_commands.h"
#include "grid/filter_button.h"
#include "grid/filter_fields_dlg.h"
#include "grid/picker_list.h"
#include "grid_fixture.h"
#include "link/ipc_client.h"
#include "rules/settings_packet.h"
#include "support/engine_host.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/edit_with_icon.h"
#include "widgets/themed_scroll_bar.h"
#include "widgets/themed_static.h"

using testsupport::PixelAt;
using testsupport::PumpEventsUntil;
using testsupport::PumpPendingEvents;

namespace {

constexpr int kHost = 2;  // the Host column
constexpr int kType = 1;  // the column the chips filter (the Size column here)

// Cells from tables by record key: a host and a type per record.
class TableSource : public CellSource {
public:
    // Every cell is text; only the captions differ per column.
    CellClass GetCellClass(const ReportRecord&, int) const override { return CellClass::Text; }
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        // The record key serves as a row index. For example, key 2 reads hosts[2] for the Host
        // column and types[2] for any other item, and a key past the end of that column reads an
        // empty caption.
        const size_t key = static_cast<size_t>(reinterpret_cast<intptr_t>(record.GetKey()));
        const std::vector<std::string>& column = item == kHost ? hosts : types;
        out = key < column.size() ? column[key] : std::string();
    }
    std::vector<std::string> hosts;
    std::vector<std::string> types;
};

// One call to the main-window poster, reduced to message number and wParam and compared whole by
// the defaulted operator==.
struct Post {
    uint32_t number;
    uintptr_t wParam;
    bool operator==(const Post&) const = default;
};

class ValuePickerTest : public GridFixture {
protected:
    // engine_.CreateAll and the IPC client's Start must succeed before any choice can publish. The
    // poster lambda records every post and reports it as sent.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GridFixture::SetUp());
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
        grid_->GetModel().SetCellSource(&cells_);
        SetMainWindowPoster([this](uint32_t number, uintptr_t wParam, intptr_t) {
            posts_.push_back({number, wParam});
            return true;
        });
    }

    void TearDown() override {
        if (popup_ != nullptr) popup_->Destroy();
        PumpPendingEvents();
        SetMainWindowPoster({});
        IPCControllerClient::Instance().Stop();
        GridFixture::TearDown();
    }

    void Rows(std::vector<std::string> hosts, std::vector<std::string> types = {}) {
        cells_.hosts = std::move(hosts);
        cells_.types = std::move(types);
        // The row count is the length of the longer column, so the shorter column reads empty in
        // the extra rows.
        AddRows(static_cast<int>(std::max(cells_.hosts.size(), cells_.types.size())));
    }

    // A popup over the grid, placed below its top-left corner and filled.
    void Open(const PickerFillRequest& request) {
        // The popup is built against grid_, parented to panel_, moved 20 pixels into the grid and
        // filled. Waiting for IsShownOnScreen makes the later screen-based checks see a visible
        // window.
        popup_ = new CFilterFieldsDlg(grid_);
        ASSERT_TRUE(popup_->Create(panel_));
        popup_->Move(grid_->GetScreenPosition() + wxPoint(20, 20));
        popup_->Fill(request);
        ASSERT_TRUE(PumpEventsUntil([this] { return popup_->IsShownOnScreen(); }));
    }

    void OpenHosts() {
        // The Host column as a searchable list of its own values.
        Open({.column = kHost, .searchCue = "Search hosts", .noneFoundText = "No host matches",
              .kind = FacetValueKind::ColumnValues});
    }

    void OpenTypes() {
        // The type column as fixed chips grouped by GetTypeCategoryGroups with no search cue; this
        // is the request that puts the popup in chip mode.
        Open({.column = kType, .searchCue = "", .noneFoundText = "", .kind = FacetValueKind::FixedChips,
              .grouped = 1, .entries = GetTypeCategoryGroups()});
    }

    std::vector<std::string> ListTexts() const {
        std::vector<std::string> texts;
        for (const PickerListItem& item : popup_->List()->GetItems()) texts.push_back(item.entry.Text);
        return texts;
    }

    // Sends a left-up to the vertical middle of row `index`, counted from the top visible item.
    // With rows 18 high and top item 0, index 2 lands at y 2 × 18 + 9 = 45.
    void ClickItem(int index) {
        CFilterPickerListBox* list = popup_->List();
        const int height = list->MeasureItem();
        wxMouseEvent event(wxEVT_LEFT_UP);
        event.SetPosition({10, (index - list->GetTopItem()) * height + height / 2});
        event.SetEventObject(list);
        list->HandleWindowEvent(event);
    }

    // Runs the popup's key pre-translation; true when the key went on to the focused control.
    bool Key(int code) {
        // The popup handles wxEVT_CHAR_HOOK before the focused edit. A key the popup consumes
        // stays unskipped, so false means swallowed.
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetEventObject(popup_->SearchEdit());
        popup_->HandleWindowEvent(event);
        return event.GetSkipped();
    }

    // The save flags of the settings packets the engine got: waits long for
    // the first and briefly for any further one.
    std::vector<uint32_t> Published(size_t expected) {
        // Reads until one read times out: 30 s per read while fewer than `expected` packets have
        // come, 300 ms after that. Published(0) therefore returns after a single 300 ms wait when
        // nothing arrives. Each packet must parse, and its flag is collected.
        std::vector<uint32_t> flags;
        for (;;) {
            const int64_t wait = flags.size() < expected ? 30000 : 300;
            const auto packet = engine_.ReadPacket(kSettingsChannelName, wait);
            if (!packet) return flags;
            std::string_view xml;
            uint32_t flag = 0;
            EXPECT_TRUE(velmora::rules::ParseSettingsPacket(std::span<const std::byte>(packet->payload), xml, flag));
            flags.push_back(flag);
        }
    }

    const ColumnValueFilterMap& Map() const { return grid_->GetModel().ColumnValueFilters; }
    // The one post a choice or a close should produce: WM_VALUE_PICKER_CLOSED with this popup's
    // serial.
    std::vector<Post> CloseRequest() const { return {{WM_VALUE_PICKER_CLOSED, popup_->Serial()}}; }

    testsupport::TestEngine engine_;
    TableSource cells_;
    CFilterFieldsDlg* popup_ = nullptr;
    std::vector<Post> posts_;
};

TEST_F(ValuePickerTest, ListsTheColumnValuesAndAClickOnAValueChoosesIt) {
    // The five cells become three entries. The duplicate b.com merges, " A.com" joins a.com
    // despite the blank and the case, "a.com;x" adds nothing beyond a.com, and the empty cell
    // becomes [Empty].
    Rows({"b.com", "a.com;x", " A.com", "", "b.com"});
    OpenHosts();
    EXPECT_FALSE(popup_->IsChipMode());
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"[Empty]", "a.com", "b.com"}));
    EXPECT_EQ(popup_->List()->GetSelection(), -1);
    EXPECT_TRUE(popup_->SearchEdit()->IsShown());

    // Item 2 is b.com. The click writes it and publishes one packet with flag 1, and the close
    // request shows up only after pending events run.
    ClickItem(2);
    EXPECT_EQ(Map(), (ColumnValueFilterMap{{kHost, "b.com"}}));
    EXPECT_EQ(Published(1), (std::vector<uint32_t>{1}));
    PumpPendingEvents();
    EXPECT_EQ(posts_, CloseRequest());
}

// Neither a group caption row nor the none-found note is a choice. Clicks on them and Enter leave
// the map, the engine and the poster untouched.
TEST_F(ValuePickerTest, CaptionsAndTheNoteChooseNothing) {
    Rows({"a.com"});
    Open({.column = kHost, .searchCue = "", .noneFoundText = "Nothing", .kind = FacetValueKind::FixedList,
          .grouped = 1, .entries = GetTypeCategoryGroups()});
    ASSERT_EQ(popup_->List()->GetItems().front().flags, kPickerGroupCaption);
    ClickItem(0);
    popup_->SearchEdit()->SetValue("no such value");
    // A search with no match replaces the list with the single noneFoundText entry.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Nothing"}));
    ClickItem(0);
    EXPECT_FALSE(Key(WXK_RETURN));
    EXPECT_TRUE(Map().empty());
    EXPECT_TRUE(Published(0).empty());
    PumpPendingEvents();
    EXPECT_TRUE(posts_.empty());
}

TEST_F(ValuePickerTest, KeysStepChooseAndCloseWithoutReachingTheEdit) {
    Rows({"a.com", "b.com", "c.com"});
    grid_->GetModel().ColumnValueFilters[kHost] = "B.COM";
    OpenHosts();
    // Opening selects the entry equal to the stored filter. Down then moves 1 to 2, and two Ups
    // move it back to 0, each key being consumed.
    EXPECT_EQ(popup_->List()->GetSelection(), 1);  // the current value, letter case ignored

    EXPECT_FALSE(Key(WXK_DOWN));
    EXPECT_EQ(popup_->List()->GetSelection(), 2);
    EXPECT_FALSE(Key(WXK_UP));
    EXPECT_FALSE(Key(WXK_UP));
    EXPECT_EQ(popup_->List()->GetSelection(), 0);
    EXPECT_TRUE(Key('a'));  // other keys go on to the edit
    EXPECT_TRUE(posts_.empty());

    // Enter chooses the selected a.com in place of B.COM and posts the close request the same way
    // a click does.
    EXPECT_FALSE(Key(WXK_RETURN));
    EXPECT_EQ(Map(), (ColumnValueFilterMap{{kHost, "a.com"}}));
    EXPECT_EQ(Published(1), (std::vector<uint32_t>{1}));
    PumpPendingEvents();
    EXPECT_EQ(posts_, CloseRequest());
}

// Escape and a click outside only request closing: the stored b.com stays and no packet is
// published.
TEST_F(ValuePickerTest, EscAndAClickOutsideAskToCloseAndChangeNothing) {
    Rows({"a.com", "b.com"});
    grid_->GetModel().ColumnValueFilters[kHost] = "b.com";
    OpenHosts();
    EXPECT_FALSE(Key(WXK_ESCAPE));
    PumpPendingEvents();
    EXPECT_EQ(posts_, CloseRequest());

    posts_.clear();
    wxUIActionSimulator mouse;
    // The real click lands at an offset from the frame's corner that lies outside the popup. It
    // goes through the system, so the wait pumps events for up to 30 s.
    mouse.MouseMove(frame_->GetScreenPosition() + wxPoint(600, 440));
    mouse.MouseClick();
    EXPECT_TRUE(PumpEventsUntil([this] { return !posts_.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(posts_, CloseRequest());
    EXPECT_EQ(Map(), (ColumnValueFilterMap{{kHost, "b.com"}}));
    EXPECT_TRUE(Published(0).empty());
}

TEST_F(ValuePickerTest, TypingRefillsTheList) {
    Rows({"alpha.org", "beta.org", "alphabet.net"});
    OpenHosts();
    // Typed keys reach the edit through the display; Down and Enter do not.
    wxUIActionSimulator keys;
    // Real keystrokes go through the system. Down is consumed by the popup's hook and never edits
    // the text, so the edit reads "alpha".
    keys.Text("alpha");
    keys.Char(WXK_DOWN);
    ASSERT_TRUE(PumpEventsUntil([this] { return popup_->SearchEdit()->GetValue() == "alpha" && ListTexts().size() == 2; },
                                std::chrono::seconds(30)));
    EXPECT_TRUE(PumpEventsUntil([this] { return popup_->List()->GetSelection() == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"alpha.org", "alphabet.net"}));
    // Filtering ignores leading blanks and letter case, while the edit keeps the text exactly as
    // typed.
    popup_->SearchEdit()->SetValue("  ALPHA");
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"alpha.org", "alphabet.net"}));
    EXPECT_EQ(popup_->SearchEdit()->GetValue(), "  ALPHA");
    popup_->SearchEdit()->SetValue("");
    EXPECT_EQ(ListTexts().size(), 3u);
}

// With 60 hosts the bar's range counts items and its page size equals the visible rows, so a thumb
// position maps one to one onto a top item.
TEST_F(ValuePickerTest, ThemedScrollBarMovesTheListByWholeItems) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 60; ++i) hosts.push_back("host" + std::to_string(100 + i) + ".com");
    Rows(hosts);
    OpenHosts();
    CFilterPickerListBox* list = popup_->List();
    CThemedScrollBar* bar = popup_->ScrollBar();
    const int visible = list->GetVisibleItemCount();
    ASSERT_LT(visible, 60);
    EXPECT_TRUE(IsScrollBarVisible(*bar));
    EXPECT_EQ(bar->GetRange(), 60);
    EXPECT_EQ(bar->GetPageSize(), visible);
    // The bar sits right of the list, the list narrower by its width + 1.
    EXPECT_EQ(bar->GetPosition().x, list->GetRect().GetRight() + 2);
    // GetRight is inclusive, so +2 leaves a 1-pixel gap. List, bar and gap together fill the
    // client width less 2 pixels of frame.
    EXPECT_EQ(list->GetSize().x + bar->GetSize().x + 1, popup_->GetClientSize().x - 2);

    const auto scroll = [&](wxEventType type, int position) {
        wxScrollEvent event(type, CFilterFieldsDlg::kScrollBarId, position, wxVERTICAL);
        event.SetEventObject(bar);
        popup_->HandleWindowEvent(event);
    };
    // A page down from the top lands at visible − 1 (at least 1), keeping one row of overlap.
    // Thumb tracking to 500 is clamped to the last full page, 60 − visible.
    scroll(wxEVT_SCROLL_PAGEDOWN, visible);
    EXPECT_EQ(list->GetTopItem(), std::max(visible - 1, 1));
    scroll(wxEVT_SCROLL_THUMBTRACK, 500);
    EXPECT_EQ(list->GetTopItem(), 60 - visible);
    EXPECT_EQ(bar->GetThumbPosition(), 60 - visible);
    scroll(wxEVT_SCROLL_TOP, 0);
    EXPECT_EQ(list->GetTopItem(), 0);

    // The wheel over the list moves the bar with it.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One notch down (−120 of 120) times 3 lines per action scrolls 3 items, and the bar's thumb
    // follows the list.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(list);
    list->HandleWindowEvent(wheel);
    EXPECT_EQ(list->GetTopItem(), 3);
    EXPECT_EQ(bar->GetThumbPosition(), 3);

    // Steps keep the selection in view; a search that fits hides the bar.
    EXPECT_FALSE(Key(WXK_UP));
    // Up from no selection picks the last item, 59, and scrolls it into view, making the top 60 −
    // visible and keeping the thumb equal to it.
    EXPECT_EQ(list->GetSelection(), 59);
    EXPECT_EQ(bar->GetThumbPosition(), list->GetTopItem());
    EXPECT_EQ(list->GetTopItem(), 60 - visible);
    // "host10" matches only host100 to host109. The bar hides and the list takes the client width
    // less the frame.
    popup_->SearchEdit()->SetValue("host10");
    EXPECT_FALSE(IsScrollBarVisible(*bar));
    EXPECT_EQ(list->GetSize().x, popup_->GetClientSize().x - 2);
}

// Chip mode hides the search edit, list and scroll bar. A stored value that matches no chip checks
// none of them and reads as an empty current value.
TEST_F(ValuePickerTest, ChipClickWritesPublishesRepopulatesAndAsksToClose) {
    Rows({"a", "b", "c"}, {"json", "xml", "json"});
    grid_->GetModel().ColumnValueFilters[kType] = "no such type";
    OpenTypes();
    ASSERT_TRUE(popup_->IsChipMode());
    EXPECT_FALSE(popup_->SearchEdit()->IsShown());
    EXPECT_FALSE(popup_->List()->IsShown());
    EXPECT_FALSE(IsScrollBarVisible(*popup_->ScrollBar()));
    ASSERT_GT(popup_->ChipCount(), 2);
    EXPECT_EQ(popup_->CurrentValue(), "");
    for (int i = 0; i < popup_->ChipCount(); ++i) EXPECT_FALSE(popup_->Chip(i)->IsChecked()) << i;

    // Captions upper-cased, smaller, in the mixed colour; chips 20 high.
    ASSERT_GT(popup_->GroupCount(), 0);
    CThemedStatic* caption = popup_->GroupCaption(0);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetLabel(), caption->GetLabel().Upper());
    EXPECT_LT(caption->GetFont().GetPixelSize().y, popup_->GetFont().GetPixelSize().y);
    // The caption colour is PickerCaptionTextColor mixed from the popup's text and back colours.
    EXPECT_EQ(caption->GetTextColor(), PickerCaptionTextColor(popup_->TextColor(), popup_->BackColor()));
    EXPECT_TRUE(caption->IsShown());
    EXPECT_EQ(popup_->Chip(0)->GetSize().y, 20);

    int json = -1;
    for (int i = 0; i < popup_->ChipCount(); ++i)
        if (popup_->Chip(i)->GetLabel() == "JSON") json = i;
    ASSERT_GE(json, 0);
    ASSERT_EQ(grid_->GetModel().GetRowCount(), 3);
    // Sends the chip's own wxEVT_BUTTON with id kFirstChipId + index, the id the popup maps back
    // to the chip.
    const auto click = [&](int index) {
        wxCommandEvent event(wxEVT_BUTTON, kFirstChipId + index);
        event.SetEventObject(popup_->Chip(index));
        popup_->Chip(index)->HandleWindowEvent(event);
    };
    // Choosing JSON stores lower-case json and checks the chip. It repopulates synchronously, so
    // two of the three rows remain before any event is pumped.
    click(json);
    EXPECT_EQ(Map(), (ColumnValueFilterMap{{kType, "json"}}));
    EXPECT_TRUE(popup_->Chip(json)->IsChecked());
    EXPECT_EQ(grid_->GetModel().GetRowCount(), 2);  // repopulated at once
    EXPECT_EQ(Published(1), (std::vector<uint32_t>{1}));
    PumpPendingEvents();
    EXPECT_EQ(posts_, CloseRequest());

    // The chip of the current value does nothing.
    posts_.clear();
    // Clicking the chip of the current value does nothing: no post and no packet.
    click(json);
    PumpPendingEvents();
    EXPECT_TRUE(posts_.empty());
    EXPECT_TRUE(Published(0).empty());
    // Keys in chip mode are swallowed too; Enter chooses nothing.
    EXPECT_FALSE(Key(WXK_RETURN));
    EXPECT_FALSE(Key(WXK_DOWN));
    EXPECT_TRUE(Key('x'));
    PumpPendingEvents();
    EXPECT_TRUE(posts_.empty());
}

// A new popup's serial is non-zero and larger than the one before, so a close request carrying an
// older serial can be told apart.
TEST_F(ValuePickerTest, EachPopupTakesANewSerial) {
    Rows({"a.com"});
    OpenHosts();
    const uint64_t first = popup_->Serial();
    popup_->Destroy();
    OpenHosts();
    EXPECT_NE(popup_->Serial(), 0u);
    EXPECT_GT(popup_->Serial(), first);
}

TEST_F(ValuePickerTest, BackgroundAndFrameFollowTheTheme) {
    Rows({"a.com"});
    OpenHosts();
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        // OnThemeChanged is called by hand after SetTheme so the popup picks up the new colours
        // before it is drawn.
        popup_->OnThemeChanged();
        const wxSize size = popup_->GetClientSize();
        const wxImage image = testsupport::RenderToImage(size, kParentBack, [this](wxDC& dc) { popup_->DrawTo(dc); });
        EXPECT_EQ(PixelAt(image, 0, size.y / 2), PickerFrameColor(theme));
        EXPECT_EQ(PixelAt(image, size.x - 1, 0), PickerFrameColor(theme));
        EXPECT_EQ(PixelAt(image, size.x / 2, size.y / 2), popup_->BackColor());
        // The inside colour is what StyleColor yields for GroupBoxBack in FilterStyleColors with
        // GetThemeBackColor as its third argument.
        EXPECT_EQ(popup_->BackColor(), StyleColor(FilterStyleColors(), "GroupBoxBack", GetThemeBackColor()));
    }
}

}  // namespace
