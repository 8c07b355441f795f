// A tool pane made without the shell: a tool dialog in its pane host, with
// the application handed in, takes its theme and keeps its settings through
// that application.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "platform/profile.h"
#include "support/gui/gui_test.h"
#include "support/recording_pane_application.h"
#include "support/test_env.h"
#include "tools/core/tool_settings.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/core/theme.h"
#include "widgets/wx_color.h"

using velmora::platform::Profile;

namespace {

TEST(ToolPane, TakesEachThemeStepAndItsSettingsSectionFromTheHandedApplication) {
    testsupport::TestEnvironment env;
    Profile profile;
    ASSERT_TRUE(profile.Open(env.Path("profile")));
    testsupport::RecordingPaneApplication application(profile);
    // The process's theme stays Light (no cache is registered): a dark pane
    // can only have its theme from the application.
    ASSERT_EQ(GetTheme(), ThemeId::Light);
    application.theme = ThemeId::Dark;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "tool pane", wxDefaultPosition, wxSize(480, 320));
    auto* host = new CPaneToolsBase<CURLConvertDlg>(frame, &application);
    ASSERT_TRUE(host->CreatePane(frame, "Converter", ToInt(PaneId::Converter)));
    frame->Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return host->HasDialogWindow() && host->IsShownOnScreen(); }));
    CURLConvertDlg* dialog = host->Dialog();
    EXPECT_EQ(dialog->Application(), &application);
    EXPECT_EQ(dialog->MainWindow(), frame);

    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        application.theme = theme;
        host->OnThemeChanged();
        EXPECT_EQ(dialog->GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
        EXPECT_EQ(dialog->GetForegroundColour(), ToWxColour(ThemedDialogTextColor(theme)));
    }

    ToolSettings settings(*dialog->Application(), dialog->GetSettingsSection());
    ASSERT_TRUE(settings.WriteInt("Mode", 2));
    EXPECT_EQ(profile.GetInt("Settings\\DataConverter", "Mode", -1), 2);

    testsupport::DestroyTopLevel(frame);
}

}  // namespace
