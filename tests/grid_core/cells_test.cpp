/*
 * Checks how the report model answers per-cell queries for class, caption, number, icon, tooltip,
 * item buttons and style, using a fixture derived from TestReport whose model and cell store the
 * tests share. The fixture adds three columns and two records, then populates the model. Each test
 * writes through the cell store or the model's override and style calls, then reads the result
 * back through the model getters. The cases cover stored cells, overrides laid over them,
 * filtering and sorting on overridden values, dropping overrides when a record is removed, and
 * interned style sets that rows share.
 */
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace {

using namespace gridtest;

// Three columns over two records. Only Size is right-aligned with a three-decimal format, so the
// first record's 1.5 reads as 1.500.
class CellsFixture : public TestReport {
public:
    CellsFixture() {
        model.AddColumn(0, "Name", 100);
        ReportColumn* size = model.AddColumn(1, "Size", 60);
        size->SetAlignment(CellAlignment::Right);
        size->SetNumberFormat("%.3f");
        model.AddColumn(2, "Type", 60);
        first = Add({T("first"), N(1.5, "%.3f"), T("json")});
        second = Add({T("second"), N(2, "%.3f"), T("html")});
        model.Populate();
    }
    // Pointers to the records the fixture added. After the removal test drops second, that test no
    // longer reads report.second.
    ReportRecord* first;
    ReportRecord* second;
};

TEST(Cells, StoredCellsAnswerWithoutTheRightAlignedBlank) {
    CellsFixture report;
    EXPECT_EQ(report.model.GetCellClass(*report.first, 0), CellClass::Text);
    EXPECT_EQ(report.model.GetCellClass(*report.first, 1), CellClass::Number);
    // Column 7 is not in the fixture, so it answers class None and an empty caption rather than
    // failing.
    EXPECT_EQ(report.model.GetCellClass(*report.first, 7), CellClass::None);
    EXPECT_EQ(report.model.GetCaption(*report.first, 1), "1.500");
    EXPECT_EQ(report.model.GetNumber(*report.first, 1), 1.5);
    EXPECT_EQ(report.model.GetCaption(*report.first, 7), "");

    // GetCell hands back the stored cell itself, so the icon, tooltip and button written here are
    // what the model reports next.
    StoredCell* type = report.cells.GetCell(*report.first, 2);
    type->SetIcon(4);
    type->SetTooltip(std::string(100, 'x'));
    type->ItemButtons().push_back({3, "Edit", 1, true, 16, 16});
    EXPECT_EQ(report.model.GetIcon(*report.first, 2), 4);
    // A 100-character tooltip comes back broken after 96 characters: 96 x, a newline, then the
    // remaining 4.
    EXPECT_EQ(report.model.GetTooltip(*report.first, 2), std::string(96, 'x') + "\n" + std::string(4, 'x'));
    // The vector starts with a stale entry to show that GetItemButtons replaces the contents
    // rather than appending. The second record has no buttons, so the same call empties the
    // vector.
    std::vector<ItemButton> buttons{{9, "stale"}};
    report.model.GetItemButtons(*report.first, 2, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].id, 3);
    report.model.GetItemButtons(*report.second, 2, buttons);
    EXPECT_TRUE(buttons.empty());

    // Replacing a stored cell with a plain cell changes its class from Text to Plain but keeps its
    // caption.
    report.cells.SetCell(*report.second, 0, MakePlainCell("plain"));
    EXPECT_EQ(report.model.GetCellClass(*report.second, 0), CellClass::Plain);
    EXPECT_EQ(report.model.GetCaption(*report.second, 0), "plain");
}

TEST(Cells, OverridesLieOverTheSourceUntilClearedOrRemoved) {
    CellsFixture report;
    report.model.OverrideCellNumber(*report.first, 1, 42.25);
    report.model.OverrideCellText(*report.first, 2, "xml");
    report.model.OverrideCellIcon(*report.first, 0, 3);
    report.model.OverrideCellTooltip(*report.first, 0, "tip");
    EXPECT_EQ(report.model.GetCaption(*report.first, 1), "42.250");  // the column's number format
    EXPECT_EQ(report.model.GetNumber(*report.first, 1), 42.25);
    EXPECT_EQ(report.model.GetCaption(*report.first, 2), "xml");
    EXPECT_EQ(report.model.GetIcon(*report.first, 0), 3);
    EXPECT_EQ(report.model.GetTooltip(*report.first, 0), "tip");
    EXPECT_EQ(report.model.GetCaption(*report.second, 2), "html");
    // Overriding the first record leaves the second with no override entry at all.
    EXPECT_EQ(report.model.FindCellOverride(*report.second, 2), nullptr);

    // Filters and sort read the overridden cells.
    report.model.ColumnValueFilters[2] = "xml";
    // Only first passes, because the filter compares against the overridden text xml, not the
    // stored json.
    report.model.Populate();
    EXPECT_EQ(report.Rows(), Captions{"first"});
    report.model.ColumnValueFilters.clear();
    // The sort on Size compares first's overridden 42.25 with second's 2.
    report.model.SetSortColumn(1, false);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"first", "second"}));

    // Clearing restores the source caption 1.500 and the no-icon value -1.
    report.model.ClearCellOverrides(*report.first);
    EXPECT_EQ(report.model.GetCaption(*report.first, 1), "1.500");
    EXPECT_EQ(report.model.GetIcon(*report.first, 0), -1);

    // A removed record's overrides go with it, even when its memory is reused.
    report.model.OverrideCellText(*report.second, 2, "gone");
    // third is added straight after the removal, so it can occupy second's freed record. Finding
    // no override and the caption css shows that nothing carried over.
    report.model.RemoveRecord(report.second);
    ReportRecord* third = report.Add({T("third"), N(3, "%.3f"), T("css")});
    EXPECT_EQ(report.model.FindCellOverride(*third, 2), nullptr);
    EXPECT_EQ(report.model.GetCaption(*third, 2), "css");
}

TEST(Cells, StylesAreInternedSetsSharedByRows) {
    CellsFixture report;
    const CellStyle red{0x0000FF, true};
    EXPECT_EQ(report.model.GetCellStyle(*report.first, 1), CellStyle{});
    report.model.SetCellStyle(*report.first, 1, red);
    report.model.SetCellStyle(*report.second, 1, red);
    // Both rows carry the same red style on Size, so they share one style set, and it is not set
    // 0, the unstyled set.
    EXPECT_EQ(report.first->GetStyleIndex(), report.second->GetStyleIndex());
    EXPECT_NE(report.first->GetStyleIndex(), 0u);
    EXPECT_EQ(report.model.GetCellStyle(*report.second, 1), red);
    EXPECT_EQ(report.model.GetCellStyle(*report.second, 2), CellStyle{});

    // A row style colours every cell of the row, including cells with no style of their own.
    report.model.SetRowStyle(*report.first, {0x00FF00, false});
    EXPECT_EQ(report.model.GetCellStyle(*report.first, 0).textColor, 0x00FF00u);
    EXPECT_EQ(report.model.GetCellStyle(*report.first, 2).textColor, 0x00FF00u);
    report.model.SetCellStyle(*report.first, 1, red);  // a later cell style over the row
    EXPECT_EQ(report.model.GetCellStyle(*report.first, 1), red);
    EXPECT_EQ(report.model.GetStyleSetCount(), 4u);  // none, red cell, green row, green row with red cell

    // Setting a default CellStyle removes the cell style and returns the row to set 0.
    report.model.SetCellStyle(*report.second, 1, CellStyle{});
    EXPECT_EQ(report.second->GetStyleIndex(), 0u);
    // After the reset, even column 1 reads as default, so the green row style went as well as the
    // red cell.
    report.model.ResetCellStyles(*report.first);
    EXPECT_EQ(report.model.GetCellStyle(*report.first, 1), CellStyle{});

    // Many rows in the same few colours add no sets.
    for (int i = 0; i < 1000; ++i) {
        // Each new row goes through the same cell, row, cell sequence as first, so it lands only
        // on sets already counted.
        ReportRecord* record = report.Add({T("row")});
        report.model.SetCellStyle(*record, 1, red);
        report.model.SetRowStyle(*record, {0x00FF00, false});
        report.model.SetCellStyle(*record, 1, red);
    }
    EXPECT_EQ(report.model.GetStyleSetCount(), 4u);
}

}  // namespace
