// The first-run dialog on the test's display: its buttons on both pages, real
// keys and dragging through the X server, and its pixels as the screen shows
// them.
#include "shell/first_run_dialog.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/gui/desktop_session.h"
#include "support/gui/gui_test.h"
#include "widgets/themed_button.h"

using namespace velmora::ui;
using std::chrono::seconds;

namespace {

// The dialog with recording actions; its installation succeeds unless told.
struct Recorded {
    std::vector<std::string> calls;
    bool installs = true;
    FirstRunFlow::Actions Actions() {
        return {[this] { calls.push_back("capture on"); },
                [this] {
                    calls.push_back("install");
                    return installs;
                }};
    }
};

// No resource at all: every icon is missing.
const ResourceLookup kNoResources = [](std::string_view) { return std::optional<std::span<const std::uint8_t>>(); };

wxRect ToWx(const ViewRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

void ShowAt(CFirstRunDlg& dialog, wxPoint position) {
    dialog.Move(position);
    dialog.Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return dialog.IsShownOnScreen() && dialog.GetScreenPosition() == position; }, seconds(20)));
}

TEST(FirstRunDialog, IsABorderlessNineHundredBySixHundredWindowWithoutParent) {
    Recorded recorded;
    CFirstRunDlg dialog(recorded.Actions());
    EXPECT_EQ(dialog.GetSize(), wxSize(900, 600));
    EXPECT_EQ(dialog.GetClientSize(), wxSize(900, 600));
    EXPECT_EQ(dialog.GetParent(), nullptr);
    EXPECT_TRUE(dialog.GetTitle().empty());
    // Centred on the screen.
    const wxRect screen(wxGetDisplaySize());
    EXPECT_LE(std::abs(dialog.GetRect().GetX() + 450 - screen.width / 2), 1);
    EXPECT_LE(std::abs(dialog.GetRect().GetY() + 300 - screen.height / 2), 1);
}

TEST(FirstRunDialog, TheFourButtonsLieAtTheirRectanglesOnBothPages) {
    Recorded recorded;
    CFirstRunDlg dialog(recorded.Actions());
    ASSERT_NO_FATAL_FAILURE(ShowAt(dialog, {20, 20}));
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(dialog.Flow().Step(), step);
        const FirstRunButtonLayout layout = LayOutFirstRunButtons(900, 600, step);
        const struct {
            int id;
            ViewRect rect;
            const char* caption;
        } buttons[] = {
            {kFirstRunPrimaryId, layout.primary, step == 0 ? "Continue" : "Install Certificate and Continue"},
            {kFirstRunBackId, layout.back, kFirstRunBackCaption},
            {kFirstRunCloseId, layout.close, kFirstRunCloseCaption},
            {kFirstRunLaterId, layout.later, kFirstRunLaterCaption},
        };
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.id);
            CThemedButton* button = dialog.Button(b.id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->IsShown(), !b.rect.IsEmpty());
            if (!b.rect.IsEmpty()) EXPECT_EQ(button->GetRect(), ToWx(b.rect));
            EXPECT_EQ(button->GetLabel(), b.caption);
        }
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.Button(kFirstRunPrimaryId));
        dialog.RunCommand(FirstRunCommand::Primary);
    }
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"capture on", "install"}));
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

TEST(FirstRunDialog, TheListGetsItsTilesAndMissingIconsLeaveThemOut) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        Recorded recorded;
        CFirstRunDlg dialog(recorded.Actions(), present ? CompiledResources() : kNoResources);
        std::vector<FirstRunIcon> tiles;
        for (const FirstRunTile& tile : dialog.PaintPlan().tiles) tiles.push_back(tile.icon);
        EXPECT_EQ(tiles, present ? (std::vector<FirstRunIcon>{FirstRunIcon::Globe, FirstRunIcon::Search})
                                 : std::vector<FirstRunIcon>{});
        dialog.RunCommand(FirstRunCommand::Primary);
        const FirstRunPaintPlan certificate = dialog.PaintPlan();
        ASSERT_EQ(certificate.tiles.size(), present ? 1u : 0u);
        if (present) EXPECT_EQ(certificate.tiles[0].icon, FirstRunIcon::ShieldCheck);
        // The list's first bullet sits beside the shield, or at the margin without it.
        ASSERT_FALSE(certificate.bullets.empty());
        EXPECT_EQ(certificate.bullets[0].x, present ? 154 : 66);
        // The icons are rendered again with a change of theme.
        const wxBitmap before = dialog.IconBitmap(FirstRunIcon::ShieldCheck);
        dialog.OnThemeChanged();
        EXPECT_EQ(dialog.IconBitmap(FirstRunIcon::ShieldCheck).IsOk(), present);
        if (present) EXPECT_FALSE(before.IsSameAs(dialog.IconBitmap(FirstRunIcon::ShieldCheck)));
    }
}

// The screen's pixels of the dialog, once the header band shows.
class FirstRunPixels : public testing::Test {
protected:
    wxImage Screen() {
        const wxRect rect = dialog_.GetScreenRect();
        return testsupport::ScreenPixels(rect);
    }
    COLORREF At(int x, int y) { return testsupport::PixelAt(Screen(), x, y); }
    // Waits until the pixel at (x, y) shows `color`.
    bool Shows(int x, int y, COLORREF color) {
        return testsupport::PumpEventsUntil([&] { return At(x, y) == color; }, seconds(20));
    }
    wxPoint ScreenPoint(const ViewRect& r, int dx, int dy) const {
        return dialog_.ClientToScreen(wxPoint(r.x + dx, r.y + dy));
    }

    Recorded recorded_;
    CFirstRunDlg dialog_{recorded_.Actions()};
    wxUIActionSimulator sim_;
};

TEST_F(FirstRunPixels, BandsFrameStepBarsButtonsBulletsAndTheErrorBox) {
    using namespace first_run_color;
    recorded_.installs = false;
    ASSERT_NO_FATAL_FAILURE(ShowAt(dialog_, {40, 40}));
    ASSERT_TRUE(Shows(400, 10, kHeader));
    const FirstRunButtonLayout layout = LayOutFirstRunButtons(900, 600, 0);
    // The primary button draws too before anything is sampled.
    ASSERT_TRUE(Shows(layout.primary.x + 8, layout.primary.y + 20, 0xD6BC52));
    wxImage image = Screen();
    const auto pixel = [&](int x, int y) { return testsupport::PixelAt(image, x, y); };
    EXPECT_EQ(pixel(30, 300), kClient);
    EXPECT_EQ(pixel(300, 595), kFooter);
    for (const wxPoint line : {wxPoint(400, 0), wxPoint(0, 300), wxPoint(899, 300), wxPoint(400, 599),
                               wxPoint(300, 600 - 72)})
        EXPECT_EQ(pixel(line.x, line.y), kLine) << line.x << "," << line.y;
    // The rounded corners leave the window's corner pixel out.
    EXPECT_NE(pixel(0, 0), kLine);
    for (int i = 0; i < 2; ++i) {
        const ViewRect bar = FirstRunStepBarRect(i, 900);
        EXPECT_EQ(pixel(bar.x + 12, bar.y + 1), FirstRunStepBarColor(i, 0)) << i;
    }
    const FirstRunPaintPlan plan = dialog_.PaintPlan();
    ASSERT_FALSE(plan.bullets.empty());
    EXPECT_EQ(pixel(plan.bullets[0].x + 2, plan.bullets[0].y + 2), kAccent);
    ASSERT_EQ(plan.tiles.size(), 2u);
    EXPECT_EQ(pixel(plan.tiles[1].rect.x + 6, plan.tiles[1].rect.y + 32), kTileFill);

    // Pressed, the primary button darkens; released on it, it turns the page.
    sim_.MouseMove(ScreenPoint(layout.primary, 8, 20));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return wxGetMousePosition() == ScreenPoint(layout.primary, 8, 20); }));
    sim_.MouseDown();
    EXPECT_TRUE(Shows(layout.primary.x + 8, layout.primary.y + 20, 0xB89E3E));
    sim_.MouseUp();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog_.Flow().Step() == 1; }));
    ASSERT_TRUE(Shows(FirstRunStepBarRect(1, 900).x + 12, 38, FirstRunStepBarColor(1, 1)));
    EXPECT_EQ(At(FirstRunStepBarRect(0, 900).x + 12, 38), FirstRunStepBarColor(0, 1));
    EXPECT_FALSE(dialog_.PaintPlan().errorBox);

    // A failed installation shows the error box.
    dialog_.RunCommand(FirstRunCommand::Primary);
    const FirstRunPaintPlan failed = dialog_.PaintPlan();
    ASSERT_TRUE(failed.errorBox);
    const ViewRect box = *failed.errorBox;
    ASSERT_TRUE(Shows(box.x + 4, box.y + 4, kErrorFill));
    image = Screen();
    EXPECT_EQ(pixel(box.x, box.y + 30), kErrorFrame);
    EXPECT_EQ(pixel(box.Right() - 1, box.y + 30), kErrorFrame);
    EXPECT_TRUE(testsupport::AreaHasColor(image, ToWx(box).Deflate(1), kErrorText));
    EXPECT_EQ(dialog_.GetDefaultItem(), dialog_.Button(kFirstRunPrimaryId));
    dialog_.Hide();
}

// Pixels of a button drawn alone: the face's corner and middle, and whether
// the label's colour appears.
struct ButtonPixels {
    COLORREF corner, middle;
    bool label;
};

ButtonPixels DrawButton(CThemedButton& button, bool pushed, COLORREF labelColor) {
    if (pushed) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(&button);
        button.GetEventHandler()->ProcessEvent(down);
    }
    const wxSize size = button.GetClientSize();
    const wxImage image = testsupport::RenderToImage(size, 0x00FF00, [&](wxDC& dc) { button.DrawTo(dc); });
    if (pushed) {
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetEventObject(&button);
        up.SetPosition({-10, -10});  // released outside: no click
        button.GetEventHandler()->ProcessEvent(up);
    }
    return {testsupport::PixelAt(image, 0, 0), testsupport::PixelAt(image, 6, size.y / 2),
            testsupport::AreaHasColor(image, wxRect(size), labelColor)};
}

TEST(FirstRunButtonsDrawn, RoundedWithThePushedLabelColourWhileOtherButtonsDrawAsBefore) {
    // Shown, so that a press can take the mouse.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons", {30, 30}, {300, 200});
    auto* plain = new CThemedButton(frame, wxID_ANY, "Plain", {0, 0}, {120, 40});
    const ThemedButtonPalette dark = ThemedButtonPaletteFor(ThemeId::Dark);
    plain->SetPalette(dark);
    auto* back = new CThemedButton(frame, kFirstRunBackId, "Back", {0, 50}, {120, 40});
    back->SetPalette(FirstRunButtonPalette(kFirstRunBackId));
    frame->Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return back->IsShownOnScreen(); }));
    const struct {
        const char* name;
        CThemedButton* button;
        bool pushed;
        ButtonPixels expected;
        COLORREF label;
    } cases[] = {
        // Square corners in the frame's colour; the label keeps its colour when pushed.
        {"plain", plain, false, {dark.border, dark.back, true}, dark.text},
        {"plain pushed", plain, true, {dark.borderPushed, dark.backPushed, true}, dark.text},
        // Rounded: the corner shows what lay below; the pushed label is lighter.
        {"back", back, false, {0x00FF00, 0x1D1611, true}, 0xC4B7AA},
        {"back pushed", back, true, {0x00FF00, 0x1D1611, true}, 0xF8F4EF},
        {"back pushed, not the normal label", back, true, {0x00FF00, 0x1D1611, false}, 0xC4B7AA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonPixels drawn = DrawButton(*c.button, c.pushed, c.label);
        EXPECT_EQ(drawn.corner, c.expected.corner);
        EXPECT_EQ(drawn.middle, c.expected.middle);
        EXPECT_EQ(drawn.label, c.expected.label);
    }
    testsupport::DestroyTopLevel(frame);
}

// Runs the dialog modally; `step` is called every 50 ms inside its loop
// until it returns true. A watchdog ends the loop with -1 after a while.
int RunModalWith(CFirstRunDlg& dialog, const std::function<bool()>& step) {
    wxTimer ticker;
    const auto started = std::chrono::steady_clock::now();
    bool done = false;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dialog.IsModal()) return;
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(60)) {
            dialog.EndModal(-1);
            return;
        }
        if (!done) done = step();
    });
    ticker.Start(50);
    return dialog.ShowModal();
}

TEST(FirstRunDialogOnADesktop, EnterTurnsThePageShiftEnterDoesNothingEscapeCancels) {
    testsupport::WindowManager wm;
    ASSERT_TRUE(wm.Managing()) << wm.Failure();
    Recorded recorded;
    CFirstRunDlg dialog(recorded.Actions());
    wxUIActionSimulator sim;
    int stage = 0;
    const int result = RunModalWith(dialog, [&] {
        switch (stage) {
        case 0:  // the keys reach the dialog
            if (!dialog.IsShownOnScreen() || !dialog.IsActive() ||
                !testsupport::IsWithin(testsupport::FocusedWindow(), &dialog))
                return false;
            EXPECT_EQ(testsupport::FocusedWindow(), dialog.Button(kFirstRunPrimaryId));
            sim.Char(WXK_RETURN);
            stage = 1;
            return false;
        case 1:
            if (dialog.Flow().Step() != 1) return false;
            // The primary button has the keys again on the new page.
            EXPECT_EQ(testsupport::FocusedWindow(), dialog.Button(kFirstRunPrimaryId));
            sim.Char(WXK_RETURN, wxMOD_SHIFT);
            sim.Char(WXK_ESCAPE);
            return true;
        }
        return true;
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.Flow().Step(), 1);
    EXPECT_TRUE(recorded.calls.empty()) << "Shift+Enter installed the certificate";
}

TEST(FirstRunDialogDragging, APressInTheTopBandDragsAPressBelowItDoesNot) {
    Recorded recorded;
    CFirstRunDlg dialog(recorded.Actions());
    const wxPoint start(60, 50);
    ASSERT_NO_FATAL_FAILURE(ShowAt(dialog, start));
    wxUIActionSimulator sim;
    const auto drag = [&](wxPoint from, wxPoint by) {
        const wxPoint at = dialog.GetScreenPosition() + from;
        sim.MouseMove(at);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return wxGetMousePosition() == at; }));
        sim.MouseDown();
        testsupport::PumpPendingEvents();
        sim.MouseMove(at + by);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return wxGetMousePosition() == at + by; }));
        testsupport::PumpPendingEvents();
        sim.MouseUp();
        testsupport::PumpPendingEvents();
    };
    // Just below the band: the window stays; in the band, over the step
    // bars and at its last row, it follows. Each drag starts where the
    // window is then, so a drag that moved it when it should not shows in
    // the positions that follow.
    const struct {
        wxPoint from, by;
        bool moves;
    } cases[] = {
        {{300, 70}, {35, 25}, false},
        {{FirstRunStepBarRect(1, 900).x + 4, 38}, {-20, 30}, true},
        {{300, 69}, {50, 40}, true},
        {{10, 2}, {-15, -12}, true},
    };
    wxPoint expected = start;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y);
        ASSERT_NO_FATAL_FAILURE(drag(c.from, c.by));
        if (c.moves) expected += c.by;
        if (c.moves)
            EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return dialog.GetScreenPosition() == expected; }))
                << dialog.GetScreenPosition().x << "," << dialog.GetScreenPosition().y;
        EXPECT_FALSE(dialog.HasCapture());
    }
    EXPECT_EQ(dialog.GetScreenPosition(), expected);
    EXPECT_TRUE(recorded.calls.empty());
    dialog.Hide();
}

}  // namespace
