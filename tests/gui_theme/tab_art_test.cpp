/*
 * Checks CThemedTabArt by drawing a strip of four tabs into an image and sampling pixels, and
 * checks InstallThemedTabPaintManager on real wxAuiNotebooks. DrawStrip paints the background,
 * then one tab per state starting at the indent, placing each tab at the previous tab's extent and
 * keeping the rect DrawTab returns. Expected pixel positions come from those rects, the strip
 * height and the per-dpi border, accent and inset sizes in the case table. The colours come from
 * LightTabColorSet or DarkTabColorSet.
 */
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/stattext.h>

#include <vector>

#include "widgets/themed_tab_art.h"
#include "theme_fixture.h"

using namespace velmora::ui;
using namespace velmora::platform;

using testsupport::PixelAt;

namespace {

class ThemedTabArtTest : public ThemeFixture {
protected:
    struct Strip {
        wxImage image;
        std::vector<wxRect> tabs;  // normal, hot, selected, selected and hot
    };

    Strip DrawStrip(CThemedTabArt& art, int height) {
        Strip strip;
        const wxSize size(500, height);
        strip.image = testsupport::RenderToImage(size, 0x000000, [&](wxDC& dc) {
            dc.SetFont(frame_->GetFont());
            art.DrawBackground(dc, frame_, wxRect(size));
            // Tabs start at the art's indent, and each tab's extent moves x to the next tab.
            int x = art.GetIndentSize();
            const bool states[4][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
            for (const auto& state : states) {
                wxAuiNotebookPage page;
                // A page with no window. Only the caption, active and hover fields drive the
                // drawing.
                page.window = nullptr;
                page.caption = "Tab";
                page.active = state[0];
                page.hover = state[1];
                wxRect tab, button;
                int extent = 0;
                // The close button is hidden, so extent is the tab itself.
                art.DrawTab(dc, frame_, page, wxRect(x, 0, size.x - x, height),
                            wxAUI_BUTTON_STATE_HIDDEN, &tab, &button, &extent);
                strip.tabs.push_back(tab);
                x += extent;
            }
        });
        return strip;
    }
};

TEST_F(ThemedTabArtTest, StatesAccentSeparatorsAndBorderOnThePageSide) {
    struct Case {
        const char* name;
        bool bottom;
        bool dark;
        int dpi;
        int border, accent, separatorInset;  // 1, 2 and 2 pixels at 96 dpi, scaled
    } const cases[] = {
        {"top light", false, false, 96, 1, 2, 2},
        {"bottom light", true, false, 96, 1, 2, 2},
        {"top dark", false, true, 96, 1, 2, 2},
        {"bottom dark", true, true, 96, 1, 2, 2},
        {"top dark 192 dpi", false, true, 192, 2, 4, 4},
        {"bottom light 144 dpi", true, false, 144, 2, 3, 3},
    };
    // At 144 dpi, 1.5 times scaling gives a border of 2 and an accent and inset of 3 in the table.
    const int height = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CThemedTabArt art;
        art.SetFlags(c.bottom ? wxAUI_NB_BOTTOM : wxAUI_NB_TOP);
        art.SetDpi(c.dpi, c.dpi);
        const TabColorSet colors = c.dark ? DarkTabColorSet() : LightTabColorSet();
        art.SetColorSet(colors);
        const Strip strip = DrawStrip(art, height);
        const int border = c.border, accent = c.accent;

        // The strip beyond the tabs: the normal colour, the border on the page side only.
        const int free = 495;
        // The border row is on the page side: the last row for top tabs and row 0 for bottom tabs.
        // x=495 lies past the four tabs.
        const int borderRow = c.bottom ? 0 : height - 1;
        const int farRow = c.bottom ? height - 1 : 0;
        EXPECT_EQ(PixelAt(strip.image, free, borderRow), colors.border);
        // The row just past the border, for example row 28 for top tabs at 96 dpi, must already be
        // the normal fill.
        EXPECT_EQ(PixelAt(strip.image, free, c.bottom ? border : height - 1 - border), colors.normal);
        EXPECT_EQ(PixelAt(strip.image, free, farRow), colors.normal);

        const COLORREF fills[4] = {colors.normal, colors.hot, colors.selected, colors.selectedHot};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const wxRect& tab = strip.tabs[i];
            const bool selected = i >= 2;
            ASSERT_GT(tab.width, 10);
            // The tab leaves the strip's border line showing.
            EXPECT_EQ(tab.height, height - border);
            EXPECT_EQ(PixelAt(strip.image, tab.x + 1, borderRow), colors.border);
            const int middle = tab.y + tab.height / 2;
            EXPECT_EQ(PixelAt(strip.image, tab.x + 1, middle), fills[i]);
            // Accent bar on the edge facing the page, only on the selected tabs.
            const int pageEdge = c.bottom ? tab.y : tab.GetBottom();
            const int inward = c.bottom ? 1 : -1;
            EXPECT_EQ(PixelAt(strip.image, tab.x + tab.width / 2, pageEdge),
                      selected ? colors.accent : fills[i]);
            EXPECT_EQ(PixelAt(strip.image, tab.x + 1, pageEdge + inward * (accent - 1)),
                      selected ? colors.accent : fills[i]);
            EXPECT_EQ(PixelAt(strip.image, tab.x + 1, pageEdge + inward * accent), fills[i]);
            // Separator at the right edge of unselected tabs, inset at both ends.
            EXPECT_EQ(PixelAt(strip.image, tab.GetRight(), middle), selected ? fills[i] : colors.separator);
            if (!selected) {
                // At 96 dpi with an inset of 2, rows tab.y+1 and bottom-1 are fill, and rows
                // tab.y+2 and bottom-2 are already the separator.
                for (int y : {tab.y + c.separatorInset - 1, tab.GetBottom() - c.separatorInset + 1})
                    EXPECT_EQ(PixelAt(strip.image, tab.GetRight(), y), fills[i]) << y;
                for (int y : {tab.y + c.separatorInset, tab.GetBottom() - c.separatorInset})
                    EXPECT_EQ(PixelAt(strip.image, tab.GetRight(), y), colors.separator) << y;
            }
        }
        // The selected tab's caption is drawn in its colour over the fill.
        EXPECT_TRUE(testsupport::AreaHasColor(strip.image, strip.tabs[2], colors.textSelected));
        // The selected tab's caption colour and the normal tab's caption colour must each appear
        // somewhere inside their tab's rect.
        EXPECT_TRUE(testsupport::AreaHasColor(strip.image, strip.tabs[0], colors.textNormal));
    }
}

TEST_F(ThemedTabArtTest, InstallFillsTheColourSetForLightAndDarkOnly) {
    auto* notebook = new wxAuiNotebook(panel_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    notebook->AddPage(new wxStaticText(notebook, wxID_ANY, "one"), "One", true);
    notebook->AddPage(new wxStaticText(notebook, wxID_ANY, "two"), "Two");

    SetTheme(ThemeId::Dark);
    InstallThemedTabPaintManager(notebook);
    // Installing replaces the notebook's art provider with a CThemedTabArt.
    auto* art = dynamic_cast<CThemedTabArt*>(notebook->GetArtProvider());
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetColorSet().normal, DarkTabColorSet().normal);
    // Fixed tabs: no close buttons, moving or splitting.
    const long style = notebook->GetWindowStyleFlag();
    EXPECT_TRUE(style & wxAUI_NB_TOP);
    EXPECT_FALSE(style & (wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_CLOSE_ON_ACTIVE_TAB |
                          wxAUI_NB_MIDDLE_CLICK_CLOSE | wxAUI_NB_SCROLL_BUTTONS));
    // The strip's own copy of the art shares the colours.
    auto* stripArt = dynamic_cast<CThemedTabArt*>(notebook->GetActiveTabCtrl()->GetArtProvider());
    ASSERT_NE(stripArt, nullptr);
    EXPECT_EQ(stripArt->GetColorSet().accent, DarkTabColorSet().accent);

    // Under kOdd the colours stay as the earlier dark install left them. NotLoaded gives the light
    // set.
    struct Step {
        ThemeId theme;
        COLORREF expectedNormal;
    } const steps[] = {
        {kOdd, DarkTabColorSet().normal},      // left as it was
        {ThemeId::Light, LightTabColorSet().normal},
        {ThemeId::NotLoaded, LightTabColorSet().normal},
        {ThemeId::Dark, DarkTabColorSet().normal},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.theme));
        SetTheme(step.theme);
        InstallThemedTabPaintManager(notebook);
        // Reinstalling must keep the same art object and only refresh its colours.
        EXPECT_EQ(notebook->GetArtProvider(), art) << "a second install keeps one art";
        EXPECT_EQ(art->GetColorSet().normal, step.expectedNormal);
        EXPECT_EQ(stripArt->GetColorSet().normal, step.expectedNormal);
    }

    // Tabs at the bottom stay at the bottom.
    auto* bottom = new wxAuiNotebook(panel_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300),
                                     wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE);
    bottom->AddPage(new wxStaticText(bottom, wxID_ANY, "one"), "One", true);
    InstallThemedTabPaintManager(bottom);
    // A bottom notebook stays at the bottom, loses wxAUI_NB_TAB_MOVE and does not gain
    // wxAUI_NB_TOP.
    EXPECT_EQ(bottom->GetWindowStyleFlag() & (wxAUI_NB_BOTTOM | wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE),
              static_cast<long>(wxAUI_NB_BOTTOM));
    InstallThemedTabPaintManager(nullptr);  // nothing happens
}

}  // namespace
