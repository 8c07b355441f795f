// The theme and layout commands in the whole window.
#include <gtest/gtest.h>
#include <wx/ribbon/art.h>
#include <wx/statusbr.h>

#include <chrono>
#include <optional>

#include "frame_fixture.h"
#include "shell/core/layout_preset.h"
#include "shell/core/ribbon_layout.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "shell/tool_pane_dialogs.h"
#include "widgets/wx_color.h"

using std::chrono::seconds;

namespace {

void RunCommand(CMainFrame* frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
}

// What a theme leaves in the parts it reaches.
struct ThemeColours {
    wxColour ribbonTabRow;
    wxColour ribbonPage;  // behind the command icons
    wxColour statusBar;
    wxColour toolDialog;
    std::string ribbonStyle;
    bool operator==(const ThemeColours&) const = default;
};

class ThemeWindow : public MainFrameWithThemeCache {
protected:
    void Make() {
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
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
    int64_t StoredLayout() const { return profile_.GetInt("", kLayoutPresetProfileValue, -1); }
    int64_t ProfileTheme() const { return profile_.GetInt("", kThemeProfileValue, -1); }

};

TEST_F(ThemeWindow, LightDarkLightEndsInTheColoursOfALightStartAndCommand32807ChangesNothing) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    Make();
    const ThemeColours light = Colours();
    EXPECT_EQ(light.ribbonStyle, "OFFICE2016WORDWHITE_INI");

    RunCommand(frame_, cmd::ThemeDark);
    EXPECT_EQ(ProfileTheme(), 2);
    EXPECT_EQ(themeCache_.CachedTheme(), ThemeId::Dark);
    const ThemeColours dark = Colours();
    EXPECT_EQ(dark.ribbonStyle, "OFFICE2016WORDBLACK_INI");
    EXPECT_EQ(dark.statusBar, ToWxColour(GetThemeBackColor(ThemeId::Dark)));
    EXPECT_NE(dark.ribbonTabRow, light.ribbonTabRow);
    EXPECT_NE(dark.toolDialog, light.toolDialog);
    // The dark theme's light grey icons stand out against the page behind them.
    const auto brightness = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue(); };
    EXPECT_LT(brightness(dark.ribbonPage), 3 * 0x70);
    EXPECT_GT(brightness(light.ribbonPage), 3 * 0xC0);
    EXPECT_FALSE(frame_->IsFrozen());

    RunCommand(frame_, cmd::ThemeUnchanged);
    EXPECT_EQ(ProfileTheme(), 2);
    EXPECT_EQ(Colours(), dark);

    RunCommand(frame_, cmd::ThemeLight);
    EXPECT_EQ(ProfileTheme(), 0);
    EXPECT_EQ(Colours(), light);
    EXPECT_FALSE(frame_->IsFrozen());
}

TEST_F(ThemeWindow, AnotherThemeValueIsStoredAndTheWindowKeepsItsColoursAndRedraws) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Dark));
    Make();
    const ThemeColours dark = Colours();
    frame_->SetTheme(static_cast<ThemeId>(1));
    EXPECT_EQ(ProfileTheme(), 1);
    EXPECT_EQ(Colours(), dark);
    EXPECT_FALSE(frame_->IsFrozen());
}

TEST_F(ThemeWindow, LayoutCommandsKeepTheOpenPanesAndTheResetClosesThem) {
    Make();
    CTabGroupLayer& layer = *frame_->DockLayer();
    ASSERT_FALSE(layer.IsClosed(PaneId::Composer));
    RunCommand(frame_, cmd::LayoutRight);
    EXPECT_EQ(StoredLayout(), 1);
    EXPECT_FALSE(layer.IsClosed(PaneId::Composer));
    RunCommand(frame_, cmd::LayoutBottom);
    EXPECT_EQ(StoredLayout(), 0);
    EXPECT_FALSE(layer.IsClosed(PaneId::Composer));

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
        if (c.profile) ASSERT_TRUE(profile_.WriteInt("", kThemeProfileValue, *c.profile));
        else profile_.DeleteValue("", kThemeProfileValue);
        ThemeCache cache(profile_);
        if (c.cached) {
            cache.StoreTheme(*c.cached);
            if (c.profile) ASSERT_TRUE(profile_.WriteInt("", kThemeProfileValue, *c.profile));
        }
        SetCurrentThemeCache(&cache);
        frame_->ResetLayoutAndTheme();
        EXPECT_EQ(cache.CachedTheme(), c.expected);
        EXPECT_EQ(frame_->RibbonStyleName(), RibbonStyleFor(c.expected).name);
        SetCurrentThemeCache(&themeCache_);
    }
}

TEST_F(ThemeWindow, TheHiddenFirstRunFrameIsResetWithoutFreezing) {
    auto* frame = new CMainFrame(true, profile_, client_);
    ASSERT_TRUE(frame->CreateMainWindow());
    frame_ = frame;
    ASSERT_FALSE(frame->IsShown());
    frame->ResetLayoutAndTheme();
    EXPECT_FALSE(frame->IsFrozen());
    EXPECT_EQ(frame->RibbonStyleName(), RibbonStyleFor(GetTheme()).name);
}

}  // namespace
