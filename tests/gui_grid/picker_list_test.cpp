/*
 * Exercises the filter picker list box in a themed fixture: each test fills the list with rows
 * built by `Item`, drives it with mouse and wheel events sent straight to its handler, and checks
 * the messages it raises and the pixels it draws. Messages are recorded on `popup_`, the list's
 * parent. A second handler on the fixture's panel counts any message that gets further up. All row
 * positions come from the item height measured once in `SetUp`, after the font is set.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <vector>

#include "grid/core/grid_commands.h"
#include "grid/picker_list.h"
#include "gui_theme/theme_fixture.h"
#include "widgets/vmsg.h"

using testsupport::PixelAt;
using testsupport::RenderToImage;

namespace {

// Full blocks give pixels that the glyphs cover completely.
const std::string kBlocks = "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88";

// Derives the item's fields from its flag bits: only a selectable item keeps its value and gets 1
// in the third field, and a group caption gets 1 in the fourth. So `Item("Data",
// kPickerGroupCaption)` carries an empty value and 0, 1.
PickerListItem Item(std::string text, int flags, std::string value = "v") {
    const bool value_ = (flags & kPickerSelectable) != 0;
    return {{std::move(text), value_ ? std::move(value) : std::string(), value_ ? 1 : 0, (flags & kPickerGroupCaption) ? 1 : 0},
            flags};
}

// Each test gets a fresh 200 x 100 list inside a 300 x 300 popup panel at the origin of the
// fixture's panel.
class PickerListTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        popup_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(300, 300));
        // Keeps the number and wParam of every message that reaches the popup, in arrival order,
        // so whole sequences can be compared.
        popup_->Bind(wxEVT_VMSG, [this](VMsgEvent& e) { messages_.push_back({e.GetNumber(), e.GetWParam()}); });
        // Counts messages that reach the fixture's panel above the popup; the click test expects
        // none.
        panel_->Bind(wxEVT_VMSG, [this](VMsgEvent&) { ++seenAbove_; });
        list_ = new CFilterPickerListBox(popup_, 1175, wxPoint(0, 0), wxSize(200, 100));
        // The font is set before `MeasureItem`, so `height_`, `Row` and every pixel position
        // follow a 12-point font.
        list_->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
        height_ = list_->MeasureItem();
    }

    // Delivers the event to the list's own handler without the display, so `at` is in the list's
    // client coordinates.
    void Mouse(wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(list_);
        list_->HandleWindowEvent(event);
    }

    // One notch is 120 at 3 lines per action; the wheel test shows one notch moving the top item
    // by 3, with negative rotation scrolling down.
    void Wheel(int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.SetEventObject(list_);
        list_->HandleWindowEvent(event);
    }

    // The middle of item `index`'s row, at x.
    wxPoint Row(int index, int x = 4) const { return {x, index * height_ + height_ / 2}; }

    // The image has the list's client size, 200 x 100, and `kParentBack` wherever `DrawTo` paints
    // nothing.
    wxImage Render() const {
        return RenderToImage(list_->GetClientSize(), kParentBack, [this](wxDC& dc) { list_->DrawTo(dc); });
    }

    struct Message {
        uint32_t number;
        uintptr_t wParam;
        // The defaulted equality lets vectors of messages be compared in one expectation.
        bool operator==(const Message&) const = default;
    };

    wxPanel* popup_ = nullptr;
    CFilterPickerListBox* list_ = nullptr;
    int height_ = 0;
    std::vector<Message> messages_;
    int seenAbove_ = 0;
};

TEST_F(PickerListTest, ItemHeightFollowsTheFont) {
    // The row height is the character height plus 8, with a floor of 20. A list with no window
    // measures exactly the floor. The visible count is the client height 100 divided by the row
    // height, truncated.
    EXPECT_EQ(height_, std::max(list_->GetCharHeight() + 8, 20));
    EXPECT_EQ(list_->GetVisibleItemCount(), 100 / height_);
    CFilterPickerListBox windowless;
    EXPECT_EQ(windowless.MeasureItem(), 20);
}

TEST_F(PickerListTest, ClickChoosesValuesOnly) {
    list_->SetItems({Item("Data", kPickerGroupCaption), Item("JSON", kPickerSelectable | kPickerGroupMember),
                     Item("nothing found", kPickerNote)});
    // Clicks on the caption (row 0), the note (row 2) and empty space below the three items (row
    // 5) send nothing and select nothing.
    Mouse(wxEVT_LEFT_UP, Row(0));
    Mouse(wxEVT_LEFT_UP, Row(2));
    Mouse(wxEVT_LEFT_UP, Row(5));  // below the items
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(list_->GetSelection(), -1);
    Mouse(wxEVT_LEFT_UP, Row(1));
    // Only the selectable member is chosen; its index, 1, travels as the wParam.
    EXPECT_EQ(messages_, (std::vector<Message>{{WM_FILTERPICK_CHOSEN, 1}}));
    EXPECT_EQ(list_->GetSelection(), 1);
    EXPECT_EQ(seenAbove_, 0);
}

TEST_F(PickerListTest, WheelScrollsWholeItemsAndTellsThePopup) {
    std::vector<PickerListItem> items;
    for (int i = 0; i < 20; ++i) items.push_back(Item("value " + std::to_string(i), kPickerSelectable));
    const int visible = list_->GetVisibleItemCount();
    // Fewer than 17 visible rows leaves the 20 items at least 4 rows of scroll room, enough for
    // the first notch's 3.
    ASSERT_LT(visible, 17);
    list_->SetItems(items);
    Wheel(-120);
    EXPECT_EQ(list_->GetTopItem(), 3);
    Wheel(-240);
    // Two notches move 6 more rows, 3 + 6 = 9; the three notches up then move back 9 rows to 0.
    EXPECT_EQ(list_->GetTopItem(), 9);
    Wheel(360);
    EXPECT_EQ(list_->GetTopItem(), 0);
    Wheel(120);  // at the top already: told anyway
    EXPECT_EQ(list_->GetTopItem(), 0);
    EXPECT_EQ(messages_.size(), 4u);
    // All four wheel turns are reported alike, wParam 0, including the one that could not move.
    for (const Message& m : messages_) EXPECT_EQ(m, (Message{WM_FILTER_CHILD_NOTIFY, 0}));
    for (int i = 0; i < 10; ++i) Wheel(-120);
    // Ten more notches would reach row 30; the top stops at the last full page, 20 - visible.
    EXPECT_EQ(list_->GetTopItem(), 20 - visible);

    // A list that fits: nothing moves, nothing is sent.
    messages_.clear();
    // Two items fit in the list, so a wheel turn neither scrolls nor is reported, unlike the turn
    // at the top above.
    list_->SetItems({Item("a", kPickerSelectable), Item("b", kPickerSelectable)});
    Wheel(-120);
    EXPECT_EQ(list_->GetTopItem(), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PickerListTest, HoverAndSelectionColourValuesOnly) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        const bool dark = theme == ThemeId::Dark;
        // The expected backdrop, hover and selection colours for each theme as COLORREF values.
        const COLORREF back = dark ? 0x2B2B2B : 0xF0F0F0, hover = dark ? 0x3F3F3F : 0xE0E0E0,
                       highlight = dark ? 0x6B4A26 : 0xF7D9BF;
        list_->SetItems({Item("Data", kPickerGroupCaption), Item("JSON", kPickerSelectable | kPickerGroupMember),
                         Item("XML", kPickerSelectable | kPickerGroupMember), Item("note", kPickerNote)});
        // Row 2 is selected while row 1 is hovered, so one render shows all three states side by
        // side.
        list_->SetSelection(2);
        Mouse(wxEVT_MOTION, Row(1));
        EXPECT_EQ(list_->GetHoverIndex(), 1);
        wxImage image = Render();
        EXPECT_EQ(PixelAt(image, 4, Row(0).y), back);
        EXPECT_EQ(PixelAt(image, 4, Row(1).y), hover);
        EXPECT_EQ(PixelAt(image, 4, Row(2).y), highlight);
        EXPECT_EQ(PixelAt(image, 4, Row(3).y), back);
        // Over the caption and the note nothing changes colour; a selection there shows nothing.
        list_->SetSelection(0);
        // The selection is on the caption and the pointer is on the note; neither state is drawn
        // on such rows.
        Mouse(wxEVT_MOTION, Row(3));
        image = Render();
        for (int row = 0; row < 4; ++row) EXPECT_EQ(PixelAt(image, 4, Row(row).y), back) << row;
        // Leaving the window drops the hover index to -1.
        Mouse(wxEVT_LEAVE_WINDOW, Row(3));
        EXPECT_EQ(list_->GetHoverIndex(), -1);
    }
}

TEST_F(PickerListTest, CaptionsAndNotesMutedMembersIndented) {
    SetTheme(ThemeId::Light);
    list_->SetItems({Item(kBlocks, kPickerGroupCaption), Item(kBlocks, kPickerSelectable | kPickerGroupMember),
                     Item(kBlocks, kPickerSelectable), Item(kBlocks, kPickerNote)});
    const wxImage image = Render();
    const COLORREF back = 0xF0F0F0;
    // The ink of each row: where it starts and its colour in the middle of the first block.
    auto firstInk = [&](int row) {
        // Scans only the first 60 pixels of the row's middle line; -1 means no ink there.
        for (int x = 0; x < 60; ++x) {
            if (PixelAt(image, x, Row(row).y) != back) return x;
        }
        return -1;
    };
    const int captionStart = firstInk(0), memberStart = firstInk(1), valueStart = firstInk(2);
    // Captions and plain values start near x 8. Group members start near 18, indented about 10
    // pixels more.
    EXPECT_NEAR(captionStart, 8, 2);
    EXPECT_NEAR(memberStart, 18, 2);
    EXPECT_NEAR(valueStart, 8, 2);
    // Sampling 3 pixels into the first full block reads pure text colour. Captions and notes share
    // the muted colour; members and values share the normal one.
    EXPECT_EQ(PixelAt(image, captionStart + 3, Row(0).y), 0x8B4513u);  // muted
    EXPECT_EQ(PixelAt(image, memberStart + 3, Row(1).y), 0x0C0C0Cu);
    EXPECT_EQ(PixelAt(image, valueStart + 3, Row(2).y), 0x0C0C0Cu);
    EXPECT_EQ(PixelAt(image, firstInk(3) + 3, Row(3).y), 0x8B4513u);
}

TEST_F(PickerListTest, TextsThatAreNotUtf8AreDrawnAsTheirBytes) {
    // The first text is not valid UTF-8 and the second is; the test expects both renders to be
    // identical.
    list_->SetItems({Item("caf\xE9", kPickerSelectable)});
    const wxImage latin = Render();
    list_->SetItems({Item("caf\xC3\xA9", kPickerSelectable)});
    const wxImage utf8 = Render();
    // Checks that the UTF-8 render has ink, so the equality below cannot pass with two blank
    // images.
    ASSERT_FALSE(testsupport::InkBounds(utf8, 0xF0F0F0).IsEmpty());
    // 200 * 100 * 3 is every RGB byte of the 200 x 100 client image.
    EXPECT_EQ(std::vector<unsigned char>(latin.GetData(), latin.GetData() + 200 * 100 * 3),
              std::vector<unsigned char>(utf8.GetData(), utf8.GetData() + 200 * 100 * 3));
}

}  // namespace
