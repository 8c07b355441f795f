// The tab-separated and workbook exports as the main window runs them: their
// one message on failure through the modal seam, the workbook opened once by
// the desktop's application, and the warning when the format cut anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "grid/export_messages.h"
#include "grid_exports/table_export_fixture.h"
#include "platform/folders.h"
#include "support/file_refusals.h"
#include "support/private_desktop.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "support/workbook_reader.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/shell_launch.h"

using namespace velmora::ui;
using namespace table_export_test;

namespace {

namespace fs = std::filesystem;

// A private temporary folder, a desktop opener on PATH that the recording
// launcher stands in for, and a grid with rows.
class TableExportMessagesTest : public ::testing::Test {
protected:
    // Unset so a value left in the test's environment cannot change how the exports run.
    void SetUp() override {
        unsetenv("VELMORA_UNATTENDED");
        AddSampleRows(grid_);
    }
    std::vector<std::string> Workbooks() const { return desktop_.Workbooks(); }

    // Members are built in declaration order: desktop_ needs env_, tmp_ and launcher_ refer into
    // desktop_, and seam_ needs boxes_. Reordering them would bind to objects not yet built.
    testsupport::TestEnvironment env_;
    testsupport::PrivateDesktop desktop_{env_};
    const std::string& tmp_ = desktop_.tmp;
    ExportGrid grid_;
    ScriptedModalPresenter boxes_;
    ScopedModalOverride seam_{boxes_};
    RecordingLauncher& launcher_ = desktop_.launcher;
};

TEST_F(TableExportMessagesTest, TsvFailureShowsOneErrorBoxAndSuccessNone) {
    const std::string locked = env_.Path("locked");
    ASSERT_TRUE(fs::create_directory(locked));
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    {
        testsupport::ScopedPermissionChecks checks;
        ASSERT_TRUE(checks.Active());
        // Writing into the 0500 folder fails; the permission scope ends before the box is
        // examined.
        EXPECT_FALSE(ExportSessionsToTsv(&grid_.model, grid_.Rows(), locked + "/out.tsv", nullptr));
    }
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    const ModalRequest& box = boxes_.Requests()[0];
    EXPECT_EQ(box.kind, ModalKind::ProgramBox);
    EXPECT_EQ(box.iconKind, MB_ICONERROR);
    EXPECT_NE(box.text.find(locked + "/out.tsv"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(std::strerror(EACCES)), std::string::npos) << box.text;
    // Nothing, not even a temporary file, is left in the locked folder.
    EXPECT_TRUE(fs::is_empty(locked));

    const std::string folder = env_.Path("out");
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string path = folder + "/out.tsv";
    // A file whose content must survive the failed export below.
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "previous"));
    // 3000 more rows, each with a 400-character field, make the output larger than the limit
    // below.
    for (int i = 0; i < 3000; ++i) grid_.Add({double(i), "GET", std::string(400, 'u'), 1, "", "app", ""});
    // 256 << 10 is 262144 bytes. The lambda joins "exported" or "failed", the box count and the
    // first box's text with '|'.
    const std::optional<std::string> report = testsupport::RunWithFileSizeLimit(256 << 10, [&] {
        ScriptedModalPresenter childBoxes;
        ScopedModalOverride childSeam(childBoxes);
        const bool exported = ExportSessionsToTsv(&grid_.model, grid_.Rows(), path, nullptr);
        return std::string(exported ? "exported" : "failed") + "|" + std::to_string(childBoxes.Requests().size()) +
               "|" + (childBoxes.Requests().empty() ? "" : childBoxes.Requests()[0].text);
    });
    ASSERT_TRUE(report.has_value());
    // "failed|1|" means the export failed and showed exactly one box.
    EXPECT_EQ(report->rfind("failed|1|", 0), 0u) << *report;
    EXPECT_NE(report->find(path), std::string::npos) << *report;
    EXPECT_NE(report->find(std::strerror(EFBIG)), std::string::npos) << *report;
    // The old content stays and the folder holds only that file, so the failed write left no
    // temporary file.
    EXPECT_EQ(testsupport::ReadFileText(path), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file";

    // Without the limit the same export succeeds and replaces the content. The box count stays at
    // the one from the locked folder.
    EXPECT_TRUE(ExportSessionsToTsv(&grid_.model, grid_.Rows(), path, nullptr));
    EXPECT_EQ(boxes_.Requests().size(), 1u) << "no box on success";
    EXPECT_NE(testsupport::ReadFileText(path), "previous");
}

TEST_F(TableExportMessagesTest, WorkbookIsOpenedOnceAndWarnsOnlyWhenSomethingWasCut) {
    // A null model fails with no box and no launch.
    EXPECT_FALSE(ExportSessionsToExcel(nullptr, grid_.Rows(), nullptr));
    EXPECT_TRUE(boxes_.Requests().empty()) << "a null grid says nothing";
    EXPECT_TRUE(launcher_.launched.empty());

    ASSERT_TRUE(ExportSessionsToExcel(&grid_.model, grid_.Rows(), nullptr));
    EXPECT_TRUE(boxes_.Requests().empty());
    ASSERT_EQ(Workbooks().size(), 1u);
    const std::string first = Workbooks()[0];
    ASSERT_EQ(launcher_.launched.size(), 1u);
    // The launcher received the desktop's opener followed by the workbook's path.
    EXPECT_EQ(launcher_.launched[0], (std::vector<std::string>{desktop_.Opener(), first}));
    const auto sheet = testsupport::ReadWorkbookSheet(first);
    ASSERT_TRUE(sheet.has_value());
    // The sheet can be read back, and the cell at key {2, 3} holds GET from the sample rows.
    EXPECT_EQ(sheet->cells.at({2, 3}).text, "GET");

    WorkbookLimits limits;
    limits.sheetRows = 3;
    limits.cellCharacters = 6;
    // With 3 sheet rows and 6 characters per cell, the sample grid loses one session and has 9
    // texts cut, and a single warning box reports both counts.
    ASSERT_TRUE(ExportSessionsToExcel(&grid_.model, grid_.Rows(), nullptr, limits));
    EXPECT_EQ(launcher_.launched.size(), 2u) << "each export gives a new workbook";
    EXPECT_EQ(Workbooks().size(), 2u);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    const ModalRequest& warning = boxes_.Requests()[0];
    EXPECT_EQ(warning.iconKind, MB_ICONWARNING);
    EXPECT_NE(warning.text.find("1 session was left out"), std::string::npos) << warning.text;
    EXPECT_NE(warning.text.find("9 texts were cut"), std::string::npos) << warning.text;
}

TEST_F(TableExportMessagesTest, WorkbookFailuresShowOneErrorBox) {
    // With a failing launcher the workbook is still written and kept, and the error box names its
    // path.
    launcher_.result = false;
    EXPECT_FALSE(ExportSessionsToExcel(&grid_.model, grid_.Rows(), nullptr));
    ASSERT_EQ(Workbooks().size(), 1u) << "kept, to be opened by hand";
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].iconKind, MB_ICONERROR);
    EXPECT_NE(boxes_.Requests()[0].text.find(Workbooks()[0]), std::string::npos) << boxes_.Requests()[0].text;
    // The folder, the launcher's result and its record are reset so the next case starts empty.
    fs::remove_all(tmp_);
    fs::create_directory(tmp_);
    launcher_.result = true;
    launcher_.launched.clear();

    // The folder is made read-only for the write case and given back 0700 right after, so the
    // later case can write there.
    ASSERT_EQ(chmod(tmp_.c_str(), 0500), 0);
    {
        testsupport::ScopedPermissionChecks checks;
        ASSERT_TRUE(checks.Active());
        EXPECT_FALSE(ExportSessionsToExcel(&grid_.model, grid_.Rows(), nullptr));
    }
    ASSERT_EQ(chmod(tmp_.c_str(), 0700), 0);
    ASSERT_EQ(boxes_.Requests().size(), 2u);
    EXPECT_EQ(boxes_.Requests()[1].iconKind, MB_ICONERROR);
    EXPECT_NE(boxes_.Requests()[1].text.find(std::strerror(EACCES)), std::string::npos) << boxes_.Requests()[1].text;
    EXPECT_TRUE(launcher_.launched.empty());
    EXPECT_TRUE(fs::is_empty(tmp_));

    // 2000 rows, each with 300 bytes from RandomBytes seeded by the row index, make the workbook
    // larger than 64 << 10 = 65536 bytes.
    for (int i = 0; i < 2000; ++i) {
        grid_.Add({double(i), "GET", testsupport::RandomBytes(300, uint32_t(i)), 1, "", "", ""});
    }
    const std::optional<std::string> report = testsupport::RunWithFileSizeLimit(64 << 10, [&] {
        ScriptedModalPresenter childBoxes;
        ScopedModalOverride childSeam(childBoxes);
        const bool exported = ExportSessionsToExcel(&grid_.model, grid_.Rows(), nullptr);
        return std::string(exported ? "exported" : "failed") + "|" + std::to_string(childBoxes.Requests().size()) +
               "|" + std::to_string(launcher_.launched.size());
    });
    ASSERT_TRUE(report.has_value());
    // "failed|1|0": the export failed, showed one box, and launched nothing.
    EXPECT_EQ(*report, "failed|1|0");
    EXPECT_TRUE(fs::is_empty(tmp_)) << "no file left of a workbook that could not be written";
}

}  // namespace
