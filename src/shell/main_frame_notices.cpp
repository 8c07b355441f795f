// The main window's remaining notices and commands: the rule panes after the
// rules were replaced, the compare of two sessions, the sessions grids'
// header menu, the update toast and bar, the composer's request-sent notice,
// the rule editors' open and done notices and the help page on Java.
#include <wx/utils.h>

#include "grid/c_grid.h"
#include "rules/rules_store.h"
#include "shell/core/header_menu.h"
#include "shell/core/window_notices.h"
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "shell/update_toast.h"
#include "widgets/popup_menu.h"
#include "widgets/shell_services.h"
#include "widgets/vmsg.h"

namespace velmora::ui {

namespace {

// The command the toast's link raises: the maker's download page.
constexpr int kOpenDownloadPageCommand = kMessageBarDownloadId;

// The address of the help page on Java programs, under the web base.
constexpr const char* kJavaHelpPath = "/help/java";

CToolPaneHost* HostOfPane(const ToolPanes& panes, PaneId pane) {
    for (const auto& [id, host] : panes.Hosts())
        if (id == pane) return host;
    return nullptr;
}

}  // namespace

std::map<int, std::function<void()>> CMainFrame::NoticeCommands() {
    return {
        {cmd::CompareHeads, [this] { CompareSelection(CompareMode::Heads); }},
        {cmd::CompareTransactions, [this] { CompareSelection(CompareMode::Bodies); }},
        {cmd::JavaHelp,
         [] { OpenWebPage(kJavaHelpPath); }},
    };
}

// ---- the rule panes ----

void CMainFrame::RefreshRulePanes() {
    for (const RuleToolPanes& tool : RuleToolPaneTable()) {
        if (CToolPaneHost* list = HostOfPane(toolPanes_, tool.list); list != nullptr && list->HasDialogWindow())
            list->Reload();
        if (layer_ && layer_->HasPane(tool.editor) && !layer_->IsClosed(tool.editor)) layer_->Close(tool.editor);
    }
}

intptr_t CMainFrame::OnOpenRuleEditor(VMsgEvent& event) {
    const std::optional<RuleToolPanes> tool = RuleToolPanesOf(event.GetWParam());
    // An index from before the list changed names no rule now.
    if (!tool || !IsRuleIndexInList(rules::RulesStore::Instance(), tool->tool, event.GetLParam())) return 0;
    ShowToolPane(ToInt(tool->editor));
    if (CToolPaneHost* editor = HostOfPane(toolPanes_, tool->editor))
        editor->EditRule(static_cast<int>(event.GetLParam()));
    return 0;
}

intptr_t CMainFrame::OnRuleEditorDone(VMsgEvent& event) {
    if (const std::optional<RuleToolPanes> tool = RuleToolPanesOf(event.GetWParam())) {
        if (layer_ && layer_->HasPane(tool->editor)) layer_->Close(tool->editor);
        if (IsRuleIndexInList(rules::RulesStore::Instance(), tool->tool, event.GetLParam())) {
            ShowToolPane(ToInt(tool->list));
            if (CToolPaneHost* list = HostOfPane(toolPanes_, tool->list))
                list->SelectItem(static_cast<int>(event.GetLParam()));
        }
    }
    RelayoutAndRedraw();
    return 0;
}

// ---- compare ----

void CMainFrame::CompareSelection(CompareMode mode) {
    const std::string tool = CompareInDiffTool();
    if (tool.empty()) return;
    const std::vector<GridRowEntry> rows = GetSelectedRows();
    const StoredLookup stored = [this](uint32_t id) { return store_.FindTransaction(id); };
    if (!CanCompareSelection(rows, stored)) return;
    std::string error;
    const std::string& folder = compareFolder_.Path(error);
    std::string first;
    std::string second;
    if (folder.empty() || !WriteCompareTempFile(*stored(rows[0].transactionId), mode, folder, first, error) ||
        !WriteCompareTempFile(*stored(rows[1].transactionId), mode, folder, second, error)) {
        ShowMessageBox(wxString::FromUTF8("The sessions could not be written for the comparison: " + error), this,
                       false, MB_ICONERROR);
        return;
    }
    StartProgram(CompareToolCommand(tool, first, second));
}

// ---- the header menu ----

namespace {

class GridHeaderMenuTarget : public IHeaderMenuGrid {
public:
    explicit GridHeaderMenuTarget(CGridControl& grid) : grid_(grid), report_(*grid.GetReport()) {}
    ReportModel& Model() override { return report_.GetModel(); }
    bool AutoSizeColumns() const override { return grid_.GetAutoSizeColumns(); }
    void SetAutoSizeColumns(bool on) override { grid_.SetAutoSizeColumns(on); }
    void ResetColumns() override { grid_.ResetColumns(); }
    void LayoutColumns() override { report_.RefreshLayout(); }
    void Redraw() override { report_.Refresh(false); }

private:
    CGridControl& grid_;
    CGrid& report_;
};

}  // namespace

void CMainFrame::OnGridHeaderRClick(CGridControl& clicked, const GridNotifyEvent& event) {
    // The menu works on the active grid, which is the clicked one.
    CGridControl* grid = GetActiveGrid();
    if (grid == nullptr || grid != &clicked || grid->GetReport() == nullptr) return;
    wxWindow* window = grid->GetWindow() != nullptr ? grid->GetWindow() : this;
    GridHeaderMenuTarget target(*grid);
    RunHeaderMenu(target, event.column, [&](std::vector<PopupMenuItem> items) {
        return ShowPopupMenu(window, std::move(items), event.position.x, event.position.y);
    });
}

// ---- the update notices ----

CPopupThemeUpdate* CMainFrame::UpdateToast() const { return static_cast<CPopupThemeUpdate*>(toast_.get()); }

void CMainFrame::ShowUpdateToast(const wxString& text) {
    if (wxWindow* old = toast_.get()) old->Destroy();
    toast_ = new CPopupThemeUpdate(this, text, kOpenDownloadPageCommand);
}

// The payload is the text's bytes without a terminator; a zero byte ends it.
intptr_t CMainFrame::OnCopyData(VMsgEvent& event) {
    std::string text;
    if (event.GetWParam() == kCopyDataToastText) {
        const std::vector<uint8_t>& payload = event.GetPayload();
        text.assign(payload.begin(), payload.end());
        if (const size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
    }
    ShowUpdateToast(wxString::FromUTF8(text));
    return 1;
}

intptr_t CMainFrame::OnUpdateAvailable(VMsgEvent&) { return ShowUpdateMessageBar() ? 1 : 0; }

intptr_t CMainFrame::OnComposerRequestSent(VMsgEvent&) {
    const session::HttpTransaction* record = FindComposerRecord(store_.Transactions());
    if (record == nullptr) return 0;
    if (scheduler_.QueuedNewCount() > 0) scheduler_.FlushNewTransactions();
    SelectTransaction(*record);
    return 0;
}

}  // namespace velmora::ui
