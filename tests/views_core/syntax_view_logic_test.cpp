// The text view's window-free decisions: stored options, forced no-wrap,
// context menu states and the layout of the editor and its bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/test_env.h"
#include "views/core/syntax_view_logic.h"

using namespace velmora::ui;
using velmora::platform::Profile;

namespace {

// A private profile registered for the views while the test runs.
class SyntaxOptionsTest : public testing::Test {
protected:
    // Opens a profile at the user profile path and registers it, so ReadSyntaxOption and
    // StoreSyntaxOption go through profile_ for the whole test.
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        SetSyntaxOptionProfile(&profile_);
    }
    // Unregisters before the fixture, and profile_ with it, is destroyed, so later tests without a
    // fixture never reach this profile.
    void TearDown() override { SetSyntaxOptionProfile(nullptr); }

    // Declared before profile_, so it is built before the profile is opened and destroyed after
    // it.
    testsupport::TestEnvironment env_;
    Profile profile_;
};

}  // namespace

TEST_F(SyntaxOptionsTest, NamesDefaultsAndStoredValues) {
    struct Case {
        SyntaxOption option;
        // The exact profile key expected for view id 1002.
        const char* key1002;
        // The value read while the key is absent: 0 for WrapMode, 1 for the other three.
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
        // Stores the opposite of the default (1 - absent flips 0 and 1), so a read that ignored
        // the profile would fail.
        ASSERT_TRUE(StoreSyntaxOption(c.option, 1002, 1 - c.absent));
        // Reads the raw key from the "Settings" section with a fallback of -7, which neither
        // stored value can be, proving the write landed under that section and key.
        EXPECT_EQ(profile_.GetInt("Settings", c.key1002, -7), 1 - c.absent);
        EXPECT_EQ(ReadSyntaxOption(c.option, 1002), 1 - c.absent);
        // Another id keeps its own value.
        EXPECT_EQ(ReadSyntaxOption(c.option, 1003), c.absent);
    }
    // A value that is not a number reads as the default.
    ASSERT_TRUE(profile_.WriteString("Settings", "LineNumbers_7", "many"));
    // "many" does not parse as a number, so LineNumbers falls back to its default of 1.
    EXPECT_EQ(ReadSyntaxOption(SyntaxOption::LineNumbers, 7), 1);
    // A negative id keeps its sign in the key.
    EXPECT_EQ(MakeProfileKey("WrapMode", -3), "WrapMode_-3");
}

// A stored option is on exactly when it is not 0, whatever its size: one
// beyond the range of int never wraps onto 0.
TEST_F(SyntaxOptionsTest, AnyStoredNumberIsOnExactlyWhenNotZero) {
    // Values around the 32-bit limits; 1 << 32 has all low 32 bits zero, so reading it truncated
    // to int would give 0 and turn the option off.
    const int64_t stored[] = {0, -1, 1, 2, INT32_MAX, int64_t{INT32_MAX} + 1, int64_t{1} << 32,
                              int64_t{INT32_MIN} - 1, INT64_MIN, INT64_MAX};
    for (const SyntaxOption option :
         {SyntaxOption::WrapMode, SyntaxOption::LineNumbers, SyntaxOption::FoldMargin, SyntaxOption::HexView}) {
        for (const int64_t value : stored) {
            SCOPED_TRACE(MakeProfileKey(SyntaxOptionName(option), 1002) + "=" + std::to_string(value));
            ASSERT_TRUE(profile_.WriteInt("Settings", MakeProfileKey(SyntaxOptionName(option), 1002), value));
            // Only on versus off is compared, not the exact value returned.
            EXPECT_EQ(ReadSyntaxOption(option, 1002) != 0, value != 0);
        }
    }
}

// With no profile registered, reads give each option's default and every store is refused with
// false.
TEST(SyntaxOptionsWithoutProfileTest, DefaultsAndRefusedWrites) {
    SetSyntaxOptionProfile(nullptr);
    EXPECT_EQ(ReadSyntaxOption(SyntaxOption::WrapMode, 1), 0);
    EXPECT_EQ(ReadSyntaxOption(SyntaxOption::HexView, 1), 1);
    EXPECT_FALSE(StoreSyntaxOption(SyntaxOption::WrapMode, 1, 1));
}

TEST(NoWrapStateTest, KeepsAndRestoresTheUsersMode) {
    // One call to Next: set is the mode Next must return for the caller to apply, with nullopt
    // meaning leave the mode alone; active is Active() afterwards.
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
    // In "set then clear", forcing no-wrap while the mode is 2 returns 0 and saves 2, and clearing
    // returns the saved 2; a second force while active returns nothing, so the first saved mode
    // survives.
    const Case cases[] = {
        {"set then clear", {{true, 2, 0, true}, {false, 0, 2, false}}},
        {"set twice keeps the first saved mode", {{true, 2, 0, true}, {true, 0, std::nullopt, true}, {false, 0, 2, false}}},
        {"clear without set changes nothing", {{false, 2, std::nullopt, false}, {false, 0, std::nullopt, false}}},
        {"user mode off stays off", {{true, 0, 0, true}, {false, 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state per case, so no saved mode carries over between cases.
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
    // Default flags give Copy disabled and HexView checked, so the defaults have an empty
    // selection and the hex view on.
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
    // In each item the third field follows a checked state (WordWrap for mode 2, HexView for
    // hexView) and the last follows enabled: Copy needs a selection, Paste no read-only, WordWrap
    // no forced no-wrap.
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
        // Item order is compared too; Save appears only when offerSave is set, between HexView and
        // Find, and HexView is dropped when hideHexToggle is set.
        EXPECT_EQ(SyntaxMenuItems(k.flags), k.items);
    }
    // Toggling from mode 0 or 1 turns wrapping on; toggling from 2, the by-character mode, turns
    // it off.
    EXPECT_TRUE(WrapAfterToggle(0));
    EXPECT_TRUE(WrapAfterToggle(1));
    EXPECT_FALSE(WrapAfterToggle(2));
    // For these inputs, a width of 0 or below means the margin is shown after the toggle, and 16
    // means it is hidden.
    EXPECT_TRUE(MarginAfterToggle(0));
    EXPECT_TRUE(MarginAfterToggle(-1));
    EXPECT_FALSE(MarginAfterToggle(16));
}

TEST(SyntaxLayoutTest, RectanglesWithNoneOneOrBothBars) {
    struct Case {
        bool vertical, horizontal;
        SyntaxLayout layout;
    };
    // With a 300 by 200 area and bars 16 thick, a vertical bar takes x 284 to 300 and a horizontal
    // one y 184 to 200; the horizontal bar still spans the full 300, covering the corner.
    const Case cases[] = {
        {false, false, {{0, 0, 300, 200}, {}, {}}},
        {true, false, {{0, 0, 284, 200}, {284, 0, 16, 200}, {}}},
        {false, true, {{0, 0, 300, 184}, {}, {0, 184, 300, 16}}},
        {true, true, {{0, 0, 284, 184}, {284, 0, 16, 184}, {0, 184, 300, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << c.horizontal);
        EXPECT_EQ(LayoutSyntaxView(300, 200, 16, 30, c.vertical, c.horizontal), c.layout);
    }
    // An area smaller than the bars, as a pane has while it is laid out: the
    // editor gets 0, the bars their least size.
    EXPECT_EQ(LayoutSyntaxView(10, 8, 16, 30, true, true),
              (SyntaxLayout{{0, 0, 0, 0}, {0, 0, 16, 30}, {0, 0, 30, 16}}));
    // A height of 20 is under 30, so the vertical bar is 30 high although the area is 20; the
    // editor keeps 84 by 20.
    EXPECT_EQ(LayoutSyntaxView(100, 20, 16, 30, true, false),
              (SyntaxLayout{{0, 0, 84, 20}, {84, 0, 16, 30}, {}}));
    // A bar is needed only when the first value strictly exceeds the second; equal sizes need
    // none.
    EXPECT_TRUE(ScrollBarNeeded(101, 100));
    EXPECT_FALSE(ScrollBarNeeded(100, 100));
    // The measured text is the number with one leading underscore.
    EXPECT_EQ(LineNumberMeasureText(1), "_1");
    EXPECT_EQ(LineNumberMeasureText(12345), "_12345");
}

// The rows of every line of `shown` (the text with its cuts' line feeds).
std::vector<std::string> ShownRows(const std::string& shown) {
    // Splits at each CR or LF alone, so CR LF yields an empty row between its two bytes, and text
    // ending in a line break yields a final empty row.
    std::vector<std::string> rows;
    size_t start = 0;
    // The bound includes size() so the text after the last break is pushed as the last row.
    for (size_t at = 0; at <= shown.size(); ++at) {
        if (at == shown.size() || shown[at] == '\n' || shown[at] == '\r') {
            rows.push_back(shown.substr(start, at - start));
            start = at + 1;
        }
    }
    return rows;
}

TEST(LongLineTest, OnlyLinesOverTheLimitAreCutIntoRowsThatGiveTheTextBack) {
    // Repeats short function definitions with no line break until the text reaches at least three
    // times the limit, giving one long line with many token ends to cut at.
    const std::string script = [] {
        std::string text;
        for (int i = 0; text.size() < 3 * kLongLineBytes; ++i) text += "function f" + std::to_string(i) + "(a){return a*2};";
        return text;
    }();
    const std::string accents = [] {  // two-byte characters, nothing to cut after
        std::string text;
        while (text.size() < kLongLineBytes + 3001) text += "\xc3\xa9";
        return text;
    }();
    const std::string continuation(kLongLineBytes + 10, '\x80');  // not UTF-8
    struct Case {
        const char* name;
        std::string text;
        bool cut;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"a line of the limit, CR LF", std::string(kLongLineBytes, 'a') + "\r\n" + std::string(kLongLineBytes, 'b'), false},
        {"script between short lines", "head\r\n" + script + "\r\ntail\n", true},
        {"script alone", script, true},
        {"two-byte characters", "x" + accents + "\n", true},
        {"continuation bytes", continuation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<size_t> cuts = LongLineCuts(c.text);
        // A text is cut exactly when some line exceeds kLongLineBytes; lines of exactly the limit,
        // as in the CR LF case, are not cut.
        EXPECT_EQ(!cuts.empty(), c.cut);
        EXPECT_TRUE(std::is_sorted(cuts.begin(), cuts.end()));
        const std::string shown = TextWithCuts(c.text, cuts);
        // Each cut inserts exactly one byte into the shown text.
        EXPECT_EQ(shown.size(), c.text.size() + cuts.size());
        EXPECT_EQ(TextWithoutCuts(shown, 0, cuts), c.text);
        // Any range of the shown text gives the original bytes it shows.
        for (const auto& [from, to] : {std::pair<size_t, size_t>{0, shown.size() / 3}, {1000, 5000},
                                       {shown.size() / 2, shown.size()}}) {
            // Skips ranges that lie outside the shown text, such as 1000 to 5000 for the empty
            // case.
            if (to > shown.size() || from > to) continue;
            // Cut k sits at shown position cuts[k] + k, since every earlier cut shifted it by one;
            // with cuts {100, 200} the feeds are at 100 and 201, so from = 1000 maps back to 998.
            size_t originalFrom = from;  // less the inserted line feeds before `from`
            for (size_t k = 0; k < cuts.size(); ++k)
                if (cuts[k] + k < from) --originalFrom;
            // The offset tells TextWithoutCuts where the substring starts, so it drops only the
            // inserted feeds that fall inside it.
            const std::string part = TextWithoutCuts(std::string_view(shown).substr(from, to - from), from, cuts);
            EXPECT_EQ(part, c.text.substr(originalFrom, part.size()));
        }
        if (!c.cut) continue;
        for (const std::string& row : ShownRows(shown)) {
            // Rows of a text over the limit must fit kLongLineRowBytes; otherwise kLongLineBytes
            // bounds them.
            EXPECT_LE(row.size(), c.text.size() > kLongLineBytes ? kLongLineRowBytes : kLongLineBytes);
        }
    }
    // Rows of the script end between tokens and are nearly full; the short lines stay as they were.
    const std::string framed = "head\r\n" + script + "\r\ntail\n";
    const std::vector<std::string> rows = ShownRows(TextWithCuts(framed, LongLineCuts(framed)));
    // Forty rows or more show the script really was cut many times.
    ASSERT_GT(rows.size(), 40u);
    EXPECT_EQ(rows[0], "head");
    // size() - 2 because the trailing LF produces one final empty row.
    EXPECT_EQ(rows[rows.size() - 2], "tail");
    // Starting at 2 skips "head" and the empty row inside its CR LF; stopping four short skips the
    // last script row, which may be short, the empty CR LF row, "tail" and the final empty row.
    for (size_t i = 2; i + 4 < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Every full row ends on one of these token-ending bytes, so no cut falls inside a token.
        EXPECT_NE(std::string_view(";,}> ").find(rows[i].back()), std::string_view::npos) << rows[i];
        EXPECT_GT(rows[i].size(), kLongLineRowBytes * 3 / 4);
    }
    // Characters stay whole: every row of the accents but the first (after "x") starts on a lead byte.
    const std::vector<std::string> accentRows = ShownRows(TextWithCuts("x" + accents, LongLineCuts("x" + accents)));
    ASSERT_GT(accentRows.size(), 2u);
    // Each row after the first starts with the two-byte pair, so no cut splits one.
    for (size_t i = 1; i < accentRows.size(); ++i) EXPECT_EQ(accentRows[i].substr(0, 2), "\xc3\xa9");
    // Without a character boundary near the end of a row, the row is cut full.
    const std::vector<size_t> fullCuts = LongLineCuts(continuation);
    ASSERT_FALSE(fullCuts.empty());
    // The text holds only continuation bytes, so no boundary is found and the first cut falls at
    // exactly kLongLineRowBytes.
    EXPECT_EQ(fullCuts[0], kLongLineRowBytes);
}

namespace {

// An editable view shows each long line's first kLongLineBytes bytes, on the
// line it stands on, never half a character, and everything else unchanged.
TEST(LongLineTest, AnEditableViewShowsTheStartOfEachLongLineOnly) {
    using velmora::ui::CutLongLinesForEditing;
    using velmora::ui::kLongLineBytes;
    const std::string limit(kLongLineBytes, 'a');
    const std::string longLine(kLongLineBytes + 5, 'b');
    std::string accents = "x";  // a two-byte character across the limit
    while (accents.size() < kLongLineBytes + 100) accents += "\xc3\xa9";
    const struct Case {
        std::string text;
        std::string shown;  // empty: shown whole
        std::vector<int> lines;
    } cases[] = {
        {"", "", {}},
        {limit + "\r\n" + limit, "", {}},
        {longLine, std::string(kLongLineBytes, 'b'), {0}},
        {"Host: h\r\nX: " + longLine + "\r\nAccept: */*", "Host: h\r\nX: " + std::string(kLongLineBytes - 3, 'b') + "\r\nAccept: */*", {1}},
        {"a\rb\n\r\n" + longLine + "\n" + longLine + "\n", "a\rb\n\r\n" + std::string(kLongLineBytes, 'b') + "\n" +
             std::string(kLongLineBytes, 'b') + "\n", {3, 4}},
        {accents, accents.substr(0, kLongLineBytes - 1), {0}},
    };
    for (const Case& c : cases) {
        const velmora::ui::EditableShownText shown = CutLongLinesForEditing(c.text);
        EXPECT_EQ(shown.text, c.shown) << c.text.size();
        EXPECT_EQ(shown.cutLines, c.lines) << c.text.size();
        // One original byte count is kept for each cut line.
        EXPECT_EQ(shown.lineBytes.size(), c.lines.size());
    }
    // 8 << 20 is 8388608 bytes on a single line.
    const std::string eight(8 << 20, 'h');
    const velmora::ui::EditableShownText big = CutLongLinesForEditing("Big: " + eight + "\r\n");
    // The shown text is the line's first kLongLineBytes bytes followed by the CR LF that ended it.
    EXPECT_EQ(big.text.size(), kLongLineBytes + 2);
    // The stored count is the whole original line without its line break: the 5 bytes of "Big: "
    // plus 8388608.
    EXPECT_EQ(big.lineBytes, std::vector<size_t>{eight.size() + 5});
    // The note for a cut line includes its full byte count as decimal digits.
    EXPECT_NE(velmora::ui::CutLineNote(eight.size() + 5).find(std::to_string(eight.size() + 5)), std::string::npos);
}

}  // namespace
