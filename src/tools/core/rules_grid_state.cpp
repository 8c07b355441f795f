/*
 * Carries out the rule lists' selection rules on a ReportModel that the state does not own.
 * SelectRow, RestoreSelection and FollowNavigationKey change the focus only through FocusRow, and
 * they find the selected row again only through FindSelectedRow, which compares keys. Each call
 * returns 0 or 1, which tells the list pane whether the grid needs a redraw.
 */
#include "tools/core/rules_grid_state.h"

#include <algorithm>

#include "grid/core/report_model.h"

namespace velmora::ui {

// IsRuleRow tests only the button's look, not its id, so any check box in the first cell marks a
// row as a rule row.
ItemButton MakeRuleCheckBox(bool checked) {
    ItemButton box;
    box.id = kRuleCheckBoxId;
    box.look = ItemButtonLook::CheckBox;
    box.checked = checked;
    return box;
}

bool IsRuleRow(const ReportModel& model, const ReportRecord* row) {
    // Null is tested before GetKey is called, and the buttons are asked for only when the first
    // cell has a class.
    if (row == nullptr || row->GetKey() == nullptr || model.GetCellClass(*row, 0) == CellClass::None) return false;
    std::vector<ItemButton> buttons;
    model.GetItemButtons(*row, 0, buttons);
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const ItemButton& button) { return button.look == ItemButtonLook::CheckBox; });
}

void RulesGridState::FocusRow(ReportRecord* row) {
    model_.SetFocusedRecord(row);
    model_.SelectRows({row});
}

int RulesGridState::SelectRow(const ReportRecord* row) {
    if (!IsRuleRow(model_, row)) return 0;
    // Only a current row can take the focus; its record as the model holds it.
    ReportRecord* current = model_.GetRowRecord(model_.GetRowIndex(row));
    if (current != row) return 0;
    // A click on the selected rule's row while it already has the focus asks for no redraw.
    if (row->GetKey() == selected_ && model_.GetFocusedRecord() == row) return 0;
    selected_ = row->GetKey();
    FocusRow(current);
    return 1;
}

// The focus moves back to the selected row, which is 1 redraw. If the row already has the focus,
// nothing happens and it returns 0.
int RulesGridState::RestoreSelection() {
    if (ReportRecord* row = FindSelectedRow()) {
        if (model_.GetFocusedRecord() == row) return 0;
        FocusRow(row);
        return 1;
    }
    // The selected rule no longer shows: forgetting it costs one redraw. With nothing selected
    // there is nothing to change.
    if (selected_ == nullptr) return 0;
    selected_ = nullptr;
    return 1;
}

ReportRecord* RulesGridState::FindSelectedRow() const {
    if (selected_ == nullptr) return nullptr;
    const int count = model_.GetRowCount();
    // This is a linear walk over the current rows, and the first row with a matching key wins.
    for (int i = 0; i < count; ++i) {
        ReportRecord* row = model_.GetRowRecord(i);
        if (row->GetKey() == selected_) return row;
    }
    return nullptr;
}

int RulesGridState::FollowNavigationKey(ReportViewKey key) {
    switch (key) {
        case ReportViewKey::Up: case ReportViewKey::Down: case ReportViewKey::PageUp:
        case ReportViewKey::PageDown: case ReportViewKey::Home: case ReportViewKey::End: break;
        default: return 0;
    }
    const ReportRecord* focused = model_.GetFocusedRecord();
    if (IsRuleRow(model_, focused)) {
        // The focus moved but stayed on the selected rule, for instance Home pressed on the first
        // row, so no redraw is needed.
        if (focused->GetKey() == selected_) return 0;
        selected_ = focused->GetKey();
        return 1;
    }
    // The new-rule row or no row: the selected rule's row keeps the focus.
    ReportRecord* row = FindSelectedRow();
    if (row == nullptr) return 0;
    FocusRow(row);
    return 1;
}

int RulesGridState::ForgetSelectedRule() {
    selected_ = nullptr;
    // The model's focus and selection are cleared even when nothing was selected, so the call
    // always asks for a redraw.
    model_.SetFocusedRecord(nullptr);
    model_.ClearSelection();
    return 1;
}

}  // namespace velmora::ui
