/*
 * Each RulesGridState step returns a redraw count, and the grid repaints once whenever that count
 * is positive. Keys go to the base grid first and then to the state. A layout change is never
 * handled during the grid's own pass: it is sent to the parent as a queued event.
 */
#include "tools/rules_grid.h"

#include "widgets/vmsg.h"

namespace velmora::ui {

// The base class is constructed before any member, so GetModel() already returns the model CGrid
// holds when state_ is built from it.
CRulesGrid::CRulesGrid(ReportModel* model) : CGrid(this, model), state_(GetModel()) {}

bool CRulesGrid::IsHotRow(const ReportRecord* row) const {
    // A null row is never hot, even when the paint manager has no hot record and null would
    // otherwise equal null.
    return row != nullptr && row == GetPaintManager().GetHotRecord();
}

void CRulesGrid::SelectRow(const ReportRecord* row) {
    // The state's redraw is done first; the scroll then finds the selection again through
    // FindSelectedRow.
    Redraw(state_.SelectRow(row));
    ScrollSelectedRowIntoView();
}

void CRulesGrid::ScrollSelectedRowIntoView() {
    // With no selected row nothing scrolls; otherwise the geometry picks the top row from the
    // row's index in the model.
    if (const ReportRecord* row = FindSelectedRow())
        ScrollToRow(GetGeometry().TopRowShowing(GetModel().GetRowIndex(row)));
}

void CRulesGrid::RestoreSelection() { Redraw(state_.RestoreSelection()); }

void CRulesGrid::ForgetSelectedRule() { Redraw(state_.ForgetSelectedRule()); }

bool CRulesGrid::HandleKey(int keyCode, bool shift, bool ctrl) {
    const bool handled = CGrid::HandleKey(keyCode, shift, ctrl);
    // The state follows the key from wherever the base grid moved the focus; keys with no
    // ReportViewKey only reach the base, and the result is the base's alone.
    if (const std::optional<ReportViewKey> key = ReportViewKeyOf(keyCode)) Redraw(state_.FollowNavigationKey(*key));
    return handled;
}

void CRulesGrid::Redraw(int redraws) {
    // Repaints only when a step asked, the window exists and no batched update is under way.
    if (redraws > 0 && GetHandle() && !IsUpdating()) Refresh(false);
}

// Queued, never handled here: the pane's answer lays the grid out again, which
// must not happen inside this pass.
void CRulesGrid::OnLayoutChanged() {
    wxWindow* parent = GetParent();
    // Nothing is queued while the parent or the grid is being torn down.
    if (parent == nullptr || parent->IsBeingDeleted() || IsBeingDeleted()) return;
    parent->GetEventHandler()->QueueEvent(new VMsgEvent(WM_RULES_GRID_NOTIFY, 0, 0));
}

}  // namespace velmora::ui
