// The main window's two table exports over the sessions the stand-in sent:
// the tab-separated text through the save dialog, and the workbook that the
// desktop's application is asked to open. Each file is read back and held
// against the rows the active grid shows, in their order.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/core/report_model.h"
#include "session/http_transaction.h"
#include "support/engine_process.h"
#include "support/private_desktop.h"
#include "support/workbook_reader.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/shell_launch.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::ui;
using velmora::session::HttpTransaction;
using std::chrono::seconds;

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 90;

const std::vector<std::string> kOutboundHeader = {"#",      "Offset", "Duration",    "Method",     "Version",
                                                  "Url",    "Status", "Type",        "Size",       "Speed",
                                                  "Application", "Domain", "IP Address", "User"};
const std::vector<std::string> kInboundHeader = {"#",    "Method", "Version", "Url",         "Type",      "Status",
                                                 "Size", "User",   "Application", "IP Address"};

using Table = std::vector<std::vector<std::string>>;

// The file as lines ending in CR LF, each split at TAB; null when a line
// does not end so.
std::optional<Table> ReadTsv(const std::string& path) {
    const std::string text = testsupport::ReadFileText(path);
    Table lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) return std::nullopt;
        std::vector<std::string>& fields = lines.emplace_back();
        for (size_t at = begin;;) {
            const size_t tab = text.find('\t', at);
            if (tab == std::string::npos || tab > end) {
                fields.push_back(text.substr(at, end - at));
                break;
            }
            fields.push_back(text.substr(at, tab - at));
            at = tab + 1;
        }
        begin = end + 2;
    }
    return lines;
}

size_t ColumnOf(const std::vector<std::string>& header, const std::string& caption) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), caption) - header.begin());
}

class ExportCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELMORA_UNATTENDED");
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        engine_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(kCount), "--seed", "31", "--rate", "0",
                                           "--sizes", "small"});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(30, 30, 1200, 760));
        // Every session is in the store, and each has its row in its grid.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->Store().Count() >= size_t{kCount} && !engine_->Lines("source done").empty(); },
            seconds(60)));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return frame_->OutboundGrid()->GetRowCount() + frame_->InboundGrid()->GetRowCount() == kCount;
            },
            seconds(30)));
        ASSERT_GT(frame_->OutboundGrid()->GetRowCount(), 3);
        ASSERT_GT(frame_->InboundGrid()->GetRowCount(), 0);
    }
    void TearDown() override {
        std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : open) window->Close(true);
        testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
    }

    // The command as the ribbon raises it.
    void Raise(int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
    }

    // The transactions of the grid's rows, in the order it shows them.
    std::vector<const HttpTransaction*> Shown(const CGridControl* grid) const {
        std::vector<const HttpTransaction*> shown;
        const ReportModel* model = grid->GetReportModel();
        for (int i = 0; i < model->GetRowCount(); ++i) {
            const GridRowEntry* entry = grid->GetRowEntry(model->GetRowRecord(i));
            shown.push_back(entry != nullptr ? entry->transaction : nullptr);
        }
        return shown;
    }

    // The lines of an exported table hold the rows given, field by field
    // where the store says what the grid shows.
    static void ExpectRows(const Table& lines, const std::vector<std::string>& header,
                           const std::vector<const HttpTransaction*>& rows) {
        ASSERT_EQ(lines.size(), rows.size() + 1);
        EXPECT_EQ(lines[0], header);
        const size_t method = ColumnOf(header, "Method");
        const size_t url = ColumnOf(header, "Url");
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            ASSERT_NE(rows[r], nullptr);
            ASSERT_EQ(lines[r + 1].size(), header.size());
            EXPECT_EQ(lines[r + 1][method], rows[r]->Method);
            EXPECT_EQ(lines[r + 1][url], rows[r]->Url);
        }
    }

    testsupport::TestEnvironment env_;
    testsupport::PrivateDesktop desktop_{env_};
    std::unique_ptr<EngineProcess> engine_;
    IPCControllerClient client_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
    CMainFrame* frame_ = nullptr;
    ScriptedModalPresenter boxes_;
    ScopedModalOverride seam_{boxes_};
    RecordingLauncher& launcher_ = desktop_.launcher;
};

TEST_F(ExportCommandsTest, TsvAsksForTheFileThenWritesTheActiveGridsRowsOrTheSelectionOfTwoOrMore) {
    EXPECT_TRUE(frame_->HasRibbonCommand(cmd::ExportTsv));
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    const std::string path = env_.Path("sessions.tsv");

    // Cancelled: nothing is written.
    boxes_.Answer(IDCANCEL);
    Raise(cmd::ExportTsv);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    const ModalRequest& dialog = boxes_.Requests()[0];
    EXPECT_EQ(dialog.kind, ModalKind::SaveFile);
    EXPECT_EQ(dialog.fileName, "httpdata.tsv");
    EXPECT_NE(dialog.wildcard.find("|*.tsv|"), std::string::npos) << dialog.wildcard;
    EXPECT_NE(dialog.wildcard.find("|*.*"), std::string::npos) << dialog.wildcard;
    EXPECT_EQ(dialog.parent, static_cast<void*>(frame_));
    EXPECT_FALSE(fs::exists(path));

    // One selected row exports every row of the grid.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[2]->Id});
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportTsv);
    EXPECT_EQ(boxes_.Requests().size(), 2u) << "the dialog and no message";
    std::optional<Table> lines = ReadTsv(path);
    ASSERT_TRUE(lines.has_value());
    ExpectRows(*lines, kOutboundHeader, outbound);

    // Three selected rows export those three, in the grid's order.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[3]->Id, outbound[0]->Id, outbound[1]->Id});
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportTsv);
    lines = ReadTsv(path);
    ASSERT_TRUE(lines.has_value());
    ExpectRows(*lines, kOutboundHeader, {outbound[0], outbound[1], outbound[3]});

    // The inbound tab exports its own grid.
    frame_->SessionTabs()->SetSelection(1);
    ASSERT_EQ(frame_->GetActiveGrid(), frame_->InboundGrid());
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportTsv);
    lines = ReadTsv(path);
    ASSERT_TRUE(lines.has_value());
    ExpectRows(*lines, kInboundHeader, Shown(frame_->InboundGrid()));
    EXPECT_EQ(boxes_.Requests().size(), 4u);

    // A file that cannot be written: one error message over the window.
    const std::string unwritable = env_.Path("missing/sessions.tsv");
    boxes_.Answer(IDOK, unwritable);
    Raise(cmd::ExportTsv);
    ASSERT_EQ(boxes_.Requests().size(), 6u);
    const ModalRequest& failure = boxes_.Requests()[5];
    EXPECT_EQ(failure.kind, ModalKind::ProgramBox);
    EXPECT_EQ(failure.iconKind, MB_ICONERROR);
    EXPECT_EQ(failure.parent, static_cast<void*>(frame_));
    EXPECT_NE(failure.text.find(unwritable), std::string::npos) << failure.text;
    EXPECT_FALSE(fs::exists(env_.Path("missing")));
    EXPECT_TRUE(launcher_.launched.empty());
}

TEST_F(ExportCommandsTest, TheWorkbookHoldsTheActiveGridsRowsAndIsOpenedOnce) {
    EXPECT_TRUE(frame_->HasRibbonCommand(cmd::ExportSpreadsheet));
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[1]->Id});

    Raise(cmd::ExportSpreadsheet);
    EXPECT_TRUE(boxes_.Requests().empty()) << boxes_.Requests()[0].text;
    ASSERT_EQ(desktop_.Workbooks().size(), 1u);
    const std::string first = desktop_.Workbooks()[0];
    ASSERT_EQ(launcher_.launched.size(), 1u);
    EXPECT_EQ(launcher_.launched[0], (std::vector<std::string>{desktop_.Opener(), first}));

    const auto sheet = testsupport::ReadWorkbookSheet(first);
    ASSERT_TRUE(sheet.has_value());
    const auto text = [&](int row, int column) {
        const auto it = sheet->cells.find({row, column});
        return it == sheet->cells.end() ? std::string() : it->second.text;
    };
    for (size_t c = 0; c < kOutboundHeader.size(); ++c) EXPECT_EQ(text(1, int(c) + 1), kOutboundHeader[c]);
    const int method = int(ColumnOf(kOutboundHeader, "Method")) + 1;
    const int url = int(ColumnOf(kOutboundHeader, "Url")) + 1;
    for (size_t r = 0; r < outbound.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(text(int(r) + 2, method), outbound[r]->Method);
        EXPECT_EQ(text(int(r) + 2, url), outbound[r]->Url);
        const auto number = sheet->cells.find({int(r) + 2, 1});
        ASSERT_NE(number, sheet->cells.end());
        EXPECT_TRUE(number->second.number);
    }
    const int lastRow = std::max_element(sheet->cells.begin(), sheet->cells.end(), [](const auto& a, const auto& b) {
                            return a.first.first < b.first.first;
                        })->first.first;
    EXPECT_EQ(lastRow, int(outbound.size()) + 1);

    // Two selected rows: a second, new workbook with those two.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[4]->Id, outbound[2]->Id});
    Raise(cmd::ExportSpreadsheet);
    ASSERT_EQ(launcher_.launched.size(), 2u);
    const std::string second = launcher_.launched[1].back();
    EXPECT_NE(second, first);
    const auto selected = testsupport::ReadWorkbookSheet(second);
    ASSERT_TRUE(selected.has_value());
    EXPECT_EQ(selected->cells.at({2, url}).text, outbound[2]->Url);
    EXPECT_EQ(selected->cells.at({3, url}).text, outbound[4]->Url);
    EXPECT_EQ(selected->cells.count({4, url}), 0u);

    // No application opens it: the message gives the file's path.
    launcher_.result = false;
    Raise(cmd::ExportSpreadsheet);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].iconKind, MB_ICONERROR);
    EXPECT_EQ(boxes_.Requests()[0].parent, static_cast<void*>(frame_));
    EXPECT_NE(boxes_.Requests()[0].text.find(launcher_.launched[2].back()), std::string::npos)
        << boxes_.Requests()[0].text;
}

}  // namespace
