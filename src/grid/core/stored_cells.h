#pragma once
// Cells kept in memory, for the grids with few rows (name/value, rules,
// charts, trees): each record holds one StoredCell per column item index, and
// StoredCellSource answers the model from them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grid/core/cell_source.h"
#include "widgets/core/report_cells.h"

namespace velmora::ui {

// One stored cell: a plain item (a caption of its own, or none), or a text or
// number cell. Grids with cells of their own class derive from it.
class StoredCell {
public:
    StoredCell() = default;
    explicit StoredCell(std::string_view plainCaption) : plainCaption_(plainCaption) {}
    explicit StoredCell(std::unique_ptr<CXTPReportRecordItemTextQel> text);
    explicit StoredCell(std::unique_ptr<CXTPReportRecordItemNumberQel> number);
    virtual ~StoredCell() = default;

    virtual CellClass GetClass() const;
    // The display text without the right-aligned column's blank.
    virtual std::string GetCaption() const;
    virtual double GetNumber() const;
    // Custom cells may order themselves against another cell of their column.
    virtual std::optional<int> CompareWith(const StoredCell& other) const { return std::nullopt; }

    // Null unless the cell is of that kind.
    CXTPReportRecordItemTextQel* GetTextCell() const { return text_.get(); }
    CXTPReportRecordItemNumberQel* GetNumberCell() const { return number_.get(); }

    void SetPlainCaption(std::string_view caption) { plainCaption_ = caption; }

    int GetIcon() const { return icon_; }
    void SetIcon(int icon) { icon_ = icon; }
    // Text and number cells keep their own tooltip.
    std::string GetTooltip() const;
    void SetTooltip(std::string_view text);

    std::vector<ItemButton>& ItemButtons() { return buttons_; }
    const std::vector<ItemButton>& ItemButtons() const { return buttons_; }

    // The owner's data for the cell.
    const void* GetItemData() const { return itemData_; }
    void SetItemData(const void* data) { itemData_ = data; }

private:
    ReportFormattedCell* Formatted() const;

    std::unique_ptr<CXTPReportRecordItemTextQel> text_;
    std::unique_ptr<CXTPReportRecordItemNumberQel> number_;
    std::string plainCaption_;
    std::string plainTooltip_;
    int icon_ = -1;
    std::vector<ItemButton> buttons_;
    const void* itemData_ = nullptr;
};

std::unique_ptr<StoredCell> MakeTextCell(std::string_view text);
std::unique_ptr<StoredCell> MakeNumberCell(double value, std::string_view format);
std::unique_ptr<StoredCell> MakePlainCell(std::string_view caption = {});

class StoredCellSource : public CellSource {
public:
    // The record's cells, one per item index from 0 (replacing what it had).
    void SetCells(const ReportRecord& record, std::vector<std::unique_ptr<StoredCell>> cells);
    // Puts one cell at `item`, growing the record's cells with empty slots.
    void SetCell(const ReportRecord& record, int item, std::unique_ptr<StoredCell> cell);
    // Null when the record has no cell there.
    StoredCell* GetCell(const ReportRecord& record, int item) const;
    size_t GetStoredRecordCount() const { return cells_.size(); }

    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    void GetValueText(const ReportRecord& record, int item, std::string& out) const override;
    double GetNumber(const ReportRecord& record, int item) const override;
    int GetIcon(const ReportRecord& record, int item) const override;
    std::string GetTooltip(const ReportRecord& record, int item) const override;
    void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const override;
    // A badge cell's badge.
    void GetBadgeText(const ReportRecord& record, int item, std::string& out) const override;
    std::optional<int> CompareCells(const ReportRecord& a, const ReportRecord& b, int item) const override;
    bool AllowsConcurrentReads() const override { return true; }
    void OnRecordRemoved(const ReportRecord& record) override { cells_.erase(&record); }
    void OnAllRecordsRemoved() override { cells_.clear(); }

private:
    std::unordered_map<const ReportRecord*, std::vector<std::unique_ptr<StoredCell>>> cells_;
};

}  // namespace velmora::ui
