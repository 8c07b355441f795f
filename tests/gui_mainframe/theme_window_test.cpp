// The theme and layout commands in the whole window.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>  // after the manager, which it needs
#include <wx/ribbon/art.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "grid/find_grid_content_dlg.h"
#include "shell/core/layout_preset.h"
#include "shell/core/ribbon_layout.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/active_find_window.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_dialog.h"
#include "widgets/themed_static.h"
#include "widgets/wx_color.h"

using std::chrono::seconds;

namespace {

// The contrast of two colours as the web's accessibility guidelines reckon
// it: 1 for equal colours up to 21 for black on white.
double ContrastRatio(const wxColour& a, const wxColour& b) {
    // Each channel is scaled to 0..1 and linearised, then weighted by its share of perceived
    // brightness, so white gives a luminance of 1 and black 0.
    const auto luminance = [](const wxColour& c) {
        const auto channel = [](unsigned char value) {
            const double v = value / 255.0;
            // Values up to the threshold scale linearly and the rest follow the power curve:
            // channel 10 gives v ≈ 0.0392, just under 0.03928, so 0.0392 / 12.92 ≈ 0.003, while
            // 255 gives ((1 + 0.055) / 1.055)^2.4 = 1.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
    };
    const double x = luminance(a), y = luminance(b);
    // Putting the larger luminance on top makes the argument order irrelevant and the ratio never
    // below 1; the 0.05 offset keeps black finite: white on black is 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// What a theme leaves in the parts it reaches.
struct ThemeColours {
    // Colours read from the theme's own objects (art provider, status bar, dialog) rather than
    // from drawn pixels, so they show what a switch set, not what was painted.
    wxColour ribbonTabRow;
    wxColour ribbonPage;  // behind the command icons
    wxColour statusBar;
    wxColour toolDialog;
    std::string ribbonStyle;
    // The defaulted comparison lets a whole snapshot taken after a switch back be compared field
    // by field with the one taken at the start.
    bool operator==(const ThemeColours&) const = default;
};

// Tests theme and layout commands on a frame built from this fixture's profile and client, reading
// results back from the profile and from the window's parts.
class ThemeWindow : public MainFrameWithThemeCache {
protected:
    void Make() {
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        // Colours() reads the tool dialog, so the Composer pane is opened and its content waited
        // for before any test samples colours.
        frame_->ShowToolPane(ToInt(PaneId::Composer));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->DockLayer()->ContentWindow(PaneId::Composer) != nullptr; }, seconds(30)));
    }
    ThemeColours Colours() const {
        wxRibbonArtProvider* art = frame_->Ribbon()->Bar()->GetArtProvider();
        return {art->GetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_GRADIENT_COLOUR),
                art->GetColour(wxRIBBON_ART_PAGE_BACKGROUND_COLOUR),
                frame_->GetStatusBar()->GetBackgroundColour(),
                frame_->ToolDialog<CHttpSubmitterDlg>()->GetBackgroundColour(),
                std::string(frame_->RibbonStyleName())};
    }
    // Both getters default to -1, so a missing profile value can be told apart from a stored 0.
    int64_t StoredLayout() const { return profile_.GetInt("", kLayoutPresetProfileValue, -1); }
    int64_t ProfileTheme() const { return profile_.GetInt("", kThemeProfileValue, -1); }

};

TEST_F(ThemeWindow, LightDarkLightEndsInTheColoursOfALightStartAndCommand32807ChangesNothing) {
    // The cache is set before the frame exists, so the frame starts in the light theme and this
    // first snapshot is the reference a later switch back must match.
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    Make();
    const ThemeColours light = Colours();
    EXPECT_EQ(light.ribbonStyle, "OFFICE2016WORDWHITE_INI");

    RunCommand(frame_, cmd::ThemeDark);
    // The dark command writes 2 to the profile and updates the cache, both of which are checked.
    EXPECT_EQ(ProfileTheme(), 2);
    EXPECT_EQ(themeCache_.CachedTheme(), ThemeId::Dark);
    const ThemeColours dark = Colours();
    EXPECT_EQ(dark.ribbonStyle, "OFFICE2016WORDBLACK_INI");
    EXPECT_EQ(dark.statusBar, ToWxColour(GetThemeBackColor(ThemeId::Dark)));
    EXPECT_NE(dark.ribbonTabRow, light.ribbonTabRow);
    EXPECT_NE(dark.toolDialog, light.toolDialog);
    // The dark theme's light grey icons stand out against the page behind them.
    const auto brightness = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue(); };
    // The channel sum below 3 * 0x70 means the dark page averages under 0x70 per channel; the
    // light page must average above 0xC0.
    EXPECT_LT(brightness(dark.ribbonPage), 3 * 0x70);
    EXPECT_GT(brightness(light.ribbonPage), 3 * 0xC0);
    // A switch that left the window frozen would stop it from redrawing, so each switch is checked
    // to end thawed.
    EXPECT_FALSE(frame_->IsFrozen());

    RunCommand(frame_, cmd::ThemeUnchanged);
    EXPECT_EQ(ProfileTheme(), 2);
    // The command leaves both the stored value and every sampled colour as they were under the
    // dark theme.
    EXPECT_EQ(Colours(), dark);

    RunCommand(frame_, cmd::ThemeLight);
    EXPECT_EQ(ProfileTheme(), 0);
    // Equality with the first snapshot, style name included, shows nothing of the dark theme stays
    // behind.
    EXPECT_EQ(Colours(), light);
    EXPECT_FALSE(frame_->IsFrozen());
}

// On the dark ribbon a group and a button under the pointer, and a pressed
// button, keep the light captions readable (the scheme shaded them up to light
// grey, under which the captions faded).
TEST_F(ThemeWindow, TheDarkRibbonsHoveredAndPressedPartsKeepTheCaptionsReadable) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Dark));
    Make();
    wxRibbonArtProvider* art = frame_->Ribbon()->Bar()->GetArtProvider();
    const wxColour label = art->GetColour(wxRIBBON_ART_PANEL_LABEL_COLOUR);
    // Hovering a panel keeps the caption colour, so the hover backgrounds below are checked
    // against that one label colour.
    EXPECT_EQ(label, art->GetColour(wxRIBBON_ART_PANEL_HOVER_LABEL_COLOUR));
    const wxColour page = art->GetColour(wxRIBBON_ART_PAGE_BACKGROUND_COLOUR);
    EXPECT_GE(ContrastRatio(label, page), 4.5) << "the captions on the page itself";
    // Hovered and pressed backgrounds need a 3:1 ratio against the captions, the page itself
    // 4.5:1; a failure prints the art id and the colour.
    for (int id : {wxRIBBON_ART_PAGE_HOVER_BACKGROUND_TOP_COLOUR, wxRIBBON_ART_PAGE_HOVER_BACKGROUND_TOP_GRADIENT_COLOUR,
                   wxRIBBON_ART_PAGE_HOVER_BACKGROUND_COLOUR, wxRIBBON_ART_PAGE_HOVER_BACKGROUND_GRADIENT_COLOUR,
                   wxRIBBON_ART_PANEL_HOVER_LABEL_BACKGROUND_COLOUR,
                   wxRIBBON_ART_PANEL_HOVER_LABEL_BACKGROUND_GRADIENT_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_TOP_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_TOP_GRADIENT_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_GRADIENT_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_TOP_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_TOP_GRADIENT_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_GRADIENT_COLOUR})
        EXPECT_GE(ContrastRatio(label, art->GetColour(id)), 3.0)
            << id << ": " << art->GetColour(id).GetAsString(wxC2S_HTML_SYNTAX);
    // A hovered button still stands out from the page.
    EXPECT_NE(art->GetColour(wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_COLOUR), page);
    // The light theme keeps the scheme's own shading.
    RunCommand(frame_, cmd::ThemeLight);
    // After the switch to light the same art provider is read again, so this checks the colours it
    // now holds.
    EXPECT_GE(ContrastRatio(art->GetColour(wxRIBBON_ART_PANEL_LABEL_COLOUR),
                            art->GetColour(wxRIBBON_ART_PAGE_HOVER_BACKGROUND_COLOUR)),
              4.5);
}

// The sessions' find window, once opened, follows the theme with the window.
TEST_F(ThemeWindow, TheSessionsFindWindowFollowsTheTheme) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    Make();
    RunCommand(frame_, cmd::Find);
    // The cast yields null if the active find window is not the grid content dialog, which the
    // next assertion rejects.
    auto* find = dynamic_cast<CFindGridContentDlg*>(ActiveFindWindow());
    ASSERT_NE(find, nullptr);
    const wxColour light = find->GetBackgroundColour();
    EXPECT_EQ(light, ToWxColour(ThemedDialogBackColor(ThemeId::Light)));
    RunCommand(frame_, cmd::ThemeDark);
    EXPECT_EQ(find->GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(ThemeId::Dark)));
    // In the dark theme the dialog's edit field must not keep a white background.
    EXPECT_NE(find->Edit()->GetBackgroundColour(), wxColour(*wxWHITE));
    RunCommand(frame_, cmd::ThemeLight);
    // Back in light, the dialog returns to the exact colour it opened with.
    EXPECT_EQ(find->GetBackgroundColour(), light);
}

TEST_F(ThemeWindow, AnotherThemeValueIsStoredAndTheWindowKeepsItsColoursAndRedraws) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Dark));
    Make();
    const ThemeColours dark = Colours();
    // A theme value other than the two named ones is written to the profile as is, while every
    // sampled colour stays as it was under dark.
    frame_->SetTheme(static_cast<ThemeId>(1));
    EXPECT_EQ(ProfileTheme(), 1);
    EXPECT_EQ(Colours(), dark);
    EXPECT_FALSE(frame_->IsFrozen());
}

TEST_F(ThemeWindow, LayoutCommandsKeepTheOpenPanesAndTheResetClosesThem) {
    Make();
    CTabGroupLayer& layer = *frame_->DockLayer();
    ASSERT_FALSE(layer.IsClosed(PaneId::Composer));
    // The right layout stores 1 and the bottom layout 0, and neither closes the open Composer
    // pane.
    RunCommand(frame_, cmd::LayoutRight);
    EXPECT_EQ(StoredLayout(), 1);
    EXPECT_FALSE(layer.IsClosed(PaneId::Composer));
    RunCommand(frame_, cmd::LayoutBottom);
    EXPECT_EQ(StoredLayout(), 0);
    EXPECT_FALSE(layer.IsClosed(PaneId::Composer));

    // The last ribbon page is activated and all timers stopped first, so the reset is seen to
    // bring the first page back and to re-arm the refresh timers.
    frame_->Ribbon()->Bar()->SetActivePage(frame_->Ribbon()->Bar()->GetPageCount() - 1);
    frame_->Scheduler().StopAllTimers();
    RunCommand(frame_, cmd::ResetLayoutAndTheme);
    EXPECT_EQ(StoredLayout(), 0);
    EXPECT_TRUE(layer.IsClosed(PaneId::Composer));
    EXPECT_EQ(frame_->Ribbon()->Bar()->GetActivePage(), 0);
    EXPECT_EQ(frame_->Ribbon()->Bar()->GetPage(0)->GetId(), kFirstRibbonPageId);
    EXPECT_TRUE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_TRUE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshCharts));
}

// The reset takes the theme from the cache, else from the profile, 9 read as
// Light, and keeps it in the cache.
TEST_F(ThemeWindow, TheResetResolvesTheThemeFromTheCacheAndTheProfile) {
    Make();
    const struct {
        const char* name;
        std::optional<ThemeId> cached;  // nothing: not read yet
        std::optional<int> profile;     // nothing: absent
        ThemeId expected;
    } cases[] = {
        {"cache set", ThemeId::Dark, 0, ThemeId::Dark},
        {"cache 9, profile 2", std::nullopt, 2, ThemeId::Dark},
        {"both 9", std::nullopt, 9, ThemeId::Light},
        {"profile absent", std::nullopt, std::nullopt, ThemeId::Light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile is set or cleared before the cache is built, so an absent profile value is
        // really absent when the cache first reads it.
        if (c.profile) ASSERT_TRUE(profile_.WriteInt("", kThemeProfileValue, *c.profile));
        else profile_.DeleteValue("", kThemeProfileValue);
        // A fresh cache per case keeps an earlier case's stored theme from carrying over.
        ThemeCache cache(profile_);
        if (c.cached) {
            cache.StoreTheme(*c.cached);
            // Rewriting the profile after StoreTheme keeps it at the case's value whatever
            // StoreTheme left there, so cache and profile can disagree, as in the first case with
            // Dark cached and 0 stored.
            if (c.profile) ASSERT_TRUE(profile_.WriteInt("", kThemeProfileValue, *c.profile));
        }
        // The reset reads the current cache, so this case's cache is installed for it and the
        // fixture's cache is put back after each case.
        SetCurrentThemeCache(&cache);
        frame_->ResetLayoutAndTheme();
        EXPECT_EQ(cache.CachedTheme(), c.expected);
        EXPECT_EQ(frame_->RibbonStyleName(), RibbonStyleFor(c.expected).name);
        SetCurrentThemeCache(&themeCache_);
    }
}

TEST_F(ThemeWindow, TheHiddenFirstRunFrameIsResetWithoutFreezing) {
    // Should the start timer fire before the window closes, its first-run
    // dialog ends as the close button ends it.
    ScriptedModalPresenter dialogs;
    // While this override lives, modal dialogs go to the scripted presenter instead of waiting for
    // input.
    ScopedModalOverride answered(dialogs);
    // Built with true, the frame is created but, as asserted, not shown, so the reset runs on a
    // hidden window.
    auto* frame = new CMainFrame(true, profile_, client_);
    ASSERT_TRUE(frame->CreateMainWindow());
    frame_ = frame;
    ASSERT_FALSE(frame->IsShown());
    frame->ResetLayoutAndTheme();
    EXPECT_FALSE(frame->IsFrozen());
    EXPECT_EQ(frame->RibbonStyleName(), RibbonStyleFor(GetTheme()).name);
}

}  // namespace

namespace {

// The window on screen, fed by velmora-engine's generator while it switches
// theme: the parts each theme reaches, sampled from the window as GTK draws it.
class ThemeWindowWithTraffic : public MainFrameWithTestEngine {
protected:
    // The stand-in makes the engine's objects itself: no test engine here.
    void SetUp() override {
        // The base SetUp is not called, so only the user profile is opened and the theme cache
        // installed.
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&themeCache_);
    }
    void TearDown() override {
        // frame_ stays null if a test fails before creating the frame, so it is closed only when
        // it exists.
        if (frame_ != nullptr) CloseFrame(frame_);
        SetCurrentThemeCache(nullptr);
    }

    // What the window shows at each part the theme reaches.
    struct Drawn {
        // Pixel colours taken from one rendering of the frame, one per themed part, in the order
        // Sample() fills them.
        COLORREF captionGradient, sash, tabStrip, dialog, staticBack, bar, ribbonTabRow, ribbonPage, statusBar;
        bool captionText;  // the caption's text colour drawn in its caption
        COLORREF staticInk;  // the label's pixel farthest from its background
        COLORREF captureButton;  // beside the ribbon's tabs
        bool operator==(const Drawn&) const = default;
    };
    // Turns a point inside window into a point in the frame's image: a window at screen (110, 250)
    // in a frame at (100, 200), offset (5, 3), gives (15, 53).
    static wxPoint In(wxWindow* window, wxPoint offset, wxWindow* frame) {
        return window->GetScreenPosition() - frame->GetScreenPosition() + offset;
    }
    Drawn Sample() const {
        // All parts are sampled from this single image, so every field of one snapshot comes from
        // the same drawing.
        const wxImage image = DrawnImage(frame_);
        const auto at = [&](wxWindow* window, wxPoint offset) {
            const wxPoint p = In(window, offset, frame_);
            return testsupport::PixelAt(image, p.x, p.y);
        };
        wxWindow* composer = frame_->DockLayer()->ContentWindow(PaneId::Composer);
        wxAuiDockArt* art = frame_->DockLayer()->Manager().GetArtProvider();
        const int captionHeight = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
        // The pane caption sits directly above the Composer content, so it starts one caption
        // height above the content's origin.
        const wxPoint caption = In(composer, {0, -captionHeight}, frame_);
        const COLORREF text = ToColorRef(art->GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR));
        const wxSize tabs = frame_->SessionTabs()->GetSize();
        const wxSize bar = frame_->Ribbon()->Bar()->GetSize();
        const wxPoint label = In(static_, {0, 0}, frame_);
        // The label's background is taken two pixels from its right edge and one down, away from
        // the text drawn at its left.
        const COLORREF labelBack = at(static_, {static_->GetSize().x - 2, 1});
        COLORREF ink = labelBack;
        int farthest = 0;
        // Scans the whole label for the pixel whose red and green differ most from the background;
        // blue is not counted. Background (240, 240, 240) and pixel (30, 30, 30) give d = 420.
        for (int y = 0; y < static_->GetSize().y; ++y)
            for (int x = 0; x < static_->GetSize().x; ++x) {
                const COLORREF c = testsupport::PixelAt(image, label.x + x, label.y + y);
                const int d = std::abs(int(ColorRefRed(c)) - int(ColorRefRed(labelBack))) +
                              std::abs(int(ColorRefGreen(c)) - int(ColorRefGreen(labelBack)));
                // The comma expression updates the best distance and its colour together.
                if (d > farthest) farthest = d, ink = c;
            }
        // The initialiser follows the field order of Drawn: caption middle, three pixels left of
        // the content for the sash, near the bottom right of the session tabs, content centre, and
        // so on.
        return {at(composer, {composer->GetSize().x / 2, -captionHeight / 2}),
                at(composer, {-3, composer->GetSize().y / 2}),
                at(frame_->SessionTabs(), {tabs.x - 20, tabs.y - 8}),
                at(composer, {composer->GetSize().x / 2, composer->GetSize().y / 2}),
                labelBack,
                at(frame_->ShownMessageBar(), {2, 2}),
                at(frame_->Ribbon()->Bar(), {bar.x / 2, 3}),
                at(frame_->Ribbon()->Bar(), {bar.x - 60, bar.y / 2}),
                at(frame_->GetStatusBar(), {frame_->GetStatusBar()->GetSize().x - 40, 3}),
                testsupport::AreaHasColor(image, wxRect(caption, wxSize(80, captionHeight)), text),
                ink,
                at(frame_->Ribbon()->CaptureToggle(), {2, 2})};
    }
    // The global qualifier is needed because the unqualified name would find this member itself.
    std::vector<uint32_t> SelectedIds() const { return ::SelectedIds(*frame_->OutboundGrid()); }
    // Switches and pumps until the window has drawn the switch and more rows came.
    void SwitchTo(int command) {
        // Rows are counted before the command, and the wait ends only once the store grows,
        // showing traffic went on across the switch; a timeout is recorded without stopping the
        // test.
        const size_t rows = frame_->Store().Count();
        RunCommand(frame_, command);
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() > rows; }, seconds(60)));
    }

    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
    // The label is created with the tool dialog as its parent, which deletes it with itself.
    CThemedStatic* static_ = nullptr;
};

// Sum of the three channels, 0 for black up to 765 for white.
int Brightness(COLORREF c) { return int(ColorRefRed(c) + ColorRefGreen(c) + ColorRefBlue(c)); }

TEST_F(ThemeWindowWithTraffic, LightDarkLightDrawsEveryPartAsAFreshLightStartAndKeepsRowsAndSelection) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    // A large count at rate 100 keeps transactions arriving through both theme switches.
    standIn_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--count", "100000", "--seed", "43", "--rate", "100", "--sizes", "small"});
    ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    // A fixed frame size keeps the sample offsets inside the parts they aim at.
    frame_->SetSize(wxRect(0, 0, 1400, 1000));
    frame_->ShowToolPane(ToInt(PaneId::Composer));
    // The message bar is either shown now or already shown, so Sample() has a bar to read.
    ASSERT_TRUE(frame_->ShowUpdateMessageBar() || frame_->ShownMessageBar() != nullptr);
    frame_->SetTabStripVisible(true);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->DockLayer()->ContentWindow(PaneId::Composer) != nullptr; }, seconds(30)));
    auto* dialog = frame_->ToolDialog<CHttpSubmitterDlg>();
    static_ = new CThemedStatic(dialog, wxID_ANY, "Requests", wxPoint(10, 10), wxSize(200, 20));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() >= 20; }, seconds(60)));
    std::vector<uint32_t> chosen;
    // The first three client transactions stored are the rows whose selection must survive the
    // switches.
    for (const auto& record : frame_->Store().Transactions())
        if (record->IsClient != 0 && chosen.size() < 3) chosen.push_back(record->Id);
    ASSERT_EQ(chosen.size(), 3u);
    // Once the grid shows the chosen rows.
    std::vector<uint32_t> selected;
    // Selection is retried on every pump because the chosen rows may not be in the outbound grid
    // yet; the wait ends when all three are selected.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            frame_->SelectTransactions(SessionGrid::Outbound, chosen);
            selected = SelectedIds();
            return selected.size() == chosen.size();
        },
        seconds(60)));
    // Pumps for 300 ms without a condition so the window finishes drawing before the light
    // reference is taken.
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    const Drawn light = Sample();

    SwitchTo(cmd::ThemeDark);
    const Drawn dark = Sample();
    wxAuiDockArt* art = frame_->DockLayer()->Manager().GetArtProvider();
    const COLORREF from = ToColorRef(art->GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR));
    const COLORREF to = ToColorRef(art->GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR));
    // Per channel, the drawn caption pixel must lie between the gradient's two end colours, as any
    // point of the gradient does.
    for (unsigned (*channel)(COLORREF) : {ColorRefRed, ColorRefGreen, ColorRefBlue}) {
        EXPECT_GE(channel(dark.captionGradient), std::min(channel(from), channel(to)));
        EXPECT_LE(channel(dark.captionGradient), std::max(channel(from), channel(to)));
    }
    EXPECT_NE(dark.captionGradient, light.captionGradient);
    EXPECT_TRUE(dark.captionText);
    EXPECT_TRUE(light.captionText);
    EXPECT_EQ(dark.sash, GetThemeBackColor(ThemeId::Dark));
    EXPECT_EQ(dark.tabStrip, TabColorSetFor(ThemeId::Dark)->normal);
    EXPECT_EQ(dark.dialog, ToColorRef(dialog->GetBackgroundColour()));
    EXPECT_EQ(dark.staticBack, dark.dialog);
    EXPECT_EQ(dark.bar, ToColorRef(frame_->ShownMessageBar()->GetBackgroundColour()));
    EXPECT_EQ(dark.statusBar, GetThemeBackColor(ThemeId::Dark));
    // Dark backgrounds with light text, where the light theme is light with dark text.
    for (COLORREF back : {dark.sash, dark.tabStrip, dark.dialog, dark.bar, dark.ribbonTabRow, dark.ribbonPage,
                          dark.statusBar, dark.captureButton})
        EXPECT_LT(Brightness(back), 3 * 0x60) << std::hex << back;
    for (COLORREF back : {light.sash, light.tabStrip, light.dialog, light.bar, light.ribbonTabRow, light.ribbonPage,
                          light.statusBar, light.captureButton})
        EXPECT_GT(Brightness(back), 3 * 0xC0) << std::hex << back;
    // The label's ink must differ from its background by over 3 * 0x40 in the direction the theme
    // calls for: brighter on dark, darker on light.
    EXPECT_GT(Brightness(dark.staticInk), Brightness(dark.staticBack) + 3 * 0x40);
    EXPECT_LT(Brightness(light.staticInk), Brightness(light.staticBack) - 3 * 0x40);
    EXPECT_NE(dark.ribbonTabRow, light.ribbonTabRow);

    SwitchTo(cmd::ThemeLight);
    // After the switch back, every sampled part equals the fresh light start and the stored theme
    // is 0 again.
    EXPECT_EQ(Sample(), light);
    EXPECT_EQ(profile_.GetInt("", kThemeProfileValue, -1), 0);
    // The outbound selection taken before the switches is unchanged after them.
    EXPECT_EQ(SelectedIds(), selected);
    EXPECT_FALSE(frame_->IsFrozen());
}

}  // namespace
