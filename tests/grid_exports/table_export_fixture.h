#pragma once
// A grid for the table exports: a report over stored cells with every kind
// of column they meet (the icon column, a caption of blanks, an internal
// column, a hidden and a moved column, number columns aligned right, a text
// cell with a format, a label cell showing less than its value, a cell of a
// class of its own) and rows whose texts hold line breaks, TABs and bytes
// that are not UTF-8.
#include <memory>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "grid/core/report_model.h"
#include "grid/core/stored_cells.h"

namespace table_export_test {

using namespace velmora::ui;

// Item indices of the fixture's columns.
enum Item : int {
    kIconItem = 0,
    kNumberItem,
    kMethodItem,
    kBlankItem,
    kUrlItem,
    kSizeItem,
    kInternalItem,
    kCommentItem,
    kApplicationItem,
    kChipItem,
    kItemCount
};

// A text cell that shows the name of its label and keeps the whole label as
// its value, as the application cell does.
class LabelCell : public CXTPReportRecordItemTextQel {
public:
    LabelCell(std::string name, std::string label) : CXTPReportRecordItemTextQel(name), label_(std::move(label)) {}
    std::string GetValue() const override { return label_; }

private:
    std::string label_;
};

// A cell of a class of its own made from a text cell, as the URL cell with
// its message-count chip is: it shows more than its value.
inline constexpr CellClass kChipCellClass = static_cast<CellClass>(static_cast<int>(CellClass::Custom) + 1);
class ChipCell : public StoredCell {
public:
    ChipCell(std::string value, std::string chip)
        : StoredCell(std::make_unique<CXTPReportRecordItemTextQel>(value)), chip_(std::move(chip)) {}
    CellClass GetClass() const override { return kChipCellClass; }
    std::string GetCaption() const override { return GetTextCell()->GetValue() + " [" + chip_ + "]"; }

private:
    std::string chip_;
};

struct RowTexts {
    double number = 0;
    std::string method;
    std::string url;
    double sizeKb = 0;
    std::string comment;
    std::string application;  // the full label; the name is its first word
    std::string chipValue;
};

class ExportGrid {
public:
    StoredCellSource cells;
    ReportModel model{&cells};
    std::vector<std::unique_ptr<GridRowEntry>> entries;

    ExportGrid() {
        model.AddColumn(kIconItem, "", 18);
        ReportColumn* number = model.AddColumn(kNumberItem, "#", 40);
        number->SetAlignment(CellAlignment::Right);
        number->SetNumberFormat("%.0f");
        model.AddColumn(kMethodItem, "Method", 60);
        model.AddColumn(kBlankItem, " \t ", 20);
        model.AddColumn(kUrlItem, "  URL", 200);
        ReportColumn* size = model.AddColumn(kSizeItem, "Size\tKB", 60);
        size->SetAlignment(CellAlignment::Right);
        size->SetNumberFormat("%.3f");
        model.AddColumn(kInternalItem, "Type Category (Internal)", 0)->SetVisible(false);
        model.AddColumn(kCommentItem, "Comment\r\nnotes", 100)->SetVisible(false);
        model.AddColumn(kApplicationItem, "Application", 80);
        model.AddColumn(kChipItem, "Stream", 80);
        model.MoveColumn(kCommentItem, 2);  // right after "#"
    }

    // A row and its entry; the entry's `row` is the record.
    GridRowEntry* Add(const RowTexts& texts) {
        ReportRecord* record = model.AddRecord(nullptr);
        std::vector<std::unique_ptr<StoredCell>> row(kItemCount);
        row[kIconItem] = MakePlainCell();
        row[kIconItem]->SetIcon(0);
        row[kNumberItem] = MakeNumberCell(texts.number, "%.0f");
        row[kMethodItem] = MakeTextCell(texts.method);
        row[kBlankItem] = MakeTextCell("blank column");
        row[kUrlItem] = MakeTextCell(texts.url);
        row[kUrlItem]->GetTextCell()->SetFormatString("<%s>");
        row[kSizeItem] = MakeNumberCell(texts.sizeKb, "%.3f");
        row[kInternalItem] = MakePlainCell("internal");
        row[kCommentItem] = MakeTextCell(texts.comment);
        const std::string name = texts.application.substr(0, texts.application.find(' '));
        row[kApplicationItem] = std::make_unique<StoredCell>(std::make_unique<LabelCell>(name, texts.application));
        row[kChipItem] = std::make_unique<ChipCell>(texts.chipValue, "3 messages");
        cells.SetCells(*record, std::move(row));
        auto entry = std::make_unique<GridRowEntry>();
        entry->transactionId = static_cast<uint32_t>(entries.size() + 1);
        entry->row = record;
        entries.push_back(std::move(entry));
        return entries.back().get();
    }

    // The entries in order, for the exports' row lists.
    std::vector<const GridRowEntry*> Rows() const {
        std::vector<const GridRowEntry*> rows;
        for (const auto& entry : entries) rows.push_back(entry.get());
        return rows;
    }
};

// Rows with the texts the exports must carry over: line breaks of every
// kind, TABs, bytes that are not UTF-8, multi-byte characters and numbers
// whose captions round.
inline void AddSampleRows(ExportGrid& grid) {
    grid.Add({1, "GET", "https://example.com/a?b=1", 1.25, "two\r\nlines", "chrome x86", "wss://example.com/"});
    grid.Add({2, "POST", "https://h\xC3\xA9llo.test/\xFF\xFE", 0.0004, "tab\there\rCR\nLF\r\n\r\nend",
              "curl", "plain"});
    grid.Add({1234567, "", "", 123456.7890123456, "", "", ""});
}

}  // namespace table_export_test
