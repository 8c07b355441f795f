// The table exports' columns and cell texts, and the tab-separated text read
// back line by line and field by field.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "grid/core/grid_table_export.h"
#include "grid_host/test_sessions_grid.h"
#include "platform/folders.h"
#include "support/file_refusals.h"
#include "support/test_env.h"
#include "table_export_fixture.h"

using namespace velmora::ui;
using namespace table_export_test;
using velmora::session::HttpTransaction;

namespace {

namespace fs = std::filesystem;

// Returns every piece, empty ones included, so it always returns at least one element:
// "a\r\nb\r\n" split at "\r\n" gives {"a", "b", ""}, and "" gives {""}.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + separator.size();
    }
}

// The file's lines split at CR LF and their fields at TAB; the text after the
// last CR LF must be empty.
std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
    // A file that ends in CR LF splits into its lines plus one trailing empty piece, and that
    // piece is checked and then dropped.
    std::vector<std::string> lines = Split(testsupport::ReadFileText(path), "\r\n");
    // Split never returns an empty vector, so back() always has an element, even for an empty
    // file.
    EXPECT_EQ(lines.back(), "") << "the last line ends in CR LF";
    lines.pop_back();
    std::vector<std::vector<std::string>> table;
    // A line without a tab becomes one field, and an empty line becomes the single field "", which
    // is what ExpectedTable builds when there are no export columns.
    for (const std::string& line : lines) table.push_back(Split(line, "\t"));
    return table;
}

// The captions are kept raw, not sanitised, so the test can see the CR LF and tab that the
// captions themselves hold.
std::vector<std::string> Captions(const std::vector<const ReportColumn*>& columns) {
    std::vector<std::string> captions;
    for (const ReportColumn* column : columns) captions.push_back(column->GetCaption());
    return captions;
}

// What the file must hold: the sanitised captions, then the sanitised cell
// texts of every row and export column (an entry without record: empty).
std::vector<std::vector<std::string>> ExpectedTable(const ReportModel* grid,
                                                    const std::vector<const GridRowEntry*>& rows) {
    // The column list comes from GetExportColumns itself, so the expected table follows the same
    // choice and order of columns as the export.
    std::vector<const ReportColumn*> columns;
    GetExportColumns(columns, grid);
    // Row 0 is the header, and each entry then appends one row in list order.
    std::vector<std::vector<std::string>> table(1);
    for (const ReportColumn* column : columns) table[0].push_back(SanitizeCellText(column->GetCaption()));
    for (const GridRowEntry* entry : rows) {
        std::vector<std::string>& line = table.emplace_back();
        for (const ReportColumn* column : columns) {
            // Null entries and entries without a record still get one empty field per column,
            // since GetCellText returns "" for a missing record.
            line.push_back(SanitizeCellText(GetCellText(*grid, GetExportRecord(entry), column)));
        }
        // With no columns, the exported line is just CR LF, which reads back as {""}, so one empty
        // field is added to match.
        if (columns.empty()) line.push_back("");
    }
    // The header gets the same single empty field, so "\r\n\r\n" reads back as {{""}, {""}}.
    if (columns.empty()) table[0].push_back("");
    return table;
}

// Export columns come back in display order, and hidden columns are kept, while the icon column,
// the blank-caption column and columns marked "(Internal)" are left out.
TEST(GridTableExportTest, ExportColumnsKeepDisplayOrderAndHiddenColumnsButNotIconBlankOrInternal) {
    ExportGrid grid;
    // The list starts with a stray null so that the check below shows GetExportColumns replaces
    // the contents rather than appending to them.
    std::vector<const ReportColumn*> columns{nullptr};
    GetExportColumns(columns, &grid.model);
    // The captions are still raw here, because sanitising happens only when text is written or
    // expected.
    EXPECT_EQ(Captions(columns), (std::vector<std::string>{"#", "Comment\r\nnotes", "Method", "  URL", "Size\tKB",
                                                           "Application", "Stream"}));

    // The list held seven columns before this call, so the empty result proves it was cleared.
    GetExportColumns(columns, nullptr);
    EXPECT_TRUE(columns.empty()) << "cleared for a null grid";

    // Each case pairs a column caption with whether that column is exported.
    const struct {
        const char* caption;
        bool exported;
    } cases[] = {
        {"", false},
        {" \t\r\n\v\f", false},
        {"Size (Internal)", false},
        {"(Internal)", false},
        {"Size (internal)", true},  // the mark is case-sensitive
        {"  Internal", true},
        {"\xC2\xA0", true},  // only ASCII white space counts as blank
        {" x", true},
    };
    for (const auto& c : cases) {
        // A fresh column is built for each case, so only the caption differs between checks.
        const ReportColumn column(1, c.caption, 10);
        EXPECT_EQ(IsExportableColumn(&column), c.exported) << '"' << c.caption << '"';
    }
    // A null column pointer is never exportable.
    EXPECT_FALSE(IsExportableColumn(nullptr));
}

// The exported text is the cell's underlying value, not its displayed caption, except for number
// cells and plain cells.
TEST(GridTableExportTest, CellTextIsTheTextCellsValueOrTheCaptionWithoutTheAlignmentBlank) {
    ExportGrid grid;
    // The fields go in the fixture's column order: number, method, URL, size, comment, application
    // and stream.
    const GridRowEntry* entry = grid.Add({42, "GET", "https://example.com/", 1.5, "c", "chrome x86", "wss://w/"});
    // The entry's row pointer holds the ReportRecord that the cells are read from.
    const auto* record = static_cast<const ReportRecord*>(entry->row);
    const ReportModel& model = grid.model;
    // Each call looks up the column by its item id before reading the cell.
    auto text = [&](int item) { return GetCellText(model, record, model.FindColumn(item)); };

    EXPECT_EQ(model.GetCaption(*record, kUrlItem), "<https://example.com/>") << "the fixture formats the URL";
    EXPECT_EQ(model.GetCaption(*record, kApplicationItem), "chrome") << "the fixture shows the name only";
    EXPECT_EQ(model.GetCaption(*record, kChipItem), "wss://w/ [3 messages]");
    const struct {
        const char* name;
        int item;
        std::string expected;
    } cases[] = {
        {"text cell with a format: its value", kUrlItem, "https://example.com/"},
        {"label cell: the whole label", kApplicationItem, "chrome x86"},
        {"cell of its own class made from a text cell: its value", kChipItem, "wss://w/"},
        {"number cell, right-aligned: the caption without its blank", kNumberItem, "42"},
        {"number cell with decimals", kSizeItem, "1.500"},
        {"plain cell: its caption", kInternalItem, "internal"},
        {"plain cell without caption", kIconItem, ""},
    };
    // The size 1.5 is written with three decimals as "1.500", and the number 42 loses the leading
    // blank that right-aligns its caption.
    for (const auto& c : cases) EXPECT_EQ(text(c.item), c.expected) << c.name;

    // The record is reached only through a const pointer, so const_cast is needed to set a value
    // on the cell.
    grid.model.OverrideCellText(*const_cast<ReportRecord*>(record), kMethodItem, "PUT");
    EXPECT_EQ(text(kMethodItem), "PUT") << "a text set on the cell";
    grid.model.OverrideCellNumber(*const_cast<ReportRecord*>(record), kSizeItem, 2.25);
    // The value set on the cell wins over the value stored in the row, and 2.25 is written as
    // "2.250".
    EXPECT_EQ(text(kSizeItem), "2.250") << "a number set on the cell";

    // Item 99 has no cell in any record of this grid.
    ReportColumn unknown(99, "Unknown", 10);
    EXPECT_EQ(GetCellText(model, nullptr, model.FindColumn(kMethodItem)), "") << "no record";
    EXPECT_EQ(GetCellText(model, record, nullptr), "") << "no column";
    EXPECT_EQ(GetCellText(model, record, &unknown), "") << "no cell in that column";
    // AddRecord(nullptr) creates a record that has no cells at all.
    ReportRecord* bare = grid.model.AddRecord(nullptr);
    EXPECT_EQ(GetCellText(model, bare, model.FindColumn(kMethodItem)), "") << "a record without cells";
}

// CR LF counts as a single break, while a lone CR, a lone LF and a tab each become one blank, and
// no other byte is changed.
TEST(GridTableExportTest, SanitizeMakesEveryLineBreakAndTabOneBlank) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"two\r\nwords", "two words"},
        {"a\rb", "a b"},
        {"a\nb", "a b"},
        {"a\tb", "a b"},
        {"a\n\rb", "a  b"},          // LF then a lone CR: two
        {"a\r\r\nb", "a  b"},        // a lone CR, then CR LF
        {"a\r\n\r\nb", "a  b"},
        {"\t\t", "  "},
        {"\r\n\tx\r", "  x "},
        {"plain \xFF text", "plain \xFF text"},
        {"", ""},
    };
    // The cases cover both orders: "\n\r" holds no CR LF pair, so it gives two blanks, while
    // "\r\r\n" gives one blank for the lone CR and one for the pair.
    for (const auto& c : cases) EXPECT_EQ(SanitizeCellText(c.in), c.out) << '"' << c.in << '"';
}

// The fixture supplies env_, which hands out the file paths the tests write to.
class TsvExportTest : public ::testing::Test {
protected:
    testsupport::TestEnvironment env_;
};

TEST_F(TsvExportTest, FileReadsBackAsCaptionsAndCellTextsFieldByField) {
    ExportGrid grid;
    AddSampleRows(grid);
    std::vector<const GridRowEntry*> rows = grid.Rows();
    // A default-constructed entry has no record attached.
    GridRowEntry withoutRecord;
    // A null entry goes second, between the sample rows.
    rows.insert(rows.begin() + 1, nullptr);
    rows.push_back(&withoutRecord);
    const std::string path = env_.Path("sessions.tsv");

    ExportProblem failure;
    // On failure, failure.reason names the cause, and it is printed with the assertion.
    ASSERT_TRUE(ExportSessionsToTsv(&grid.model, rows, path, failure)) << failure.reason;
    const auto table = ReadTsv(path);
    // The whole file is compared field by field with what the grid itself yields.
    EXPECT_EQ(table, ExpectedTable(&grid.model, rows));
    // There is one header line plus one line per entry, including the null entry and the entry
    // without a record.
    ASSERT_EQ(table.size(), rows.size() + 1);
    // In the header, "Comment\r\nnotes" becomes "Comment notes", and "Size\tKB" becomes "Size KB",
    // while the leading blanks of "  URL" are kept.
    EXPECT_EQ(table[0], (std::vector<std::string>{"#", "Comment notes", "Method", "  URL", "Size KB",
                                                  "Application", "Stream"}));
    EXPECT_EQ(table[1], (std::vector<std::string>{"1", "two lines", "GET", "https://example.com/a?b=1", "1.250",
                                                  "chrome x86", "wss://example.com/"}));
    // Seven empty fields means the line holds just six tabs.
    EXPECT_EQ(table[2], std::vector<std::string>(7, "")) << "a null entry: separators only";
    EXPECT_EQ(table[3][1], "tab here CR LF  end");
    // Non-UTF-8 bytes are copied through unchanged.
    EXPECT_EQ(table[3][3], "https://h\xC3\xA9llo.test/\xFF\xFE") << "bytes as the grid holds them";
    EXPECT_EQ(table[4][4], "123456.789");
    EXPECT_EQ(table.back(), std::vector<std::string>(7, "")) << "an entry without record";
    const std::string bytes = testsupport::ReadFileText(path);
    // rfind with position 0 tests for a prefix, so the file must start directly with the first
    // caption.
    EXPECT_EQ(bytes.rfind("#\t", 0), 0u) << "no byte-order mark";
}

TEST_F(TsvExportTest, EmptyRowListAndGridWithoutExportableColumns) {
    ExportGrid grid;
    AddSampleRows(grid);
    ExportProblem failure;
    const std::string headerOnly = env_.Path("header.tsv");
    // An empty row list gives exactly one header line, ended by CR LF.
    ASSERT_TRUE(ExportSessionsToTsv(&grid.model, {}, headerOnly, failure));
    EXPECT_EQ(testsupport::ReadFileText(headerOnly), "#\tComment notes\tMethod\t  URL\tSize KB\tApplication\tStream\r\n");

    // Only the icon and the internal column.
    for (const int item : {kNumberItem, kCommentItem, kMethodItem, kBlankItem, kUrlItem, kSizeItem,
                           kApplicationItem, kChipItem}) {
        // Captions carrying the "(Internal)" mark, plus an empty caption for the blank column,
        // leave no exportable column, because the icon and internal columns are already excluded.
        grid.model.FindColumn(item)->SetCaption(item == kBlankItem ? "" : "(Internal) column");
    }
    const std::string empty = env_.Path("empty.tsv");
    ASSERT_TRUE(ExportSessionsToTsv(&grid.model, grid.Rows(), empty, failure));
    // Four empty lines are the empty header plus one empty line for each of the three sample rows.
    EXPECT_EQ(testsupport::ReadFileText(empty), "\r\n\r\n\r\n\r\n");

    const std::string nullGrid = env_.Path("null.tsv");
    // A null grid exports as having no columns, but every row still produces its line.
    ASSERT_TRUE(ExportSessionsToTsv(nullptr, grid.Rows(), nullGrid, failure));
    EXPECT_EQ(testsupport::ReadFileText(nullGrid), "\r\n\r\n\r\n\r\n");
}

// Rows of the sessions grid host export the same texts that its model yields for each transaction.
TEST_F(TsvExportTest, SessionsGridHostRowsExportTheirTransactionTexts) {
    gridhosttest::TestSessionsGrid grid;
    // owned keeps the transactions alive, while transactions holds the raw pointers that
    // AddTransactions takes.
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    std::vector<HttpTransaction*> transactions;
    for (uint32_t id = 1; id <= 3; ++id) {
        owned.push_back(gridhosttest::MakeTransaction(id));
        transactions.push_back(owned.back().get());
    }
    // The second transaction's URL holds a tab, which must come out as a blank.
    owned[1]->Url = "https://host2.test/with\ttab";
    grid.AddTransactions(&transactions, nullptr, nullptr);
    grid.Model().Populate();
    std::vector<const GridRowEntry*> rows;
    // Each row entry is found through its record, looked up by transaction Id, once Populate has
    // run.
    for (const HttpTransaction* t : transactions) rows.push_back(grid.GetRowEntry(grid.FindRecord(t->Id)));

    const std::string path = env_.Path("host.tsv");
    ExportProblem failure;
    ASSERT_TRUE(ExportSessionsToTsv(&grid.Model(), rows, path, failure)) << failure.reason;
    const auto table = ReadTsv(path);
    EXPECT_EQ(table, ExpectedTable(&grid.Model(), rows));
    // Four lines: the header plus the three transactions.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], (std::vector<std::string>{"#", "Offset", "Method", "URL", "Status", "Size"}))
        << "no icon column, no internal column";
    EXPECT_EQ(table[2][0], "2");
    EXPECT_EQ(table[2][2], "GET");
    // The tab inside the URL has been sanitised to a blank.
    EXPECT_EQ(table[2][3], "https://host2.test/with tab");
}

TEST_F(TsvExportTest, FailuresNameFileAndReasonAndLeaveNoFileOrThePreviousOne) {
    ExportGrid grid;
    // 3000 URLs of about 420 bytes each come to over 1.2 MB, far beyond the 256 KiB limit set
    // below.
    for (int i = 0; i < 3000; ++i) {
        grid.Add({double(i), "GET", "https://example.com/" + std::string(400, 'p'), 1, "", "app", ""});
    }
    const std::vector<const GridRowEntry*> rows = grid.Rows();

    const std::string locked = env_.Path("locked");
    ASSERT_TRUE(fs::create_directory(locked));
    // Mode 0500 gives the owner read and search but not write, so no file can be created inside
    // the folder.
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    {
        testsupport::ScopedPermissionChecks checks;
        // The test depends on these checks being active, and it stops if they are not.
        ASSERT_TRUE(checks.Active());
        ExportProblem failure;
        EXPECT_FALSE(ExportSessionsToTsv(&grid.model, rows, locked + "/out.tsv", failure));
        EXPECT_EQ(failure.path, locked + "/out.tsv");
        EXPECT_EQ(failure.reason, std::strerror(EACCES));
    }
    // The failed export left nothing at all in the folder.
    EXPECT_TRUE(fs::is_empty(locked));

    const std::string folder = env_.Path("limited");
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string path = folder + "/out.tsv";
    // Old content is placed at the path so the test can show that a failure keeps it.
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "previous"));
    // 256 << 10 is 262144 bytes, and the export runs inside the limited call, so only its result
    // string comes back here.
    const std::optional<std::string> report = testsupport::RunWithFileSizeLimit(256 << 10, [&] {
        ExportProblem failure;
        const bool exported = ExportSessionsToTsv(&grid.model, rows, path, failure);
        return (exported ? "exported|" : "failed|") + failure.path + "|" + failure.reason;
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "failed|" + path + "|" + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::ReadFileText(path), "previous");
    // The only entry left in the folder is the previous file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";
}

}  // namespace
