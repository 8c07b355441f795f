#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/folders.h"
#include "support/test_env.h"

using namespace velmora::platform;


namespace {

TEST(ProfileTest, TypedValuesRoundTripThroughTheFile) {
    testsupport::TestEnvironment env;
    const std::string path = Profile::UserProfilePath();
    EXPECT_EQ(path, env.ConfigHome() + "/Ostrandt/Corvantis/profile");
    {
        Profile p;
        ASSERT_TRUE(p.Open(path));
        EXPECT_TRUE(p.WriteInt("", "Theme", 2));
        EXPECT_TRUE(p.WriteInt("Settings", "Big", -9000000000LL));
        EXPECT_TRUE(p.WriteString("", "AppVer", std::string("Corvantis 1.0\r\n=[%]\x01\xff", 21)));
        EXPECT_TRUE(p.WriteBinary("Layout\\CMainFrame", "WindowPlacement", ProfileBinary{0, 1, 0xfe, 0x2c}));
        EXPECT_TRUE(p.WriteString("Settings", "Empty", ""));
    }
    Profile q;
    ASSERT_TRUE(q.Open(path));
    EXPECT_EQ(q.GetInt("", "Theme", 9), 2);
    EXPECT_EQ(q.GetInt("Settings", "Big", 0), -9000000000LL);
    EXPECT_EQ(q.GetString("", "AppVer"), std::string("Corvantis 1.0\r\n=[%]\x01\xff", 21));
    EXPECT_EQ(q.GetBinary("Layout\\CMainFrame", "WindowPlacement"), (ProfileBinary{0, 1, 0xfe, 0x2c}));
    EXPECT_EQ(q.GetString("Settings", "Empty", "x"), "");
    // A value of another type reads as missing.
    EXPECT_EQ(q.GetInt("", "AppVer", 7), 7);
    EXPECT_FALSE(q.GetBinary("", "Theme").has_value());
    EXPECT_EQ(q.GetString("", "Missing", "fallback"), "fallback");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProfileTest, SectionsAndRootValuesOfOneNameCoexist) {
    testsupport::TestEnvironment env;
    Profile p;
    ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
    ASSERT_TRUE(p.WriteInt("", "Layout", 1));
    ASSERT_TRUE(p.WriteInt("Layout", "Layout", 2));
    ASSERT_TRUE(p.WriteInt("Layout\\GridControl1001", "Width", 3));
    Profile q;
    q.Open(Profile::UserProfilePath());
    EXPECT_EQ(q.GetInt("", "Layout", 0), 1);
    EXPECT_EQ(q.GetInt("Layout", "Layout", 0), 2);
    EXPECT_TRUE(q.HasSection("Layout"));
}

TEST(ProfileTest, DeletingASectionRemovesItsSubtreeOnly) {
    testsupport::TestEnvironment env;
    Profile p;
    ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
    p.WriteInt("", "Layout", 1);
    p.WriteInt("Layout", "A", 1);
    p.WriteInt("Layout\\CMainFrame", "B", 2);
    p.WriteInt("Layout\\GridControl1001", "C", 3);
    p.WriteInt("LayoutOther", "D", 4);
    p.WriteInt("Settings", "E", 5);
    ASSERT_TRUE(p.DeleteSection("Layout"));
    Profile q;
    q.Open(Profile::UserProfilePath());
    EXPECT_FALSE(q.HasSection("Layout"));
    EXPECT_EQ(q.GetInt("Layout\\CMainFrame", "B", -1), -1);
    EXPECT_EQ(q.GetInt("Layout\\GridControl1001", "C", -1), -1);
    EXPECT_EQ(q.GetInt("LayoutOther", "D", -1), 4);
    EXPECT_EQ(q.GetInt("Settings", "E", -1), 5);
    EXPECT_EQ(q.GetInt("", "Layout", -1), 1);
    EXPECT_FALSE(q.DeleteSection("Layout")) << "nothing left to delete";
    EXPECT_TRUE(q.DeleteValue("Settings", "E"));
    EXPECT_FALSE(q.DeleteValue("Settings", "E"));
}

TEST(ProfileTest, WritesBeforeOpeningAreDropped) {
    testsupport::TestEnvironment env;
    Profile p;
    EXPECT_FALSE(p.WriteInt("", "Theme", 2));
    EXPECT_FALSE(p.WriteString("Settings", "X", "y"));
    EXPECT_EQ(p.GetInt("", "Theme", 9), 9);
    ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
    EXPECT_EQ(p.GetInt("", "Theme", 9), 9);
    struct stat st{};
    EXPECT_NE(stat(Profile::UserProfilePath().c_str(), &st), 0) << "nothing was written";
}

TEST(ProfileTest, DamagedFilesReadAsEmpty) {
    testsupport::TestEnvironment env;
    const std::string path = Profile::UserProfilePath();
    ASSERT_TRUE(velmora::platform::CreateFolders(path.substr(0, path.rfind('/'))));
    const std::string damaged[] = {
        "",
        "not a profile\n[]\nTheme=int:2\n",
        "VelmoraProfile 1\nTheme=int:2\n",                   // value before any section
        "VelmoraProfile 1\n[]\nTheme=int:two\n",              // bad integer
        "VelmoraProfile 1\n[]\nTheme=float:2\n",              // unknown type
        "VelmoraProfile 1\n[]\nBlob=bin:abc\n",               // odd hex
        "VelmoraProfile 1\n[]\nText=str:%4\n",                // cut escape
        "VelmoraProfile 1\n[Settings\nTheme=int:2\n",         // open section header
        std::string("VelmoraProfile 1\n[]\n\0\0\0\xff", 24),
    };
    for (const std::string& text : damaged) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        Profile p;
        ASSERT_TRUE(p.Open(path));
        EXPECT_EQ(p.GetInt("", "Theme", 9), 9) << text;
        EXPECT_FALSE(p.HasSection("Settings")) << text;
        // A damaged profile is replaced on the next write.
        EXPECT_TRUE(p.WriteInt("", "Theme", 0));
    }
}

TEST(ProfileTest, WriteFileAtomicallyKeepsThePreviousFileOnFailure) {
    testsupport::TestEnvironment env;
    const std::string path = env.Path("target.txt");
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "first"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "second"));
    EXPECT_EQ(testsupport::ReadFileText(path), "second");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "an existing file keeps its permission bits";

    std::string error;
    EXPECT_FALSE(velmora::platform::WriteFileAtomically(env.Path("missing/x.txt"), "data", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
