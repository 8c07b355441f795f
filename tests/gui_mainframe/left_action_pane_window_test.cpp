// The left action pane in the real main window: its buttons' commands and
// menus, the main accelerators, the bar's colours on screen in both themes,
// the height it asks of the frame, and a frame whose bar could not be made.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "shell/core/left_action_pane.h"
#include "shell/core/main_accelerators.h"
#include "shell/dock_manager.h"
#include "shell/left_action_pane.h"
#include "shell/svg_icon_button.h"
#include "shell/tab_group_layer.h"
#include "widgets/core/dpi.h"
#include "widgets/core/popup_menu_seam.h"

using std::chrono::seconds;

namespace {

// Takes the frame's commands before the frame does and keeps their ids.
class CommandRecorder : public wxEvtHandler {
public:
    // The handler does not call Skip, so a recorded command stops here and is not also run by the
    // frame. `ids` keeps arrival order, so tests can check both which command arrived and that it
    // arrived once.
    CommandRecorder() { Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ids.push_back(event.GetId()); }); }
    std::vector<int> ids;
};

class LeftPaneWindow : public MainFrameWithThemeCache {
protected:
    // The theme is stored in the cache before the frame is created, so the frame starts in it. The
    // wait requires the pane to be on screen and taller than 600 pixels, meaning it has been laid
    // out in the 1000-pixel-high frame.
    void Make(ThemeId theme = ThemeId::Light) {
        ASSERT_TRUE(themeCache_.StoreTheme(theme));
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(0, 0, 1400, 1000));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return Pane() != nullptr && Pane()->IsShownOnScreen() && Pane()->GetSize().y > 600; },
            seconds(30)));
    }
    void TearDown() override {
        // wxWidgets expects pushed handlers to be removed before a window is destroyed, so the
        // recorder is popped before the base teardown.
        if (recording_) frame_->PopEventHandler();
        MainFrameWithThemeCache::TearDown();
    }
    CLeftActionPane* Pane() const { return frame_->LeftActionPane(); }
    void Record() {
        // Pushing places recorder_ first in the frame's handler chain.
        frame_->PushEventHandler(&recorder_);
        recording_ = true;
    }
    // Presses and releases the mouse over the button, as the user does.
    void Click(CSvgIconButton* button) {
        // Points 16 pixels inside the button's top-left corner. Each step waits for the button's
        // hot or pressed state, so move, down and up reach the button in that order.
        sim_.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(16, 16));
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return button->IsHot(); }, seconds(20)));
        sim_.MouseDown();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return button->IsPressed(); }, seconds(20)));
        sim_.MouseUp();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !button->IsPressed(); }, seconds(20)));
        // Lets the command raised by the release be delivered to the recorder.
        testsupport::PumpPendingEvents();
    }
    CSvgIconButton* ButtonOfRow(const LeftPaneButton& row) const { return Pane()->ButtonForIndex(row.row); }

    CommandRecorder recorder_;
    bool recording_ = false;
    wxUIActionSimulator sim_;
};

TEST_F(LeftPaneWindow, EachCommandButtonSendsItsCommandOnce) {
    Make();
    Record();
    for (const LeftPaneButton& row : kLeftPaneButtons) {
        // Popup buttons are covered by the next test.
        if (row.popup != LeftPanePopup::None) continue;
        SCOPED_TRACE(row.controlId);
        recorder_.ids.clear();
        Click(ButtonOfRow(row));
        // Exactly one id, equal to the row's command.
        EXPECT_EQ(recorder_.ids, std::vector<int>{row.command});
    }
}

// Each popup button asks for exactly its menu at its top-right corner; a
// choice is sent once, no choice sends nothing.
TEST_F(LeftPaneWindow, EachPopupButtonDropsItsMenuAndSendsOnlyAChoice) {
    // Starts dark; the loop below then switches to each theme in turn.
    Make(ThemeId::Dark);
    Record();
    ScriptedPopupMenuPresenter presenter;
    // While in scope, popup menus go to `presenter`, which records each request and answers as
    // scripted instead of showing a real menu.
    ScopedPopupMenuOverride scripted(presenter);
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        frame_->SetTheme(theme);
        for (const LeftPaneButton& row : kLeftPaneButtons) {
            if (row.popup == LeftPanePopup::None) continue;
            SCOPED_TRACE(testing::Message() << row.controlId << " theme " << int(theme));
            CSvgIconButton* button = ButtonOfRow(row);
            // Each item as the window enables it.
            std::vector<PopupMenuItem> expected = LeftPanePopupItems(row.popup, theme);
            // Each expected item's enabled flag is taken from the frame's current command state,
            // so the comparison also covers enabling.
            SetPopupMenuEnabled(expected, [&](int id) { return frame_->IsCommandEnabledNow(id); });
            recorder_.ids.clear();
            // Scripts the next popup to close without a choice, so this first click must send
            // nothing.
            presenter.Dismiss();
            Click(button);
            ASSERT_FALSE(presenter.Requests().empty());
            const PopupMenuRequest& request = presenter.Requests().back();
            EXPECT_TRUE(request.items == expected);
            EXPECT_EQ(request.owner, static_cast<void*>(Pane()));
            // GetRect is relative to the parent pane, so the menu is expected one pixel right of
            // the button's top-right corner in pane coordinates.
            EXPECT_EQ(wxPoint(request.x, request.y), button->GetRect().GetTopRight() + wxPoint(1, 0));
            EXPECT_TRUE(recorder_.ids.empty());

            // The last command of the menu, chosen.
            int last = 0;
            // Descends from the last top-level item through each last child until reaching an item
            // without children. For example, if the last item has children a and b and b has none,
            // `last` ends as b's id.
            for (const PopupMenuItem* items = &expected.back(); items != nullptr;
                 items = items->children.empty() ? nullptr : &items->children.back())
                last = items->id;
            ASSERT_NE(last, 0);
            // Scripts the next popup to choose `last`; the second click must then send it exactly
            // once.
            presenter.Choose(last);
            Click(button);
            EXPECT_EQ(recorder_.ids, std::vector<int>{last});
        }
    }
    // Every scripted answer was consumed.
    EXPECT_EQ(presenter.Unanswered(), 0u);
}

TEST_F(LeftPaneWindow, AnAcceleratorRunsItsCommandOnce) {
    Make();
    Record();
    // Focus is put in the outbound grid so the keystrokes go to a window of this frame, where its
    // accelerators apply.
    wxWindow* grid = frame_->OutboundGrid()->GetWindow();
    sim_.MouseMove(grid->GetScreenRect().GetPosition() + wxPoint(40, 40));
    grid->SetFocus();
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return wxWindow::FindFocus() != nullptr && wxGetTopLevelParent(wxWindow::FindFocus()) == frame_; },
        seconds(20)));
    // Each keystroke is followed by a wait, so the two commands are recorded in a fixed order.
    sim_.Char('S', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !recorder_.ids.empty(); }, seconds(20)));
    sim_.Char(WXK_F12);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return recorder_.ids.size() >= 2; }, seconds(20)));
    testsupport::PumpPendingEvents();
    EXPECT_EQ(recorder_.ids, (std::vector<int>{cmd::ExportSpreadsheet, cmd::ToggleCapture}));
}

TEST_F(LeftPaneWindow, TheFrameCannotBeShorterThanTheButtonsNeed) {
    Make();
    // The height the buttons need at logical DPI on both axes. The frame's value and the AUI
    // pane's minimum must both equal it.
    const int needed = LeftPaneMinimumHeight({kLogicalDpi, kLogicalDpi});
    EXPECT_EQ(frame_->LeftPaneMinHeight(), needed);
    EXPECT_EQ(frame_->DockLayer()->AuiPaneOf(PaneId::LeftActionPane).min_size.y, needed);
    // After asking for a 300-pixel height, the frame's minimum height must still cover `needed`.
    // The frame must be no shorter than that minimum, and the pane must grow back to `needed`.
    frame_->SetSize(wxSize(1400, 300));
    testsupport::PumpPendingEvents();
    EXPECT_GE(frame_->GetMinSize().y, needed);
    EXPECT_GE(frame_->GetSize().y, frame_->GetMinSize().y);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return Pane()->GetSize().y >= needed; }, seconds(20)))
        << Pane()->GetSize().y;
}

// What the screen shows of the bar: its background, the first divider's
// line and its background beside the line.
struct BarPixels {
    COLORREF bar, line, besideLine, dividerEnd;
    bool operator==(const BarPixels&) const = default;
};

TEST_F(LeftPaneWindow, BarAndDividersPaintInBothThemesAndASwitchRendersEveryButtonAgain) {
    Make();
    CLeftActionPane* pane = Pane();
    const wxRect divider = pane->Divider(0)->GetRect();
    ASSERT_EQ(divider.height, 1);
    // Samples four pixels of the drawn pane: (2,2) for the background, the divider row's middle
    // for the line, and x=2 and x=width-6 on the divider row for the background on either side of
    // it. The divider is asserted to be one pixel high, so that single row holds it.
    const auto grab = [&] {
        const wxImage image = DrawnImage(pane);
        return BarPixels{testsupport::PixelAt(image, 2, 2), testsupport::PixelAt(image, divider.width / 2, divider.y),
                         testsupport::PixelAt(image, 2, divider.y),
                         testsupport::PixelAt(image, divider.width - 6, divider.y)};
    };
    const auto expected = [&](ThemeId theme) {
        const COLORREF back = LeftPaneBackColor(theme);
        return BarPixels{back, LeftPaneDividerLineColor(theme), back, back};
    };
    BarPixels shown{};
    // Repeats the grab until it matches or 20 seconds pass. On failure the last sample is printed
    // in hex.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return (shown = grab()) == expected(ThemeId::Light); },
                                             seconds(20)))
        << std::hex << shown.bar << " " << shown.line << " " << shown.besideLine << " " << shown.dividerEnd;
    // The line runs from 6 in from the left to 6 in from the right.
    const wxImage image = DrawnImage(pane);
    // x=6 is the line's first pixel and x=5 is still background.
    EXPECT_EQ(testsupport::PixelAt(image, 6, divider.y), LeftPaneDividerLineColor(ThemeId::Light));
    EXPECT_EQ(testsupport::PixelAt(image, 5, divider.y), LeftPaneBackColor(ThemeId::Light));

    // Each button's normal bitmap before the switch, to compare with the bitmap after it.
    std::vector<wxImage> before;
    for (int index = 0; index < kLeftPaneButtonCount; ++index)
        before.push_back(pane->ButtonForIndex(index)->NormalBitmap().ConvertToImage());
    frame_->SetTheme(ThemeId::Dark);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return (shown = grab()) == expected(ThemeId::Dark); },
                                             seconds(20)))
        << std::hex << shown.bar << " " << shown.line << " " << shown.besideLine << " " << shown.dividerEnd;
    for (int index = 0; index < kLeftPaneButtonCount; ++index) {
        CSvgIconButton* button = pane->ButtonForIndex(index);
        const wxImage after = button->NormalBitmap().ConvertToImage();
        ASSERT_TRUE(after.IsOk()) << index;
        // Compares three bytes per pixel, the RGB data of a wxImage. Any difference shows the
        // bitmap was rendered again for the dark theme.
        EXPECT_NE(0, memcmp(before[index].GetData(), after.GetData(), size_t(after.GetWidth()) * after.GetHeight() * 3))
            << index;
        // The button is drawn again on screen, on the dark background.
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return testsupport::PixelAt(DrawnImage(button), 0, 0) == LeftPaneBackColor(ThemeId::Dark); },
            seconds(20)))
            << index;
    }
}

// A button that cannot be made: the frame starts with the pane empty and
// still pinned at the left.
TEST_F(LeftPaneWindow, ABarWhoseButtonCannotBeMadeLeavesThePaneEmpty) {
    // Built by hand instead of with CreateShownFrame, so the button factory is in place before
    // CreateMainWindow makes the pane.
    auto* frame = new CMainFrame(false, profile_, client_);
    frame->SetLeftPaneButtonFactory([](wxWindow* parent, int controlId) -> CSvgIconButton* {
        // Only control id 13 fails. The checks below then expect no pane object and a minimum
        // height of 0.
        return controlId == 13 ? nullptr : new CSvgIconButton(parent, controlId);
    });
    ASSERT_TRUE(frame->CreateMainWindow());
    frame_ = frame;
    frame->Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->IsShownOnScreen(); }, seconds(20)));
    EXPECT_EQ(frame->LeftActionPane(), nullptr);
    EXPECT_EQ(frame->LeftPaneMinHeight(), 0);
    CTabGroupLayer& layer = *frame->DockLayer();
    // The holder still exists but is empty, and its AUI pane stays shown and docked left in the
    // left pane layer.
    ASSERT_NE(layer.Holder(PaneId::LeftActionPane), nullptr);
    EXPECT_TRUE(layer.Holder(PaneId::LeftActionPane)->GetChildren().empty());
    const wxAuiPaneInfo& info = layer.AuiPaneOf(PaneId::LeftActionPane);
    EXPECT_TRUE(info.IsShown());
    EXPECT_TRUE(info.IsDocked());
    EXPECT_EQ(info.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(info.dock_layer, CDockManager::kLeftPaneLayer);
}

}  // namespace
