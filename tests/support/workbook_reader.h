#pragma once
// Reads back the first sheet of a workbook (.xlsx) that the program wrote:
// the archive through the tests' zip reader, the sheet (and the shared
// strings, when there are any) with tinyxml2.
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

struct SheetCell {
    bool number = false;  // a numeric cell: `value`; otherwise `text`
    double value = 0;
    std::string text;     // as a spreadsheet shows it: "_xHHHH_" escapes decoded
};

struct WorkbookSheet {
    // By (row, column), both from 1 as the sheet counts them.
    std::map<std::pair<int, int>, SheetCell> cells;
    // Column widths by column from 1, as the sheet's <cols> sets them.
    std::map<int, double> widths;
    // The archive's member names, for checks of what else it holds.
    std::map<std::string, std::string> members;
};

// Nothing when the file is no whole archive or its sheet cannot be read
// (`error`, when given, says why).
std::optional<WorkbookSheet> ReadWorkbookSheet(const std::string& path, std::string* error = nullptr);

}  // namespace testsupport
