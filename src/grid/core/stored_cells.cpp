/*
 * Each StoredCell holds one of three forms: a text cell, a number cell, or a plain item with its
 * own caption and tooltip. Formatted picks whichever formatted cell exists, so the caption and
 * tooltip calls go to it. StoredCellSource keys each record's row of cells by the record's
 * address, indexed by column item. Every model query goes through GetCell and falls back to an
 * empty string, zero, icon -1 or CellClass::None when the record, index or slot is missing.
 */
#include "grid/core/stored_cells.h"

#include "grid/core/badge_cell.h"
#include "widgets/core/tooltip_text.h"

namespace velmora::ui {

StoredCell::StoredCell(std::unique_ptr<CXTPReportRecordItemTextQel> text) : text_(std::move(text)) {}

StoredCell::StoredCell(std::unique_ptr<CXTPReportRecordItemNumberQel> number) : number_(std::move(number)) {}

// A text cell is chosen before a number cell. Null means neither is set, and callers then use the
// plain fields.
ReportFormattedCell* StoredCell::Formatted() const {
    if (text_) return text_.get();
    return number_.get();
}

CellClass StoredCell::GetClass() const {
    if (text_) return CellClass::Text;
    if (number_) return CellClass::Number;
    return CellClass::Plain;
}

std::string StoredCell::GetCaption() const {
    // A plain or default-constructed cell answers with plainCaption_, which is empty unless a
    // caption was given.
    if (const ReportFormattedCell* cell = Formatted()) return cell->GetDisplayText(CellAlignment::Left);
    return plainCaption_;
}

// Text and plain cells report 0.
double StoredCell::GetNumber() const { return number_ ? number_->GetValue() : 0; }

std::string StoredCell::GetTooltip() const {
    if (const ReportFormattedCell* cell = Formatted()) return cell->GetTooltip();
    return plainTooltip_;
}

void StoredCell::SetTooltip(std::string_view text) {
    if (ReportFormattedCell* cell = Formatted()) {
        cell->SetTooltip(text);
    } else {
        // Only the plain branch wraps the text here; a formatted cell gets the text unchanged.
        plainTooltip_ = WrapToolTipText(text);
    }
}

std::unique_ptr<StoredCell> MakeTextCell(std::string_view text) {
    return std::make_unique<StoredCell>(std::make_unique<CXTPReportRecordItemTextQel>(text));
}

std::unique_ptr<StoredCell> MakeNumberCell(double value, std::string_view format) {
    return std::make_unique<StoredCell>(std::make_unique<CXTPReportRecordItemNumberQel>(value, format));
}

std::unique_ptr<StoredCell> MakePlainCell(std::string_view caption) { return std::make_unique<StoredCell>(caption); }

void StoredCellSource::SetCells(const ReportRecord& record, std::vector<std::unique_ptr<StoredCell>> cells) {
    // Replaces the record's whole row, and adds an entry if the record had none.
    cells_[&record] = std::move(cells);
}

void StoredCellSource::SetCell(const ReportRecord& record, int item, std::unique_ptr<StoredCell> cell) {
    // A negative item is ignored without adding a row.
    if (item < 0) return;
    auto& row = cells_[&record];
    // A row of 2 cells given item 5 grows to 6; slots 2 to 4 stay null, and GetCell reports them
    // as missing.
    if (row.size() <= static_cast<size_t>(item)) row.resize(static_cast<size_t>(item) + 1);
    row[static_cast<size_t>(item)] = std::move(cell);
}

StoredCell* StoredCellSource::GetCell(const ReportRecord& record, int item) const {
    const auto it = cells_.find(&record);
    // Null for an unknown record, a negative or out-of-range item, or an empty slot left by
    // SetCell's growth.
    if (it == cells_.end() || item < 0 || static_cast<size_t>(item) >= it->second.size()) return nullptr;
    return it->second[static_cast<size_t>(item)].get();
}

CellClass StoredCellSource::GetCellClass(const ReportRecord& record, int item) const {
    const StoredCell* cell = GetCell(record, item);
    return cell ? cell->GetClass() : CellClass::None;
}

void StoredCellSource::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    const StoredCell* cell = GetCell(record, item);
    if (cell) {
        out = cell->GetCaption();
    } else {
        out.clear();
    }
}

void StoredCellSource::GetValueText(const ReportRecord& record, int item, std::string& out) const {
    const StoredCell* cell = GetCell(record, item);
    if (cell == nullptr) {
        out.clear();
    } else if (const CXTPReportRecordItemTextQel* text = cell->GetTextCell()) {
        out = text->GetValue();
    } else {
        out = cell->GetCaption();
    }
}

double StoredCellSource::GetNumber(const ReportRecord& record, int item) const {
    const StoredCell* cell = GetCell(record, item);
    return cell ? cell->GetNumber() : 0;
}

int StoredCellSource::GetIcon(const ReportRecord& record, int item) const {
    const StoredCell* cell = GetCell(record, item);
    return cell ? cell->GetIcon() : -1;
}

std::string StoredCellSource::GetTooltip(const ReportRecord& record, int item) const {
    const StoredCell* cell = GetCell(record, item);
    return cell ? cell->GetTooltip() : std::string();
}

void StoredCellSource::GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const {
    out.clear();
    if (const StoredCell* cell = GetCell(record, item)) out = cell->ItemButtons();
}

void StoredCellSource::GetBadgeText(const ReportRecord& record, int item, std::string& out) const {
    const StoredCell* cell = GetCell(record, item);
    // Only a text cell whose dynamic type is the badge class yields badge text; any other cell
    // clears the output.
    const auto* badge = cell ? dynamic_cast<const CXTPReportRecordItemBadgeQel*>(cell->GetTextCell()) : nullptr;
    if (badge != nullptr) {
        out = badge->GetBadgeText();
    } else {
        out.clear();
    }
}

std::optional<int> StoredCellSource::CompareCells(const ReportRecord& a, const ReportRecord& b, int item) const {
    const StoredCell* cellA = GetCell(a, item);
    const StoredCell* cellB = GetCell(b, item);
    // There is no order when either cell is missing. Otherwise the first cell's CompareWith
    // decides, and the base class returns nullopt.
    if (!cellA || !cellB) return std::nullopt;
    return cellA->CompareWith(*cellB);
}

}  // namespace velmora::ui
