#include "views/core/stream_row_cells.h"

#include <gtest/gtest.h>

#include "grid/core/report_model.h"

using namespace velmora::ui;

namespace {

TEST(StreamRowCellsTest, EachRowKeepsTheTextsItWasAddedWith) {
    StreamRowCells cells;
    ReportModel model(&cells);
    StreamDisplayItem item;
    item.Number = 12;
    item.Direction = StreamDirection::Received;
    item.OffsetText = "1.250";
    item.TypeText = "Text";
    item.BytesText = "5";
    item.PreviewText = "h\xe9llo";  // a byte that is no UTF-8 shows as the code point of its value
    ReportRecord* received = model.AddRecord(reinterpret_cast<void*>(1));
    cells.SetRow(*received, item);
    item.Number = 13;
    item.Direction = StreamDirection::None;
    item.PreviewText.clear();
    ReportRecord* other = model.AddRecord(reinterpret_cast<void*>(2));
    cells.SetRow(*other, item);
    item.PreviewText = "changed later";  // the rows keep their own texts

    const std::vector<std::string> first{"12", "<-", "1.250", "Text", "5", "h\xc3\xa9llo"};
    const std::vector<std::string> second{"13", "", "1.250", "Text", "5", ""};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(model.GetCaption(*received, column), first[static_cast<size_t>(column)]) << column;
        EXPECT_EQ(model.GetCaption(*other, column), second[static_cast<size_t>(column)]) << column;
        EXPECT_EQ(cells.GetCellClass(*received, column), CellClass::Text);
    }
    EXPECT_EQ(cells.GetCellClass(*received, 6), CellClass::None);
    EXPECT_EQ(cells.GetTooltip(*received, 1), "Recv");
    EXPECT_EQ(cells.GetTooltip(*other, 1), "");
    EXPECT_EQ(cells.GetTooltip(*received, 0), "");

    model.RemoveRecord(received);
    model.Populate();
    EXPECT_EQ(cells.RowCount(), 1u);
    model.RemoveAllRecords();
    EXPECT_EQ(cells.RowCount(), 0u);
}

}  // namespace
