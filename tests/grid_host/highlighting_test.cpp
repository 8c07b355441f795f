// Highlighting of the sessions grids: the operators, the rule pass over one
// row, the pattern rules and their cache, and the built-in rules on the
// outbound grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "grid/core/direction_sessions_grid.h"
#include "grid/core/highlighting.h"
#include "grid_host/test_sessions_grid.h"
#include "platform/number_scan.h"
#include "rules/compiled_regex.h"
#include "rules/default_rules.h"
#include "rules/regex_limit_notice.h"
#include "rules/rules_store.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"

namespace gridhosttest {
namespace {

using velmora::rules::HeaderSide;
using velmora::rules::HighlightOperator;
using velmora::rules::HighlightRule;
namespace Col = velmora::rules::HighlightColumn;
using enum HighlightOperator;

// ---- CompareByOperator --------------------------------------------------------------

struct CompareCase {
    // One row of the table: the cell text, the operator number, the rule's two values and whether
    // CompareByOperator must return true for them.
    const char* cell;
    // A raw integer rather than HighlightOperator, so the table can also pass -1, 8 and 99, which
    // must match nothing whatever the texts.
    int32_t op;
    const char* val1;
    // Read only by operator 7, the inclusive range; every other case leaves it empty.
    const char* val2;
    bool expected;
};

// Going by the expectations, 0 compares whole texts ignoring ASCII case, 1 tests a prefix, 2 a
// suffix and 3 a substring, each true for an empty Val1; 4 to 7 read both sides as numbers rounded
// to three decimals and test equal, at most, at least and between. Example: "100.0006" gives
// floor(100000.6 + 0.5) / 1000 = 100.001, so it is not equal to 100, while "99.9996" gives
// floor(100000.1) / 1000 = 100.000 and is.
constexpr CompareCase kCompareCases[] = {
    // Text operators: equal, longer and shorter texts, mixed case, empty Val1.
    {"Post", 0, "pOST", "", true},
    {"Posts", 0, "post", "", false},
    {"Pos", 0, "post", "", false},
    {"", 0, "", "", true},
    {"x", 0, "", "", false},
    {"Application/JSON", 1, "application/", "", true},
    {"APPLICATION", 1, "application", "", true},
    {"app", 1, "APPLICATION", "", false},
    {"json/application", 1, "application", "", false},
    {"anything", 1, "", "", true},
    {"Image/PNG", 2, "png", "", true},
    {"PNG", 2, "png", "", true},
    {"png", 2, "IMAGE/PNG", "", false},
    {"image/png", 2, "image", "", false},
    {"anything", 2, "", "", true},
    {"text/HTML; charset", 3, "html;", "", true},
    {"HTML", 3, "html", "", true},
    {"htm", 3, "HTML", "", false},
    {"", 3, "", "", true},
    // Bytes above 0x7F compare exactly.
    {"\xC3\x84rger", 0, "\xC3\xA4rger", "", false},
    // Rounding to three decimals on both sides.
    {"100.0004", 4, "100", "", true},
    {"99.9996", 4, "100", "", true},
    {"100.0006", 4, "100", "", false},
    {"99.9994", 4, "100", "", false},
    {"100", 4, "100.0004", "", true},
    {"100.0004", 6, "100", "", true},
    {"250", 6, "100", "", true},
    {"99.9994", 6, "100", "", false},
    {"5", 5, "5", "", true},
    {"5.001", 5, "5", "", false},
    {"4.9996", 5, "5", "", true},
    // Between: both ends inclusive.
    {"1.000", 7, "1", "2", true},
    {"2", 7, "1", "2", true},
    {"1.5", 7, "1", "2", true},
    {"0.999", 7, "1", "2", false},
    {"2.001", 7, "1", "2", false},
    {"1.5", 7, "2", "1", false},
    // Texts that read nothing are 0.
    {"abc", 4, "0", "", true},
    {"", 4, "xyz", "", true},
    {"abc", 5, "-1", "", false},
    // Leading blanks, exponents, hexadecimal, trailing text.
    {"  \t12.5 KB", 4, "12.5", "", true},
    {"1e3", 4, "1000", "", true},
    {"2.5E-1x", 4, "0.25", "", true},
    {"0x10", 4, "16", "", true},
    {"404 Not Found", 7, "400", "499", true},
    {"1,5", 4, "1", "", true},
    {"inf", 6, "1e300", "", true},
    // A NaN passes nothing.
    {"nan", 4, "nan", "", false},
    {"nan", 5, "1", "", false},
    {"nan", 6, "1", "", false},
    {"1", 7, "nan", "2", false},
    // Operators outside the range.
    {"a", 8, "a", "", false},
    {"a", -1, "a", "", false},
    {"", 99, "", "", false},
};

// Shared with the decimal-comma test, so the same expectations are checked under a second locale;
// the streamed text names the failing case because the loop has no per-case trace.
void ExpectCompareTable() {
    for (const CompareCase& c : kCompareCases) {
        EXPECT_EQ(CompareByOperator(c.cell, c.op, c.val1, c.val2), c.expected)
            << '"' << c.cell << "\" op " << c.op << " \"" << c.val1 << "\" \"" << c.val2 << '"';
    }
}

TEST(Highlighting, CompareByOperatorTable) { ExpectCompareTable(); }

// The number operators' reading is the C library's strtod (through
// ScanDouble) rounded to three decimals, bit for bit, whatever short cut it takes.
TEST(Highlighting, RoundedNumberReadsAsTheCLibraryDoes) {
    // The reference reading: ScanDouble's value, or 0 when it reads nothing, rounded half up at
    // the third decimal. For "12.5 KB" the scan stops at the blank, 12.5 * 1000 + 0.5 = 12500.5,
    // floor gives 12500, so 12.5.
    const auto reference = [](const std::string& text) {
        // value_or(0.0) makes texts with no number, such as "" or "-", read as 0, the same rule
        // the table checks with "abc" and "xyz".
        const double value = velmora::platform::ScanDouble(text).value_or(0.0);
        return std::floor(value * 1000.0 + 0.5) / 1000.0;
    };
    // Hand-picked edge texts: lone signs and points, values on the third-decimal rounding
    // boundary, integers beyond 2^53, exponents, hexadecimal forms, infinity, NaN and trailing
    // text.
    std::vector<std::string> texts = {
        "", "-", ".", "-.", "0", "-0", "00012", "5.", ".5", "-.5", "0.1", "0.3", "2.675", "1.0005", "-1.0005",
        "0.0005", "123456789012345", "1234567890123456", "12345678901234.5", "0.000000000000001",
        "9007199254740993", "999999999999999", "12.5 KB", "12.5.3", "1e3", "1.5e", "0x10", "0X1p4", "  7",
        "+7", "7,5", "inf", "-nan", "200 OK", "404", "1.2345678901234567", "4.9995", "4.99949999",
    };
    // A fixed seed keeps the 40000 random texts the same on every run, so a failure repeats.
    std::mt19937_64 random(97);
    for (int i = 0; i < 20000; ++i) {
        // Decimals of every length up to 17 digits, the point anywhere.
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 4 == 0 ? "-" : "";
        // An index from 0 to digits; at digits the point is never inserted, and half the time a
        // reached index is skipped too, so many texts are plain integers.
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && random() % 2 == 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
        // And the captions of "%.3f".
        char caption[64];
        // A random integer below 10^8 scaled by 2^-10 gives fractions in steps of 1/1024, printed
        // with three decimals as number cells show them.
        std::snprintf(caption, sizeof caption, "%.3f", std::ldexp(static_cast<double>(random() % 100000000), -10));
        texts.emplace_back(caption);
    }
    for (const std::string& text : texts) {
        const double expected = reference(text), got = RoundedHighlightNumber(text);
        // memcmp compares the bit patterns, so even -0 against 0 or a last-bit difference fails;
        // NaNs can differ in their bits, so two NaNs are accepted through isnan instead.
        EXPECT_TRUE(std::memcmp(&expected, &got, sizeof got) == 0 || (std::isnan(expected) && std::isnan(got)))
            << '"' << text << "\" read " << got << ", the C library " << expected;
    }
}


TEST(Highlighting, StatusNumberTextTakesTheCodeOfAStatusLine) {
    // A text that starts, after blanks, with an HTTP/ version yields the number that follows it,
    // so "HTTP/2 503 / gRPC UNAVAILABLE" gives "503"; any other text, empty included, comes back
    // whole.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP/1.1 404 Not Found", "404"},
        {"HTTP/2 503 / gRPC UNAVAILABLE", "503"},
        {"  HTTP/1.0 200", "200"},
        {"404 Not Found", "404 Not Found"},
        {"gRPC UNAVAILABLE", "gRPC UNAVAILABLE"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StatusNumberText(text), expected) << text;
}

// ---- The rule pass over a row of the test grid ---------------------------------------

constexpr uint32_t kLightA = 0x0000A1, kDarkA = 0x0000D1;
// Four distinct marker colours: A and B tell which of two rules painted a cell, and the light or
// dark member tells which theme's colour the pass used.
constexpr uint32_t kLightB = 0x0000A2, kDarkB = 0x0000D2;
// The styles a rule paints in the light theme; never bold unless the rule's Bold is set.
constexpr CellStyle kA{kLightA, false}, kB{kLightB, false};
// What an error transaction's status cell shows once the rules have run: kErrorStatusColor, bold.
constexpr CellStyle kError{kErrorStatusColor, true};

// Builds a rule on one column: Expression carries the operator number, and b picks the B colours
// instead of the A ones, so two rules in one list can be told apart.
HighlightRule CellRule(int32_t column, HighlightOperator op, std::string val1, bool b = false) {
    HighlightRule rule;
    rule.Column = column;
    rule.Expression = static_cast<int32_t>(op);
    rule.Val1 = std::move(val1);
    rule.WhiteThemeColor = b ? kLightB : kLightA;
    rule.DarkThemeColor = b ? kDarkB : kDarkA;
    return rule;
}

// The same rule with EntireRow set, so a match paints every cell of the row instead of only
// Column's cell.
HighlightRule RowRule(int32_t column, HighlightOperator op, std::string val1, bool b = false) {
    HighlightRule rule = CellRule(column, op, std::move(val1), b);
    rule.EntireRow = 1;
    return rule;
}

// Takes the rule by value, changes the copy and returns it; the captureless lambdas in the tests
// convert to this function pointer.
HighlightRule With(HighlightRule rule, void (*change)(HighlightRule&)) {
    change(rule);
    return rule;
}

using Styles = std::map<int, CellStyle>;  // item -> style, default styles left out

// Collects the style of every column the model shows, keyed by item index, leaving out cells at
// the default CellStyle so expectations list only painted cells.
Styles StylesOf(const SessionsGridHost& grid, const ReportRecord* record) {
    Styles styles;
    for (int i = 0; i < grid.Model().GetColumnCount(); ++i) {
        const int item = grid.Model().GetColumn(i)->GetItemIndex();
        const CellStyle style = grid.Model().GetCellStyle(*record, item);
        if (!(style == CellStyle{})) styles[item] = style;
    }
    return styles;
}

// The expected result of a whole-row paint: the style on every item from 0 through kCategoryItem.
Styles WholeRow(CellStyle style) {
    Styles styles;
    for (int item = 0; item <= kCategoryItem; ++item) styles[item] = style;
    return styles;
}

// A whole row with one item overridden, as a cell rule that follows a row rule leaves it.
Styles WholeRowBut(CellStyle style, int item, CellStyle other) {
    Styles styles = WholeRow(style);
    styles[item] = other;
    return styles;
}

// Column numbers as the rules name them, which differ from the grid's item indices such as
// kMethodItem.
constexpr int32_t kMethod = Col::Method, kUrl = Col::Url, kStatus = Col::Status, kDuration = Col::Duration;

// The test grid with one row, of transaction 1; its heads for the pattern rules.
struct OneRowGrid {
    // IsError is set before the row is added; the request head has a lower-case X-Trace value and
    // the response head a mixed-case Content-Type after two blanks, which the pattern cases use to
    // test case folding and \s*.
    explicit OneRowGrid(int32_t isError = 0) {
        transaction->IsError = isError;
        transaction->Request.Header = "GET /path HTTP/1.1\r\nHost: host1.test\r\nX-Trace: on\r\n\r\n";
        transaction->Response.Header = "HTTP/1.1 200 OK\r\ncontent-TYPE:  Image/WebP\r\n\r\n";
        AddRow();
    }
    // Adds the transaction as the grid's only row and looks its record up by id 1; called again
    // after ClearAllRows so later passes have a row to paint.
    void AddRow() {
        std::vector<HttpTransaction*> rows{transaction.get()};
        grid.AddTransactions(&rows, nullptr, nullptr);
        record = grid.FindRecord(1);
    }
    // Runs one rule pass for the transaction and reads back the record's painted cells in the
    // theme the model shows after it.
    Styles Apply(const std::vector<HighlightRule>& rules, ThemeId theme = ThemeId::Light) {
        grid.ApplyHighlightRules(transaction.get(), rules, theme);
        return StylesOf(grid, record);
    }
    TestSessionsGrid grid;
    std::unique_ptr<HttpTransaction> transaction = MakeTransaction(1);
    // Stays null if AddRow finds no row; the tests assert on it before use.
    const ReportRecord* record = nullptr;
};

// A named case: the rule list, the expected non-default styles, the theme of the pass and the
// transaction's IsError.
struct RuleCase {
    const char* name;
    std::vector<HighlightRule> rules;
    Styles expected;
    ThemeId theme = ThemeId::Light;
    int32_t isError = 0;
};

// The test grid has no Duration column: its rules compare an empty text, so Equal "" matches but
// has no cell to paint unless the rule covers the whole row, while Equal "0" fails. Column 0
// likewise names no column.
TEST(Highlighting, RulesPaintCellsAndRowsInListOrder) {
    const auto disabled = [](HighlightRule& r) { r.Enabled = 0; };
    const auto bold = [](HighlightRule& r) { r.Bold = 1; };
    // Only Bold equal to 1 makes a cell bold; 2 leaves it plain.
    const auto boldTwo = [](HighlightRule& r) { r.Bold = 2; };
    // Column numbers above 17 are skipped, even for a whole-row StartsWith "" rule that would
    // otherwise match every row.
    const auto column18 = [](HighlightRule& r) { r.Column = 18; };
    const auto columnZero = [](HighlightRule& r) { r.Column = 0; };
    // Rules run in list order and a later match overwrites styles per cell: a row rule after a
    // cell rule repaints that cell too, while a cell rule after a row rule changes only its own
    // cell. Only the dark theme uses dark colours, and an error's status gets kError after every
    // rule, even over a matching status rule.
    const std::vector<RuleCase> cases = {
        {"no rules", {}, {}},
        {"no match", {CellRule(kMethod, Equal, "post")}, {}},
        {"a matching cell rule", {CellRule(kMethod, Equal, "get")}, {{kMethodItem, kA}}},
        {"a later rule wins on a cell", {CellRule(kMethod, Equal, "get"), CellRule(kMethod, StartsWith, "G", true)},
         {{kMethodItem, kB}}},
        {"a later failing rule leaves it", {CellRule(kMethod, Equal, "get"), CellRule(kMethod, Equal, "x", true)},
         {{kMethodItem, kA}}},
        {"a later entire row overrides a cell",
         {CellRule(kMethod, Equal, "get"), RowRule(kUrl, StartsWith, "https://", true)}, WholeRow(kB)},
        {"an earlier entire row yields to a later cell",
         {RowRule(kUrl, StartsWith, "https://"), CellRule(kMethod, Equal, "get", true)},
         WholeRowBut(kA, kMethodItem, kB)},
        {"disabled rules are skipped", {With(RowRule(kUrl, StartsWith, ""), disabled)}, {}},
        {"a column above 17 is skipped", {With(RowRule(kUrl, StartsWith, ""), column18)}, {}},
        {"a missing column compares an empty text",
         {CellRule(kDuration, Equal, ""), CellRule(kDuration, Equal, "0", true)}, {}},
        {"and paints through an entire row", {RowRule(kDuration, Equal, "")}, WholeRow(kA)},
        {"column 0 names no column", {With(RowRule(kUrl, Equal, ""), columnZero)}, WholeRow(kA)},
        {"bold when Bold is 1", {With(CellRule(kMethod, Equal, "get"), bold)}, {{kMethodItem, {kLightA, true}}}},
        {"not bold for other values", {With(CellRule(kMethod, Equal, "get"), boldTwo)}, {{kMethodItem, kA}}},
        {"dark colours for theme 2", {CellRule(kMethod, Equal, "get")}, {{kMethodItem, {kDarkA, false}}},
         ThemeId::Dark},
        {"light colours for theme 9", {CellRule(kMethod, Equal, "get")}, {{kMethodItem, kA}}, ThemeId::NotLoaded},
        {"light colours for theme 1", {CellRule(kMethod, Equal, "get")}, {{kMethodItem, kA}}, ThemeId{1}},
        {"an error's status is painted last",
         {RowRule(kUrl, StartsWith, "https://"), With(CellRule(kStatus, Contains, "200", true), bold)},
         WholeRowBut(kA, kStatusItem, kError), ThemeId::Light, 1},
        {"also without rules", {}, {{kStatusItem, kError}}, ThemeId::Dark, 1},
    };
    for (const RuleCase& c : cases) {
        // A fresh grid and transaction per case, so no earlier pass carries over.
        OneRowGrid fixture(c.isError);
        ASSERT_NE(fixture.record, nullptr);
        EXPECT_EQ(fixture.Apply(c.rules, c.theme), c.expected) << c.name;
    }
}

TEST(Highlighting, EachPassStartsFromTheDefaultStyles) {
    OneRowGrid fixture;
    EXPECT_EQ(fixture.Apply({RowRule(kUrl, StartsWith, "https")}), WholeRow(kA));
    // The second pass drops the first pass's whole-row paint: only the method cell keeps a style.
    EXPECT_EQ(fixture.Apply({CellRule(kMethod, Equal, "get", true)}), (Styles{{kMethodItem, kB}}));
    fixture.Apply({});
    // An empty rule list leaves the record at style index 0, the default set.
    EXPECT_EQ(fixture.record->GetStyleIndex(), 0u);
    // The transaction changed: the next pass follows it.
    fixture.transaction->Method = "POST";
    EXPECT_EQ(fixture.Apply({CellRule(kMethod, Equal, "post")}), (Styles{{kMethodItem, kA}}));
}

// A row keeps both themes' colours: a theme switch shows the other set as
// the rules painted it then, without a search (the transaction changed since,
// a search would find nothing), and back; a cell style set on the row
// afterwards holds in both themes.
TEST(Highlighting, SwitchingTheThemeShowsTheOtherColoursWithoutSearchingAgain) {
    // An error transaction, so the status cell carries kError in both themes' sets.
    OneRowGrid fixture(1);
    const std::vector<HighlightRule> rules = {RowRule(kUrl, StartsWith, "https://"),
                                              CellRule(kMethod, Equal, "get", true)};
    const Styles light = fixture.Apply(rules, ThemeId::Light);
    // The dark pass still leaves the light set in place, as the switches below show.
    const Styles dark = fixture.Apply(rules, ThemeId::Dark);
    ASSERT_NE(light, dark);
    EXPECT_EQ(dark.at(kMethodItem), (CellStyle{kDarkB, false}));
    EXPECT_EQ(dark.at(kStatusItem), kError);

    // After these changes no rule would match, so if a theme switch searched again both themes
    // would show nothing.
    fixture.transaction->Method = "POST";
    fixture.transaction->Url = "http://elsewhere.test/";
    ReportModel& model = fixture.grid.Model();
    for (const bool showDark : {false, true, false}) {
        SCOPED_TRACE(showDark ? "dark" : "light");
        // ShowDarkStyles only selects which stored set the model reports; false, true, false
        // checks the switch both ways.
        model.ShowDarkStyles(showDark);
        EXPECT_EQ(StylesOf(fixture.grid, fixture.record), showDark ? dark : light);
    }
    // fixture.record is a const pointer, hence the const_cast; the hand-set style replaces the
    // method cell in both stored sets while the other cells keep their theme colours.
    model.SetCellStyle(*const_cast<ReportRecord*>(fixture.record), kMethodItem, CellStyle{kDefaultCellColor, true});
    for (const bool showDark : {false, true}) {
        model.ShowDarkStyles(showDark);
        EXPECT_EQ(StylesOf(fixture.grid, fixture.record).at(kMethodItem), (CellStyle{kDefaultCellColor, true}));
        EXPECT_EQ(StylesOf(fixture.grid, fixture.record).at(kUrlItem), showDark ? dark.at(kUrlItem) : light.at(kUrlItem));
    }
}

TEST(Highlighting, ATransactionWithoutItsOwnRowChangesNothing) {
    OneRowGrid fixture;
    TestSessionsGrid& grid = fixture.grid;
    // Paints the method cell: the state the following calls must leave alone.
    fixture.Apply({CellRule(kMethod, Equal, "get")});

    const std::vector<HighlightRule> everything = {RowRule(kUrl, StartsWith, "", true)};
    auto unknown = MakeTransaction(2);
    // Id 2 has no row in this grid, so the match-everything rule, which would paint any row it
    // reached, finds nothing.
    grid.ApplyHighlightRules(unknown.get(), everything, ThemeId::Light);
    // The engine repeated id 1: that record has no row of its own here.
    auto repeated = MakeTransaction(1);
    // IsError would add the status paint, so any change to row 1 from this object would show.
    repeated->IsError = 1;
    grid.ApplyHighlightRules(repeated.get(), everything, ThemeId::Light);
    // A null transaction is accepted and changes nothing.
    grid.ApplyHighlightRules(nullptr, everything, ThemeId::Light);
    EXPECT_EQ(grid.FindRecord(2), nullptr);
    EXPECT_EQ(StylesOf(grid, fixture.record), (Styles{{kMethodItem, kA}}));
}

// ---- Pattern rules ----------------------------------------------------------------------

HighlightRule PatternRule(int32_t column, int32_t side, std::string pattern, bool b = false) {
    // Pattern rules reuse the fields: Val1 holds the pattern, and Expression, the operator for
    // other rules, picks which head to search.
    HighlightRule rule = CellRule(column, HighlightOperator::Equal, std::move(pattern), b);
    rule.UseRegex = 1;
    rule.Expression = side;
    return rule;
}

TEST(Highlighting, PatternsSearchTheRequestHeadForZeroAndTheResponseHeadOtherwise) {
    // Side 0 searches the request head; any other value, 1, 2 or -1, the response head. Matching
    // ignores case, as "x-trace: ON" finds "X-Trace: on"; an empty pattern matches; "webp$" fails
    // because the response head goes on with \r\n after WebP.
    const struct {
        int32_t side;
        const char* pattern;
        bool matches;
    } cases[] = {
        {0, "\\nx-trace: ON", true},   {1, "\\nx-trace: ON", false},       {0, "content-type:\\s*image/", false},
        {1, "content-type:\\s*image/", true}, {2, "content-type:\\s*image/", true},
        {-1, "content-type:\\s*image/", true}, {0, "", true},          {1, "webp$", false},
    };
    for (const auto& c : cases) {
        OneRowGrid fixture;
        // A match paints the status cell, the rule's Column.
        const Styles expected = c.matches ? Styles{{kStatusItem, kA}} : Styles{};
        EXPECT_EQ(fixture.Apply({PatternRule(kStatus, c.side, c.pattern)}), expected)
            << c.side << " " << c.pattern;
    }
    // In pattern mode Column still names the painted cell; a missing column
    // paints only through an entire row.
    OneRowGrid fixture;
    // host1 is in the request head, yet a cell rule on the missing Duration column paints nothing.
    EXPECT_EQ(fixture.Apply({PatternRule(kDuration, 0, "host1")}), Styles{});
    HighlightRule row = PatternRule(kDuration, 0, "host1");
    row.EntireRow = 1;
    EXPECT_EQ(fixture.Apply({row}), WholeRow(kA));
}

TEST(Highlighting, PatternsAreCachedPerGridUntilTheCacheIsCleared) {
    OneRowGrid fixture;
    SessionsGridHost& grid = fixture.grid;
    // An invalid pattern is entered once and never matches.
    EXPECT_EQ(fixture.Apply({PatternRule(kStatus, 0, "([a-")}), Styles{});
    ASSERT_EQ(grid.PatternCache().count("([a-"), 1u);
    EXPECT_FALSE(grid.PatternCache().at("([a-").valid);
    EXPECT_EQ(grid.GetCachedRegex("([a-"), nullptr);

    // The cached entry decides, not the text: a valid pattern entered as
    // invalid stays without match until ClearHighlightingCache.
    const std::vector<HighlightRule> rules = {PatternRule(kStatus, 0, "host1")};
    EXPECT_EQ(fixture.Apply(rules), (Styles{{kStatusItem, kA}}));
    const velmora::rules::CompiledRegex* first = grid.GetCachedRegex("host1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(grid.GetCachedRegex("host1"), first);
    // Overwrites the valid entry with a default CachedPattern: the next pass trusts the cache and
    // matches nothing, though host1 still compiles.
    grid.PatternCache()["host1"] = CachedPattern{};
    EXPECT_EQ(fixture.Apply(rules), Styles{});
    // Clearing the rows leaves the pattern cache as it was.
    grid.ClearAllRows();
    EXPECT_EQ(grid.PatternCache().count("host1"), 1u);

    grid.ClearHighlightingCache();
    EXPECT_TRUE(grid.PatternCache().empty());
    // ClearAllRows removed the row, so it is added again; the pass then compiles host1 afresh and
    // caches it as valid.
    fixture.AddRow();
    EXPECT_EQ(fixture.Apply(rules), (Styles{{kStatusItem, kA}}));
    EXPECT_TRUE(grid.PatternCache().at("host1").valid);

    // Each grid keeps its own cache.
    TestSessionsGrid other;
    EXPECT_TRUE(other.PatternCache().empty());
}

TEST(Highlighting, ACatastrophicPatternOverAHugeHeadMatchesNothing) {
    OneRowGrid fixture;
    // A response head with a run of 1 << 20 = 1048576 'a' ended by '!': neither pattern below can
    // match it, and the search gives up, so neither rule paints.
    fixture.transaction->Response.Header = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(1 << 20, 'a') + "!\r\n\r\n";
    EXPECT_EQ(fixture.Apply({PatternRule(kStatus, 1, "(a+)+$"), PatternRule(kUrl, 1, "(a|aa)*b", true)}), Styles{});
    // The grid stays usable: a plain pattern over the same head still matches.
    EXPECT_EQ(fixture.Apply({PatternRule(kStatus, 1, "x-long: a{1000}")}), (Styles{{kStatusItem, kA}}));
}

// The pattern over ordinary request heads: each search gives up, the
// rule paints nothing, and it is named once for all rows and both grids.
TEST(Highlighting, ARuleWhosePatternGivesUpIsNamedOnce) {
    std::vector<std::string> notices;
    // Collects every notice sent while the listener is set; it is cleared below so later tests
    // send to no one.
    velmora::rules::SetRegexLimitListener([&](const std::string& text) { notices.push_back(text); });
    // The nested quantifier over request heads that never end in '!' or '#' makes each search give
    // up.
    HighlightRule slow = PatternRule(kStatus, 0, "^([^!]+)+[!#]$");
    slow.Name = "Slow head pattern";
    // Six fresh grids, each row with a path of 100 to 102 characters; one notice must come out of
    // all of them.
    for (int grid = 0; grid < 2; ++grid) {
        for (int row = 0; row < 3; ++row) {
            OneRowGrid fixture;
            fixture.transaction->Request.Header =
                "GET /" + std::string(100 + row, 'p') + " HTTP/1.1\r\nHost: host1\r\n\r\n";
            // The slow rule paints nothing while the second rule of the same pass still matches,
            // so giving up affects only its own rule.
            EXPECT_EQ(fixture.Apply({slow, PatternRule(kUrl, 0, "host1", true)}), (Styles{{kUrlItem, kB}}));
        }
    }
    velmora::rules::SetRegexLimitListener({});
    // Exactly one notice, its text built by RegexLimitNoticeText from the kind of rule and the
    // rule's Name.
    EXPECT_EQ(notices,
              (std::vector<std::string>{velmora::rules::RegexLimitNoticeText("highlighting rule", "Slow head pattern")}));
}

// ---- The built-in rules on the outbound grid ------------------------------------------------

// Content of 10 KB in 0.1 s: no size, duration or speed rule fires.
std::unique_ptr<HttpTransaction> QuietTransaction() {
    // Sets the fields the built-in rules read to values none of them selects, so each case below
    // changes one or two fields to trigger a single rule.
    auto t = std::make_unique<HttpTransaction>();
    t->Id = 1;
    t->IsClient = 1;
    t->ClientId = 1;
    t->Method = "GET";
    t->Url = "http://plain.test/";
    t->ProtocolVersion = velmora::session::kProtocolHttp11;
    t->User = "ada";
    t->App = "curl";
    t->Response.ContentSizeRaw = 10 * 1024;
    t->Timings.sendStart = 100000;
    t->Timings.recvEnd = 100100;
    return t;
}

struct DefaultRuleCase {
    // Expectations are keyed by column kind because the item index of a kind is known only once
    // the grid has created its columns.
    const char* name;
    void (*change)(HttpTransaction&);
    std::map<ColumnKind, CellStyle> expected;
};

TEST(Highlighting, TheBuiltInRulesPaintTheCellsTheirConditionsSelect) {
    velmora::rules::RulesStore store;
    // Cleared before seeding, so the list holds only the built-in rules whatever the store starts
    // with.
    store.HighlightRules.clear();
    velmora::rules::SeedDefaultRules(store);
    // The styles the built-in rules are expected to paint, as colour and bold; kFailure's colour
    // also appears unbolded on a failed-connection URL.
    constexpr CellStyle kInfo{0x105B7C, true}, kSuccess{0x44773A, true}, kRedirect{0x76762E, true};
    constexpr CellStyle kFailure{0x32389F, true}, kBlue{0x915F23, false}, kWrite{0x24538E, true};
    constexpr CellStyle kDelete{0x19479E, true}, kAccount{0x80692B, false};
    using enum ColumnKind;
    const DefaultRuleCase cases[] = {
        {"quiet", [](HttpTransaction&) {}, {}},
        {"101", [](HttpTransaction& t) { t.StatusCode = "HTTP/1.1 101 Switching Protocols"; }, {{Status, kInfo}}},
        {"123", [](HttpTransaction& t) { t.StatusCode = "HTTP/1.1 123 Odd"; }, {}},
        {"204 over HTTP/2",
         [](HttpTransaction& t) {
             // An HTTP/2 transaction paints both the status as success and the version cell.
             t.StatusCode = "HTTP/2 204";
             t.ProtocolVersion = velmora::session::kProtocolHttp2;
         },
         {{Status, kSuccess}, {Version, kBlue}}},
        {"302", [](HttpTransaction& t) { t.StatusCode = "HTTP/1.1 302 Found"; }, {{Status, kRedirect}}},
        {"404", [](HttpTransaction& t) { t.StatusCode = "HTTP/1.1 404 Not Found"; }, {{Status, kFailure}}},
        {"503 with a gRPC status",
         [](HttpTransaction& t) {
             // 503 still counts as a failure when a gRPC status is also set.
             t.StatusCode = "HTTP/2 503";
             t.EditGrpc().GrpcStatus = "14";
         },
         {{Status, kFailure}}},
        {"a status code alone", [](HttpTransaction& t) { t.StatusCode = "500"; }, {{Status, kFailure}}},
        {"an error",
         [](HttpTransaction& t) {
             // A 200 on an error transaction: the error's bold status colour replaces any success
             // colour.
             t.StatusCode = "HTTP/1.1 200 OK";
             t.IsError = 1;
         },
         {{Status, kError}}},
        {"https", [](HttpTransaction& t) { t.Url = "HTTPS://secure.test/"; }, {{Url, kBlue}}},
        {"failed connection", [](HttpTransaction& t) { t.Url = "Connection failed: reset"; }, {{Url, {0x32389F, false}}}},
        {"POST", [](HttpTransaction& t) { t.Method = "POST"; }, {{Method, kWrite}}},
        {"put", [](HttpTransaction& t) { t.Method = "put"; }, {{Method, kWrite}}},
        {"DELETE", [](HttpTransaction& t) { t.Method = "DELETE"; }, {{Method, kDelete}}},
        {"system account", [](HttpTransaction& t) { t.User = "SYSTEM"; }, {{User, kAccount}}},
        {"network service", [](HttpTransaction& t) { t.User = "Network Service"; }, {{User, kAccount}}},
        {"svchost", [](HttpTransaction& t) { t.App = "svchost.exe x64"; }, {{Application, kAccount}}},
        {"own process", [](HttpTransaction& t) { t.App = "velmoraui"; }, {{Application, kBlue}}},
        {"large", [](HttpTransaction& t) { t.Response.ContentSizeRaw = 50 * 1024; }, {{Size, kFailure}}},
        {"slow",
         [](HttpTransaction& t) {
             t.Response.ContentSizeRaw = 40 * 1024;
             // 40 KB over 5 s fires only the duration rule.
             t.Timings.recvEnd = t.Timings.sendStart + 5000;
         },
         {{Duration, kFailure}}},
        {"low throughput",
         [](HttpTransaction& t) {
             t.Response.ContentSizeRaw = 400;
             // 400 bytes in 1 s fires only the throughput rule.
             t.Timings.recvEnd = t.Timings.sendStart + 1000;
         },
         {{Speed, kFailure}}},
    };
    for (const DefaultRuleCase& c : cases) {
        // A fresh grid per case, with zero worker threads, so no earlier case's row or styles
        // carry over.
        DirectionSessionsGrid grid(1001, true);
        grid.Model().SetWorkerThreads(0);
        grid.CreateAllColumns();
        auto transaction = QuietTransaction();
        c.change(*transaction);
        std::vector<HttpTransaction*> rows{transaction.get()};
        grid.AddTransactions(&rows, nullptr, nullptr);  // highlighted with the process's store; redone below
        grid.ApplyHighlightRules(transaction.get(), store.HighlightRules, ThemeId::Light);
        Styles expected;
        // Translates each expected kind into the item index this grid gave that column.
        for (const auto& [kind, style] : c.expected) expected[grid.GetColumnByKind(kind)->GetItemIndex()] = style;
        EXPECT_EQ(StylesOf(grid, grid.FindRecord(1)), expected) << c.name;
    }
}

// The operators read numbers in the C locale; a number cell's caption, which
// follows the locale, reads as the number it shows.
TEST(Highlighting, NumbersReadTheSameUnderADecimalCommaLocale) {
    const testsupport::TestEnvironment env;
    const testsupport::DecimalCommaLocale locale(env);
    // Skips rather than fails where no decimal-comma locale can be set.
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale";
    // The operators give the same results as in the C locale: "1,5" still reads as 1.
    ExpectCompareTable();

    DirectionSessionsGrid grid(1001, true);
    grid.Model().SetWorkerThreads(0);
    grid.CreateAllColumns();
    auto transaction = QuietTransaction();
    // 5632 bytes is 5632 / 1024 = 5.5 KB, shown as "5,500" under this locale.
    transaction->Response.ContentSizeRaw = 5632;
    std::vector<HttpTransaction*> rows{transaction.get()};
    grid.AddTransactions(&rows, nullptr, nullptr);
    const ReportRecord* record = grid.FindRecord(1);
    ASSERT_EQ(grid.GetCellText(record, ColumnKind::Size), "5,500");
    const int size = grid.GetColumnByKind(ColumnKind::Size)->GetItemIndex();
    const struct {
        HighlightOperator op;
        const char* val1;
        bool matches;
    } cases[] = {{NumberAtMost, "5", false}, {NumberAtLeast, "5.5", true}, {NumberEqual, "5.5", true},
                 {EndsWith, ",500", true}};
    for (const auto& c : cases) {
        grid.ApplyHighlightRules(transaction.get(), {CellRule(Col::Size, c.op, c.val1)}, ThemeId::Light);
        EXPECT_EQ(StylesOf(grid, record), (c.matches ? Styles{{size, kA}} : Styles{})) << c.val1;
    }
}

// A number rule on a number cell decides as the cell's caption reads, also
// for values within a rounding step of its bounds (and with the cell set by hand).
TEST(Highlighting, NumberRulesNearTheirBoundsDecideAsTheCaptionReads) {
    DirectionSessionsGrid grid(1001, true);
    grid.Model().SetWorkerThreads(0);
    grid.CreateAllColumns();
    auto transaction = QuietTransaction();
    std::vector<HttpTransaction*> rows{transaction.get()};
    grid.AddTransactions(&rows, nullptr, nullptr);
    ReportRecord* record = grid.FindRecord(1);
    const int size = grid.GetColumnByKind(ColumnKind::Size)->GetItemIndex();
    const struct {
        HighlightOperator op;
        const char* val1;
        const char* val2;
    } rules[] = {{NumberAtLeast, "50", ""},     {NumberAtMost, "50", ""},      {NumberEqual, "50", ""},
                 {NumberAtLeast, "49.999", ""}, {NumberAtMost, "50.0005", ""}, {NumberEqual, "49.9995", ""},
                 {NumberBetween, "49.998", "50"}, {NumberBetween, "50", "50.002"}, {NumberAtLeast, "1e9", ""},
                 {NumberAtMost, "nan", ""},      {NumberAtMost, "49.999", ""},  {NumberEqual, "50.001", ""},
                 {NumberAtLeast, "50.001", ""},  {NumberBetween, "49.999", "49.999"}};
    int checked = 0;
    // First with sizes taken from the content, then with the cell's number set directly.
    for (const bool byHand : {false, true}) {
        // Sizes from 49.990 to 50.010 KB in steps of a byte, and 0.2 bytes by hand.
        for (int step = -10; step <= 10; ++step) {
            if (byHand) {
                // Hand-set values 0.0002 apart with a 0.00005 offset; step 0 gives 50.00005, shown
                // as 50.000.
                grid.SetCellNumber(50.0 + step * 0.0002 + 0.00005, record, ColumnKind::Size);
            } else {
                transaction->Response.ContentSizeRaw = static_cast<uint32_t>(50 * 1024 + step);
            }
            const std::string caption = grid.GetCellText(record, ColumnKind::Size);
            for (const auto& rule : rules) {
                HighlightRule highlight = CellRule(Col::Size, rule.op, rule.val1);
                highlight.Val2 = rule.val2;
                grid.ApplyHighlightRules(transaction.get(), {highlight}, ThemeId::Light);
                // The expectation is CompareByOperator on the caption text, so the pass must
                // decide on what the cell shows, not on the unrounded number behind it.
                const bool expected = CompareByOperator(caption, static_cast<int32_t>(rule.op), rule.val1, rule.val2);
                EXPECT_EQ(StylesOf(grid, record), (expected ? Styles{{size, kA}} : Styles{}))
                    << caption << " op " << static_cast<int>(rule.op) << ' ' << rule.val1 << ' ' << rule.val2;
                checked += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(checked, 50);  // both outcomes were seen
}

TEST(Highlighting, EndsWithReadsARightAlignedSizeCellWithoutItsTrailingBlank) {
    DirectionSessionsGrid grid(1001, true);
    grid.Model().SetWorkerThreads(0);
    grid.CreateAllColumns();
    auto transaction = QuietTransaction();
    transaction->Response.ContentSizeRaw = 100 * 1024;
    std::vector<HttpTransaction*> rows{transaction.get()};
    grid.AddTransactions(&rows, nullptr, nullptr);
    const ReportRecord* record = grid.FindRecord(1);
    ASSERT_EQ(grid.GetColumnByKind(ColumnKind::Size)->GetAlignment(), CellAlignment::Right);
    // 100 KB shown with three decimals; a blank added for right alignment would make EndsWith "0"
    // fail.
    ASSERT_EQ(grid.GetCellText(record, ColumnKind::Size), "100.000");
    grid.ApplyHighlightRules(transaction.get(), {CellRule(Col::Size, HighlightOperator::EndsWith, "0")},
                             ThemeId::Light);
    EXPECT_EQ(StylesOf(grid, record), (Styles{{grid.GetColumnByKind(ColumnKind::Size)->GetItemIndex(), kA}}));
}

// ---- The pass over many rows ------------------------------------------------------------------

// The list form searches blocks of rows on the worker threads and paints them
// afterwards: every row must end as one call per transaction leaves it. The
// list repeats each transaction, runs over several blocks and worker slices,
// and holds entries without a row of their own. Four workers search it (the
// thread sanitizer build runs it).
TEST(HighlightingConcurrency, TheListPassPaintsEveryRowAsOneCallPerTransactionDoes) {
    velmora::rules::RulesStore store;
    store.HighlightRules.clear();
    velmora::rules::SeedDefaultRules(store);
    // The built-in rules plus a response-head pattern on the Type column, a row rule on URLs
    // containing row7 and a size rule from 3 KB, so several kinds of rule paint each row.
    std::vector<HighlightRule> rules = store.HighlightRules;
    rules.push_back(PatternRule(static_cast<int32_t>(ColumnKind::Type), static_cast<int32_t>(HeaderSide::Response),
                                "content-type:\\s*image/"));
    rules.push_back(RowRule(kUrl, Contains, "row7"));
    rules.push_back(CellRule(Col::Size, NumberAtLeast, "3"));

    // Twenty thousand rows, enough to span several blocks and worker slices.
    constexpr uint32_t kRows = 20000;
    std::vector<std::unique_ptr<HttpTransaction>> transactions;
    for (uint32_t id = 1; id <= kRows; ++id) {
        auto t = QuietTransaction();
        // Each field varies with a different modulus (3, 5, 4, 11, 8, 6), so the rules that fire
        // differ in many combinations from row to row.
        t->Id = t->ClientId = id;
        t->Url = (id % 3 == 0 ? "https://row" : "http://row") + std::to_string(id) + ".test/";
        t->Method = id % 5 == 0 ? "POST" : "GET";
        t->StatusCode = id % 4 == 0 ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK";
        t->IsError = id % 11 == 0;
        t->Response.ContentSizeRaw = (id % 8) * 1024;
        t->Response.Header =
            id % 6 == 0 ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n" : "HTTP/1.1 200 OK\r\n\r\n";
        transactions.push_back(std::move(t));
    }
    std::vector<HttpTransaction*> rows;
    for (const auto& t : transactions) rows.push_back(t.get());
    // Seven passes over the rows in a shuffled order, a transaction the grid
    // does not hold, one that repeats a held id, and a null entry.
    auto unknown = MakeTransaction(kRows + 1);
    // A separate object reusing id 5, which must not paint the row that id 5 owns.
    auto repeated = MakeTransaction(5);
    std::vector<HttpTransaction*> list;
    // A fixed seed keeps the shuffled order the same on every run.
    std::mt19937 random(97);
    for (int pass = 0; pass < 7; ++pass) {
        std::vector<HttpTransaction*> order = rows;
        std::shuffle(order.begin(), order.end(), random);
        list.insert(list.end(), order.begin(), order.end());
        list.insert(list.end(), {unknown.get(), repeated.get(), nullptr});
    }

    DirectionSessionsGrid oneByOne(1001, true), together(1001, true);
    for (DirectionSessionsGrid* grid : {&oneByOne, &together}) {
        // Four worker threads in both grids; one grid is then painted one transaction at a time,
        // the other through the list form.
        grid->Model().SetWorkerThreads(4);
        grid->CreateAllColumns();
        grid->AddTransactions(&rows, nullptr, nullptr);  // highlighted with the process's store
    }
    // A row's styles depend on its transaction and the rules only: one call
    // for each is what the repeated calls of the list would leave.
    for (HttpTransaction* t : rows) oneByOne.ApplyHighlightRules(t, rules, ThemeId::Dark);
    together.ApplyHighlightRules(list, rules, ThemeId::Dark);
    std::set<ReportModel::ThemedStyleSet> seen;
    for (uint32_t id = 1; id <= kRows; ++id) {
        // Both themes' sets.
        const ReportModel::ThemedStyleSet& expected = oneByOne.Model().GetThemedCellStyles(*oneByOne.FindRecord(id));
        // ThemedStyleSet holds both themes' styles; ASSERT stops at the first row that differs.
        ASSERT_EQ(together.Model().GetThemedCellStyles(*together.FindRecord(id)), expected) << "row " << id;
        // Distinct style sets are counted to show the rules produced many different rows.
        seen.insert(expected);
    }
    // The rules painted the rows in many different ways.
    EXPECT_GT(seen.size(), 20u);
}

}  // namespace
}  // namespace gridhosttest
