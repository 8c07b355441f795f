#include "grid/core/workbook_export.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>

#include "formats/zip_reading.h"
#include "grid/core/grid_table_export.h"
#include "grid/core/report_model.h"
#include "platform/folders.h"
#include "platform/text_bytes.h"
#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::platform;

namespace {

constexpr const char* kSheetMember = "xl/worksheets/sheet1.xml";

// Numbers are printed by the C library; while the export runs, this thread
// uses the C locale, so they get a decimal point whatever the process's
// locale says. (The library's texts are UTF-8 of its own making and need no
// other category.)
class ScopedCLocale {
public:
    ScopedCLocale() : locale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (Active()) previous_ = uselocale(locale_);
    }
    ~ScopedCLocale() {
        if (!Active()) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;
    bool Active() const { return locale_ != static_cast<locale_t>(nullptr); }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// A workbook given up before it was closed: freed without writing the file.
struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// Characters of valid UTF-8 as the format counts them: a character beyond
// U+FFFF counts twice.
size_t CharacterUnits(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

// `text` (valid UTF-8) cut to `limit` characters at a character boundary;
// true when it was cut. `units` receives the characters kept.
bool CutToCharacters(std::string& text, size_t limit, size_t& units) {
    units = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if ((lead & 0xC0) != 0x80) {
            if (units + CharacterUnits(lead) > limit) {
                text.resize(pos);
                return true;
            }
            units += CharacterUnits(lead);
        }
        ++pos;
    }
    return false;
}

class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const WorkbookLimits& limits, size_t columns, WorkbookOutcome& outcome)
        : sheet_(sheet), limits_(limits), widths_(columns, 0), outcome_(outcome) {}

    // False when the library refuses the cell.
    bool WriteText(lxw_row_t row, lxw_col_t column, std::string_view bytes) {
        if (bytes.empty()) return true;
        text_ = BytesToUtf8(bytes);
        size_t units = 0;
        if (CutToCharacters(text_, limits_.cellCharacters, units)) ++outcome_.cellsCut;
        Widen(column, units);
        if (text_.empty()) return true;
        ++cells_;
        return Check(worksheet_write_string(sheet_, row, column, text_.c_str(), nullptr));
    }

    bool WriteNumber(lxw_row_t row, lxw_col_t column, double value, std::string_view caption) {
        Widen(column, caption.size());
        ++cells_;
        return Check(worksheet_write_number(sheet_, row, column, value, nullptr));
    }

    bool FitColumns() {
        for (size_t c = 0; c < widths_.size(); ++c) {
            if (widths_[c] == 0) continue;
            const double width = static_cast<double>(std::min(widths_[c] + 1, kMaxWorkbookColumnWidth));
            if (!Check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                                            nullptr))) {
                return false;
            }
        }
        return true;
    }

    size_t CellsWritten() const { return cells_; }

private:
    void Widen(lxw_col_t column, size_t characters) {
        widths_[column] = std::max(widths_[column], std::min(characters, kMaxWorkbookColumnWidth));
    }
    bool Check(lxw_error error) {
        if (error == LXW_NO_ERROR) return true;
        outcome_.error = lxw_strerror(error);
        return false;
    }

    lxw_worksheet* sheet_;
    const WorkbookLimits& limits_;
    std::vector<size_t> widths_;
    WorkbookOutcome& outcome_;
    std::string text_;
    size_t cells_ = 0;
};

// Fills the sheet; `cells` receives how many cells it holds.
bool FillSheet(lxw_worksheet* sheet, const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
               const WorkbookLimits& limits, WorkbookOutcome& outcome, size_t& cells) {
    std::vector<const ReportColumn*> columns;
    GetExportColumns(columns, grid);
    if (columns.size() > LXW_COL_MAX) columns.resize(LXW_COL_MAX);
    SheetWriter writer(sheet, limits, columns.size(), outcome);
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!writer.WriteText(0, static_cast<lxw_col_t>(c), columns[c]->GetCaption())) return false;
    }
    const size_t sheetRows = std::min<size_t>(limits.sheetRows, LXW_ROW_MAX);
    const size_t dataRows = sheetRows > 0 ? std::min(rows.size(), sheetRows - 1) : 0;
    outcome.rowsLeftOut = rows.size() - dataRows;
    std::string text;
    for (size_t r = 0; r < dataRows; ++r) {
        const ReportRecord* record = GetExportRecord(rows[r]);
        if (record == nullptr) continue;
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (size_t c = 0; c < columns.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            GetCellText(*grid, record, columns[c], text);
            const int item = columns[c]->GetItemIndex();
            // A value the format cannot hold (infinite, not a number) goes in as its text.
            const bool numberCell = grid->GetCellClass(*record, item) == CellClass::Number;
            const double value = numberCell ? grid->GetNumber(*record, item) : 0;
            const bool number = numberCell && std::isfinite(value);
            if (!(number ? writer.WriteNumber(row, column, value, text) : writer.WriteText(row, column, text))) {
                return false;
            }
        }
    }
    cells = writer.CellsWritten();
    return writer.FitColumns();
}

// The library writes the sheet through temporary files without checking
// those writes, so a full disk could leave a workbook that opens with rows
// missing, or not at all. The written sheet must hold every cell (each
// starts with "<c ": texts never hold a raw '<'), its last row must end
// whole, and the document must end.
bool SheetIsWhole(const std::string& path, size_t cells, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    std::vector<ZipEntry> entries;
    bool whole = ReadZipDirectory(fd, entries, error);
    const auto sheet = std::find_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.name == kSheetMember; });
    size_t found = 0;
    bool lastRowEnded = false;
    std::string window;
    if (whole && sheet != entries.end()) {
        constexpr std::string_view kCellStart = "<c ";
        constexpr std::string_view kLastRowEnd = "</c></row></sheetData>";
        constexpr size_t kCarry = 32;
        const auto scan = [&](const char* data, size_t size) {
            // What the last piece left, so that a tag split between pieces counts once.
            const size_t fresh = window.size() >= kCellStart.size() - 1 ? window.size() - (kCellStart.size() - 1) : 0;
            window.append(data, size);
            for (size_t at = window.find(kCellStart, fresh); at != std::string::npos;
                 at = window.find(kCellStart, at + 1)) {
                ++found;
            }
            lastRowEnded = lastRowEnded || window.find(kLastRowEnd) != std::string::npos;
            window.erase(0, window.size() > kCarry ? window.size() - kCarry : 0);
            return true;
        };
        whole = ReadZipMember(fd, *sheet, scan, error);
    } else if (whole) {
        error = "the workbook has no sheet";
        whole = false;
    }
    close(fd);
    if (!whole) return false;
    const std::string_view tail = TrimWhiteSpace(window);
    if (found != cells || (cells > 0 && !lastRowEnded) || !tail.ends_with("</worksheet>")) {
        error = "the sheet was not written whole (is the disk full?)";
        return false;
    }
    return true;
}

}  // namespace

bool WriteSessionsWorkbook(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                           const std::string& path, const std::string& tempFolder, WorkbookOutcome& outcome,
                           const WorkbookLimits& limits) {
    outcome = {};
    try {
        ScopedCLocale numbers;
        if (!numbers.Active()) {
            outcome.error = "out of memory";
            return false;
        }
        std::string folder = tempFolder;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = folder.data();
        std::unique_ptr<lxw_workbook, WorkbookFree> workbook(workbook_new_opt(path.c_str(), &options));
        lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook.get(), nullptr) : nullptr;
        if (sheet == nullptr) {
            outcome.error = "the workbook could not be made";
            return false;
        }
        size_t cells = 0;
        if (!FillSheet(sheet, grid, rows, limits, outcome, cells)) return false;
        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            outcome.error = lxw_strerror(closed);
            return false;
        }
        return SheetIsWhole(path, cells, outcome.error);
    } catch (...) {
        outcome.error = "out of memory";
        return false;
    }
}

std::string WorkbookFileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "Sessions %Y-%m-%d %H.%M.%S.xlsx", &local);
    return name;
}

bool ExportSessionsToWorkbookFile(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                                  const std::string& tempRoot, std::time_t when, std::string& path,
                                  WorkbookOutcome& outcome, const WorkbookLimits& limits) {
    outcome = {};
    path.clear();
    std::string folder = tempRoot + "/velmora-export-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        const int error = errno;
        outcome.error = "no folder could be made in " + tempRoot + ": " + ErrorText(error);
        return false;
    }
    const std::string file = folder + "/" + WorkbookFileName(when);
    // The library opens the file as it finds it: made here first, it keeps
    // its owner-only mode.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = false;
    if (fd < 0) {
        outcome.error = ErrorText(errno);
    } else {
        close(fd);
        written = WriteSessionsWorkbook(grid, rows, file, folder, outcome, limits);
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return false;
    }
    path = file;
    return true;
}

}  // namespace velmora::ui
