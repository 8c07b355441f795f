/*
 * Writes a grid's rows to a tab-separated file and decides which columns and cell texts any export
 * uses. ExportSessionsToTsv hands WriteExportFile a callback that reads the export columns once
 * and writes a header line of captions. It then adds one line per row: each record from
 * GetExportRecord and each cell from GetCellText, all passed through AppendSanitized. Lines gather
 * in one buffer, which goes to the sink whenever it passes about 1 MiB and once more at the end.
 */
#include "grid/core/grid_table_export.h"

#include <cstdint>
#include <cstring>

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

bool IsLineOrFieldBreak(char c) { return c == '\r' || c == '\n' || c == '\t'; }

// The position of the first TAB, LF or CR in `text`, or its size when it has
// none. Eight bytes at a time: a word with no byte below 14 holds none of them.
size_t FindLineOrFieldBreak(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        // The test is nonzero when at least one of the eight bytes is below 14. Such a byte may be
        // some other control byte, so the loop only narrows the search. `at` stays at that word's
        // start, and the loop below finds the exact byte.
        if (((word - kOnes * 14) & ~word & kHighs) != 0) break;
    }
    for (; at < text.size(); ++at) {
        if (IsLineOrFieldBreak(text[at])) return at;
    }
    return text.size();
}

// Appends `text` sanitised as SanitizeCellText does.
void AppendSanitized(std::string_view text, std::string& out) {
    size_t at = FindLineOrFieldBreak(text);
    size_t from = 0;
    while (at < text.size()) {
        out.append(text.data() + from, at - from);
        out += ' ';
        // A CR LF pair gives one blank, not two, so "a\r\nb" becomes "a b".
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        from = at + 1;
        // The search runs on the rest of the text, so its result is offset by `from`. With no
        // break left it returns the remaining size, and `at` becomes text.size(), which ends the
        // loop.
        at = from + FindLineOrFieldBreak(text.substr(from));
    }
    out.append(text.data() + from, text.size() - from);
}

}  // namespace

bool IsExportableColumn(const ReportColumn* column) {
    if (column == nullptr) return false;
    const std::string& caption = column->GetCaption();
    // A caption of nothing but white space makes the column not exportable.
    const size_t first = caption.find_first_not_of(kCWhiteSpace);
    if (first == std::string::npos) return false;
    // The mark is searched only from the first visible character onward.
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
    // A removed record counts as no record, so its row exports empty cells.
    return record != nullptr && !record->IsRemoved() ? record : nullptr;
}

void GetCellText(const ReportModel& grid, const ReportRecord* record, const ReportColumn* column,
                 std::string& out) {
    out.clear();
    if (record == nullptr || record->IsRemoved() || column == nullptr) return;
    const int item = column->GetItemIndex();
    const CellClass cellClass = grid.GetCellClass(*record, item);
    // A record with no cell in this column gives empty text.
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
            // A whole line is added before the size check, so the buffer can go past the limit.
            // The extra quarter of room keeps this from reallocating unless a line is very long.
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
                    // A row with no record still writes its tabs, so every line has as many fields
                    // as the header. With three columns it writes "\t\t\r\n".
                    if (record == nullptr) continue;
                    GetCellText(*grid, record, columns[c], cell);
                    AppendSanitized(cell, piece);
                }
                piece += kLineEnd;
                // The buffer is sent only after a whole line, so each piece ends at a line end.
                if (piece.size() >= kTsvPieceBytes) {
                    // A failed write stops the export at once, and WriteExportFile reports the
                    // failure.
                    if (!sink(piece.data(), piece.size())) return PrintResult::SinkFailed;
                    piece.clear();
                }
            }
            // Sends whatever is left after the last full piece. A grid with nothing in the buffer
            // sends nothing.
            if (!piece.empty() && !sink(piece.data(), piece.size())) return PrintResult::SinkFailed;
            return PrintResult::Done;
        },
        failure);
}

}  // namespace velmora::ui
