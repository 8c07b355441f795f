// The enable state of the main window's commands. The rules are
// shell/core/command_states.h's; here the window takes the state they read
// (lookups only: update events come at every idle time) and answers the
// update events of the ribbon, whose menus and the row menu ask the same.
#include <wx/event.h>

#include "session/http_transaction.h"
#include "shell/core/compare_files.h"
#include "shell/core/ribbon_layout.h"
#include "shell/core/selection_feed.h"
#include "shell/main_frame.h"
#include "views/image_decoding.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

BodySideFacts SideFacts(const MessagePart& part) {
    return {IsImageContentType(part.Header), part.IsText(), part.ContentBytes};
}

}  // namespace

void CMainFrame::BindCommandStates() {
    for (const CommandRuleIds& entry : CommandRuleTable())
        for (const auto& [first, last] : ConsecutiveRuns(entry.ids))
            Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommandRule, this, first, last);
    // The ribbon's other commands are enabled while the window handles them.
    for (int id : RibbonCommandIds())
        if (!CommandRuleOf(id)) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnRibbonUpdateUI, this, id);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleForCommandStates, this);
}

void CMainFrame::OnUpdateCommandRule(wxUpdateUIEvent& event) { event.Enable(IsCommandEnabledNow(event.GetId())); }

void CMainFrame::OnRibbonUpdateUI(wxUpdateUIEvent& event) { event.Enable(HasRibbonCommand(event.GetId())); }

// The frame hears of idle time before its children ask for their states.
void CMainFrame::OnIdleForCommandStates(wxIdleEvent& event) {
    event.Skip();
    commandState_.reset();
}

bool CMainFrame::IsCommandEnabledNow(int id) {
    if (shutDown_) return false;
    const std::optional<CommandRule> rule = CommandRuleOf(id);
    return rule ? IsCommandEnabled(*rule, CurrentCommandState()) : HasRibbonCommand(id);
}

const CommandState& CMainFrame::CurrentCommandState() {
    if (commandState_) return *commandState_;
    CommandState& state = commandState_.emplace();
    const std::vector<GridRowEntry> rows = GetSelectedRows();
    state.selectedRows = rows.size();
    if (!rows.empty()) {
        const GridRowEntry& first = rows.front();
        state.row = IsConnectionRow(first) ? SelectedRowKind::Connection : SelectedRowKind::Session;
        if (state.row == SelectedRowKind::Session) {
            // The row's own record only when the store still holds it.
            if (const HttpTransaction* stored = store_.FindTransaction(first.transactionId)) {
                state.stored = true;
                state.request = SideFacts(stored->Request);
                state.response = SideFacts(stored->Response);
            }
        }
    }
    state.anyRecords = store_.Count() > 0 || scheduler_.QueuedNewCount() > 0;
    state.certificateInstalled = IsCertificateInstalled();
    state.clickedCellText = hasClickedCellText_;
    state.comparableSelection =
        CanCompareSelection(rows, [this](uint32_t id) { return store_.FindTransaction(id); });
    return state;
}

}  // namespace velmora::ui
