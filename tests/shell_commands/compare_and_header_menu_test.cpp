// The compare of two sessions (which selections qualify, the two files and
// their folder) and the sessions grids' header menu over a real report model.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/report_column.h"
#include "grid/core/report_model.h"
#include "session/http_transaction.h"
#include "shell/core/compare_files.h"
#include "shell/core/header_menu.h"
#include "support/scoped_variable.h"
#include "support/test_env.h"

namespace {

using namespace velmora::ui;
using velmora::session::HttpTransaction;

// Each record's request line carries its id in the path, so two records always differ in their
// heads, while the response head is the same 200 for every record.
std::unique_ptr<HttpTransaction> MakeRecord(uint32_t id) {
    auto record = std::make_unique<HttpTransaction>();
    record->Id = id;
    record->Request.Header = "GET /" + std::to_string(id) + " HTTP/1.1\r\nHost: a.test\r\n\r\n";
    record->Response.Header = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
    return record;
}

// A row for a stored record carries the record's id and points at the record in both of its
// pointer fields.
GridRowEntry RowOf(HttpTransaction* record) { return {record->Id, record, record}; }

// Masking with 07777 keeps only the permission bits and drops the file-type bits, so a directory
// compares equal to 0700; a failed stat is reported with the path and leaves the zeroed mode,
// which fails the later check.
unsigned ModeOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A selection is expected to qualify only when it has exactly two rows and each of them resolves,
// through the lookup, to a stored record.
TEST(CompareSelection, NeedsExactlyTwoStoredSessionRows) {
    auto a = MakeRecord(1), b = MakeRecord(2), c = MakeRecord(3), gone = MakeRecord(4);
    // The lookup knows records 1 to 3 only, so record 4 plays a session that was removed from the
    // store after its row was made.
    const StoredLookup stored = [&](uint32_t id) -> HttpTransaction* {
        for (HttpTransaction* r : {a.get(), b.get(), c.get()})
            if (r->Id == id) return r;
        return nullptr;
    };
    // The connection row has the reserved id, no record, and points at itself.
    const GridRowEntry connection{kConnectionRowId, nullptr, &connection};
    struct Case {
        const char* name;
        std::vector<GridRowEntry> rows;
        bool comparable;
    };
    const Case cases[] = {
        {"one row", {RowOf(a.get())}, false},
        {"two rows", {RowOf(a.get()), RowOf(b.get())}, true},
        {"three rows", {RowOf(a.get()), RowOf(b.get()), RowOf(c.get())}, false},
        {"a connection row", {RowOf(a.get()), connection}, false},
        {"an unstored row", {RowOf(a.get()), RowOf(gone.get())}, false},
    };
    // The case name goes into the failure message, so a failing case can be told apart inside the
    // loop.
    for (const Case& c : cases) EXPECT_EQ(CanCompareSelection(c.rows, stored), c.comparable) << c.name;
}

TEST(CompareSelection, FilesArePrivateHoldTheSidesAndGoWithTheFolder) {
    testsupport::TestEnvironment env;
    // The runtime folder's name holds a space, so the folder and file paths built under it must
    // cope with one.
    const std::string runtime = env.Path("run time");
    std::filesystem::create_directory(runtime);
    // With XDG_RUNTIME_DIR pointed at this folder, the compare folder is expected to be made
    // inside it, as the prefix check below asserts.
    testsupport::ScopedVariable xdg("XDG_RUNTIME_DIR", runtime);
    auto record = MakeRecord(7);
    const std::string body = "{\"a\":1}";
    // The request gets the body "q=1" and the response gets a JSON body, so the bodies file has
    // two distinct sides to hold.
    record->Request.AppendChunk(1, "q=1", 3, 0);
    record->Response.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);

    std::string folderPath;
    std::string heads, bodies;
    {
        CompareFolder folder;
        EXPECT_TRUE(folder.MadePath().empty()) << "made on first use";
        std::string error;
        folderPath = folder.Path(error);
        ASSERT_FALSE(folderPath.empty()) << error;
        // An rfind at position 0 equal to 0 is a starts-with test: the folder must sit directly
        // under the runtime folder.
        EXPECT_EQ(folderPath.rfind(runtime + "/", 0), 0u) << folderPath;
        EXPECT_EQ(ModeOf(folderPath), 0700u);
        ASSERT_TRUE(WriteCompareTempFile(*record, CompareMode::Heads, folderPath, heads, error)) << error;
        ASSERT_TRUE(WriteCompareTempFile(*record, CompareMode::Bodies, folderPath, bodies, error)) << error;
        EXPECT_NE(heads, bodies);
        for (const std::string& file : {heads, bodies}) {
            EXPECT_EQ(std::filesystem::path(file).parent_path(), folderPath);
            EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("http", 0), 0u) << file;
            EXPECT_EQ(ModeOf(file), 0600u);
        }
        // The heads file is the request header, a CRLF, then the response header, each as stored.
        EXPECT_EQ(testsupport::ReadFileText(heads), record->Request.Header + "\r\n" + record->Response.Header);
        // The bodies file is laid out the same way: the request body, a CRLF, then the response
        // body.
        EXPECT_EQ(testsupport::ReadFileText(bodies), "q=1\r\n" + body);
        // The tool command is only the tool path followed by the two files, in the order given,
        // with no extra arguments.
        EXPECT_EQ(CompareToolCommand("/usr/bin/meld", heads, bodies),
                  (std::vector<std::string>{"/usr/bin/meld", heads, bodies}));
    }
    // Destroying the folder object is expected to remove the folder and the two files in it.
    EXPECT_FALSE(std::filesystem::exists(folderPath)) << "removed with the object";
}

// When writing fails, the out path must stay empty and an error text must be set, so a caller
// never opens a half-made file.
TEST(CompareSelection, AFolderThatCannotBeWrittenLeavesNoFile) {
    auto record = MakeRecord(1);
    std::string path, error;
    EXPECT_FALSE(WriteCompareTempFile(*record, CompareMode::Heads, "/nonexistent/folder", path, error));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(error.empty());
}

// ---- the header menu ----

class RecordingHeaderGrid : public IHeaderMenuGrid {
public:
    // The columns are built to cover each menu rule: column 0 has no caption, 1 is Url, 2 is Id
    // and may not be hidden, 3 is Size and starts hidden, and Url is centred.
    RecordingHeaderGrid() {
        model.AddColumn(0, "", 20);  // the icon column: no caption
        model.AddColumn(1, "Url", 200);
        ReportColumn* fixed = model.AddColumn(2, "Id", 40);
        fixed->SetHideable(false);
        model.AddColumn(3, "Size", 60)->SetVisible(false);
        model.FindColumn(1)->SetAlignment(CellAlignment::Center);
    }
    ReportModel& Model() override { return model; }
    bool AutoSizeColumns() const override { return autoSize; }
    // Each grid action is logged as text, so the tests can compare the exact order of calls the
    // menu makes.
    void SetAutoSizeColumns(bool on) override {
        autoSize = on;
        calls.push_back(on ? "autosize on" : "autosize off");
    }
    void ResetColumns() override { calls.push_back("reset"); }
    void LayoutColumns() override { calls.push_back("layout"); }
    void Redraw() override { calls.push_back("redraw"); }

    ReportModel model;
    bool autoSize = false;
    std::vector<std::string> calls;
};

TEST(HeaderMenu, ItemsChecksAndEnabledStates) {
    RecordingHeaderGrid grid;
    const std::vector<PopupMenuItem> items = BuildHeaderMenu(grid.model, 1, true);
    // The seven items are Columns, Align, a separator, remove, auto-size, a separator and reset,
    // in that order.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].caption, "Columns");
    // The hideable captioned columns in display order, with their positions.
    ASSERT_EQ(items[0].children.size(), 2u);
    EXPECT_EQ(items[0].children[0].caption, "Url");
    // A column item's id is kHeaderMenuFirstColumn plus the column's position, here 1 for Url and
    // 3 for Size; the captionless column and Id are not listed.
    EXPECT_EQ(items[0].children[0].id, kHeaderMenuFirstColumn + 1);
    EXPECT_TRUE(items[0].children[0].checked);
    EXPECT_EQ(items[0].children[1].caption, "Size");
    EXPECT_EQ(items[0].children[1].id, kHeaderMenuFirstColumn + 3);
    EXPECT_FALSE(items[0].children[1].checked);
    EXPECT_EQ(items[1].caption, "Align");
    ASSERT_EQ(items[1].children.size(), 3u);
    EXPECT_FALSE(items[1].children[0].checked);
    // The middle align item stands for centre, and it is checked because the clicked column 1 is
    // centred.
    EXPECT_TRUE(items[1].children[1].checked) << "the clicked column is centred";
    EXPECT_FALSE(items[1].children[2].checked);
    EXPECT_EQ(items[2].kind, PopupMenuItem::Kind::Separator);
    EXPECT_EQ(items[3].id, kHeaderMenuRemoveColumn);
    EXPECT_TRUE(items[3].enabled);
    EXPECT_EQ(items[4].id, kHeaderMenuAutoSize);
    EXPECT_TRUE(items[4].checked);
    EXPECT_EQ(items[5].kind, PopupMenuItem::Kind::Separator);
    EXPECT_EQ(items[6].id, kHeaderMenuResetGrid);

    // No column, the captionless one, or one that must stay: nothing to remove or align.
    for (int clicked : {-1, 0, 2}) {
        const std::vector<PopupMenuItem> other = BuildHeaderMenu(grid.model, clicked, false);
        EXPECT_FALSE(other[3].enabled) << clicked;
        EXPECT_FALSE(other[4].checked);
        // The align items are checked only for -1 and 0; for column 2 their check states are not
        // asserted.
        if (clicked != 2)
            for (const PopupMenuItem& align : other[1].children) EXPECT_FALSE(align.checked) << clicked;
    }
}

TEST(HeaderMenu, EachChoiceAndTheRedrawAfterADismissal) {
    struct Case {
        const char* name;
        // An empty choice plays a menu that was dismissed without a pick.
        std::optional<int> choice;
        int clicked;
        std::vector<std::string> calls;
    };
    // Every case ends with a redraw, a dismissal included, and column or alignment changes put a
    // layout before it.
    const Case cases[] = {
        {"dismissed", std::nullopt, 1, {"redraw"}},
        {"remove", kHeaderMenuRemoveColumn, 1, {"layout", "redraw"}},
        {"auto-size", kHeaderMenuAutoSize, 1, {"autosize on", "redraw"}},
        {"left", kHeaderMenuAlignLeft, 1, {"layout", "redraw"}},
        {"right", kHeaderMenuAlignRight, 1, {"layout", "redraw"}},
        {"reset", kHeaderMenuResetGrid, -1, {"reset", "redraw"}},
        {"show Size", kHeaderMenuFirstColumn + 3, -1, {"layout", "redraw"}},
        {"hide Url", kHeaderMenuFirstColumn + 1, -1, {"layout", "redraw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case keeps visibility and alignment changes from carrying over to
        // the next case.
        RecordingHeaderGrid grid;
        std::vector<PopupMenuItem> shown;
        // The lambda stands in for showing the popup: it keeps the items it was given and returns
        // the case's choice.
        RunHeaderMenu(grid, c.clicked, [&](std::vector<PopupMenuItem> items) {
            shown = std::move(items);
            return c.choice;
        });
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(grid.calls, c.calls);
        const ReportColumn* url = grid.model.FindColumn(1);
        const ReportColumn* size = grid.model.FindColumn(3);
        const std::string name = c.name;
        // Url stays visible unless removed or hidden, Size turns visible only through its own
        // item, and Url keeps its centring unless left or right is picked.
        EXPECT_EQ(url->IsVisible(), name != "remove" && name != "hide Url");
        EXPECT_EQ(size->IsVisible(), name == "show Size");
        const CellAlignment expected = name == "left"    ? CellAlignment::Left
                                       : name == "right" ? CellAlignment::Right
                                                         : CellAlignment::Center;
        EXPECT_EQ(url->GetAlignment(), expected);
    }
}

}  // namespace
