// The commands that only show a pane, the main window's answers to the
// panes' private messages (showing a transaction in its grid, a text view's
// hex-view switch, a chart's request for rows), the two HTTP views hearing
// that their pane went out of sight, and the active grid's grouping switch.
#include <wx/aui/auibook.h>

#include "panes/pane_base.h"
#include "session/http_transaction.h"
#include "shell/core/pane_table.h"
#include "shell/core/selection_feed.h"
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "tools/http_submitter_dlg.h"
#include "views/http_view_pane.h"
#include "widgets/vmsg.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

constexpr int kOutboundTab = 0;
constexpr int kInboundTab = 1;

bool IsChartPane(int id) { return id >= ToInt(PaneId::Timeline) && id <= ToInt(PaneId::TopDomains); }

}  // namespace

void CMainFrame::AddPaneCommands() {
    for (const PaneCommand& entry : PaneCommandTable())
        ribbonCommands_[entry.command] = [this, &entry] {
            ShowToolPane(ToInt(entry.pane));
            if (entry.marksAdvancedUse) usage_.MarkFeatureUsed(UsageFeature::Advanced);
        };
    ribbonCommands_[cmd::GroupByConnection] = [this] { ToggleConnectionTree(); };
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateConnectionTree, this, cmd::GroupByConnection);
}

// The rows are made again from the store; records still queued are in the
// store already and are not added twice when their flush comes.
void CMainFrame::ToggleConnectionTree() {
    CGridControl* grid = GetActiveGrid();
    if (grid == nullptr) return;
    grid->SetConnectionTreeMode(!grid->GetConnectionTreeMode());
    std::vector<HttpTransaction*> records;
    records.reserve(store_.Count());
    for (const auto& record : store_.Transactions()) records.push_back(record.get());
    grid->BeginUpdate();
    grid->ClearGrid();
    grid->AddTransactions(&records, nullptr, store_.Totals());
    grid->RepopulateKeepSelection(nullptr);
    grid->EndUpdate();
}

void CMainFrame::OnUpdateConnectionTree(wxUpdateUIEvent& event) {
    const CGridControl* grid = GetActiveGrid();
    event.Enable(true);
    event.Check(grid != nullptr && grid->GetConnectionTreeMode());
}

// The sender gives the transaction's id, never its address: a removal may
// have freed the record since the sender took it.
intptr_t CMainFrame::OnSelectTransaction(VMsgEvent& event) {
    const uint32_t id = static_cast<uint32_t>(event.GetWParam());
    if (const HttpTransaction* transaction = id != 0 ? store_.FindTransaction(id) : nullptr)
        SelectTransaction(*transaction);
    return 1;
}

void CMainFrame::SelectTransaction(const HttpTransaction& transaction) {
    if (sessionTabs_ == nullptr) return;
    const int wanted = transaction.IsClient != 0 ? kOutboundTab : kInboundTab;
    if (wanted == kInboundTab && !tabStripVisible_) SetTabStripVisible(true);
    if (sessionTabs_->GetSelection() != wanted) sessionTabs_->SetSelection(wanted);
    CGridControl* grid = GetActiveGrid();
    if (grid == nullptr) return;
    if (wxWindow* window = grid->GetWindow()) window->SetFocus();
    // The row becomes the selection as well as the focus, and the panes follow it.
    if (const void* row = grid->FindRecord(transaction.Id)) {
        grid->SelectTransactions({transaction.Id});
        grid->FocusRecord(row, true);
        ArmRefreshTimers(true);
    }
}

intptr_t CMainFrame::OnHexViewChanged(VMsgEvent&) {
    for (PaneId id : {PaneId::RequestView, PaneId::ResponseView})
        if (CPaneHttpView* view = ViewPane(id)) view->OnHexViewChanged();
    ArmRefreshTimers(true);
    return 1;
}

intptr_t CMainFrame::OnRefreshChartPane(VMsgEvent& event) {
    const int id = static_cast<int>(event.GetWParam());
    if (shutDown_ || layer_ == nullptr || !IsChartPane(id)) return 0;
    CPaneBase* pane = GetPaneById(id);
    wxWindow* window = layer_->ContentWindow(static_cast<PaneId>(id));
    if (pane == nullptr || window == nullptr || !window->IsShownOnScreen()) return 0;
    if (scheduler_.QueuedNewCount() > 0) scheduler_.FlushNewTransactions();
    std::vector<GridRowEntry> rows;
    const CGridControl* grid = GetActiveGrid();
    if (IsAllRowsChartPane(id)) {
        if (grid != nullptr) grid->GetAllTransactions(rows);
    } else {
        rows = GetSelectedRows();
    }
    pane->ShowRecords(EntryPointers(rows), grid == outboundGrid_.get());
    return 0;
}

void CMainFrame::OnViewPaneHidden(PaneId pane) {
    if (CPaneHttpView* view = ViewPane(pane)) view->OnPaneHidden();
}

void CMainFrame::OnPaneClosed(PaneId pane) {
    if (pane != PaneId::Composer) return;
    if (CHttpSubmitterDlg* composer = ToolDialog<CHttpSubmitterDlg>()) composer->CancelSend();
}

}  // namespace velmora::ui
