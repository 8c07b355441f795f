/*
 * Tests the filter box CEditWithIcon on the fixture's panel: its inner entry, cue text, search and
 * clear icons, clear button, frame colours, theme switching and tool tips. Layout and drawing are
 * checked through the box's own accessors and through offscreen renders made with DrawTo, while
 * typing and clicks go through wxUIActionSimulator with real event pumping, so focus and mouse
 * capture are seen as the toolkit sets them. Every text notice that reaches the panel is counted
 * in notices_ together with its id, which lets a test assert that one action gives exactly one
 * notice under the box's id.
 */
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <string>

#include "widgets/core/tooltip_text.h"
#include "widgets/edit_with_icon.h"
#include "support/gui/gui_test.h"
#include "widgets_fixture.h"

using namespace velmora::ui;
using testsupport::AreaHasColor;
using testsupport::PixelAt;
using testsupport::PumpEventsUntil;
using testsupport::RenderToImage;

namespace {

// The id each box is created with and that every text notice is expected to carry.
constexpr wxWindowID kBoxId = 1217;

class EditWithIconTest : public WidgetsTest {
protected:
    // Creates a 240 by 26 box with a cue and binds the panel's text handler that counts notices.
    CEditWithIcon* MakeBox() {
        // The pointer rests away from the box, which would otherwise be hot.
        sim_.MouseMove(panel_->ClientToScreen(wxPoint(600, 400)));
        // Waits for the move to arrive, so the new box does not start hot under the pointer.
        Settle();
        auto* box = new CEditWithIcon;
        EXPECT_TRUE(box->Create(panel_, kBoxId));
        box->SetSize(40, 40, 240, 26);
        box->SetCueText("Filter rules");
        panel_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            ++notices_;
            lastId_ = event.GetId();
        });
        // Events queued by creating the box and setting its cue are handled here, before the
        // caller starts drawing or counting.
        testsupport::PumpPendingEvents();
        return box;
    }

    static wxImage Render(const CEditWithIcon* box) {
        return RenderToImage(box->GetClientSize(), kParentBack, [box](wxDC& dc) { box->DrawTo(dc); });
    }

    // The condition is never true, so this always pumps events for the full 150 ms and then
    // returns.
    static void Settle() { PumpEventsUntil([] { return false; }, std::chrono::milliseconds(150)); }

    // Focusing the box must land on its entry, and the wait allows the window manager up to 20
    // seconds; the typed character counts as done only once the value is non-empty.
    void TypeInto(CEditWithIcon* box, char c) {
        box->SetFocus();
        ASSERT_TRUE(PumpEventsUntil([box] { return wxWindow::FindFocus() == box->GetEntry(); },
                                    std::chrono::seconds(20)));
        sim_.Char(c);
        ASSERT_TRUE(PumpEventsUntil([box] { return !box->GetValue().empty(); }));
    }

    // A settle after each step delivers move, press, move and release as separate events in order,
    // so a press can start on one point and end on another.
    void ClickPath(CEditWithIcon* box, wxPoint down, wxPoint up) {
        sim_.MouseMove(box->ClientToScreen(down));
        Settle();
        sim_.MouseDown();
        Settle();
        sim_.MouseMove(box->ClientToScreen(up));
        Settle();
        sim_.MouseUp();
        Settle();
    }

    // The entry's right edge, in the box's coordinates.
    static int EntryRight(const CEditWithIcon* box) { return box->GetEntry()->GetRect().GetRight() + 1; }

    wxUIActionSimulator sim_;
    int notices_ = 0;
    int lastId_ = 0;
};

TEST_F(EditWithIconTest, TypingShowsTheClearButtonWhichEmptiesTheTextWithOneNotice) {
    CEditWithIcon* box = MakeBox();
    const int width = box->GetClientSize().x;
    EXPECT_FALSE(box->IsClearButtonShown());
    // At 26 pixels, the rule lists' button height, the entry fits whole inside the frame.
    const wxRect entry = box->GetEntry()->GetRect();
    // The entry gets at least its best height and stays between the top frame row and the bottom
    // frame row.
    EXPECT_GE(entry.height, box->GetEntry()->GetBestSize().y);
    EXPECT_GE(entry.y, 1);
    EXPECT_LE(entry.GetBottom(), box->GetClientSize().y - 2);

    TypeInto(box, 'a');
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(lastId_, kBoxId);
    EXPECT_TRUE(box->IsClearButtonShown());
    // The frame, the 6-pixel margin and the button's 20 stay free of the entry.
    EXPECT_EQ(EntryRight(box), width - 1 - 26);
    EXPECT_LE(EntryRight(box), box->GetClearButtonRect().x);

    // Press on the button, move off, release off: the text stays.
    const wxPoint button = box->GetClearButtonRect().GetPosition() + box->GetClearButtonRect().GetSize() / 2;
    // (60, 13) lies inside the entry, well left of the button, so the release happens off the
    // button.
    ClickPath(box, button, wxPoint(60, 13));
    EXPECT_EQ(box->GetValue(), "a");
    EXPECT_EQ(notices_, 1);
    EXPECT_FALSE(box->HasCapture());

    // Press and release on it: emptied, one notice under the box's id.
    notices_ = 0;
    lastId_ = 0;
    ClickPath(box, button, button);
    EXPECT_TRUE(box->GetValue().empty());
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(lastId_, kBoxId);
    EXPECT_FALSE(box->IsClearButtonShown());
    EXPECT_FALSE(box->HasCapture());
    // Clearing leaves the keyboard focus on the entry.
    EXPECT_EQ(wxWindow::FindFocus(), box->GetEntry());
}

TEST_F(EditWithIconTest, ReadOnlyOrDisabledBoxWithTextShowsNoClearButton) {
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "read-only");
        CEditWithIcon* box = MakeBox();
        box->SetValue("text");
        // Setting text from code shows the button without focus or typing.
        ASSERT_TRUE(box->IsClearButtonShown());
        // The cross shows in the button while it is shown.
        EXPECT_GT(testsupport::InkBounds(Render(box).GetSubImage(box->GetClearButtonRect()), 0xFFFFFF).width, 0);
        if (disable)
            box->Enable(false);
        else
            box->SetEditable(false);
        EXPECT_FALSE(box->IsClearButtonShown());
        // With the button hidden, only the frame and the 6-pixel margin stay free of the entry.
        EXPECT_EQ(EntryRight(box), box->GetClientSize().x - 1 - 6);
        // Nothing is drawn where the button was.
        const wxImage image = Render(box);
        EXPECT_EQ(testsupport::InkBounds(image.GetSubImage(box->GetClearButtonRect()), 0xFFFFFF).width, 0);
        if (disable)
            box->Enable(true);
        else
            box->SetEditable(true);
        // Enabling the box again, or making it editable again, brings the button back and shrinks
        // the entry again.
        EXPECT_TRUE(box->IsClearButtonShown());
        EXPECT_EQ(EntryRight(box), box->GetClientSize().x - 1 - 26);
        box->Destroy();
    }
}

TEST_F(EditWithIconTest, CueIsPaintedWhileEmptyFocusedOrNotInTheThemesColour) {
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(int(theme));
        ASSERT_TRUE(cache_.StoreTheme(theme));
        CEditWithIcon* box = MakeBox();
        const CFilterEditTheme colors(theme);
        const wxRect cue = box->GetCueRect();
        // An empty box shows the cue without focus.
        EXPECT_TRUE(AreaHasColor(Render(box), cue, colors.cue));

        box->SetFocus();
        ASSERT_TRUE(PumpEventsUntil([box] { return wxWindow::FindFocus() == box->GetEntry(); },
                                    std::chrono::seconds(20)));
        EXPECT_TRUE(AreaHasColor(Render(box), cue, colors.cue));
        // The focused entry keeps to its caret's room, left of the cue.
        EXPECT_LE(EntryRight(box), cue.x);

        box->SetValue("x");
        // Any text hides the cue.
        EXPECT_FALSE(AreaHasColor(Render(box), cue, colors.cue));
        box->Destroy();
    }
}

TEST_F(EditWithIconTest, FrameColoursNormalHotFocusedAndDisabled) {
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(int(theme));
        ASSERT_TRUE(cache_.StoreTheme(theme));
        const CFilterEditTheme colors(theme);
        CEditWithIcon* box = MakeBox();
        const wxSize size = box->GetClientSize();
        // Samples the frame at the top-left corner and at the middles of the right and bottom
        // edges, and the back colour just inside the frame.
        const auto frameIs = [&](COLORREF expected) {
            const wxImage image = Render(box);
            EXPECT_EQ(PixelAt(image, 0, 0), expected);
            EXPECT_EQ(PixelAt(image, size.x - 1, size.y / 2), expected);
            EXPECT_EQ(PixelAt(image, size.x / 2, size.y - 1), expected);
            EXPECT_EQ(PixelAt(image, 1, 1), colors.back);
        };
        frameIs(colors.border);
        // Hover is made with synthetic enter and leave events, not with the pointer.
        Mouse(box, wxEVT_ENTER_WINDOW);
        frameIs(colors.borderHotOrFocused);
        Mouse(box, wxEVT_LEAVE_WINDOW);
        frameIs(colors.border);
        box->SetFocus();
        ASSERT_TRUE(PumpEventsUntil([box] { return wxWindow::FindFocus() == box->GetEntry(); },
                                    std::chrono::seconds(20)));
        frameIs(colors.borderHotOrFocused);
        box->Enable(false);
        frameIs(colors.borderDisabled);
        box->Destroy();
    }
}

TEST_F(EditWithIconTest, ApplyThemeSwapsIconsAndColoursAndReloadsNothingTwice) {
    ASSERT_TRUE(cache_.StoreTheme(ThemeId::Light));
    CEditWithIcon* box = MakeBox();
    EXPECT_EQ(box->GetLoadedSearchIcon(), CEditWithIcon::kSearchIconLight);
    EXPECT_EQ(box->GetLoadedClearIcon(), CEditWithIcon::kClearIconLight);
    // In the light theme the face just inside the frame is white.
    EXPECT_EQ(PixelAt(Render(box), 1, 1), 0xFFFFFFu);
    const int loads = box->GetIconLoads();
    // Applying the theme already in use must load no icon.
    box->ApplyTheme();
    EXPECT_EQ(box->GetIconLoads(), loads);

    ASSERT_TRUE(cache_.StoreTheme(ThemeId::Dark));
    box->ApplyTheme();
    EXPECT_EQ(box->GetLoadedSearchIcon(), CEditWithIcon::kSearchIconDark);
    EXPECT_EQ(box->GetLoadedClearIcon(), CEditWithIcon::kClearIconDark);
    // The switch to dark loads the search and the clear icon once each, two loads in all.
    EXPECT_EQ(box->GetIconLoads(), loads + 2);
    EXPECT_EQ(PixelAt(Render(box), 1, 1), 0x252525u);
    EXPECT_EQ(box->GetEntry()->GetBackgroundColour(), wxColour(0x25, 0x25, 0x25));
    EXPECT_EQ(box->GetEntry()->GetForegroundColour(), wxColour(0xE1, 0xE1, 0xE1));
    // A second call in the same dark theme adds no loads.
    box->ApplyTheme();
    EXPECT_EQ(box->GetIconLoads(), loads + 2);
}

TEST_F(EditWithIconTest, ToolTipEmptyGivesNoneLongIsWrapped) {
    CEditWithIcon* box = MakeBox();
    EXPECT_EQ(box->GetToolTip(), nullptr);
    // A 150-character text is long enough for WrapToolTipText to break it.
    const std::string longText(150, 'w');
    box->SetToolTipText(longText);
    ASSERT_NE(box->GetToolTip(), nullptr);
    const wxString expected = wxString::FromUTF8(WrapToolTipText(longText));
    // The expected text really contains a line break, so wrapping is being tested and not just a
    // copy of the text.
    EXPECT_NE(expected.Find('\n'), wxNOT_FOUND);
    EXPECT_EQ(box->GetToolTipText(), expected);
    // The entry gets the same wrapped text as the box.
    EXPECT_EQ(box->GetEntry()->GetToolTipText(), expected);
    // An empty text removes the tool tip from both the box and the entry.
    box->SetToolTipText("");
    EXPECT_EQ(box->GetToolTip(), nullptr);
    EXPECT_EQ(box->GetEntry()->GetToolTip(), nullptr);
}

}  // namespace
