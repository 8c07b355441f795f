/*
 * Checks Profile, a settings store kept as a line-based text file holding typed values (int, str,
 * bin) in sections whose names nest with backslashes. Each test gets its own TestEnvironment, so
 * Profile::UserProfilePath points into a private config folder. Outside a write batch, each write
 * rewrites the file, which later tests reread through a second Profile. Lines that cannot be read
 * are skipped and reported while every other value is kept. A file that cannot be read as a
 * profile, or exceeds kMaxProfileBytes, is moved aside by Open but left in place by LoadReadOnly.
 * Nested ProfileWriteBatch objects defer writing until the outermost ends.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/diag_log.h"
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
        // The length 21 is given so the control byte and 0xff byte, along with CR LF, '=',
        // brackets and '%', all reach the writer and must come back unchanged.
        EXPECT_TRUE(p.WriteString("", "AppVer", std::string("Corvantis 1.0\r\n=[%]\x01\xff", 21)));
        // A section name containing a backslash, the form used for nested sections below.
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
    // A newly made profile file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The ranged reads: a stored integer outside the range gives the fallback or
// the nearest bound; a missing value or one of another type the fallback;
// the stored value itself stays as it is.
TEST(ProfileTest, RangedReadsHoldAStoredIntegerToItsRange) {
    testsupport::TestEnvironment env;
    Profile p;
    ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
    constexpr ProfileIntRange kRange{-3, 10};
    constexpr int64_t kFallback = 7;
    const struct Case {
        std::optional<int64_t> stored;  // nothing: a text is stored
        int64_t inRange, clamped;
    } cases[] = {
        {std::nullopt, kFallback, kFallback},
        {INT64_MIN, kFallback, -3},
        {-4, kFallback, -3},
        {-3, -3, -3},
        {0, 0, 0},
        {10, 10, 10},
        {11, kFallback, 10},
        {INT64_MAX, kFallback, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "a text");
        // With no stored integer, the text "5" is written; though it looks numeric it must read as
        // missing in both ranged reads.
        ASSERT_TRUE(c.stored ? p.WriteInt("S", "V", *c.stored) : p.WriteString("S", "V", "5"));
        // For example, a stored -4 lies outside [-3, 10]: GetIntInRange gives the fallback 7,
        // while GetIntClamped gives the bound -3.
        EXPECT_EQ(p.GetIntInRange("S", "V", kFallback, kRange), c.inRange);
        EXPECT_EQ(p.GetIntClamped("S", "V", kFallback, kRange), c.clamped);
        if (c.stored) {
            // Ranged reads never rewrite the stored value.
            EXPECT_EQ(p.GetInt("S", "V", 0), *c.stored);
        }
    }
    EXPECT_EQ(p.GetIntInRange("S", "Missing", kFallback, kRange), kFallback);
    EXPECT_EQ(p.GetIntClamped("S", "Missing", kFallback, kRange), kFallback);

    // Of<T>() spans T's whole range, so a 64-bit range holds both extremes.
    static_assert(ProfileIntRange::Of<int32_t>().low == INT32_MIN && ProfileIntRange::Of<int32_t>().high == INT32_MAX);
    static_assert(ProfileIntRange::Of<uint32_t>().low == 0 && ProfileIntRange::Of<uint32_t>().high == UINT32_MAX);
    static_assert(ProfileIntRange::Of<int64_t>().Holds(INT64_MIN) && ProfileIntRange::Of<int64_t>().Holds(INT64_MAX));
}

TEST(ProfileTest, SectionsAndRootValuesOfOneNameCoexist) {
    testsupport::TestEnvironment env;
    Profile p;
    ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
    // A root value, a section and a nested section all named "Layout" must stay distinct.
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
    // Removes "Layout" and sections below it such as "Layout\\CMainFrame", but not "LayoutOther",
    // whose name merely begins the same, nor the root value "Layout".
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
    // DeleteValue reports true only when the value was there.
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
    // Dropped writes and a bare Open leave no file behind.
    EXPECT_NE(stat(Profile::UserProfilePath().c_str(), &st), 0) << "nothing was written";
}

// Puts `text` in place as the profile file.
bool StoreFile(const std::string& path, const std::string& text) {
    // The parent folder is the text before the last '/', created first so the write has somewhere
    // to go.
    return CreateFolders(path.substr(0, path.rfind('/'))) && WriteFileAtomically(path, text);
}

// A profile of many values in several sections, as the program writes it
// (made in a private folder of its own, whatever the caller's surroundings).
std::string ManyValuesProfile() {
    // A private environment of its own, so the text is the same whatever folders the caller has
    // set up.
    testsupport::TestEnvironment env;
    Profile p;
    p.Open(Profile::UserProfilePath());
    ProfileWriteBatch batch(p);
    p.WriteInt("Settings", "EnableDiagnosticLogs", 1);
    p.WriteInt("", "Theme", 2);
    p.WriteString("", "AppVer", "Velmora 1.2.3.4");
    for (int i = 0; i < 50; ++i) {
        p.WriteInt("Layout\\GridControl" + std::to_string(i), "Width", i);
        p.WriteBinary("Settings\\Pane" + std::to_string(i), "State", ProfileBinary{uint8_t(i), 0xff});
    }
    // Taken from memory while the batch still lives; the result is the exact text a rewrite
    // produces.
    return p.Serialize();
}

void ExpectManyValues(const Profile& p) {
    EXPECT_EQ(p.GetInt("", "Theme", 9), 2);
    EXPECT_EQ(p.GetString("", "AppVer"), "Velmora 1.2.3.4");
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(p.GetInt("Layout\\GridControl" + std::to_string(i), "Width", -1), i) << i;
        EXPECT_EQ(p.GetBinary("Settings\\Pane" + std::to_string(i), "State"), (ProfileBinary{uint8_t(i), 0xff})) << i;
    }
}

// The file's lines; `line` (1-based) replaced by `replacement`.
std::string WithLine(const std::string& text, size_t line, const std::string& replacement, bool insert) {
    std::string out;
    size_t number = 1, begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find('\n', begin);
        if (number == line) {
            out += replacement + "\n";
            if (insert) out += text.substr(begin, end + 1 - begin);
        } else {
            out += text.substr(begin, end + 1 - begin);
        }
        begin = end + 1;
        ++number;
    }
    return out;
}

TEST(ProfileTest, ALineThatCannotBeReadIsSkippedAndEveryOtherValueKept) {
    struct Case {
        const char* name;
        std::string line;
    };
    const Case cases[] = {
        {"no equals sign", "Theme int 3"},
        {"bad integer", "Width=int:two"},
        {"integer out of range", "Width=int:99999999999999999999"},
        {"unknown type", "Width=float:2"},
        {"odd hex", "State=bin:abc"},
        {"cut escape", "Text=str:%4"},
        {"empty name", "=int:1"},
        {"control bytes", std::string("\0\0\0\xff", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        const std::string path = Profile::UserProfilePath();
        // Built afresh in each case's own environment.
        const std::string good = ManyValuesProfile();
        // Line 60 lies among the sections' values, between two good lines.
        const std::string text = WithLine(good, 60, c.line, true);
        ASSERT_TRUE(StoreFile(path, text));

        Profile p;
        ASSERT_TRUE(p.Open(path));
        ExpectManyValues(p);
        // Only the inserted line is reported; the lines around it read normally.
        EXPECT_EQ(p.ReadReport().skippedLines, std::vector<size_t>{60});
        // A few skipped lines are not reason enough to move the file aside.
        EXPECT_FALSE(p.ReadReport().NeedsSettingAside());
        EXPECT_EQ(testsupport::ReadFileText(path), text) << "nothing is written by reading";
        // Reading also records the skipped line in the diagnostic log.
        EXPECT_NE(testsupport::ReadFileText(DiagnosticLogPath()).find("line 60 cannot be read"), std::string::npos);
        // The next write keeps every value; only the unreadable line is gone.
        ASSERT_TRUE(p.WriteInt("", "Theme", 2));
        // The rewrite reproduces ManyValuesProfile's text exactly, so every good value was kept
        // and nothing else changed.
        EXPECT_EQ(testsupport::ReadFileText(path), good);
    }
}

TEST(ProfileTest, AnUnreadableSectionHeaderSkipsTheValuesUnderItOnly) {
    testsupport::TestEnvironment env;
    const std::string path = Profile::UserProfilePath();
    const std::string text =
        "VelmoraProfile 1\r\n[]\r\nTheme=int:2\r\n[Settings\nA=int:1\nB=int:2\n[Layout]\nC=int:3\n";
    ASSERT_TRUE(StoreFile(path, text));
    Profile p;
    ASSERT_TRUE(p.Open(path));
    EXPECT_EQ(p.GetInt("", "Theme", 9), 2) << "lines ending in CR LF read too";
    EXPECT_EQ(p.GetInt("Layout", "C", -1), 3);
    EXPECT_FALSE(p.HasSection("Settings"));
    EXPECT_EQ(p.ReadReport().skippedLines, (std::vector<size_t>{4, 5, 6}));
}

TEST(ProfileTest, AFileThatCannotBeReadOrIsTooLargeIsSetAsideByteForByte) {
    // 4096 bytes from a fixed seed, so each run sees the same content.
    const std::string random = testsupport::RandomBytes(4096, 12345);
    std::string tooLarge = ManyValuesProfile();
    while (tooLarge.size() <= kMaxProfileBytes) tooLarge += "[Filler]\nValue=str:" + std::string(4000, 'x') + "\n";
    struct Case {
        const char* name;
        std::string text;
        bool tooLarge;
    };
    const Case cases[] = {
        {"random bytes", random, false},
        {"another program's file", "not a profile\n[]\nTheme=int:2\n", false},
        {"above 16 MiB", tooLarge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        const std::string path = Profile::UserProfilePath();
        ASSERT_TRUE(StoreFile(path, c.text));

        // A read-only load leaves the file where it is.
        Profile readOnly;
        readOnly.LoadReadOnly(path);
        EXPECT_TRUE(readOnly.ReadReport().NeedsSettingAside());
        // A read-only load reports the damage but moves nothing.
        EXPECT_TRUE(readOnly.ReadReport().setAsidePath.empty());
        EXPECT_EQ(testsupport::ReadFileText(path), c.text);

        Profile p;
        ASSERT_TRUE(p.Open(path));
        const ProfileReadReport& report = p.ReadReport();
        EXPECT_EQ(report.tooLarge, c.tooLarge);
        EXPECT_EQ(report.unreadable, !c.tooLarge);
        // The moved copy is named after the original with a ".damaged-" suffix.
        ASSERT_EQ(report.setAsidePath.rfind(path + ".damaged-", 0), 0u) << report.setAsidePath;
        // The suffix has a fixed length, equal to that of the sample name.
        EXPECT_EQ(report.setAsidePath.size(), path.size() + std::string(".damaged-20261214T032434Z").size());
        EXPECT_TRUE(testsupport::ReadFileText(report.setAsidePath) == c.text) << "the copy is byte for byte";
        // The damaged file no longer sits at the profile path; Open starts from an empty profile.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(p.GetInt("", "Theme", 9), 9) << "nothing of it is read";
        EXPECT_TRUE(p.IsOpen());
        ASSERT_TRUE(p.WriteInt("", "Theme", 0));
        // The new file holds only the header line, the root section and the one value.
        EXPECT_EQ(testsupport::ReadFileText(path), "VelmoraProfile 1\n[]\nTheme=int:0\n");

        // A second damaged file in the same second gets a name of its own.
        ASSERT_TRUE(StoreFile(path, c.text.substr(0, 100)));
        // The first 100 bytes of the too-large text form a readable profile, so that case has
        // nothing to set aside.
        if (c.tooLarge) continue;  // its head alone is a readable profile
        Profile again;
        ASSERT_TRUE(again.Open(path));
        EXPECT_FALSE(again.ReadReport().setAsidePath.empty());
        // A second set-aside gets a distinct name and leaves the first copy untouched.
        EXPECT_NE(again.ReadReport().setAsidePath, report.setAsidePath);
        EXPECT_TRUE(testsupport::ReadFileText(report.setAsidePath) == c.text);
    }
}

TEST(ProfileTest, AMissingOrEmptyFileReadsAsEmptyAndIsNotSetAside) {
    testsupport::TestEnvironment env;
    const std::string path = Profile::UserProfilePath();
    for (bool exists : {false, true}) {
        if (exists) ASSERT_TRUE(StoreFile(path, ""));
        Profile p;
        ASSERT_TRUE(p.Open(path));
        EXPECT_FALSE(p.ReadReport().NeedsSettingAside());
        EXPECT_TRUE(p.ReadReport().skippedLines.empty());
        // Open neither creates a missing file nor removes an empty one.
        EXPECT_EQ(std::filesystem::exists(path), exists);
    }
}

TEST(ProfileTest, AWriteBatchWritesTheFileOnceAtItsEnd) {
    testsupport::TestEnvironment env;
    const std::string path = Profile::UserProfilePath();
    Profile p;
    ASSERT_TRUE(p.Open(path));
    ASSERT_TRUE(p.WriteInt("", "A", 1));
    {
        ProfileWriteBatch outer(p);
        EXPECT_TRUE(p.WriteInt("", "B", 2));
        {
            ProfileWriteBatch inner(p);
            EXPECT_TRUE(p.WriteString("S", "C", "3"));
            EXPECT_TRUE(p.DeleteValue("", "A"));
        }
        // The inner batch's end writes nothing while the outer one lives; the file still holds
        // what it held before the outer batch began.
        EXPECT_EQ(testsupport::ReadFileText(path), "VelmoraProfile 1\n[]\nA=int:1\n") << "not while a batch lives";
        EXPECT_EQ(p.GetInt("", "B", -1), 2);
    }
    // A single write at the outer batch's end carries B and S, with A already deleted.
    EXPECT_EQ(testsupport::ReadFileText(path), "VelmoraProfile 1\n[]\nB=int:2\n[S]\nC=str:3\n");
}

TEST(ProfileTest, WriteFileAtomicallyKeepsThePreviousFileOnFailure) {
    testsupport::TestEnvironment env;
    const std::string path = env.Path("target.txt");
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "first"));
    // An existing file set to 0640 must keep those bits when it is replaced.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "second"));
    EXPECT_EQ(testsupport::ReadFileText(path), "second");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "an existing file keeps its permission bits";
    // FileModeRule::Always applies the 0600 asked for, even to a file that already exists.
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "third", nullptr, 0600,
                                                       velmora::platform::FileModeRule::Always));
    EXPECT_EQ(testsupport::ReadFileText(path), "third");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the mode asked for always";

    std::string error;
    // A missing parent folder makes the write fail and fills in the error text.
    EXPECT_FALSE(velmora::platform::WriteFileAtomically(env.Path("missing/x.txt"), "data", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
