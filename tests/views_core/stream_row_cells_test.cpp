/*
 * Checks StreamRowCells, the cell source a ReportModel is built over. SetRow stores a copy of a
 * StreamDisplayItem's texts for a record, the model's GetCaption reads them back by column, and
 * GetCellClass and GetTooltip answer for each column. The tests remove records, call Populate and
 * RemoveAllRecords, and watch RowCount follow. They look rows up by record key among hundreds of
 * rows and at a sparse key. They also write texts that fill many shared blocks, one of them longer
 * than a block.
 */
#include "views/core/stream_row_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/core/report_model.h"

using namespace velmora::ui;

namespace {

// Two records share one StreamDisplayItem that changes between and after the SetRow calls, so each
// row must hold its own copies. Column 1 shows the direction: "<-" for Received and nothing for
// None. Only that column of a received row has the "Recv" tooltip.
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
    // Keys are plain numbers cast to pointers; the test uses them only as distinct record keys.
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
    // Column 6 is one past the six text columns, so it has no cell class.
    EXPECT_EQ(cells.GetCellClass(*received, 6), CellClass::None);
    EXPECT_EQ(cells.GetTooltip(*received, 1), "Recv");
    EXPECT_EQ(cells.GetTooltip(*other, 1), "");
    EXPECT_EQ(cells.GetTooltip(*received, 0), "");

    // The count is read after Populate, while RemoveAllRecords empties the rows with no Populate
    // in between.
    model.RemoveRecord(received);
    model.Populate();
    EXPECT_EQ(cells.RowCount(), 1u);
    model.RemoveAllRecords();
    EXPECT_EQ(cells.RowCount(), 0u);
}

// Rows are found by their record's key: each record sees its own row only,
// also after a record of the same key was removed and another took the key.
TEST(StreamRowCellsTest, ARecordFindsItsOwnRowByItsKey) {
    StreamRowCells cells;
    ReportModel model(&cells);
    // Each record gets a Number equal to its key and a preview naming the key, so a lookup that
    // lands on the wrong row reads a different preview.
    const auto add = [&](intptr_t key, const std::string& preview) {
        StreamDisplayItem item;
        item.Number = static_cast<int>(key);
        item.PreviewText = preview;
        ReportRecord* record = model.AddRecord(reinterpret_cast<void*>(key));
        cells.SetRow(*record, item);
        return record;
    };
    std::vector<ReportRecord*> records;
    // records[299] holds key 300, which is removed and then given to a new record with a different
    // preview.
    for (intptr_t key = 1; key <= 600; ++key) records.push_back(add(key, "p" + std::to_string(key)));
    ReportRecord* gone = records[299];
    model.RemoveRecord(gone);
    model.Populate();
    ReportRecord* again = add(300, "again");
    ReportRecord* sparse = add(5000, "far");
    // Key 0 gets no row: its cells read as class None with empty text, and it adds nothing to
    // RowCount.
    ReportRecord* noNumber = add(0, "none");
    model.Populate();

    const struct {
        const ReportRecord* record;
        const char* preview;  // null: no row
    } cases[] = {{records[0], "p1"}, {records[298], "p299"}, {again, "again"}, {records[599], "p600"},
                 {sparse, "far"}, {noNumber, nullptr}};
    for (const auto& c : cases) {
        if (c.preview == nullptr) {
            EXPECT_EQ(cells.GetCellClass(*c.record, 5), CellClass::None);
            EXPECT_EQ(model.GetCaption(*c.record, 5), "");
        } else {
            EXPECT_EQ(cells.GetCellClass(*c.record, 5), CellClass::Text) << c.preview;
            EXPECT_EQ(model.GetCaption(*c.record, 5), c.preview);
        }
    }
    // The 600 keys lose 300, then gain the new 300 and 5000, while key 0 adds none: 600 - 1 + 2 =
    // 601.
    EXPECT_EQ(cells.RowCount(), 601u);
    model.RemoveRecord(sparse);
    model.Populate();
    EXPECT_EQ(cells.RowCount(), 600u);
    EXPECT_EQ(model.GetCaption(*records[599], 5), "p600");
}

// Rows whose texts fill several of the shared blocks, one longer than a
// block among them: each reads back its own texts, also after the list was
// emptied and filled again.
TEST(StreamRowCellsTest, TextsAcrossManyBlocksAndLongerThanOneReadBack) {
    StreamRowCells cells;
    ReportModel model(&cells);
    // Key 40 makes a preview of 10,003 bytes; the others carry 0 to 149 trailing dots, so texts
    // end at varied places in the blocks.
    const auto preview = [](int key) {
        return key == 40 ? std::string(10000, 'L') + "end" : "preview " + std::to_string(key) + std::string(key % 150, '.');
    };
    // The second round refills after RemoveAllRecords with a different TypeText, so any text left
    // over from round 0 would fail the column 3 check.
    for (int round = 0; round < 2; ++round) {
        std::vector<ReportRecord*> records;
        for (int key = 1; key <= 300; ++key) {
            StreamDisplayItem item;
            item.Number = key;
            item.TypeText = "type" + std::to_string(round);
            item.PreviewText = preview(key);
            records.push_back(model.AddRecord(reinterpret_cast<void*>(static_cast<intptr_t>(key))));
            cells.SetRow(*records.back(), item);
        }
        model.Populate();
        for (int key = 1; key <= 300; ++key) {
            const ReportRecord& record = *records[static_cast<size_t>(key) - 1];
            ASSERT_EQ(model.GetCaption(record, 0), std::to_string(key));
            ASSERT_EQ(model.GetCaption(record, 3), "type" + std::to_string(round)) << key;
            ASSERT_EQ(model.GetCaption(record, 5), preview(key)) << key;
        }
        model.RemoveAllRecords();
        EXPECT_EQ(cells.RowCount(), 0u);
    }
}

}  // namespace
