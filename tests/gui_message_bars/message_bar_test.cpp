// The message bar's window side: the close box's cross, the primary button's
// faces and caption, the bar's colours after a theme change, and its buttons
// reaching the top-level window.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <map>

#include "panes/core/main_ids.h"
#include "shell/message_bar.h"
#include "support/gui/gui_test.h"
#include "widgets/themed_button.h"

using namespace velmora::ui;
using testsupport::PixelAt;
using testsupport::RenderToImage;

namespace {

// Each render starts from this fill, so the tests that expect the bar's own colour at the corners
// show that DrawTo paints the whole client area and leaves none of this fill showing.
constexpr COLORREF kBack = 0x3366CC;  // a colour no bar uses

// Each test gets a fresh 900x300 frame holding a panel with a vertical sizer, which acts as the
// slot the bars are shown in. Menu commands that reach the frame are counted per id in commands_.
class MessageBarWindow : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "message bar test", wxDefaultPosition, wxSize(900, 300));
        slot_ = new wxPanel(frame_);
        slot_->SetSizer(new wxBoxSizer(wxVERTICAL));
        // The handler is bound on the frame, so a nonzero count proves that a button's command
        // travelled up to the top-level window. Counting per id lets a test check both which
        // command was raised and how many times.
        frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ++commands_[event.GetId()]; });
        frame_->Show();
        // A failed ASSERT in SetUp stops the test, so no test runs against a frame that never
        // appeared on screen.
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override { testsupport::DestroyTopLevel(frame_); }

    // The theme callback reads theme_ each time it is called, so assigning theme_ and then calling
    // ApplyTheme restyles an existing bar. An empty button list falls back to the kind's default
    // buttons. Returns nullptr when ShowBar declines, and the bar is then not added to the sizer.
    CThemedMessageBar* Show(MessageBarKind kind, std::vector<MessageBarButton> buttons = {}) {
        CThemedMessageBar* bar = MakeMessageBar(kind, [this] { return theme_; });
        if (buttons.empty()) buttons = GetMessageBarButtons(kind);
        if (!bar->ShowBar(slot_, buttons, bar->GetMarkup())) return nullptr;
        slot_->GetSizer()->Add(bar, 0, wxEXPAND);
        // Sizing the slot to the frame's client area before Layout gives the bar its full width.
        // Pumping lets the resulting size and paint events run before a test measures anything.
        slot_->SetSize(frame_->GetClientSize());
        slot_->Layout();
        testsupport::PumpPendingEvents();
        return bar;
    }

    // Sends the event straight to the window's handler, without a real pointer. The default point
    // (5, 5) lies inside the window; passing a point outside it stands for a release outside.
    static void Mouse(wxWindow* window, wxEventType type, wxPoint at = {5, 5}) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(window);
        window->HandleWindowEvent(event);
    }
    static void Click(wxWindow* window) {
        Mouse(window, wxEVT_LEFT_DOWN);
        Mouse(window, wxEVT_LEFT_UP);
    }
    static wxImage Render(wxWindow* window, const std::function<void(wxDC&)>& draw) {
        return RenderToImage(window->GetClientSize(), kBack, draw);
    }
    // Compares only the 3 RGB bytes per pixel, so alpha is ignored. The size check runs first, so
    // std::equal never reads past the end of b.
    static bool SameImage(const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }

    ThemeId theme_ = ThemeId::Light;
    wxFrame* frame_ = nullptr;
    wxPanel* slot_ = nullptr;
    std::map<int, int> commands_;
};

// Sizes on both sides of the cross's limits: s = min(w, h, 20), its arm
// a = clamp(s - 6, 8, 10), half = a / 2, centre of the centred s-square.
TEST_F(MessageBarWindow, CloseBoxDrawsTheCrossInItsStateColour) {
    // Worked example for 30x24: s = min(30, 24, 20) = 20, giving offsets of 5 and 2 for the
    // centred square. The centre is offset + (20 - 1) / 2, which is 14 and 11. The arm is a =
    // clamp(14, 8, 10) = 10, so half = 5.
    struct Case {
        int width, height;
        int cx, cy, half;
    } cases[] = {
        {13, 13, 6, 6, 4},   // a = 7, raised to 8
        {14, 14, 6, 6, 4},   // a = 8
        {16, 16, 7, 7, 5},   // a = 10
        {17, 17, 8, 8, 5},   // a = 11, lowered to 10
        {30, 24, 14, 11, 5}, // s limited to 20
    };
    constexpr COLORREF kNormal = 0x897A6B, kHot = 0x33291F, kBar = 0xF7F5F3;
    auto* box = new CMessageBarCloseBox(frame_, wxID_ANY, "Hide");
    box->SetColours(kBar, kNormal, kHot);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        box->SetSize(c.width, c.height);
        // State 0 is normal, 1 is hot and 2 is pressed; pressed uses the hot ink too.
        for (int state = 0; state < 3; ++state) {
            box->SetHot(state == 1);
            box->SetPressed(state == 2);
            const COLORREF ink = state == 0 ? kNormal : kHot;
            const wxImage image = Render(box, [&](wxDC& dc) { box->DrawTo(dc); });
            // Both diagonals through the centre, 2 pixels wide, in the state's colour.
            for (int k = -c.half + 1; k <= c.half - 2; ++k) {
                EXPECT_EQ(PixelAt(image, c.cx + k, c.cy + k), ink) << "main diagonal " << k;
                EXPECT_EQ(PixelAt(image, c.cx + k, c.cy - 1 - k), ink) << "other diagonal " << k;
            }
            // Off the lines and beyond their ends: the bar's background.
            EXPECT_EQ(PixelAt(image, c.cx, c.cy - c.half), kBar);
            EXPECT_EQ(PixelAt(image, c.cx - c.half, c.cy), kBar);
            // One pixel past the end of the main diagonal.
            EXPECT_EQ(PixelAt(image, c.cx + c.half + 1, c.cy + c.half + 1), kBar);
            EXPECT_EQ(PixelAt(image, 0, 0), kBar);
            // The other state's colour appears nowhere, so each state draws with exactly one ink.
            EXPECT_FALSE(testsupport::AreaHasColor(image, wxRect(image.GetSize()), state == 0 ? kHot : kNormal));
        }
    }
}

TEST_F(MessageBarWindow, PrimaryButtonFaceByStateAndItsCaption) {
    // Only the download entry is marked true in its last field, and it is the one IsPrimaryButton
    // reports below. The close entry has no caption, only the tooltip text.
    CThemedMessageBar* bar =
        Show(MessageBarKind::Update, {{kMessageBarDownloadId, "R&D", "", true}, {kMessageBarCloseId, "", "Hide", false}});
    ASSERT_NE(bar, nullptr);
    auto* button = dynamic_cast<CThemedButton*>(bar->Button(kMessageBarDownloadId));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(bar->IsPrimaryButton(kMessageBarDownloadId));
    EXPECT_FALSE(bar->IsPrimaryButton(kMessageBarCloseId));

    const auto drawn = [&] { return Render(button, [&](wxDC& dc) { button->DrawTo(dc); }); };
    // In every state, both corners show the frame colour, the pixel just inside shows the state's
    // fill, and some white caption pixels are present.
    const auto expectFace = [&](COLORREF fill) {
        const wxImage image = drawn();
        EXPECT_EQ(PixelAt(image, 0, 0), 0x97623Au);  // the frame
        EXPECT_EQ(PixelAt(image, image.GetWidth() - 1, image.GetHeight() - 1), 0x97623Au);
        EXPECT_EQ(PixelAt(image, 1, 1), fill);
        EXPECT_TRUE(testsupport::AreaHasColor(image, wxRect(image.GetSize()), 0xFFFFFF));  // the caption
    };
    expectFace(0xB57A4C);
    // Entering and then moving over the button gives the hot face; a press gives the pressed face.
    Mouse(button, wxEVT_ENTER_WINDOW);
    Mouse(button, wxEVT_MOTION);
    expectFace(0xC0875A);
    Mouse(button, wxEVT_LEFT_DOWN);
    expectFace(0x97623A);
    // The release at (-50, -50) falls outside the button, so commands_ stays empty even though the
    // press happened inside it.
    Mouse(button, wxEVT_LEFT_UP, {-50, -50});  // released outside: no command
    EXPECT_TRUE(commands_.empty());

    // The "&" is shown as it is; a caption that fits is shown whole.
    wxClientDC dc(button);
    dc.SetFont(button->GetFont());
    EXPECT_EQ(button->DisplayedLabel(dc), "R&D");
    // A caption too long for the button ends with an ellipsis and fits it.
    button->SetLabel(wxControl::EscapeMnemonics("Install the local root certificate for every browser & app"));
    button->SetSize(110, 24);
    const wxString shown = button->DisplayedLabel(dc);
    EXPECT_TRUE(shown.EndsWith("...")) << shown;
    // The width is measured with the same DC and the button's font that DisplayedLabel used.
    EXPECT_LE(dc.GetTextExtent(shown).x, 110);
    const wxImage image = drawn();
    // Whatever is drawn apart from the normal fill must lie within columns 0 to 109 of the
    // 110-pixel-wide button.
    const wxRect ink = testsupport::InkBounds(image, 0xB57A4C);
    EXPECT_GE(ink.GetLeft(), 0);
    EXPECT_LE(ink.GetRight(), 109);
}

// For each kind, a bar built in Light and switched to Dark must match, pixel for pixel, a bar
// built in Dark.
TEST_F(MessageBarWindow, ThemeChangeRecoloursLikeABarMadeInThatTheme) {
    for (const MessageBarKind kind : {MessageBarKind::InstallSsl, MessageBarKind::JavaSsl, MessageBarKind::Update}) {
        // Reset on every pass, because the previous kind left theme_ at Dark.
        theme_ = ThemeId::Light;
        CThemedMessageBar* changed = Show(kind);
        ASSERT_NE(changed, nullptr);
        EXPECT_GE(changed->GetSize().y, kMessageBarMinHeight);
        EXPECT_EQ(changed->Markup(), GetMessageBarMarkup(kind, ThemeId::Light));
        // theme_ must change before ApplyTheme, since the bar learns its theme only through the
        // Show callback.
        theme_ = ThemeId::Dark;
        changed->ApplyTheme();
        EXPECT_EQ(changed->Markup(), GetMessageBarMarkup(kind, ThemeId::Dark));
        CThemedMessageBar* fresh = Show(kind);
        ASSERT_NE(fresh, nullptr);
        // The pixel comparison below would be meaningless if the sizes differ, so a size mismatch
        // stops the test.
        ASSERT_EQ(changed->GetSize(), fresh->GetSize());

        const wxImage changedBar = Render(changed, [&](wxDC& dc) { changed->DrawTo(dc); });
        EXPECT_TRUE(SameImage(changedBar, Render(fresh, [&](wxDC& dc) { fresh->DrawTo(dc); })));
        EXPECT_EQ(PixelAt(changedBar, 0, 0), 0x40342Du);  // the border
        EXPECT_EQ(PixelAt(changedBar, 1, 1), 0x312620u);  // the background
        // The title in its markup colour.
        EXPECT_TRUE(testsupport::AreaHasColor(changedBar, wxRect(changedBar.GetSize()), MakeColorRef(0xE6, 0xED, 0xF5)));
        // Checks the kind's first default button and the close box.
        for (const int id : {GetMessageBarButtons(kind)[0].id, kMessageBarCloseId}) {
            auto* a = changed->Button(id);
            auto* b = fresh->Button(id);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            // The DrawTo to call is chosen by the window's dynamic type; a window of neither type
            // draws nothing, leaving the kBack fill.
            const auto draw = [](wxWindow* w) {
                return [w](wxDC& dc) {
                    if (auto* close = dynamic_cast<CMessageBarCloseBox*>(w)) close->DrawTo(dc);
                    if (auto* themed = dynamic_cast<CThemedButton*>(w)) themed->DrawTo(dc);
                };
            };
            EXPECT_TRUE(SameImage(Render(a, draw(a)), Render(b, draw(b)))) << id;
        }
        // Both bars are removed and pending events pumped, so the next kind starts with an empty
        // slot.
        changed->Destroy();
        fresh->Destroy();
        testsupport::PumpPendingEvents();
    }
}

TEST_F(MessageBarWindow, ButtonsRaiseTheirCommandsAndTheCloseBoxHides) {
    CThemedMessageBar* bar = Show(MessageBarKind::JavaSsl);
    ASSERT_NE(bar, nullptr);
    int closed = 0;
    bar->SetOnClosed([&] { ++closed; });
    // A full click inside the help button raises its command exactly once.
    Click(bar->Button(kMessageBarJavaHelpId));
    EXPECT_EQ(commands_, (std::map<int, int>{{kMessageBarJavaHelpId, 1}}));
    // The bar still reports the help button as pressed after the release.
    EXPECT_EQ(bar->PressedButton(), kMessageBarJavaHelpId);

    // A press on the close box makes it the pressed one; a press on another
    // button releases it.
    auto* close = dynamic_cast<CMessageBarCloseBox*>(bar->Button(kMessageBarCloseId));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->GetToolTipText().empty());
    Mouse(close, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(close->IsPressed());
    EXPECT_EQ(bar->PressedButton(), kMessageBarCloseId);
    wxWindow* help = bar->Button(kMessageBarJavaHelpId);
    Mouse(help, wxEVT_LEFT_DOWN);
    EXPECT_FALSE(close->IsPressed());
    EXPECT_EQ(bar->PressedButton(), kMessageBarJavaHelpId);
    // This release lands outside the help button, so its count stays at 1.
    Mouse(help, wxEVT_LEFT_UP, {-50, -50});
    EXPECT_EQ(commands_[kMessageBarJavaHelpId], 1);

    // The release inside the close box closes the bar.
    Mouse(close, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(close->IsPressed());
    EXPECT_EQ(bar->PressedButton(), kMessageBarCloseId);
    // Releasing inside the close box hides the bar and runs the SetOnClosed callback once. It
    // raises no menu command, which the size check on commands_ below confirms.
    Mouse(close, wxEVT_LEFT_UP);
    EXPECT_FALSE(close->IsPressed());
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(commands_.size(), 1u);  // the close box raises no command
}

}  // namespace
