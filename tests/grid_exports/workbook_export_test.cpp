// The workbook export read back through the tests' zip reader and tinyxml2:
// captions and cells in place, numbers as numbers, texts unchanged, the
// format's limits cut and counted, numbers right under any locale, and the
// private folder with nothing left behind on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "grid/core/grid_table_export.h"
#include "grid/core/workbook_export.h"
#include "platform/text_bytes.h"
#include "support/decimal_comma_locale.h"
#include "support/file_refusals.h"
#include "support/test_env.h"
#include "support/workbook_reader.h"
#include "table_export_fixture.h"

using namespace velmora::ui;
using namespace table_export_test;
using testsupport::SheetCell;
using testsupport::WorkbookSheet;

namespace {

namespace fs = std::filesystem;

// The value as the workbook holds it: 16 significant digits.
double AtSixteenDigits(double value) {
    // Printing with %.16G and parsing back rounds to 16 significant digits, so 123456.7890123456
    // comes back unchanged. Both calls follow the process locale, so under the decimal-comma test
    // strtod reads exactly the text snprintf wrote.
    char text[64];
    std::snprintf(text, sizeof text, "%.16G", value);
    return std::strtod(text, nullptr);
}

class WorkbookExportTest : public ::testing::Test {
protected:
    // Writes the workbook and reads its sheet back.
    WorkbookSheet WriteAndRead(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                               WorkbookOutcome& outcome, const WorkbookLimits& limits = {}) {
        // The pre-increment names the files book1.xlsx, book2.xlsx and so on, so a later write in
        // the same test never reads back an earlier file.
        const std::string path = env_.Path("book" + std::to_string(++written_) + ".xlsx");
        EXPECT_TRUE(WriteSessionsWorkbook(grid, rows, path, env_.Root(), outcome, limits)) << outcome.error;
        std::string error;
        std::optional<WorkbookSheet> sheet = testsupport::ReadWorkbookSheet(path, &error);
        EXPECT_TRUE(sheet.has_value()) << error;
        // A sheet that could not be read becomes an empty one, so the caller's comparisons fail
        // instead of reaching into an empty optional.
        return sheet.value_or(WorkbookSheet{});
    }

    testsupport::TestEnvironment env_;
    int written_ = 0;
};

// Row 1 the captions, row r + 2 the cells of row r: numbers numeric, texts
// in UTF-8 and otherwise unchanged, empty texts and missing records no cell.
void ExpectSheetHoldsGrid(const WorkbookSheet& sheet, const ReportModel& grid,
                          const std::vector<const GridRowEntry*>& rows) {
    std::vector<const ReportColumn*> columns;
    GetExportColumns(columns, &grid);
    std::map<std::pair<int, int>, SheetCell> expected;
    for (size_t c = 0; c < columns.size(); ++c) {
        // Captions go in row 1, converted to UTF-8 but otherwise as they are, line breaks and TABs
        // included; sheet column c + 1 is the export's columns[c].
        expected[{1, int(c) + 1}] = {false, 0, velmora::platform::BytesToUtf8(columns[c]->GetCaption())};
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const ReportRecord* record = GetExportRecord(rows[r]);
        // A null entry or one without a record is skipped without shifting r, so its sheet row
        // stays empty; the first test puts a null at index 1 and expects sheet row 3 to hold
        // nothing.
        if (record == nullptr) continue;
        for (size_t c = 0; c < columns.size(); ++c) {
            const int item = columns[c]->GetItemIndex();
            const std::pair<int, int> at{int(r) + 2, int(c) + 1};
            // Number cells are expected as numbers at 16 digits, never as their formatted
            // captions.
            if (grid.GetCellClass(*record, item) == CellClass::Number) {
                expected[at] = {true, AtSixteenDigits(grid.GetNumber(*record, item)), ""};
            } else if (const std::string text = GetCellText(grid, record, columns[c]); !text.empty()) {
                expected[at] = {false, 0, velmora::platform::BytesToUtf8(text)};
            }
        }
    }
    ASSERT_EQ(sheet.cells.size(), expected.size());
    for (const auto& [at, cell] : expected) {
        SCOPED_TRACE("row " + std::to_string(at.first) + " column " + std::to_string(at.second));
        const auto found = sheet.cells.find(at);
        ASSERT_NE(found, sheet.cells.end());
        EXPECT_EQ(found->second.number, cell.number);
        EXPECT_EQ(found->second.value, cell.value);
        EXPECT_EQ(found->second.text, cell.text);
    }
}

TEST_F(WorkbookExportTest, SheetHoldsCaptionsThenEveryRowFieldByField) {
    ExportGrid grid;
    AddSampleRows(grid);
    std::vector<const GridRowEntry*> rows = grid.Rows();
    // The null at index 1 puts the sample rows in sheet rows 2, 4 and 5 and leaves row 3 empty.
    rows.insert(rows.begin() + 1, nullptr);
    WorkbookOutcome outcome;
    const WorkbookSheet sheet = WriteAndRead(&grid.model, rows, outcome);
    ExpectSheetHoldsGrid(sheet, grid.model, rows);
    EXPECT_EQ(outcome.rowsLeftOut, 0u);
    EXPECT_EQ(outcome.cellsCut, 0u);

    // Spot checks of what the comparison above rests on.
    const auto cell = [&](int row, int column) { return sheet.cells.at({row, column}); };
    // The sheet columns here are #, Comment, Method, URL, Size, Application and Stream: the moved
    // Comment column comes second although hidden, while the icon, blank-caption and internal
    // columns are left out.
    EXPECT_EQ(cell(1, 2).text, "Comment\r\nnotes") << "captions unsanitised";
    EXPECT_EQ(cell(1, 5).text, "Size\tKB");
    EXPECT_EQ(cell(4, 2).text, "tab\there\rCR\nLF\r\n\r\nend") << "line breaks and TABs in one cell";
    // The valid two-byte sequence passes through, while FF and FE come back as C3 BF and C3 BE,
    // each stray byte taken as the code point of the same value.
    EXPECT_EQ(cell(4, 4).text, "https://h\xC3\xA9llo.test/\xC3\xBF\xC3\xBE") << "bytes that are not UTF-8 by the rule";
    EXPECT_EQ(cell(2, 6).text, "chrome x86") << "the whole label";
    EXPECT_TRUE(cell(5, 5).number);
    EXPECT_EQ(cell(5, 5).value, 123456.7890123456) << "the full value, not the caption 123456.789";
    EXPECT_EQ(sheet.cells.count({3, 1}), 0u) << "a null entry gives no cells";
    EXPECT_EQ(sheet.cells.count({5, 3}), 0u) << "an empty text gives no cell";
    // The library adds its padding to the widths asked for.
    EXPECT_EQ(std::floor(sheet.widths.at(4)), 26.0) << "the URL column fits its longest text, 25 characters";
    EXPECT_EQ(std::floor(sheet.widths.at(1)), 8.0) << "the # column fits \"1234567\"";
}

TEST_F(WorkbookExportTest, EmptyRowListGivesHeaderAndNoColumnGivesNoCell) {
    ExportGrid grid;
    AddSampleRows(grid);
    WorkbookOutcome outcome;
    const WorkbookSheet header = WriteAndRead(&grid.model, {}, outcome);
    // Ten fixture columns less the icon, blank-caption and internal ones leave seven captions,
    // every one in row 1.
    EXPECT_EQ(header.cells.size(), 7u);
    for (const auto& [at, cell] : header.cells) EXPECT_EQ(at.first, 1);

    // Giving every column the internal column's caption drops all of them from the export, so no
    // cell is written, yet the workbook itself still is.
    for (int position = 0; position < grid.model.GetColumnCount(); ++position) {
        grid.model.GetColumn(position)->SetCaption("(Internal)");
    }
    const WorkbookSheet empty = WriteAndRead(&grid.model, grid.Rows(), outcome);
    EXPECT_TRUE(empty.cells.empty());
    EXPECT_TRUE(empty.members.count("xl/workbook.xml"));
    EXPECT_TRUE(WriteAndRead(nullptr, grid.Rows(), outcome).cells.empty()) << "a null grid";
}

TEST_F(WorkbookExportTest, ValuesNoNumberCanHoldGoInAsTheirCaptions) {
    ExportGrid grid;
    // Infinity in the # column and NaN in the Size column cannot be stored as numbers, so each
    // cell must be text equal to the model's own caption for it.
    const GridRowEntry* entry = grid.Add({INFINITY, "GET", "", std::nan(""), "", "", ""});
    const auto* record = static_cast<const ReportRecord*>(entry->row);
    WorkbookOutcome outcome;
    const WorkbookSheet sheet = WriteAndRead(&grid.model, grid.Rows(), outcome);
    for (const auto& [column, item] : {std::pair{1, kNumberItem}, std::pair{5, kSizeItem}}) {
        const SheetCell& cell = sheet.cells.at({2, column});
        EXPECT_FALSE(cell.number) << column;
        EXPECT_EQ(cell.text, grid.model.GetCaption(*record, item)) << column;
    }
    EXPECT_EQ(sheet.cells.at({2, 3}).text, "GET");
}

TEST_F(WorkbookExportTest, LimitsLeaveOutRowsAndCutTextsAtCharacterBoundaries) {
    ExportGrid grid;
    // 6 characters each; U+1F600 counts as two.
    const std::string cases[] = {"abcdef", "ab\xC3\xA9" "def", "abcd\xE2\x82\xAC" "f", "abcd\xF0\x9F\x98\x80"};
    for (const std::string& text : cases) grid.Add({1, text, "", 0, "", "", ""});
    grid.Add({1, "abcde", "", 0, "", "", ""});
    grid.Add({1, "left out", "", 0, "", "", ""});
    grid.Add({1, "left out too", "", 0, "", "", ""});
    WorkbookLimits limits;
    limits.sheetRows = 6;       // the header and five rows
    limits.cellCharacters = 5;

    WorkbookOutcome outcome;
    const WorkbookSheet sheet = WriteAndRead(&grid.model, grid.Rows(), outcome, limits);
    EXPECT_EQ(outcome.rowsLeftOut, 2u);
    // The captions longer than five characters are Comment, Method, Size, Application and Stream;
    // # and the five-character URL caption fit.
    EXPECT_EQ(outcome.cellsCut, 4u + 5u) << "four texts and the five captions longer than five characters";
    const std::string kept[] = {"abcde", "ab\xC3\xA9" "de", "abcd\xE2\x82\xAC", "abcd", "abcde"};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(sheet.cells.at({r + 2, 3}).text, kept[r]) << r;
    EXPECT_EQ(sheet.cells.at({1, 6}).text, "Appli");
    EXPECT_EQ(sheet.cells.count({7, 3}), 0u);
    int lastRow = 0;
    for (const auto& [at, cell] : sheet.cells) lastRow = std::max(lastRow, at.first);
    EXPECT_EQ(lastRow, 6);

    // Eight sheet rows hold the header and all seven rows, and 14 is exactly the length of the
    // longest caption, the Comment one, so nothing is cut.
    limits.sheetRows = 8;
    limits.cellCharacters = 14;
    WriteAndRead(&grid.model, grid.Rows(), outcome, limits);
    EXPECT_EQ(outcome.rowsLeftOut, 0u);
    EXPECT_EQ(outcome.cellsCut, 0u) << "nothing cut, nothing counted";
}

TEST_F(WorkbookExportTest, NumbersReadBackUnderDecimalCommaLocaleWhichStaysSet) {
    // DecimalCommaLocale puts the process under a locale whose decimal point is a comma, as the
    // check after the export confirms.
    testsupport::DecimalCommaLocale locale(env_);
    ASSERT_TRUE(locale.active());
    ExportGrid grid;
    AddSampleRows(grid);
    grid.Add({0.1, "", "", -2.5e-300, "", "", ""});
    WorkbookOutcome outcome;
    const WorkbookSheet sheet = WriteAndRead(&grid.model, grid.Rows(), outcome);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "the process's locale is as it was";
    ExpectSheetHoldsGrid(sheet, grid.model, grid.Rows());
    EXPECT_EQ(sheet.cells.at({5, 5}).value, -2.5e-300);
    EXPECT_EQ(sheet.cells.at({2, 5}).value, 1.25);
}

TEST_F(WorkbookExportTest, FileGoesIntoAPrivateFolderAndNothingStaysOnFailure) {
    ExportGrid grid;
    AddSampleRows(grid);
    const std::string root = env_.Path("tmp");
    ASSERT_TRUE(fs::create_directory(root));
    // tm_mon counts from zero, so 11 appears as 12 in the file name; a tm_isdst of -1 lets mktime
    // work out daylight saving itself.
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);

    std::string path;
    WorkbookOutcome outcome;
    ASSERT_TRUE(ExportSessionsToWorkbookFile(&grid.model, grid.Rows(), root, when, path, outcome)) << outcome.error;
    const fs::path file(path);
    EXPECT_EQ(file.filename(), "Sessions 2026-12-14 07.05.09.xlsx");
    EXPECT_EQ(file.parent_path().parent_path(), fs::path(root));
    struct stat info{};
    ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
    // The folder is open to its owner only (0700), and the file is readable and writable by its
    // owner only (0600).
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "the library's temporary files are gone";
    EXPECT_TRUE(testsupport::ReadWorkbookSheet(path).has_value());
    // Removing the folder leaves root empty, which the final check depends on.
    fs::remove_all(file.parent_path());

    // With root at 0500 no folder can be created in it; the failed export must report the EACCES
    // text and leave path empty.
    ASSERT_EQ(chmod(root.c_str(), 0500), 0);
    {
        testsupport::ScopedPermissionChecks checks;
        ASSERT_TRUE(checks.Active());
        EXPECT_FALSE(ExportSessionsToWorkbookFile(&grid.model, grid.Rows(), root, when, path, outcome));
        EXPECT_NE(outcome.error.find(std::strerror(EACCES)), std::string::npos) << outcome.error;
        EXPECT_TRUE(path.empty());
    }
    ASSERT_EQ(chmod(root.c_str(), 0700), 0);

    // 2000 rows of 300 seeded random bytes each make about 600,000 bytes of URL text, far beyond
    // the 65536-byte (64 << 10) file-size limit below.
    for (int i = 0; i < 2000; ++i) grid.Add({double(i), "GET", testsupport::RandomBytes(300, i), 1, "", "", ""});
    // The export runs under a file-size limit and reports its result, path and error joined by
    // bars, so one comparison checks all three.
    const std::optional<std::string> report = testsupport::RunWithFileSizeLimit(64 << 10, [&] {
        std::string written;
        WorkbookOutcome failed;
        const bool exported = ExportSessionsToWorkbookFile(&grid.model, grid.Rows(), root, when, written, failed);
        return (exported ? "exported|" : "failed|") + written + "|" + failed.error;
    });
    ASSERT_TRUE(report.has_value());
    // The library's temporary sheet file stops growing at the limit without
    // a word, while the packed workbook fits: the check of the written sheet
    // finds it.
    EXPECT_EQ(*report, "failed||the sheet was not written whole (is the disk full?)");
    EXPECT_TRUE(fs::is_empty(root)) << "no folder, no file, no temporary file";
}

}  // namespace
