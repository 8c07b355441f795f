#include "grid/core/grid_table_export.h"

#include "formats/streamed_print.h"
#include "grid/core/report_model.h"
#include "grid/core/session_exports.h"
#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::platform;

namespace {

// The file takes the text in pieces of about this size.
constexpr size_t kTsvPieceBytes = 1 << 20;

constexpr std::string_view kLineEnd = "\r\n";

// Appends `text` sanitised as SanitizeCellText does.
void AppendSanitized(std::string_view text, std::string& out) {
    size_t from = 0;
    while (true) {
        const size_t stop = text.find_first_of("\r\n\t", from);
        if (stop == std::string_view::npos) {
            out.append(text.substr(from));
            return;
        }
        out.append(text.substr(from, stop - from));
        out += ' ';
        from = stop + 1;
        if (text[stop] == '\r' && from < text.size() && text[from] == '\n') ++from;
    }
}

}  // namespace

bool IsExportableColumn(const ReportColumn* column) {
    if (column == nullptr) return false;
    const std::string& caption = column->GetCaption();
    const size_t first = caption.find_first_not_of(kCWhiteSpace);
    if (first == std::string::npos) return false;
    return caption.find(kInternalColumnMark, first) == std::string::npos;
}

void GetExportColumns(std::vector<const ReportColumn*>& out, const ReportModel* grid) {
    out.clear();
    if (grid == nullptr) return;
    for (int position = 0; position < grid->GetColumnCount(); ++position) {
        const ReportColumn* column = grid->GetColumn(position);
        if (IsExportableColumn(column)) out.push_back(column);
    }
}

const ReportRecord* GetExportRecord(const GridRowEntry* entry) {
    if (entry == nullptr) return nullptr;
    const auto* record = static_cast<const ReportRecord*>(entry->row);
    return record != nullptr && !record->IsRemoved() ? record : nullptr;
}

void GetCellText(const ReportModel& grid, const ReportRecord* record, const ReportColumn* column,
                 std::string& out) {
    out.clear();
    if (record == nullptr || record->IsRemoved() || column == nullptr) return;
    const int item = column->GetItemIndex();
    const CellClass cellClass = grid.GetCellClass(*record, item);
    if (cellClass == CellClass::None) return;
    // A number cell's caption is its value through the column's format.
    if (cellClass == CellClass::Number) return grid.GetCaption(*record, item, out);
    // A text set on the cell is its value; otherwise the source knows it.
    if (const CellOverride* cell = grid.FindCellOverride(*record, item); cell != nullptr && cell->text) {
        out = *cell->text;
    } else if (const CellSource* source = grid.GetCellSource()) {
        source->GetValueText(*record, item, out);
    }
}

std::string GetCellText(const ReportModel& grid, const ReportRecord* record, const ReportColumn* column) {
    std::string text;
    GetCellText(grid, record, column, text);
    return text;
}

std::string SanitizeCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendSanitized(text, out);
    return out;
}

bool ExportSessionsToTsv(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                         const std::string& path, ExportProblem& failure) {
    return WriteExportFile(
        path,
        [&](const PrintSink& sink, std::string&) {
            std::vector<const ReportColumn*> columns;
            GetExportColumns(columns, grid);
            std::string piece;
            piece.reserve(kTsvPieceBytes + kTsvPieceBytes / 4);
            std::string cell;
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c > 0) piece += '\t';
                AppendSanitized(columns[c]->GetCaption(), piece);
            }
            piece += kLineEnd;
            for (const GridRowEntry* entry : rows) {
                const ReportRecord* record = GetExportRecord(entry);
                for (size_t c = 0; c < columns.size(); ++c) {
                    if (c > 0) piece += '\t';
                    if (record == nullptr) continue;
                    GetCellText(*grid, record, columns[c], cell);
                    AppendSanitized(cell, piece);
                }
                piece += kLineEnd;
                if (piece.size() >= kTsvPieceBytes) {
                    if (!sink(piece.data(), piece.size())) return PrintResult::SinkFailed;
                    piece.clear();
                }
            }
            if (!piece.empty() && !sink(piece.data(), piece.size())) return PrintResult::SinkFailed;
            return PrintResult::Done;
        },
        failure);
}

}  // namespace velmora::ui
