// The rules file commands, the compare, the header menu and the window
// notices in the whole window fed by velmora-engine: the stand-in logs and
// keeps what an import or reset publishes, the rule panes follow, the
// comparison tool is started with two private files, and the toast, the
// update bar and the editor and composer notices answer as they should.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/aui/auibook.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/core/report_column.h"
#include "grid/core/report_model.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/core/header_menu.h"
#include "shell/core/rules_file_commands.h"
#include "shell/tab_group_layer.h"
#include "shell/update_toast.h"
#include "support/engine_process.h"
#include "support/private_desktop.h"
#include "support/scoped_rules_store.h"
#include "support/scoped_variable.h"
#include "tools/rule_lists_dlg.h"
#include "tools/rules_grid.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/core/shell_launch.h"
#include "widgets/core/web_base.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::session::HttpTransaction;

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecords = 14;

class RulesFileAndNoticesWindow : public MainFrameWithThemeCache {
protected:
    // Unlike the other rule tests, this store is not started empty.
    testsupport::ScopedRulesStore rulesStore_;
    void SetUp() override {
        MainFrameWithThemeCache::SetUp();
        // With the certificate present no bar comes up at creation.
        const fs::path certificate = velmora::rules::GetCaCertificatePath();
        // The parent folders are created first, since a std::ofstream cannot create a file in a
        // folder that does not exist.
        fs::create_directories(certificate.parent_path());
        std::ofstream(certificate) << "certificate";
        engine_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(kRecords), "--rate", "0", "--seed", "93",
                                           "--sizes", "small"});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        // The frame publishes through the fixture's client_ link.
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(20, 20, 1200, 800));
        // Each menu command is counted by id. Skip lets the frame's own handler still run, so the
        // counting does not change behaviour.
        frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            ++commands_[event.GetId()];
            event.Skip();
        });
        // The tests start only once every record has arrived and none is still queued for the
        // grids.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->Store().Count() == kRecords && frame_->Scheduler().QueuedNewCount() == 0; },
            seconds(60)))
            << frame_->Store().Count();
        frame_->SessionTabs()->SetSelection(0);
    }
    void TearDown() override {
        MainFrameWithThemeCache::TearDown();
        frame_ = nullptr;
    }

    CTabGroupLayer& Layer() { return *frame_->DockLayer(); }
    // A pane counts as open only when it is registered and not closed.
    bool IsOpen(PaneId id) { return Layer().HasPane(id) && !Layer().IsClosed(id); }
    bool IsOnScreen(PaneId id) {
        wxWindow* window = Layer().ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
    void ShowPane(PaneId id) {
        frame_->ShowToolPane(ToInt(id));
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(id); }, seconds(30))) << ToInt(id);
    }
    // The ids of stored outbound records, oldest first.
    std::vector<uint32_t> OutboundIds() const {
        std::vector<uint32_t> ids;
        for (const auto& record : frame_->Store().Transactions())
            if (record->IsClient != 0) ids.push_back(record->Id);
        return ids;
    }
    std::vector<uint32_t> SelectedIds() const { return TransactionIds(frame_->GetSelectedRows()); }
    // The idle event makes the frame recompute its command states, which IsCommandEnabledNow
    // reads. Without it, the states stay as they were before this selection.
    void Select(const std::vector<uint32_t>& ids) {
        frame_->OutboundGrid()->ClearSelection();
        frame_->OutboundGrid()->SelectTransactions(ids);
        wxIdleEvent idle;
        frame_->ProcessWindowEvent(idle);  // the command states are taken again
    }

    std::unique_ptr<EngineProcess> engine_;
    // Command id to count. The operator[] reads 0 for an id never sent.
    std::map<int, int> commands_;
};

// The row index of the list's selected rule, -1 when none is selected.
static int SelectedRuleIndex(const CPaneBaseGridDlg& list) {
    // Returns -1 when the list has no grid or nothing is selected. Otherwise it searches the rule
    // rows for the row whose key is the selected rule.
    if (list.Grid() == nullptr || list.Grid()->GetSelectedRule() == nullptr) return -1;
    for (int i = 0; i < list.Cells().RuleRowCount(); ++i) {
        if (list.Cells().RecordAt(i)->GetKey() == list.Grid()->GetSelectedRule()) return i;
    }
    return -1;
}

TEST_F(RulesFileAndNoticesWindow, ImportAndResetReachTheStandInAndTheRulePanesFollow) {
    // A list with hits, and an open editor.
    frame_->OnAutoResponderRuleHit(5);
    ShowPane(PaneId::AutoResponder);
    CAutoResponderDlg* responders = frame_->ToolDialog<CAutoResponderDlg>();
    ASSERT_NE(responders, nullptr);
    EXPECT_EQ(responders->HitCounts(), (HitCountMap{{5, 1}}));
    // The editor is opened, so the import can be seen closing it.
    ShowPane(PaneId::FilterRule);
    ShowPane(PaneId::Filter);
    CHttpFilterDlg* filters = frame_->ToolDialog<CHttpFilterDlg>();
    ASSERT_NE(filters, nullptr);
    // Fetched without showing its pane, so it has no grid, and the import must leave it alone.
    CHttpModifierDlg* modifiers = frame_->ToolDialog<CHttpModifierDlg>();
    ASSERT_NE(modifiers, nullptr);

    RulesStore imported;
    velmora::rules::UrlRule rule;
    rule.Name = "imported filter";
    rule.Id = 40;
    rule.App = "never-seen-process";
    imported.HttpFilterRules = {rule};
    // The next id follows the imported rule's id of 40. The reset below counts on from this value.
    imported.NextHttpFilterId = 41;
    // The space and the quotes in the path check that the file name travels through the dialogs
    // unchanged.
    const std::string path = env_.Path("import dir/rules \"one\".xml");
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(velmora::rules::ExportRulesFile(path, imported));

    const size_t settingsLinesBefore = engine_->Lines("settings applied").size();
    {
        // Answers are given in request order: a confirmation, the file chooser with the path, and
        // then the restart notice checked below.
        ScriptedModalPresenter boxes;
        boxes.Answer(IDOK);
        boxes.Answer(IDOK, path);
        boxes.Answer(IDOK);
        ScopedModalOverride answering(boxes);
        RunCommand(frame_, cmd::ImportRules);
        // Every scripted answer was used, so no box went unanswered.
        EXPECT_EQ(boxes.Unanswered(), 0u);
        ASSERT_EQ(boxes.Requests().size(), 3u);
        EXPECT_EQ(boxes.Requests()[2].text, kRestartAfterRulesChange);
    }
    EXPECT_EQ(RulesStore::Instance().HttpFilterRules, imported.HttpFilterRules);
    EXPECT_TRUE(responders->HitCounts().empty()) << "emptied and handed over";
    EXPECT_FALSE(IsOpen(PaneId::FilterRule)) << "the open editor closed";
    EXPECT_EQ(filters->Cells().RuleRowCount(), 1) << "the shown list read its list again";
    EXPECT_EQ(modifiers->Grid(), nullptr) << "a list without a window is left alone";
    EXPECT_EQ(modifiers->Cells().RuleRowCount(), 0);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return engine_->Lines("settings applied").size() > settingsLinesBefore; }, seconds(30)));
    const std::string line = engine_->Lines("settings applied").back();
    EXPECT_NE(line.find("save=1"), std::string::npos) << line;
    EXPECT_NE(line.find("filter-rules=1"), std::string::npos) << line;
    const size_t stored = line.find("; stored in ");
    ASSERT_NE(stored, std::string::npos) << line;
    // 12 is the length of "; stored in ", so the substring is the stored file's path.
    const std::string kept = testsupport::ReadFileText(line.substr(stored + 12));
    EXPECT_NE(kept.find("App=\"never-seen-process\""), std::string::npos) << line << "\n" << kept;

    // An index from before the import names no rule now.
    EXPECT_EQ(frame_->SendVMsg(WM_OPEN_RULE_EDITOR, static_cast<uintptr_t>(RuleToolId::HttpFilter), 3), 0);
    // The condition never holds, so this only pumps events for 200 ms. That gives any posted open
    // time to take effect before the check.
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(IsOpen(PaneId::FilterRule));

    // The reset: the defaults, command 3, the layout reset.
    ShowPane(PaneId::FilterRule);
    {
        ScriptedModalPresenter boxes;
        boxes.Answer(IDOK);
        boxes.Answer(IDOK);
        ScopedModalOverride answering(boxes);
        RunCommand(frame_, cmd::ResetRules);
        EXPECT_EQ(boxes.Unanswered(), 0u);
    }
    // The reset loads 36 default filter rules. Their ids count on from the imported 41, so the
    // next id is 41 + 36 = 77.
    EXPECT_EQ(RulesStore::Instance().HttpFilterRules.size(), 36u);
    EXPECT_EQ(filters->Cells().RuleRowCount(), 36);
    EXPECT_EQ(RulesStore::Instance().NextHttpFilterId, 41 + 36);
    EXPECT_FALSE(IsOpen(PaneId::FilterRule));
    // The reset also issues the layout-and-theme reset once, as counted by the handler bound in
    // SetUp.
    EXPECT_EQ(commands_[cmd::ResetLayoutAndTheme], 1);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const std::vector<int> codes = engine_->LoggedCommandCodes();
            return std::find(codes.begin(), codes.end(), 3) != codes.end();
        },
        seconds(30)))
        << engine_->Stdout();
}

TEST_F(RulesFileAndNoticesWindow, EditorNoticesOpenCloseAndSelectOnlyForAnIndexInTheList) {
    // Two default-constructed rules, so indexes 0 and 1 are in the list and 2 is past its end.
    RulesStore::Instance().HttpFilterRules.resize(2);
    const auto filter = static_cast<uintptr_t>(RuleToolId::HttpFilter);
    EXPECT_EQ(frame_->SendVMsg(WM_OPEN_RULE_EDITOR, filter, 1), 0);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::FilterRule); }, seconds(30)));
    CHttpFilterRuleDlg* editor = frame_->ToolDialog<CHttpFilterRuleDlg>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditIndex().Index(), 1);

    // A result of -1 cancels: the editor closes and no list is shown.
    EXPECT_EQ(frame_->SendVMsg(WM_RULE_EDITOR_DONE, filter, -1), 0);
    EXPECT_FALSE(IsOpen(PaneId::FilterRule));
    EXPECT_FALSE(IsOpen(PaneId::Filter)) << "cancelled: no list";

    EXPECT_EQ(frame_->SendVMsg(WM_OPEN_RULE_EDITOR, filter, 0), 0);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::FilterRule); }, seconds(30)));
    // A result of 1 closes the editor and shows the list with row 1 selected.
    EXPECT_EQ(frame_->SendVMsg(WM_RULE_EDITOR_DONE, filter, 1), 0);
    EXPECT_FALSE(IsOpen(PaneId::FilterRule));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::Filter); }, seconds(30)));
    EXPECT_EQ(SelectedRuleIndex(*frame_->ToolDialog<CHttpFilterDlg>()), 1);
    // An index past the list's end closes the editor and shows no list.
    frame_->ToolDialog<CHttpFilterDlg>()->SelectItem(-1);
    // There is no rule 2, so the editor's index reads 0.
    EXPECT_EQ(frame_->SendVMsg(WM_OPEN_RULE_EDITOR, filter, 2), 0);
    EXPECT_EQ(frame_->ToolDialog<CHttpFilterRuleDlg>()->EditIndex().Index(), 0) << "no rule 2";
    EXPECT_EQ(frame_->SendVMsg(WM_RULE_EDITOR_DONE, filter, 2), 0);
    EXPECT_EQ(SelectedRuleIndex(*frame_->ToolDialog<CHttpFilterDlg>()), -1);

    // Another id opens nothing and answers 0.
    EXPECT_EQ(frame_->SendVMsg(WM_OPEN_RULE_EDITOR, 168, 0), 0);
    EXPECT_EQ(frame_->SendVMsg(WM_RULE_EDITOR_DONE, 168, 0), 0);
}

TEST_F(RulesFileAndNoticesWindow, UpdateNoticeAndComposerRecord) {
    // The first notice raises the bar and answers 1. While the bar is up, a second one answers 0.
    EXPECT_EQ(frame_->SendVMsg(WM_UPDATE_AVAILABLE), 1);
    EXPECT_EQ(frame_->SendVMsg(WM_UPDATE_AVAILABLE), 0) << "the bar is up";

    const auto& records = frame_->Store().Transactions();
    // At least 12 records are needed, so that size - 11 lies outside the last ten. With 14
    // records, index 3 is the 11th from the end and index 10 is the 4th.
    ASSERT_GE(records.size(), 12u);
    // Only an own record older than the last ten: nothing is selected.
    HttpTransaction& old = *records[records.size() - 11];
    // An own-app name on a record older than the last ten is not looked at.
    old.App = "velmora x64";
    const std::vector<uint32_t> before = SelectedIds();
    EXPECT_EQ(frame_->SendVMsg(WM_COMPOSER_REQUEST_SENT), 0);
    EXPECT_EQ(SelectedIds(), before);
    EXPECT_EQ(std::count(before.begin(), before.end(), old.Id), 0);
    // Among the last ten: selected, in its own grid.
    HttpTransaction& own = *records[records.size() - 4];
    own.App = "Velmora x64";
    EXPECT_EQ(frame_->SendVMsg(WM_COMPOSER_REQUEST_SENT), 0);
    // The own record among the last ten becomes the only selection.
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{own.Id}));
}

TEST_F(RulesFileAndNoticesWindow, CompareStartsTheToolWithTwoPrivateFilesThatGoWithTheWindow) {
    const std::string tools = env_.Path("tools");
    fs::create_directories(tools);
    // The stub exits 0 and only its owner may run it. With PATH holding only this folder, it is
    // the one tool found.
    const std::string meld = tools + "/meld";
    std::ofstream(meld) << "#!/bin/sh\nexit 0\n";
    fs::permissions(meld, fs::perms::owner_all);
    testsupport::ScopedVariable path("PATH", tools);
    // The quotes and space test path handling. The private folder is made inside this runtime
    // folder, as checked below.
    const std::string runtime = env_.Path("run \"time\" dir");
    fs::create_directories(runtime);
    testsupport::ScopedVariable xdg("XDG_RUNTIME_DIR", runtime);
    // The launcher records each argv instead of starting a process.
    RecordingLauncher launcher;
    ScopedLauncherOverride launching(launcher);

    const std::vector<uint32_t> ids = OutboundIds();
    ASSERT_GE(ids.size(), 3u);
    // One selected record is too few to compare, and three are too many; even when run, the
    // command launches nothing.
    Select({ids[0]});
    EXPECT_FALSE(frame_->IsCommandEnabledNow(cmd::CompareHeads));
    Select({ids[0], ids[1], ids[2]});
    EXPECT_FALSE(frame_->IsCommandEnabledNow(cmd::CompareTransactions));
    RunCommand(frame_, cmd::CompareHeads);
    EXPECT_TRUE(launcher.launched.empty());

    // Exactly two selected records enable both compare commands.
    Select({ids[0], ids[1]});
    EXPECT_TRUE(frame_->IsCommandEnabledNow(cmd::CompareHeads));
    EXPECT_TRUE(frame_->IsCommandEnabledNow(cmd::CompareTransactions));
    RunCommand(frame_, cmd::CompareHeads);
    ASSERT_EQ(launcher.launched.size(), 1u);
    const std::vector<std::string>& argv = launcher.launched[0];
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_EQ(argv[0], meld);
    const std::string folder = frame_->CompareFiles().MadePath();
    ASSERT_EQ(fs::path(argv[1]).parent_path(), folder);
    EXPECT_EQ(fs::path(folder).parent_path(), runtime);
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the owner may enter the folder (0700) and read or write each file (0600).
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const std::string& file : {argv[1], argv[2]}) {
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    const HttpTransaction* first = frame_->Store().FindTransaction(SelectedIds()[0]);
    ASSERT_NE(first, nullptr);
    // The first file holds the first selected record's request header, a CRLF, then its response
    // header.
    EXPECT_EQ(testsupport::ReadFileText(argv[1]), first->Request.Header + "\r\n" + first->Response.Header);

    // Without a tool: the download offer, no file, nothing started.
    const std::string empty = env_.Path("no tools");
    fs::create_directories(empty);
    // An empty PATH folder leaves no tool to find.
    testsupport::ScopedVariable noTools("PATH", empty);
    // The file count before, so the check below can show that no file was written.
    const size_t files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    {
        ScriptedModalPresenter boxes;
        // The download offer is declined.
        boxes.Answer(IDCANCEL);
        ScopedModalOverride answering(boxes);
        RunCommand(frame_, cmd::CompareTransactions);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text, kDiffToolMissingQuestion);
    }
    EXPECT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())), files);

    // Closing the window removes the private folder.
    CloseFrame(frame_);
    frame_ = nullptr;
    EXPECT_FALSE(fs::exists(folder)) << "removed at shutdown";
}

TEST_F(RulesFileAndNoticesWindow, HeaderMenuShowsTheColumnsAndCarriesOutEachChoice) {
    CGridControl* grid = frame_->OutboundGrid();
    ReportModel& model = grid->GetReport()->GetModel();
    const int url = model.FindColumnByCaption("Url");
    ASSERT_GE(url, 0);
    // The notify event is processed at once, so the scripted menu answer has taken effect when the
    // lambda returns.
    const auto rightClick = [&](int column) {
        GridNotifyEvent event(wxEVT_GRID_NOTIFY, kOutboundGridId);
        event.code = GridNotifyCode::HeaderRightClick;
        event.column = column;
        event.position = wxPoint(40, 5);
        frame_->ProcessWindowEvent(event);
    };
    // Each Choose or Dismiss answers the next popup request.
    ScriptedPopupMenuPresenter menu;
    ScopedPopupMenuOverride choosing(menu);
    // Recorded so the checks hold whichever state auto-size starts in.
    const bool autoSize = grid->GetAutoSizeColumns();

    // Dismissed, so the menu is only inspected and nothing changes.
    menu.Dismiss();
    rightClick(url);
    ASSERT_EQ(menu.Requests().size(), 1u);
    const std::vector<PopupMenuItem>& items = menu.Requests()[0].items;
    ASSERT_EQ(items.size(), 7u);
    ASSERT_EQ(items[0].caption, "Columns");
    // Column items have the id kHeaderMenuFirstColumn plus the column's position.
    EXPECT_NE(FindPopupMenuItem(items, kHeaderMenuFirstColumn + model.GetColumnPosition(url)), nullptr);
    EXPECT_TRUE(FindPopupMenuItem(items, kHeaderMenuRemoveColumn)->enabled);
    EXPECT_EQ(FindPopupMenuItem(items, kHeaderMenuAutoSize)->checked, autoSize);
    EXPECT_EQ(grid->GetAutoSizeColumns(), autoSize);

    menu.Choose(kHeaderMenuAutoSize);
    rightClick(url);
    EXPECT_EQ(grid->GetAutoSizeColumns(), !autoSize);

    menu.Choose(kHeaderMenuAlignRight);
    rightClick(url);
    EXPECT_EQ(model.FindColumn(url)->GetAlignment(), CellAlignment::Right);

    // Removing hides the column: FindColumn still finds it, and IsVisible reads false.
    menu.Choose(kHeaderMenuRemoveColumn);
    rightClick(url);
    EXPECT_FALSE(model.FindColumn(url)->IsVisible());
    // Outside the columns nothing can be removed.
    menu.Choose(kHeaderMenuRemoveColumn);
    // At -1 no column is under the pointer, so the remove item is disabled. The queued choice is
    // still used up, as Unanswered shows.
    rightClick(-1);
    EXPECT_FALSE(FindPopupMenuItem(menu.Requests().back().items, kHeaderMenuRemoveColumn)->enabled);
    EXPECT_EQ(menu.Unanswered(), 0u);

    // The url column's item, chosen from a menu opened outside the columns, shows the column
    // again.
    menu.Choose(kHeaderMenuFirstColumn + model.GetColumnPosition(url));
    rightClick(-1);
    EXPECT_TRUE(model.FindColumn(url)->IsVisible());
}

TEST_F(RulesFileAndNoticesWindow, ToastShowsTheTextReplacesTheLastAndItsItemsClose) {
    // Provides the recording launcher and the opener that the link uses to open the page.
    testsupport::PrivateDesktop desktop(env_);
    const auto sendToast = [&](uintptr_t wParam, const std::string& text) {
        // A WM_COPYDATA bus message carrying the text bytes, with wParam picking the toast kind.
        velmora::platform::BusMessage message{WM_COPYDATA, wParam, 0, {text.begin(), text.end()}, 0};
        return frame_->Bus()->Send(std::move(message));
    };
    EXPECT_EQ(sendToast(kCopyDataToastText, "Version 2.0 is out."), 1);
    // The weak reference turns null when the toast is destroyed. The tests below wait on that to
    // see a toast close.
    wxWeakRef<CPopupThemeUpdate> first = frame_->UpdateToast();
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first->Text(), "Version 2.0 is out.");
    EXPECT_TRUE(first->LifetimeTimer().IsRunning());
    EXPECT_EQ(first->LifetimeTimer().GetInterval(), kToastLifetimeMs);
    const int oneLine = first->TextHeight();
    // 40 above the text and 61 below it, e.g. a 17-pixel line gives a height of 118.
    EXPECT_EQ(first->GetClientSize(), wxSize(kToastWidth, 40 + oneLine + 61));
    // The link from (15, h + 65) to (235, h + 91).
    ASSERT_NE(first->Link(), nullptr);
    EXPECT_EQ(first->Link()->GetRect(), wxRect(15, oneLine + 65, 220, 26));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return first->IsShownOnScreen(); }, seconds(30)));

    // A long text wraps; the second toast replaces the first at once.
    std::string longText;
    // Eight copies of a 29-character phrase make 232 characters, which wrap to more than two
    // lines.
    for (int i = 0; i < 8; ++i) longText += "a longer line of update text ";
    EXPECT_EQ(sendToast(kCopyDataToastText, longText), 1);
    CPopupThemeUpdate* second = frame_->UpdateToast();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return first.get() == nullptr; }, seconds(30)));
    EXPECT_GT(second->TextHeight(), 2 * oneLine);
    EXPECT_EQ(second->GetClientSize(), wxSize(kToastWidth, 40 + second->TextHeight() + 61));
    EXPECT_EQ(second->Link()->GetRect(), wxRect(15, second->TextHeight() + 65, 220, 26));

    // Another wParam: a toast without text.
    EXPECT_EQ(sendToast(7, "ignored"), 1);
    wxWeakRef<CPopupThemeUpdate> bare = frame_->UpdateToast();
    ASSERT_NE(bare.get(), nullptr);
    EXPECT_TRUE(bare->Text().empty());
    bare->ClickClose();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return bare.get() == nullptr; }, seconds(30)));
    // Closing sends no download command.
    EXPECT_EQ(commands_[kMessageBarDownloadId], 0);

    sendToast(kCopyDataToastText, "link");
    wxWeakRef<CPopupThemeUpdate> linked = frame_->UpdateToast();
    ASSERT_NE(linked.get(), nullptr);
    // The link sends the download command once and opens the download page through the desktop
    // opener.
    linked->ClickLink();
    EXPECT_EQ(commands_[kMessageBarDownloadId], 1);
    // The link opens the download page.
    ASSERT_EQ(desktop.launcher.launched.size(), 1u);
    EXPECT_EQ(desktop.launcher.launched[0],
              (std::vector<std::string>{desktop.Opener(), std::string(kDefaultWebBase) +
                                                              "/download?utm_source=app&utm_medium=help&utm_term="
                                                              "website&utm_campaign=desktop"}));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return linked.get() == nullptr; }, seconds(30)));

    // Its lifetime ends it.
    wxWeakRef<CPopupThemeUpdate> brief = new CPopupThemeUpdate(frame_, "brief", kMessageBarDownloadId, 200);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return brief.get() == nullptr; }, seconds(30)));
}

}  // namespace
