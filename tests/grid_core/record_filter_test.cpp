/*
 * Tests how report records are hidden by a free-text word filter and by per-column value filters,
 * checked both through the direct per-record call and through a full populate of the model. Value
 * filters hold newline-separated accepted values per column item index; exact-match columns
 * compare whole values and other columns compare prefixes, in any letter case. Words match
 * case-insensitively against visible, filterable columns' captions, including number captions
 * formed by their format. String splitting, word splitting and number-format pruning are checked
 * as helpers. Filters stay keyed by item index when columns are dragged or a saved order is
 * loaded.
 */
#include <gtest/gtest.h>

#include "grid/core/record_filter.h"
#include "report_fixture.h"

namespace {

using namespace gridtest;

// Item indexes, which filters and lookups key on whatever the display order.
enum Column { kNameColumn = 0, kCategoryColumn = 1, kTypeColumn = 2, kSizeColumn = 3, kHiddenColumn = 4, kSpeedColumn = 5 };

// Five rows over a name column nobody filters, an exact-match category
// column, a prefix type column, a right-aligned number column, a hidden
// column and a number column whose format carries text.
class FilterFixture : public TestReport {
public:
    FilterFixture() {
        model.AddColumn(kNameColumn, "Name", 80)->SetFilterable(false);
        model.AddColumn(kCategoryColumn, "Type Category (Internal)", 80);
        model.AddColumn(kTypeColumn, "Type", 120);
        ReportColumn* size = model.AddColumn(kSizeColumn, "Size", 60);
        size->SetAlignment(CellAlignment::Right);
        size->SetNumberFormat("%.3f");
        model.AddColumn(kHiddenColumn, "Hidden", 60)->SetVisible(false);
        model.AddColumn(kSpeedColumn, "Speed", 60)->SetNumberFormat("%.1f kb/s");
        // Only the category column compares whole values, and all other filterable columns compare
        // prefixes.
        model.ExactMatchColumns.insert(kCategoryColumn);
        Add({T("one"), T("css"), T("text/css"), N(123, "%.3f"), T("secret"), N(5, "%.1f kb/s")});
        Add({T("two"), T("json"), T("application/json"), N(4.5, "%.3f"), T(""), N(0.5, "%.1f kb/s")});
        // Row three is the blank row: white space in the category and an empty type, which [Empty]
        // selects.
        Add({T("three"), T(" \t "), T(""), N(0, "%.3f"), T(""), N(0, "%.1f kb/s")});
        Add({T("four"), T("HTML"), T("Text/HTML; charset=x"), N(10, "%.3f"), T(""), N(1, "%.1f kb/s")});
        Add({T("five"), T("web"), T("web/thing"), N(7, "%.3f"), T(""), N(2, "%.1f kb/s")});
    }

    // Names of the records that ApplyRecordFilter shows.
    Captions ShownByApplyRecordFilter(const std::string& words) const {
        Captions shown;
        for (ReportRecord* record : model.GetChildren(nullptr)) {
            // A true result from ApplyRecordFilter means hidden, so only false results are
            // collected.
            if (!model.ApplyRecordFilter(record, words)) shown.push_back(model.GetCaption(*record, kNameColumn));
        }
        return shown;
    }
};

struct FilterCase {
    const char* label;
    std::string words;
    ColumnValueFilterMap values;
    ExactMatchColumnSet exact;
    Captions shown;
};

TEST(RecordFilter, WordAndValueFilterAsOneTable) {
    const ExactMatchColumnSet category{kCategoryColumn};
    const Captions all{"one", "two", "three", "four", "five"};
    // On the exact category column "web" acts as a group: it selects the css and HTML rows, while
    // row five, whose category is literally web, is not shown. Value filters apply to hidden
    // columns, but words skip hidden and unfilterable ones. An empty entry is ignored, while a
    // lone newline is one empty value that every prefix passes and no exact compare does.
    const FilterCase cases[] = {
        {"no filter at all", "", {}, category, all},
        {"web group on the exact column", "", {{kCategoryColumn, "web"}}, category, {"one", "four"}},
        {"web on a prefix column is a prefix", "", {{kTypeColumn, "web"}}, category, {"five"}},
        {"prefix in any letter case", "", {{kTypeColumn, "TEXT/"}}, category, {"one", "four"}},
        {"prefix does not match further on", "", {{kTypeColumn, "html"}}, category, {}},
        {"exact in any letter case", "", {{kCategoryColumn, "JSON"}}, category, {"two"}},
        {"exact compares whole", "", {{kCategoryColumn, "cs"}}, category, {}},
        {"[Empty] selects a white-space cell", "", {{kCategoryColumn, "[Empty]"}}, category, {"three"}},
        {"[Empty] selects a blank cell, any case", "", {{kTypeColumn, "[empty]"}}, category, {"three"}},
        {"other values hide a blank cell", "", {{kCategoryColumn, "css"}}, category, {"one"}},
        {"one accepted value suffices", "", {{kCategoryColumn, "css\n[Empty]"}}, category, {"one", "three"}},
        {"two entries must both pass", "", {{kCategoryColumn, "css\nhtml"}, {kTypeColumn, "text/c"}}, category, {"one"}},
        {"an entry with an empty string is ignored", "", {{kCategoryColumn, ""}}, category, all},
        {"a lone delimiter is one empty value: prefix passes", "", {{kTypeColumn, "\n"}}, category, all},
        {"a lone delimiter is one empty value: exact fails", "", {{kCategoryColumn, "\n"}}, category, {}},
        {"an item index no column has", "", {{99, "css"}}, category, all},
        {"an unfilterable column", "", {{kNameColumn, "one"}}, category, all},
        {"value filter on a hidden column", "", {{kHiddenColumn, "secret"}}, category, {"one"}},
        {"word filter skips hidden columns", "secret", {}, category, {}},
        {"word filter skips unfilterable columns", "one", {}, category, {}},
        {"words in any case, in different columns", "JSON  Application", {}, category, {"two"}},
        {"every word must occur", "text\tjson", {}, category, {}},
        {"word filter and value filter together", "text", {{kCategoryColumn, "html"}}, category, {"four"}},
        {"number caption has no blank: value", "", {{kSizeColumn, "123.000"}}, category, {"one"}},
        {"number caption has no blank: exact value", "", {{kSizeColumn, "123.000"}}, {kCategoryColumn, kSizeColumn}, {"one"}},
        {"number caption has no blank: word", "123.000", {}, category, {"one"}},
        {"words in a number format's own text", "5.0 kb/s", {}, category, {"one"}},
        {"a word in no column", "zzz", {}, category, {}},
    };
    // A fresh fixture per case keeps filters from leaking between cases. The direct call and a
    // populate with the same filter text must show the same rows.
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.label);
        FilterFixture report;
        report.model.ColumnValueFilters = c.values;
        report.model.ExactMatchColumns = c.exact;
        EXPECT_EQ(report.ShownByApplyRecordFilter(c.words), c.shown);
        report.model.SetFilterText(c.words);
        report.model.Populate();
        EXPECT_EQ(report.Rows(kNameColumn), c.shown);
    }
}

// A null record is never hidden.
TEST(RecordFilter, NullRecordIsShown) {
    FilterFixture report;
    EXPECT_FALSE(report.model.ApplyRecordFilter(nullptr, "zzz"));
}

TEST(RecordFilter, OverriddenNumberIsFilteredByItsOwnCaption) {
    // A text set over a number cell is searched even where the column's number
    // format could not produce the word.
    FilterFixture report;
    // Record two's size cell, normally 4.500, gets its own text, which the word filter then
    // searches.
    report.model.OverrideCellText(*report.model.GetChild(nullptr, 1), kSizeColumn, "pending");
    report.model.SetFilterText("pending");
    report.model.Populate();
    EXPECT_EQ(report.Rows(kNameColumn), Captions{"two"});
}

// In this form letters outside the format's literal text still pass for "inf" and "1e+5". The
// literal text matches in any case, so "KB" admits "kb".
TEST(RecordFilter, NumberCaptionMayContain) {
    EXPECT_TRUE(NumberCaptionMayContain("%.3f", "12.5"));
    EXPECT_TRUE(NumberCaptionMayContain("%.3f", "inf"));
    EXPECT_TRUE(NumberCaptionMayContain("%.3f", "1e+5"));
    EXPECT_FALSE(NumberCaptionMayContain("%.3f", "json"));
    EXPECT_TRUE(NumberCaptionMayContain("%.1f kb/s", "kb/s"));
    EXPECT_FALSE(NumberCaptionMayContain("%.1f kb/s", "mb/s"));
    EXPECT_TRUE(NumberCaptionMayContain("%.1f KB", "kb"));
}

// With the checked format the conversion's own letters decide: a fixed
// caption never shows an exponent or a hexadecimal digit.
TEST(RecordFilter, NumberCaptionMayContainByTheCheckedFormat) {
    // The checked format narrows that: %.3f now rejects "1e+5", which %e and %g accept. %a and a
    // format with no conversion let "api" through, while %.3f and %e do not.
    const struct {
        const char* format;
        const char* word;
        bool may;
    } cases[] = {
        {"%.3f", "12.5", true},  {"%.3f", "inf", true},     {"%.3f", "-nan", true},   {"%F", "NAN", true},
        {"%.3f", "api", false},  {"%.3f", "1e+5", false},   {"%e", "1e+5", true},     {"%g", "1e+5", true},
        {"%e", "api", false},    {"%a", "0x1p+3", true},    {"%a", "api", true},      {"plain", "api", true},
        {"%.1f kb/s", "kb/s", true}, {"%.1f kb/s", "mb/s", false}, {"%.1f KB", "kb", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberCaptionMayContain(c.format, NumberFormat(c.format), c.word), c.may)
            << c.format << " / " << c.word;
    }
}

struct SplitCase {
    const char* text;
    const char* delimiter;
    Captions pieces;
};

// A trailing delimiter adds no empty piece, but a lone one yields one. Empty text yields none, an
// empty delimiter leaves the text whole, and matches go left to right, so ":::" by "::" gives ""
// and ":".
TEST(SplitString, PiecesAsOneTable) {
    const SplitCase cases[] = {
        {"a\nb", "\n", {"a", "b"}},
        {"a\n\nb", "\n", {"a", "", "b"}},
        {"a\n", "\n", {"a"}},
        {"\n", "\n", {""}},
        {"\n\n", "\n", {"", ""}},
        {"", "\n", {}},
        {"abc", "\n", {"abc"}},
        {"a::b::", "::", {"a", "b"}},
        {"a:b", "::", {"a:b"}},
        {":::", "::", {"", ":"}},
        {"ab", "", {"ab"}},
        {"", "", {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" delimiter \"" + c.delimiter + "\"");
        EXPECT_EQ(SplitString(c.text, c.delimiter), c.pieces);
    }
}

// Words are lowercased and split only at blanks and tabs, so a newline stays inside "baz\n".
// All-blank text gives no words.
TEST(SplitFilterWords, BlanksAndTabsOnlySeparate) {
    EXPECT_EQ(SplitFilterWords("  Foo\tBAR  baz\n"), (Captions{"foo", "bar", "baz\n"}));
    EXPECT_TRUE(SplitFilterWords(" \t ").empty());
}

// The category filter is stored under item index 1, not a display position, so rows one and four
// stay selected through every reorder.
TEST(ColumnIdentity, FiltersFollowTheirColumnsThroughDragAndSavedOrder) {
    FilterFixture report;
    report.model.ColumnValueFilters[kCategoryColumn] = "web";
    report.model.Populate();
    ASSERT_EQ(report.Rows(kNameColumn), (Captions{"one", "four"}));

    // A drag moves the category column to the end and the size column to the front.
    report.model.MoveColumn(kCategoryColumn, 99);
    report.model.MoveColumn(kSizeColumn, 0);
    EXPECT_EQ(report.model.GetColumn(0)->GetItemIndex(), kSizeColumn);
    report.model.Populate();
    EXPECT_EQ(report.Rows(kNameColumn), (Captions{"one", "four"}));
    EXPECT_EQ(report.model.FindColumnByCaption("Type Category (Internal)"), kCategoryColumn);
    // The caption lookup is case-sensitive, answers with the item index and gives -1 when nothing
    // matches.
    EXPECT_EQ(report.model.FindColumnByCaption("type category (internal)"), -1);
    EXPECT_EQ(report.model.FindColumnByCaption("Nothing"), -1);

    // A saved order from a grid of the same columns, applied after the
    // exact-match rule was entered.
    FilterFixture other;
    other.model.MoveColumn(kTypeColumn, 0);
    other.model.MoveColumn(kCategoryColumn, 1);
    const std::vector<uint8_t> state = other.model.SaveColumnState();
    // The saved order comes from another grid with the same item indexes, and loading it reports
    // success.
    ASSERT_TRUE(report.model.LoadColumnState(state.data(), state.size()));
    EXPECT_EQ(report.model.GetColumn(1)->GetItemIndex(), kCategoryColumn);
    report.model.Populate();
    EXPECT_EQ(report.Rows(kNameColumn), (Captions{"one", "four"}));
    EXPECT_EQ(report.model.FindColumnByCaption("Type Category (Internal)"), kCategoryColumn);

    // Clearing the entry by its item index clears it.
    report.model.ColumnValueFilters.erase(kCategoryColumn);
    report.model.ColumnValueFilters[kTypeColumn] = "web";
    report.model.Populate();
    EXPECT_EQ(report.Rows(kNameColumn), Captions{"five"});
}

}  // namespace
