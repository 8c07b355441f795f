// The enable state of the main window's commands. The rules are
// shell/core/command_states.h's; here the window takes the state they read
// (lookups only), once per idle pass, and hands each command's state to the
// ribbon's buttons and the two buttons beside its tabs; the ribbon's menus,
// the left pane's popups and the row menu ask the same state as they open.
// No window asks through update events: a handler per command on the frame
// would be searched for the update event of every window at every idle time.
#include <wx/event.h>

#include <algorithm>

#include "session/http_transaction.h"
#include "shell/core/compare_files.h"
#include "shell/core/ribbon_layout.h"
#include "shell/core/selection_feed.h"
#include "shell/main_frame.h"
#include "shell/main_ribbon.h"
#include "views/image_decoding.h"
#include "widgets/idle_events.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

BodySideFacts SideFacts(const MessagePart& part) {
    return {IsImageContentType(part.Header), part.IsText(), part.ContentBytes};
}

}  // namespace

void CMainFrame::BindCommandStates() {
    // Only windows that ask for update events at idle time get them; the
    // window's own controls take their states from OnIdleForCommandStates.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    SendIdleEventsOnlyWhereAsked();
    AskForIdleEvents(*this);
    ribbonCommandIds_ = RibbonCommandIds();
    std::sort(ribbonCommandIds_.begin(), ribbonCommandIds_.end());
    ribbon_->SetCommandStates([this](int id) { return CommandEnabledState(id); });
    ribbon_->SetCommandChecks([this](int id) { return CommandCheckedState(id); });
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleForCommandStates, this);
}

// The state is read afresh once a pass and handed to the ribbon.
void CMainFrame::OnIdleForCommandStates(wxIdleEvent& event) {
    event.Skip();
    commandState_.reset();
    if (ribbon_ && !shutDown_) ribbon_->ShowCommandStates();
}

std::optional<bool> CMainFrame::CommandEnabledState(int id) {
    if (CommandRuleOf(id)) return IsCommandEnabledNow(id);
    // The ribbon's other commands are enabled while the window handles them.
    if (std::binary_search(ribbonCommandIds_.begin(), ribbonCommandIds_.end(), id)) return HasRibbonCommand(id);
    return std::nullopt;
}

// A check is asked of the command's own update handler (the grouping
// switch's), sent straight to the window rather than at every idle time.
std::optional<bool> CMainFrame::CommandCheckedState(int id) {
    if (shutDown_) return std::nullopt;
    wxUpdateUIEvent update(id);
    update.SetEventObject(this);
    ProcessWindowEvent(update);
    if (!update.GetSetChecked()) return std::nullopt;
    return update.GetChecked();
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
