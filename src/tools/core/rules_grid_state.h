#pragma once
// The rule lists' grid without its window: which rule is selected, held as the
// key of its record so that it survives every repopulate of the list, and the
// keyboard focus kept on rule rows. Each step changes the model's focus and
// selection and answers how many redraws of the grid it asks for.
//
// A rule row is a row whose first cell (item 0) carries a check box; the list
// pane gives every rule record a key of its own. The pinned new-rule row has no
// check box and never becomes the selected rule. The selected rule is looked
// for by walking the current rows and comparing keys, never through a kept
// record, so a record removed behind the grid's back is never read.
#include <cstdint>
#include <vector>

#include "grid/core/cell_source.h"
#include "grid/core/report_view_keys.h"

namespace velmora::ui {

class ReportModel;
class ReportRecord;

// Queued to the grid's parent after each layout pass of the grid (wParam and
// lParam 0); the list pane lays out its grid and outside bar again.
inline constexpr uint32_t WM_RULES_GRID_NOTIFY = 0x858;

// The id of a rule row's check box among its first cell's buttons.
inline constexpr int kRuleCheckBoxId = 1;

// The check box that makes a row a rule row, ticked while `checked`.
ItemButton MakeRuleCheckBox(bool checked);

// True for a row whose record has a key, a first cell and a check box among
// that cell's buttons; false for null.
bool IsRuleRow(const ReportModel& model, const ReportRecord* row);

class RulesGridState {
public:
    explicit RulesGridState(ReportModel& model) : model_(model) {}
    RulesGridState(const RulesGridState&) = delete;
    RulesGridState& operator=(const RulesGridState&) = delete;

    // The selected rule's record key; null for none. Compared, never followed.
    const void* GetSelectedRule() const { return selected_; }

    // A click (or a selection by index) on `row`: a rule row's record becomes
    // the selected rule and the row the focused one, selected alone. Nothing
    // for null, a row without a key or first cell, a row that is no rule row,
    // or the selected rule's row that already has the focus.
    int SelectRow(const ReportRecord* row);
    // After a click on the new-rule row: the focus goes back to the selected
    // rule's row; a rule no row shows any more (the name filter hides it) is
    // forgotten.
    int RestoreSelection();
    // The first current row whose record has the selected rule's key; null
    // when no rule is selected or no row shows it.
    ReportRecord* FindSelectedRow() const;
    // After the view moved the focus by `key`: Up, Down, Page Up, Page Down,
    // Home and End make a focused rule row the selected rule and give the
    // focus back from the new-rule row or from no row to the selected rule's
    // row. Other keys change nothing.
    int FollowNavigationKey(ReportViewKey key);
    // The list pane reloaded its rows or removed the selected rule's row: no
    // rule is selected and no row focused or selected.
    int ForgetSelectedRule();

private:
    // `row` becomes the focused row, selected alone.
    void FocusRow(ReportRecord* row);

    ReportModel& model_;
    const void* selected_ = nullptr;
};

}  // namespace velmora::ui
