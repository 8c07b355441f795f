#pragma once
// The report grid inside every rule list: the report control with the rules
// grid's state on top. It remembers the selected rule by its record's key so
// that the selection survives every repopulate, keeps the keyboard focus on
// rule rows, and after each of its layout passes queues WM_RULES_GRID_NOTIFY
// on its parent, so the pane lays out again once the pass is over. The rule
// rows' check box (MakeRuleCheckBox) is drawn by the paint manager and
// clicked like any item button. The hot row, the outside scroll bars and the
// editor colours are the report control's own.
//
// The grid owns nothing it points at; the list pane owns the grid.
#include "grid/c_grid.h"
#include "grid/core/layout_observer.h"
#include "tools/core/rules_grid_state.h"

namespace velmora::ui {

class CRulesGrid : public CGrid, private LayoutObserver {
public:
    // `model` (may be null: the grid's own) as for CGrid.
    explicit CRulesGrid(ReportModel* model = nullptr);

    // The row is the one under the pointer as the grid paints it.
    bool IsHotRow(const ReportRecord* row) const;

    // RulesGridState's steps on this grid's model, each redrawing when it asks.
    // A row selected is scrolled into view (a row in view stays where it is).
    void SelectRow(const ReportRecord* row);
    void RestoreSelection();
    ReportRecord* FindSelectedRow() const { return state_.FindSelectedRow(); }
    void ForgetSelectedRule();
    const void* GetSelectedRule() const { return state_.GetSelectedRule(); }

    // The view moves the focus first; a navigation key is then followed up.
    bool HandleKey(int keyCode, bool shift, bool ctrl) override;

private:
    void OnLayoutChanged() override;
    void ScrollSelectedRowIntoView();
    void Redraw(int redraws);

    RulesGridState state_;
};

}  // namespace velmora::ui
