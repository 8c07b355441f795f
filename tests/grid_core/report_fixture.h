#pragma once
// A report model over stored cells, with short ways to add rows of cells and
// to read the rows back by their first caption.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "grid/core/stored_cells.h"

namespace gridtest {

using namespace velmora::ui;

using Captions = std::vector<std::string>;

// One cell of a fixture row: a text cell, or a number cell with its format.
struct Cell {
    std::string text;
    std::optional<double> number;
    std::string format;
};
inline Cell T(std::string text) { return {std::move(text), std::nullopt, {}}; }
inline Cell N(double value, std::string format = "%.0f") { return {{}, value, std::move(format)}; }

class TestReport {
public:
    StoredCellSource cells;
    ReportModel model{&cells};

    // A row with one cell per item index from 0.
    ReportRecord* Add(const std::vector<Cell>& row, ReportRecord* parent = nullptr) {
        return Fill(model.AddRecord(nullptr, parent), row);
    }
    ReportRecord* AddPinned(const std::vector<Cell>& row, RecordPin pin) {
        return Fill(model.AddPinnedRecord(nullptr, pin), row);
    }

    // The caption of `item` of every row, in display order.
    std::vector<std::string> Rows(int item = 0) const {
        std::vector<std::string> captions;
        for (int i = 0; i < model.GetRowCount(); ++i) captions.push_back(model.GetCaption(*model.GetRowRecord(i), item));
        return captions;
    }
    Captions CaptionsOf(const std::vector<ReportRecord*>& records, int item = 0) const {
        std::vector<std::string> captions;
        for (const ReportRecord* record : records) captions.push_back(model.GetCaption(*record, item));
        return captions;
    }
    std::vector<std::string> Selected(int item = 0) const { return CaptionsOf(model.GetSelectedRecords(), item); }

private:
    ReportRecord* Fill(ReportRecord* record, const std::vector<Cell>& row) {
        std::vector<std::unique_ptr<StoredCell>> stored;
        for (const Cell& cell : row) {
            stored.push_back(cell.number ? MakeNumberCell(*cell.number, cell.format) : MakeTextCell(cell.text));
        }
        cells.SetCells(*record, std::move(stored));
        return record;
    }
};

}  // namespace gridtest
