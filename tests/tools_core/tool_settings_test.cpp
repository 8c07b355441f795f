// A tool's own values live in its settings section of the profile the
// application hands the pane, and nowhere else.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "support/recording_pane_application.h"
#include "support/test_env.h"
#include "tools/core/tool_settings.h"

using velmora::platform::Profile;
using velmora::ui::ToolSettings;

namespace {

TEST(ToolSettings, EachToolReadsAndWritesOnlyItsOwnSectionOfTheHandedProfile) {
    testsupport::TestEnvironment env;
    Profile profile;
    ASSERT_TRUE(profile.Open(env.Path("profile")));
    testsupport::RecordingPaneApplication application(profile);

    ToolSettings converter(application, "Settings\\DataConverter");
    ToolSettings composer(application, "Settings\\HTTPSubmitter");
    EXPECT_EQ(converter.Section(), "Settings\\DataConverter");
    ASSERT_TRUE(converter.WriteInt("Mode", 3));
    ASSERT_TRUE(composer.WriteString("Url", "https://example.invalid/a"));
    ASSERT_TRUE(composer.WriteInt("Mode", 7));

    // Apart: the same name in two sections is two values; a name of the
    // other tool, or of another type, reads as the fallback.
    EXPECT_EQ(converter.GetInt("Mode", -1), 3);
    EXPECT_EQ(composer.GetInt("Mode", -1), 7);
    EXPECT_EQ(converter.GetString("Url", "none"), "none");
    EXPECT_EQ(composer.GetString("Mode", "text"), "text");

    // Saved at once, under the section's own path in the profile file.
    Profile reread;
    ASSERT_TRUE(reread.LoadReadOnly(env.Path("profile")));
    EXPECT_EQ(reread.GetInt("Settings\\DataConverter", "Mode", -1), 3);
    EXPECT_EQ(reread.GetString("Settings\\HTTPSubmitter", "Url"), "https://example.invalid/a");
    EXPECT_FALSE(reread.HasSection("Settings\\Structure"));
}

TEST(ToolSettings, AWriteTheProfileCannotTakeIsReported) {
    Profile closed;  // never opened: writes are dropped
    testsupport::RecordingPaneApplication application(closed);
    ToolSettings settings(application, "Settings\\Filters");
    EXPECT_FALSE(settings.WriteInt("Width", 10));
    EXPECT_EQ(settings.GetInt("Width", 4), 4);
}

}  // namespace
