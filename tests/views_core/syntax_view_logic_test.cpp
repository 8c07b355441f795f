// The text view's window-free decisions: stored options, forced no-wrap,
// context menu states and the layout of the editor and its bars.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "support/test_env.h"
#include "views/core/syntax_view_logic.h"

using namespace velmora::ui;
using velmora::platform::Profile;

namespace {

// A private profile registered for the views while the test runs.
class SyntaxOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        SetSyntaxOptionProfile(&profile_);
    }
    void TearDown() override { SetSyntaxOptionProfile(nullptr); }

    testsupport::TestEnvironment env_;
    Profile profile_;
};

}  // namespace

TEST_F(SyntaxOptionsTest, NamesDefaultsAndStoredValues) {
    struct Case {
        SyntaxOption option;
        const char* key1002;
        int absent;
    };
    const Case cases[] = {
        {SyntaxOption::WrapMode, "WrapMode_1002", 0},
        {SyntaxOption::LineNumbers, "LineNumbers_1002", 1},
        {SyntaxOption::FoldMargin, "FoldMargin_1002", 1},
        {SyntaxOption::HexView, "HexView_1002", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key1002);
        EXPECT_EQ(MakeProfileKey(SyntaxOptionName(c.option), 1002), c.key1002);
        EXPECT_EQ(ReadSyntaxOption(c.option, 1002), c.absent);
        ASSERT_TRUE(StoreSyntaxOption(c.option, 1002, 1 - c.absent));
        EXPECT_EQ(profile_.GetInt("Settings", c.key1002, -7), 1 - c.absent);
        EXPECT_EQ(ReadSyntaxOption(c.option, 1002), 1 - c.absent);
        // Another id keeps its own value.
        EXPECT_EQ(ReadSyntaxOption(c.option, 1003), c.absent);
    }
    // A value that is not a number reads as the default.
    ASSERT_TRUE(profile_.WriteString("Settings", "LineNumbers_7", "many"));
    EXPECT_EQ(ReadSyntaxOption(SyntaxOption::LineNumbers, 7), 1);
    EXPECT_EQ(MakeProfileKey("WrapMode", -3), "WrapMode_-3");
}

TEST(SyntaxOptionsWithoutProfileTest, DefaultsAndRefusedWrites) {
    SetSyntaxOptionProfile(nullptr);
    EXPECT_EQ(ReadSyntaxOption(SyntaxOption::WrapMode, 1), 0);
    EXPECT_EQ(ReadSyntaxOption(SyntaxOption::HexView, 1), 1);
    EXPECT_FALSE(StoreSyntaxOption(SyntaxOption::WrapMode, 1, 1));
}

TEST(NoWrapStateTest, KeepsAndRestoresTheUsersMode) {
    struct Step {
        bool noWrap;
        int currentMode;
        std::optional<int> set;
        bool active;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"set then clear", {{true, 2, 0, true}, {false, 0, 2, false}}},
        {"set twice keeps the first saved mode", {{true, 2, 0, true}, {true, 0, std::nullopt, true}, {false, 0, 2, false}}},
        {"clear without set changes nothing", {{false, 2, std::nullopt, false}, {false, 0, std::nullopt, false}}},
        {"user mode off stays off", {{true, 0, 0, true}, {false, 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoWrapState state;
        for (const Step& s : c.steps) {
            EXPECT_EQ(state.Next(s.noWrap, s.currentMode), s.set);
            EXPECT_EQ(state.Active(), s.active);
        }
    }
}

TEST(SyntaxMenuTest, ItemsAndStatesFollowTheFlags) {
    using I = SyntaxMenuItem;
    namespace c = syntax_cmd;
    struct Case {
        const char* name;
        SyntaxViewFlags flags;
        std::vector<I> items;
    };
    SyntaxViewFlags plain;
    SyntaxViewFlags busy;
    busy.selectionEmpty = false;
    busy.readOnly = true;
    busy.wrapMode = 2;
    busy.noWrap = true;
    busy.hexView = false;
    busy.offerSave = true;
    SyntaxViewFlags hidden;
    hidden.hideHexToggle = true;
    hidden.wrapMode = 1;  // another mode than by character is not "checked"
    const Case cases[] = {
        {"plain",
         plain,
         {{c::Copy, false, false, false},
          {c::Paste, false, false, true},
          {c::SelectAll, false, false, true},
          {c::WordWrap, true, false, true},
          {c::HexView, true, true, true},
          {c::Find, false, false, true},
          {c::FindNext, false, false, true}}},
        {"selection, read-only, wrapped, no-wrap, hex off, save offered",
         busy,
         {{c::Copy, false, false, true},
          {c::Paste, false, false, false},
          {c::SelectAll, false, false, true},
          {c::WordWrap, true, true, false},
          {c::HexView, true, false, true},
          {c::Save, false, false, true},
          {c::Find, false, false, true},
          {c::FindNext, false, false, true}}},
        {"hex toggle hidden",
         hidden,
         {{c::Copy, false, false, false},
          {c::Paste, false, false, true},
          {c::SelectAll, false, false, true},
          {c::WordWrap, true, false, true},
          {c::Find, false, false, true},
          {c::FindNext, false, false, true}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(SyntaxMenuItems(k.flags), k.items);
    }
    EXPECT_TRUE(WrapAfterToggle(0));
    EXPECT_TRUE(WrapAfterToggle(1));
    EXPECT_FALSE(WrapAfterToggle(2));
    EXPECT_TRUE(MarginAfterToggle(0));
    EXPECT_TRUE(MarginAfterToggle(-1));
    EXPECT_FALSE(MarginAfterToggle(16));
}

TEST(SyntaxLayoutTest, RectanglesWithNoneOneOrBothBars) {
    struct Case {
        bool vertical, horizontal;
        SyntaxLayout layout;
    };
    const Case cases[] = {
        {false, false, {{0, 0, 300, 200}, {}, {}}},
        {true, false, {{0, 0, 284, 200}, {284, 0, 16, 200}, {}}},
        {false, true, {{0, 0, 300, 184}, {}, {0, 184, 300, 16}}},
        {true, true, {{0, 0, 284, 184}, {284, 0, 16, 184}, {0, 184, 300, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << c.horizontal);
        EXPECT_EQ(LayoutSyntaxView(300, 200, 16, c.vertical, c.horizontal), c.layout);
    }
    EXPECT_TRUE(ScrollBarNeeded(101, 100));
    EXPECT_FALSE(ScrollBarNeeded(100, 100));
    EXPECT_EQ(LineNumberMeasureText(1), "_1");
    EXPECT_EQ(LineNumberMeasureText(12345), "_12345");
}
