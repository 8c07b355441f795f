/*
 * Tests CThemedStatic painting and input. The fixture gives panel_ a known text colour, font and
 * kParentBack. Render draws a label through DrawTo onto black, so pixels the static failed to
 * paint would read black rather than the parent's colour. The cases cover text colour per theme
 * and enabled state, alignment with vertical centring, ampersand handling, repaint on enable, and
 * click events.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "widgets/themed_static.h"
#include "widgets/wx_color.h"
#include "theme_fixture.h"

using namespace velmora::ui;
using namespace velmora::platform;

using testsupport::InkBounds;
using testsupport::PixelAt;

namespace {

const wxString kBlocks = wxString::FromUTF8("\u2588\u2588\u2588");
// Enabled text is expected to take this colour from the parent.
constexpr COLORREF kParentText = 0x00AA00;

class ThemedStaticTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        panel_->SetForegroundColour(ToWxColour(kParentText));
        panel_->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
    }

    CThemedStatic* MakeStatic(const wxString& label, long style = 0, wxSize size = wxSize(200, 40)) {
        return new CThemedStatic(panel_, wxID_ANY, label, wxPoint(0, 0), size, style);
    }

    // Rendered over a colour the static must paint over.
    static wxImage Render(CThemedStatic* label) {
        return testsupport::RenderToImage(label->GetClientSize(), 0x000000,
                                          [label](wxDC& dc) { label->DrawTo(dc); });
    }
};

TEST_F(ThemedStaticTest, TextColourEnabledAndDisabledPerTheme) {
    struct Case {
        ThemeId theme;
        bool enabled;
        COLORREF expected;
    } const cases[] = {
        {ThemeId::Dark, false, 0x8A8A8A}, {ThemeId::Light, false, 0x707070},
        {kOdd, false, 0x707070},          {ThemeId::Dark, true, kParentText},
        {ThemeId::Light, true, kParentText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.theme) << (c.enabled ? " enabled" : " disabled"));
        SetTheme(c.theme);
        // A centred label in a 200x40 box puts its ink over the pixel (100,20) that is sampled.
        CThemedStatic* label = MakeStatic(kBlocks, wxALIGN_CENTRE_HORIZONTAL);
        label->Enable(c.enabled);
        const wxImage image = Render(label);
        EXPECT_EQ(PixelAt(image, 100, 20), c.expected);
        // The corner must show the parent's background, not the black under the render.
        EXPECT_EQ(PixelAt(image, 0, 0), kParentBack);  // the parent's background
        label->Destroy();
    }
}

TEST_F(ThemedStaticTest, AlignmentsWithVerticalCentring) {
    struct Case {
        const char* name;
        long style;
    } const cases[] = {{"left", 0}, {"centre", wxALIGN_CENTRE_HORIZONTAL}, {"right", wxALIGN_RIGHT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CThemedStatic* label = MakeStatic(kBlocks, c.style);
        // InkBounds is the box around every pixel that differs from kParentBack.
        const wxRect ink = InkBounds(Render(label), kParentBack);
        ASSERT_FALSE(ink.IsEmpty());
        const int centreX = ink.x + ink.width / 2;
        if (c.style == 0) {
            // Left-aligned ink may start at most 1 pixel in.
            EXPECT_LE(ink.x, 1);
        } else if (c.style == wxALIGN_RIGHT) {
            // The client width is 200, so the last column is 199. Right-aligned ink must reach 198
            // or beyond.
            EXPECT_GE(ink.GetRight(), 198);
        } else {
            EXPECT_LE(std::abs(centreX - 100), 2);
        }
        // The ink must be much narrower than the box, so the three alignments give different
        // positions.
        EXPECT_LT(ink.width, 150);
        // For every alignment the ink's vertical middle must be within 3 pixels of row 20.
        EXPECT_LE(std::abs(ink.y + ink.height / 2 - 20), 3) << "ink rows " << ink.y << ".." << ink.GetBottom();
        label->Destroy();
    }
}

TEST_F(ThemedStaticTest, AmpersandIsLiteralWithNoPrefix) {
    CThemedStatic* literal = MakeStatic("A&B", CThemedStatic::kNoPrefix);
    // With no style, "&&" shows as one '&' and a single '&' is dropped, so the mnemonic label
    // shows "AB".
    CThemedStatic* escaped = MakeStatic("A&&B");
    CThemedStatic* mnemonic = MakeStatic("A&B");
    EXPECT_EQ(literal->DisplayedText(), "A&B");
    EXPECT_EQ(escaped->DisplayedText(), "A&B");
    EXPECT_EQ(mnemonic->DisplayedText(), "AB");
    const wxImage literalImage = Render(literal);
    const wxImage escapedImage = Render(escaped);
    EXPECT_EQ(InkBounds(literalImage, kParentBack), InkBounds(escapedImage, kParentBack));
    // The literal label also draws the '&', so its ink is wider.
    EXPECT_GT(InkBounds(literalImage, kParentBack).width, InkBounds(Render(mnemonic), kParentBack).width);
}

TEST_F(ThemedStaticTest, EnablingAndDisablingRepaint) {
    CThemedStatic* label = MakeStatic("Label");
    int paints = 0;
    bool paintedEnabled = true;
    label->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        paintedEnabled = label->IsEnabled();
        e.Skip();
    });
    // Waits for the first paint before toggling, so that paint is not counted.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&paints] { return paints > 0; }));
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        testsupport::PumpPendingEvents();
        paints = 0;
        label->Enable(enable);
        // The paint must come after Enable and must see the new state, which paintedEnabled
        // checks.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return paints > 0 && paintedEnabled == enable; }));
    }
}

TEST_F(ThemedStaticTest, ClickableStaticSendsAClick) {
    int clicks = 0;
    panel_->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; });
    CThemedStatic* link = MakeStatic("link", CThemedStatic::kClickable);
    CThemedStatic* plain = MakeStatic("plain");
    // Both labels get a down and an up, but only the clickable one sends wxEVT_BUTTON, so the
    // total is 1.
    for (CThemedStatic* label : {link, plain}) {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(3, 3));
            event.SetEventObject(label);
            label->HandleWindowEvent(event);
        }
    }
    EXPECT_EQ(clicks, 1);
}

}  // namespace
