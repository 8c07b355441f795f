/*
 * Checks the two conversions between the header-edit grid's rows, which hold action, header and
 * value cells, and the HeaderEdit records, which hold header, value and action in that order.
 * Reading trims every cell, drops rows lacking an action or a header, and strips one trailing
 * colon from the header. Filling writes one row per record and pads with empty rows up to fifty. A
 * filled grid read back gives the same records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/core/header_edit_rows.h"

using namespace velmora::ui;
using velmora::rules::HeaderEdit;

namespace {

// Only blanks around a cell are trimmed; inner ones, as in "a b", stay. The trim comes before the
// colon is removed, so "Cookie : " becomes "Cookie :" and then "Cookie ". Action words are kept as
// typed and are not checked.
TEST(HeaderEditRows, ReadTrimsDropsIncompleteRowsAndLosesOneTrailingColon) {
    const struct {
        const char* name;
        HeaderEditRow row;
        std::vector<HeaderEdit> read;
    } cases[] = {
        {"a full row", {"APPEND", "X-One", "1"}, {{"X-One", "1", "APPEND"}}},
        {"blanks trimmed in every cell", {" REPLACE\t", "  Host ", " a b  "}, {{"Host", "a b", "REPLACE"}}},
        {"a trailing colon", {"REMOVE", "Cookie:", ""}, {{"Cookie", "", "REMOVE"}}},
        {"two colons lose one", {"REMOVE", "Cookie::", ""}, {{"Cookie:", "", "REMOVE"}}},
        {"the trim comes first", {"REMOVE", "Cookie : ", ""}, {{"Cookie ", "", "REMOVE"}}},
        {"an empty value kept", {"APPEND", "X-Empty", "   "}, {{"X-Empty", "", "APPEND"}}},
        {"a fourth action word kept", {"prepend", "X", "v"}, {{"X", "v", "prepend"}}},
        {"no action", {"  ", "X", "v"}, {}},
        {"no header", {"APPEND", " ", "v"}, {}},
        {"an empty row", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadHeaderEditGrid({c.row}), c.read) << c.name;
    }
    // Rows keep their order around the dropped ones.
    const std::vector<HeaderEditRow> rows = {{"APPEND", "A", "1"}, {}, {"", "B", "2"}, {"REMOVE", "C:", ""}};
    const std::vector<HeaderEdit> read = {{"A", "1", "APPEND"}, {"C", "", "REMOVE"}};
    EXPECT_EQ(ReadHeaderEditGrid(rows), read);
}

// Fewer than fifty records are padded with default rows, while sixty records give sixty rows, so
// filling never drops a record.
TEST(HeaderEditRows, FillShowsEveryChangeAndPadsToFiftyRows) {
    EXPECT_EQ(FillHeaderEditGrid({}), std::vector<HeaderEditRow>(50));

    const std::vector<HeaderEdit> two = {{"A", "1", "APPEND"}, {"B", "", "REMOVE"}};
    const std::vector<HeaderEditRow> shown = FillHeaderEditGrid(two);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown[0], (HeaderEditRow{"APPEND", "A", "1"}));
    EXPECT_EQ(shown[1], (HeaderEditRow{"REMOVE", "B", ""}));
    EXPECT_EQ(shown[2], HeaderEditRow{});
    EXPECT_EQ(ReadHeaderEditGrid(shown), two);

    std::vector<HeaderEdit> sixty;
    for (int i = 0; i < 60; ++i) sixty.push_back({"H" + std::to_string(i), "v", "APPEND"});
    const std::vector<HeaderEditRow> whole = FillHeaderEditGrid(sixty);
    ASSERT_EQ(whole.size(), 60u);
    EXPECT_EQ(whole[59].header, "H59");
    EXPECT_EQ(ReadHeaderEditGrid(whole), sixty);
}

}  // namespace
