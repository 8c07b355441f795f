/*
 * Checks CThemedButton's face colours for each theme and state, its default-item border, its text
 * colour, and which mouse and key sequences produce a click. ThemedButtonTest creates buttons on
 * the fixture's panel and counts wxEVT_BUTTON events carrying kId. It feeds synthetic mouse and
 * key events straight to the button through HandleWindowEvent. It renders the button with DrawTo
 * over kParentBack so single pixels can be compared. The face test walks the kFaceCases table,
 * creating and destroying one button per row.
 */
#include <gtest/gtest.h>

#include "widgets/themed_button.h"
#include "theme_fixture.h"

using namespace velmora::ui;
using namespace velmora::platform;

using testsupport::PixelAt;
using testsupport::RenderToImage;

namespace {

class ThemedButtonTest : public ThemeFixture {
protected:
    static constexpr int kId = 4711;
    const wxSize kSize{80, 30};

    // Each call binds another counter on the shared panel. The click-counting tests create only
    // one button, so each click is counted once.
    CThemedButton* MakeButton(const wxString& label = wxString()) {
        auto* button = new CThemedButton(panel_, kId, label, wxPoint(10, 10), kSize);
        button->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
        panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            if (e.GetId() == kId) ++clicks_;
        });
        return button;
    }

    // The event goes to the button's handlers with the given position as is, so a point such as
    // (200, 5) lies outside the 80x30 button.
    void Mouse(CThemedButton* button, wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    // Only m_keyCode is set, so the event carries no modifier keys.
    void Key(CThemedButton* button, wxEventType type, int code) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    // Any pixel that DrawTo leaves unpainted keeps kParentBack, which the idle icon cases rely on.
    wxImage Render(CThemedButton* button) {
        return RenderToImage(button->GetClientSize(), kParentBack,
                             [button](wxDC& dc) { button->DrawTo(dc); });
    }

    // Incremented only by the handlers that MakeButton binds, and only for events whose id is kId.
    int clicks_ = 0;
};

enum class State { Idle, Hot, Pushed, Checked, Disabled };

// When drawn is false the face must leave the background untouched, and fill and frame are unused
// zeros.
struct FaceCase {
    const char* name;
    ThemeId theme;
    bool icon;
    State state;
    bool drawn;
    COLORREF fill, frame;
};

const FaceCase kFaceCases[] = {
    {"plain dark idle", ThemeId::Dark, false, State::Idle, true, 0x252525, 0x555555},
    {"plain dark hot", ThemeId::Dark, false, State::Hot, true, 0x404040, 0x565656},
    {"plain dark pushed", ThemeId::Dark, false, State::Pushed, true, 0x2F2F2F, 0x686868},
    {"plain dark checked", ThemeId::Dark, false, State::Checked, true, 0x2F2F2F, 0x686868},
    {"plain dark disabled", ThemeId::Dark, false, State::Disabled, true, 0x252525, 0x555555},
    {"plain light idle", ThemeId::Light, false, State::Idle, true, 0xFDFDFD, 0xABABAB},
    {"plain light hot", ThemeId::Light, false, State::Hot, true, 0xFBF1E5, 0xE8B27A},
    {"plain light pushed", ThemeId::Light, false, State::Pushed, true, 0xF7E4CC, 0xD69A56},
    {"plain light checked", ThemeId::Light, false, State::Checked, true, 0xF7E4CC, 0xD69A56},
    {"plain light disabled", ThemeId::Light, false, State::Disabled, true, 0xF4F4F4, 0xCCCCCC},
    {"plain odd idle", static_cast<ThemeId>(5), false, State::Idle, true, 0xFDFDFD, 0xABABAB},
    {"icon light idle", ThemeId::Light, true, State::Idle, false, 0, 0},
    {"icon light hot", ThemeId::Light, true, State::Hot, true, 0xFFF6F0, 0xEFDAC9},
    {"icon light pushed", ThemeId::Light, true, State::Pushed, true, 0xFCF0E7, 0xEACFB8},
    {"icon light checked", ThemeId::Light, true, State::Checked, true, 0xFCF0E7, 0xEACFB8},
    {"icon light disabled", ThemeId::Light, true, State::Disabled, false, 0, 0},
    {"icon dark idle", ThemeId::Dark, true, State::Idle, false, 0, 0},
    {"icon dark hot", ThemeId::Dark, true, State::Hot, true, 0x303030, 0x464646},
    {"icon dark pushed", ThemeId::Dark, true, State::Pushed, true, 0x3A3A3A, 0x535353},
    {"icon dark checked", ThemeId::Dark, true, State::Checked, true, 0x3A3A3A, 0x535353},
    {"icon odd hot", static_cast<ThemeId>(5), true, State::Hot, true, 0xFFF6F0, 0xEFDAC9},
};

TEST_F(ThemedButtonTest, EachPaletteInEachStateDrawsItsFillAndFrame) {
    for (const auto& c : kFaceCases) {
        SCOPED_TRACE(c.name);
        SetTheme(c.theme);
        CThemedButton* button = MakeButton();
        if (c.icon) ApplyThemedIconButtonTheme(button);
        else ApplyThemedButtonTheme(button);
        switch (c.state) {
        case State::Idle: break;
        // Hot is reached by an enter-window event at (5, 5).
        case State::Hot: Mouse(button, wxEVT_ENTER_WINDOW, {5, 5}); break;
        case State::Pushed: Mouse(button, wxEVT_LEFT_DOWN, {5, 5}); break;
        case State::Checked: button->SetChecked(true); break;
        // The pointer enters before the button is disabled, so this case checks that the disabled
        // colours win over hover.
        case State::Disabled:
            Mouse(button, wxEVT_ENTER_WINDOW, {5, 5});
            button->Disable();
            break;
        }
        const wxImage image = Render(button);
        if (!c.drawn) {
            EXPECT_EQ(testsupport::InkBounds(image, kParentBack), wxRect()) << "idle face drew something";
        } else {
            // The frame is sampled at the corners and two edge midpoints, e.g. (79, 0) and (0, 15)
            // for 80x30. The fill is sampled at (1, 1), (78, 28) and (40, 15), so the frame must
            // be one pixel thick at the corners.
            const int w = kSize.x, h = kSize.y;
            for (const wxPoint& p : {wxPoint(0, 0), wxPoint(w - 1, 0), wxPoint(0, h - 1),
                                     wxPoint(w - 1, h - 1), wxPoint(w / 2, 0), wxPoint(0, h / 2)})
                EXPECT_EQ(PixelAt(image, p.x, p.y), c.frame) << p.x << "," << p.y;
            for (const wxPoint& p : {wxPoint(1, 1), wxPoint(w - 2, h - 2), wxPoint(w / 2, h / 2)})
                EXPECT_EQ(PixelAt(image, p.x, p.y), c.fill) << p.x << "," << p.y;
        }
        // Releasing at (200, 200), outside the button, ends the press without a click before the
        // button is destroyed.
        if (c.state == State::Pushed) Mouse(button, wxEVT_LEFT_UP, {200, 200});
        // Each row then starts from a new button with fresh state.
        button->Destroy();
    }
}

// Making the button the default item changes the corner pixel. Clearing the default brings back
// the plain light idle frame colour from the table.
TEST_F(ThemedButtonTest, DefaultButtonShowsTheDefaultBorder) {
    SetTheme(ThemeId::Light);
    CThemedButton* button = MakeButton();
    frame_->SetDefaultItem(button);
    EXPECT_EQ(PixelAt(Render(button), 0, 0), 0xD77800u);
    frame_->SetDefaultItem(nullptr);
    EXPECT_EQ(PixelAt(Render(button), 0, 0), 0xABABABu);
}

// An explicit colour wins only while the button is enabled. A disabled button uses a per-theme
// grey even if a colour is set. Icon buttons follow the same rule as plain ones. The row built
// from the raw value 5 expects the Light colour.
TEST_F(ThemedButtonTest, TextColourFollowsTheRule) {
    struct Case {
        ThemeId theme;
        bool icon;
        std::optional<COLORREF> explicitColor;
        bool enabled;
        COLORREF expected;
    } const cases[] = {
        {ThemeId::Dark, false, std::nullopt, true, 0xD0D0D0},
        {ThemeId::Light, false, std::nullopt, true, 0x0C0C0C},
        {static_cast<ThemeId>(5), false, std::nullopt, true, 0x0C0C0C},
        {ThemeId::Dark, false, 0x0000FF, true, 0x0000FF},
        {ThemeId::Light, false, 0x00FF00, true, 0x00FF00},
        {ThemeId::Dark, false, std::nullopt, false, 0x808080},
        {ThemeId::Dark, false, 0x0000FF, false, 0x808080},
        {ThemeId::Light, false, std::nullopt, false, 0x8C8C8C},
        {ThemeId::Dark, true, std::nullopt, true, 0xD0D0D0},
        {ThemeId::Light, true, 0x0000FF, true, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.theme) << (c.icon ? " icon" : " plain")
                                        << (c.enabled ? "" : " disabled"));
        SetTheme(c.theme);
        // Full blocks give pixels that the glyph covers completely.
        CThemedButton* button = MakeButton(wxString::FromUTF8("\u2588\u2588\u2588"));
        if (c.icon) ApplyThemedIconButtonTheme(button);
        else ApplyThemedButtonTheme(button);
        button->SetTextColor(c.explicitColor);
        button->Enable(c.enabled);
        // The centre (40, 15) is expected to land inside the label's middle block.
        EXPECT_EQ(PixelAt(Render(button), kSize.x / 2, kSize.y / 2), c.expected);
        button->Destroy();
    }
}

TEST_F(ThemedButtonTest, ClicksSpaceAndEnterEachSendOneEvent) {
    CThemedButton* button = MakeButton("OK");

    Mouse(button, wxEVT_LEFT_DOWN, {5, 5});
    EXPECT_TRUE(button->IsPushed());
    Mouse(button, wxEVT_LEFT_UP, {6, 6});
    EXPECT_FALSE(button->IsPushed());
    EXPECT_EQ(clicks_, 1);

    // Space pushes the button on key down but clicks only on key up. A repeated key down while the
    // key is held adds nothing.
    Key(button, wxEVT_KEY_DOWN, WXK_SPACE);
    EXPECT_TRUE(button->IsPushed());
    Key(button, wxEVT_KEY_DOWN, WXK_SPACE);  // auto-repeat while held
    EXPECT_EQ(clicks_, 1);
    Key(button, wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_EQ(clicks_, 2);

    // Return and numpad Enter each click on key down alone, with no key up needed.
    Key(button, wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(clicks_, 3);
    Key(button, wxEVT_KEY_DOWN, WXK_NUMPAD_ENTER);
    EXPECT_EQ(clicks_, 4);
}

TEST_F(ThemedButtonTest, ReleaseOutsideOrDisabledSendsNothing) {
    CThemedButton* button = MakeButton("OK");

    Mouse(button, wxEVT_LEFT_DOWN, {5, 5});
    // Moving outside while held shows the button released. Moving back inside shows it pushed
    // again. A release outside still gives no click.
    Mouse(button, wxEVT_MOTION, {200, 5});
    EXPECT_FALSE(button->IsPushed());  // shown released while the mouse is outside
    Mouse(button, wxEVT_MOTION, {6, 5});
    EXPECT_TRUE(button->IsPushed());
    Mouse(button, wxEVT_LEFT_UP, {200, 5});
    EXPECT_EQ(clicks_, 0);

    // While disabled, neither mouse, Space nor Return produce a click.
    button->Disable();
    Mouse(button, wxEVT_LEFT_DOWN, {5, 5});
    Mouse(button, wxEVT_LEFT_UP, {5, 5});
    Key(button, wxEVT_KEY_DOWN, WXK_SPACE);
    Key(button, wxEVT_KEY_UP, WXK_SPACE);
    Key(button, wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(clicks_, 0);

    // Disabling while held cancels the press.
    button->Enable();
    // Disabling between press and release drops the press, so the later release inside still
    // counts nothing.
    Mouse(button, wxEVT_LEFT_DOWN, {5, 5});
    button->Disable();
    button->Enable();
    Mouse(button, wxEVT_LEFT_UP, {5, 5});
    EXPECT_EQ(clicks_, 0);
}

}  // namespace
