// The docking colours follow the theme; every pane shows once.
#include <wx/aui/aui.h>

#include "docking_window.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_tab_art.h"
#include "widgets/wx_color.h"

using namespace velmora::ui;
using namespace velmora::platform;

namespace {

using P = PaneId;
using testsupport::PixelAt;

// Three pixels read back from what the dock art draws: the caption's top and bottom rows near its
// right end, and the middle of a background patch, so a caption drawn with two colours shows as
// two values.
struct DockColors {
    COLORREF captionTop, captionBottom, back;
};

// Renders a caption and a background with the layer manager's current art provider into images
// pre-filled with 0x00FF00, then samples them. A pixel still holding that fill would mean the art
// drew nothing there. The caption is sampled at x 290 of its 300 pixels, on rows 0 and 20, the
// first and last of its 21.
DockColors Drawn(DockingWindow& w) {
    wxAuiDockArt* art = w.layer->Manager().GetArtProvider();
    wxAuiPaneInfo pane;  // an inactive pane: no pane is ever active here
    pane.Caption("Caption");
    const wxImage caption = testsupport::RenderToImage(wxSize(300, 21), 0x00FF00, [&](wxDC& dc) {
        art->DrawCaption(dc, w.frame, "Caption", wxRect(0, 0, 300, 21), pane);
    });
    const wxImage background = testsupport::RenderToImage(wxSize(10, 10), 0x00FF00, [&](wxDC& dc) {
        art->DrawBackground(dc, w.frame, wxHORIZONTAL, wxRect(0, 0, 10, 10));
    });
    return {PixelAt(caption, 290, 0), PixelAt(caption, 290, 20), PixelAt(background, 5, 5)};
}

// The colours a group's tab strip draws with: normal, selected and text.
std::vector<COLORREF> TabColors(const TabColorSet& set) {
    // Lists six fields in a fixed order, accent and border among them, so two sets compare with
    // one EXPECT_EQ.
    return {set.normal, set.selected, set.accent, set.textNormal, set.textSelected, set.border};
}
// Gives an empty vector when the pane is in no tab group or the group's art is not a
// CThemedTabArt, so such a group fails the comparison instead of crashing.
std::vector<COLORREF> TabColors(DockingWindow& w, PaneId member) {
    wxAuiNotebook* notebook = w.layer->TabGroupOf(member);
    auto* art = notebook ? dynamic_cast<CThemedTabArt*>(notebook->GetArtProvider()) : nullptr;
    return art ? TabColors(art->GetColorSet()) : std::vector<COLORREF>{};
}

// For each theme, checks what is drawn in captions and backgrounds, an existing tab group, the
// content window's background, and a tab group made after the switch.
TEST_F(DockingGuiTest, DockThemeColoursCaptionsBackgroundsAndTabs) {
    Start();
    DockingWindow& w = *win_;
    // The checks below need Structure inside a tab group; otherwise TabColors returns an empty
    // vector and the comparison fails.
    w.panes->ApplyLayoutPreset(1, false);
    struct Case {
        ThemeId theme;
        COLORREF captionTop, captionBottom, back;
        TabColorSet tabs;
    } const cases[] = {
        {ThemeId::Dark, 0x37291F, 0x271811, 0x252525, DarkTabColorSet()},
        {ThemeId::Light, 0x554133, 0x3B291E, 0xFFFFFF, LightTabColorSet()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        // The theme is stored through cache_ before the layer applies it, and the case stops if
        // storing fails.
        ASSERT_TRUE(cache_.StoreTheme(c.theme));
        w.layer->ApplyDockTheme(c.theme);
        const DockColors drawn = Drawn(w);
        EXPECT_EQ(drawn.captionTop, c.captionTop);
        EXPECT_EQ(drawn.captionBottom, c.captionBottom);
        EXPECT_EQ(drawn.back, c.back);
        EXPECT_EQ(TabColors(w, P::Structure), TabColors(c.tabs));
        EXPECT_EQ(w.layer->ContentWindow(P::Structure)->GetBackgroundColour(),
                  ToWxColour(ThemedDialogBackColor(c.theme)));
        // A group made afterwards takes the theme too.
        w.layer->AttachAsTab(P::ResponseView, P::RequestView);
        // RequestView and ResponseView were just joined into a new group, which must carry the
        // same colours as the group that existed before the switch.
        EXPECT_EQ(TabColors(w, P::RequestView), TabColors(c.tabs));
        // Docking ResponseView below RequestView splits the pair again, so the next theme's pass
        // forms the group anew.
        w.layer->DockBeside(P::ResponseView, P::RequestView, DockSide::Bottom);
    }

    // Another value changes nothing.
    w.layer->ApplyDockTheme(static_cast<ThemeId>(5));
    // Value 5 matches neither case, so the light caption, background and tab colours read here
    // show that the last applied theme, Light, stays in place.
    const DockColors odd = Drawn(w);
    EXPECT_EQ(odd.captionTop, 0x554133u);
    EXPECT_EQ(odd.back, 0xFFFFFFu);
    EXPECT_EQ(TabColors(w, P::Structure), TabColors(LightTabColorSet()));
}

// For each pane in the table, opens it (tool panes through ReopenPane, the others through Show),
// brings it forward, waits until it is displayed, then checks that its content window is on screen
// with a non-empty client area.
TEST_F(DockingGuiTest, EveryPaneShowsOnce) {
    Start();
    DockingWindow& w = *win_;
    for (const DockPaneSpec& spec : DockingPaneTable()) {
        SCOPED_TRACE(ToInt(spec.id));
        if (IsToolPaneId(spec.id)) w.panes->ReopenPane(ToInt(spec.id));
        else w.layer->Show(spec.id);
        w.layer->BringToFront(spec.id);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return w.Displayed(spec.id); }));
        ASSERT_NE(w.layer->ContentWindow(spec.id), nullptr);
        EXPECT_TRUE(w.layer->ContentWindow(spec.id)->IsShownOnScreen());
        EXPECT_GT(w.ClientRect(spec.id).width, 0);
        EXPECT_GT(w.ClientRect(spec.id).height, 0);
    }
    // Made counts content creations per pane; 1 for each pane after all were shown means no
    // content was built twice.
    for (PaneId id : kAllPaneIds) EXPECT_EQ(w.Made(id), 1) << ToInt(id);
    // Switching presets afterwards must not build any content again; only the set of displayed
    // panes changes.
    w.panes->ApplyLayoutPreset(1, true);
    w.panes->ApplyLayoutPreset(0, false);
    w.Pump();
    // Preset 0 displays exactly these three panes.
    EXPECT_EQ(w.DisplayedPanes(), (std::set<PaneId>{P::LeftActionPane, P::RequestView, P::ResponseView}));
    for (PaneId id : kAllPaneIds) EXPECT_EQ(w.Made(id), 1) << ToInt(id);
}

}  // namespace
