#pragma once
// A report view without a window: geometry, model and item buttons laid out
// as a view of 300 x 200 pixels would have them.
//
//   y   0..20   band                x: column item 2   0..70
//   y  20..40   header                 column item 0  70..120 (the tree column)
//   y  40..50   one pinned header row  column item 1 120..180
//   y  50..190  14 scrolling rows of 10
//   y 190..200  one pinned footer row
//
// Rows: "P" with children "C1" and "C2" (expanded), then "R3" to "R39".
// Cell captions are "<row name>/<item>"; item 1 of R3 has a button 1001 at
// (150, 81, 20 x 8), R4's button is not drawn (0 x 0).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "grid/core/report_view_hit_test.h"
#include "grid/core/report_view_keys.h"
#include "grid/core/stored_cells.h"

namespace viewtest {

using namespace velmora::ui;

// Stored cells whose item 1 shows a hint over its drawn button.
class HintingCells : public StoredCellSource {
public:
    bool GetToolTipAt(const ReportRecord&, int item, int x, int y, const std::vector<PlacedItemButton>& buttons,
                      std::string& text, ViewRect& rect) const override {
        for (const PlacedItemButton& button : buttons) {
            const ViewRect& r = button.rect;
            if (item == 1 && !r.IsEmpty() && x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom()) {
                text = "Open the messages";
                rect = r;
                return true;
            }
        }
        return false;
    }
};

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model_.AddColumn(2, "Two", 70);
        model_.AddColumn(0, "Zero", 50);
        model_.AddColumn(1, "One", 60);
        model_.SetTreeColumn(0);
        parent_ = Add("P");
        Add("C1", parent_);
        Add("C2", parent_);
        for (int i = 3; i < 40; ++i) Add("R" + std::to_string(i));
        model_.SetExpanded(parent_, true);
        model_.AddPinnedRecord(nullptr, RecordPin::Header);
        cells_.SetCell(*model_.GetPinnedRecords(RecordPin::Header)[0], 0, MakeTextCell("head"));
        model_.AddPinnedRecord(nullptr, RecordPin::Footer);
        cells_.SetCell(*model_.GetPinnedRecords(RecordPin::Footer)[0], 0, MakeTextCell("foot"));
        model_.SetFooterRowsShown(true);
        model_.Populate();
        Layout();
        buttons_.PlaceCell(Row(3), 1, {{nullptr, 1, 1001, {150, 81, 20, 8}, true}});
        buttons_.PlaceCell(Row(4), 1, {{nullptr, 1, 1001, {}, true}});
    }

    ReportRecord* Add(const std::string& name, ReportRecord* parent = nullptr) {
        ReportRecord* record = model_.AddRecord(nullptr, parent);
        for (int item = 0; item < 3; ++item) cells_.SetCell(*record, item, MakeTextCell(name + "/" + std::to_string(item)));
        return record;
    }

    // The geometry after a change of rows or columns, as the view's layout does.
    void Layout() {
        geometry_.SetRowHeight(10);
        geometry_.SetHeaderHeight(20);
        geometry_.SetBand(20, true);
        geometry_.SetPinnedRows(1, 1, true);
        std::vector<int> widths;
        for (const ReportColumn* column : model_.GetVisibleColumns()) widths.push_back(column->GetWidth());
        geometry_.SetColumnWidths(widths);
        geometry_.SetRowCount(model_.GetRowCount());
        geometry_.SetClientSize(300, 200);
    }

    ReportHitContext Context() const {
        ReportHitContext context{geometry_, model_, &buttons_};
        context.treeIndent = 16;
        context.cellPadding = 4;
        context.edgeGrip = 4;
        return context;
    }
    ReportRecord* Row(int index) const { return model_.GetRowRecord(index); }
    std::string Name(const ReportRecord* record) const {
        if (record == nullptr) return "-";
        const std::string caption = model_.GetCaption(*record, 0);
        return caption.substr(0, caption.find('/'));
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        for (const ReportRecord* record : model_.GetSelectedRecords()) names.push_back(Name(record));
        return names;
    }

    HintingCells cells_;
    ReportModel model_{&cells_};
    ReportViewGeometry geometry_;
    ItemButtonPlacements buttons_;
    ReportKeyNavigator navigator_;
    ReportRecord* parent_ = nullptr;
};

}  // namespace viewtest
