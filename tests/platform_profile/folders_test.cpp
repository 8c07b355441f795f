/*
 * Checks how the folder functions choose their paths: the program's own variables come first, then
 * the XDG variables, then HOME, and an empty path when none is set. It also checks that
 * CreateFolders builds nested folders with owner-only permissions. TestEnvironment supplies and
 * restores the environment for each test.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/test_env.h"

using namespace velmora::platform;

namespace {

TEST(FoldersTest, OwnVariablesWinOverXdgAndHome) {
    testsupport::TestEnvironment env;
    using namespace velmora::platform;
    EXPECT_EQ(DataFolderPath(), env.DataDir());
    EXPECT_EQ(LogFolderPath(), env.LogDir());
    EXPECT_EQ(SystemConfigFolderPath(), env.SystemConfigDir());
    EXPECT_EQ(ConfigFolderPath(), env.ConfigHome() + "/Ostrandt/Corvantis");

    // Without the program's own variables, data and log fall back to the XDG data and state
    // folders under env.Root().
    unsetenv("VELMORA_DATA_DIR");
    unsetenv("VELMORA_LOG_DIR");
    EXPECT_EQ(DataFolderPath(), env.Root() + "/xdg-data/Corvantis");
    EXPECT_EQ(LogFolderPath(), env.Root() + "/xdg-state/Corvantis/Logs");

    // HOME is saved and restored at the end, since setenv and unsetenv change the whole process.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DataFolderPath(), "/home/someone/.local/share/Corvantis");
    EXPECT_EQ(LogFolderPath(), "/home/someone/.local/state/Corvantis/Logs");
    EXPECT_EQ(ConfigFolderPath(), "/home/someone/.config/Ostrandt/Corvantis");
    unsetenv("HOME");
    // With neither XDG nor HOME set, nothing can be derived, so the result is empty.
    EXPECT_EQ(DataFolderPath(), "") << "no folder can be found";
    EXPECT_EQ(ConfigFolderPath(), "");
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST(FoldersTest, CreateFoldersMakesParentsOwnerOnly) {
    testsupport::TestEnvironment env;
    const std::string path = env.Path("a/b/c");
    ASSERT_TRUE(velmora::platform::CreateFolders(path));
    struct stat st{};
    ASSERT_EQ(stat(env.Path("a").c_str(), &st), 0);
    // The mask keeps only permission bits; the parent "a" must be 0700 too, not just the last
    // folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(velmora::platform::CreateFolders(path)) << "an existing folder is fine";
    EXPECT_FALSE(velmora::platform::CreateFolders(""));
}

}  // namespace
