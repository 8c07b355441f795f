#include "panes/core/tab_order.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using velmora::ui::FieldRect;
using velmora::ui::NextField;
using velmora::ui::ReadingOrder;

namespace {

TEST(TabOrder, FieldsAreReadInRowsFromTheTopEachFromTheLeft) {
    const struct {
        std::string name;
        std::vector<FieldRect> fields;
        std::vector<size_t> order;
    } cases[] = {
        // A form of one column, made in another order than it is shown.
        {"column", {{100, 60, 200, 24}, {100, 0, 200, 24}, {100, 30, 200, 24}}, {1, 2, 0}},
        // A row whose fields stand a few pixels apart in height: left first.
        {"uneven row", {{200, 0, 150, 24}, {0, 3, 150, 30}, {0, 40, 350, 24}}, {1, 0, 2}},
        // A tall editor with two buttons stacked beside it, a field below:
        // the editor, its buttons from the top down, then the field.
        {"editor with buttons",
         {{0, 210, 300, 24}, {310, 30, 80, 24}, {0, 0, 300, 200}, {310, 0, 80, 24}},
         {2, 3, 1, 0}},
        // A field that starts below the middle of the first begins a new row.
        {"next row", {{300, 13, 100, 24}, {0, 0, 100, 24}}, {1, 0}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadingOrder(c.fields), c.order) << c.name;
}

TEST(TabOrder, TabWrapsFromTheLastFieldToTheFirstAndShiftTabBack) {
    // Read as 1, 2, 0.
    const std::vector<FieldRect> fields = {{0, 60, 10, 10}, {0, 0, 10, 10}, {0, 30, 10, 10}};
    EXPECT_EQ(NextField(fields, 1, true), 2u);
    EXPECT_EQ(NextField(fields, 2, true), 0u);
    EXPECT_EQ(NextField(fields, 0, true), 1u);
    EXPECT_EQ(NextField(fields, 1, false), 0u);
    EXPECT_EQ(NextField(fields, 0, false), 2u);
    // From outside every field: the first forward, the last backward.
    EXPECT_EQ(NextField(fields, std::nullopt, true), 1u);
    EXPECT_EQ(NextField(fields, std::nullopt, false), 0u);
    EXPECT_EQ(NextField(fields, 7, true), 1u);
    EXPECT_EQ(NextField({}, std::nullopt, true), std::nullopt);
}

}  // namespace
