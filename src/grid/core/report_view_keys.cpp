/*
 * Turns navigation keys into changes of the model's focus, selection, expansion and top row, with
 * ReportKeyNavigator keeping the Shift anchor between calls. Apply takes one of three paths: Space
 * changes the selection at the focus, Left and Right expand, collapse or go to the parent, and the
 * other keys pick a target row through TargetRow, clamp it and select by modifier. Where Left,
 * Right or a moving key changes the focus, the geometry is scrolled so the row shows whole, and
 * the new top row is copied into the model so both agree.
 */
#include "grid/core/report_view_keys.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "grid/core/report_model.h"

namespace velmora::ui {

ReportRecord* ReportKeyNavigator::GetAnchor(const ReportModel& model) const {
    if (anchor_ == nullptr) return nullptr;
    // Records live in stable chunks, so the anchor's row can be asked for even
    // after it was removed; it must still sit at that row.
    const int row = model.GetRowIndex(anchor_);
    // The anchor is kept only while its row index still maps back to that same record; after a
    // collapse hides it or it is removed this gives null, and Shift falls back to the focus.
    return row >= 0 && model.GetRowRecord(row) == anchor_ ? anchor_ : nullptr;
}

namespace {

int TargetRow(ReportViewKey key, int focusRow, int rowCount, int page) {
    switch (key) {
        // With no focus each moving key starts at row 0. Otherwise the target may fall outside the
        // list and Apply clamps it: PageDown from row 95 with a page of 10 in 100 rows gives 105,
        // clamped to 99.
        case ReportViewKey::Up: return focusRow < 0 ? 0 : focusRow - 1;
        case ReportViewKey::Down: return focusRow < 0 ? 0 : focusRow + 1;
        case ReportViewKey::PageUp: return focusRow < 0 ? 0 : focusRow - page;
        case ReportViewKey::PageDown: return focusRow < 0 ? 0 : focusRow + page;
        case ReportViewKey::Home: return 0;
        // On an empty list this would be -1, but Apply returns before asking when rowCount is 0.
        case ReportViewKey::End: return rowCount - 1;
        default: return focusRow;
    }
}

// Whether `records` (distinct) are the whole selection already.
bool AreTheSelection(const ReportModel& model, const std::vector<ReportRecord*>& records) {
    // The count is compared first; given distinct records, an equal count with every record
    // selected means the same set.
    return model.GetSelectedCount() == records.size() &&
           std::all_of(records.begin(), records.end(), [](const ReportRecord* r) { return r->IsSelected(); });
}

// Makes `target` the only selected record. Clearing a selection visits every
// record; when the one selected record is among `hints` (the focus or the
// anchor a move left selected), only it is cleared, so a key costs the same
// at a million rows as at a hundred.
void SelectAlone(ReportModel& model, ReportRecord* target, std::initializer_list<ReportRecord*> hints) {
    // With one record selected and that record among the hints, deselecting it and selecting
    // target reaches the same state as SelectRows({target}) without its full visit. This also
    // holds when the hint is the target itself.
    if (model.GetSelectedCount() == 1) {
        for (ReportRecord* hint : hints) {
            // A removed hint is skipped, so a dead record is never passed to SetSelected.
            if (hint == nullptr || hint->IsRemoved() || !hint->IsSelected()) continue;
            model.SetSelected(hint, false);
            model.SetSelected(target, true);
            return;
        }
    }
    // Any other case takes the full clear and select.
    model.SelectRows({target});
}

}  // namespace

ReportKeyResult ReportKeyNavigator::Apply(ReportModel& model, ReportViewGeometry& geometry, ReportViewKey key,
                                          bool shift, bool ctrl) {
    ReportKeyResult result;
    const int rowCount = model.GetRowCount();
    ReportRecord* focused = model.GetFocusedRecord();
    const int focusRow = focused ? model.GetRowIndex(focused) : -1;

    if (key == ReportViewKey::Space) {
        // The snapshot lets selectionChanged be set by comparing the selected lists afterwards.
        const std::vector<ReportRecord*> before = model.GetSelectedRecords();
        if (focused == nullptr) return result;
        result.handled = true;
        if (ctrl) {
            model.SetSelected(focused, !focused->IsSelected());
        } else {
            model.SelectRows({focused});
        }
        anchor_ = focused;
        result.selectionChanged = model.GetSelectedRecords() != before;
        return result;
    }

    if (key == ReportViewKey::Left || key == ReportViewKey::Right) {
        // With no focus or a pinned focus, Left and Right stay unhandled and the caller may use
        // them.
        if (focused == nullptr || focused->GetPin() != RecordPin::None) return result;
        result.handled = true;
        const bool hasChildren = model.GetChildCount(focused) > 0;
        if (key == ReportViewKey::Right) {
            if (hasChildren && !focused->IsExpanded()) {
                model.SetExpanded(focused, true);
                result.rowsChanged = true;
            }
            return result;
        }
        if (hasChildren && focused->IsExpanded()) {
            model.SetExpanded(focused, false);
            result.rowsChanged = true;
            return result;
        }
        ReportRecord* parent = focused->GetParent();
        // A parent with no row (hidden or gone) leaves the focus where it is, though the key still
        // counts as handled.
        if (parent == nullptr || model.GetRowIndex(parent) < 0) return result;
        const std::vector<ReportRecord*> before = model.GetSelectedRecords();
        model.SetFocusedRecord(parent);
        // With Ctrl the focus moves to the parent and the selection is kept.
        if (!ctrl) model.SelectRows({parent});
        anchor_ = parent;
        // The row count is refreshed before scrolling, so TopRowShowing and SetTopRow work on the
        // current list.
        geometry.SetRowCount(model.GetRowCount());
        geometry.SetTopRow(geometry.TopRowShowing(model.GetRowIndex(parent)));
        model.SetTopRowIndex(geometry.GetTopRow());
        result.selectionChanged = model.GetSelectedRecords() != before;
        return result;
    }

    // From here every key counts as handled, even on an empty list.
    result.handled = true;
    if (rowCount == 0) return result;
    const int row = std::clamp(TargetRow(key, focusRow, rowCount, geometry.GetPageRows()), 0, rowCount - 1);
    ReportRecord* target = model.GetRowRecord(row);
    model.SetFocusedRecord(target);
    if (shift) {
        ReportRecord* anchor = GetAnchor(model);
        // Without a valid anchor, the old focus serves if it had a row, else the target, so the
        // first Shift move selects from where the focus was.
        if (anchor == nullptr) anchor = focused && focusRow >= 0 ? focused : target;
        anchor_ = anchor;
        const int from = std::min(row, model.GetRowIndex(anchor));
        const int to = std::max(row, model.GetRowIndex(anchor));
        std::vector<ReportRecord*> range;
        range.reserve(static_cast<size_t>(to - from + 1));
        for (int i = from; i <= to; ++i) range.push_back(model.GetRowRecord(i));
        // Compared before SelectRows, which would change what AreTheSelection sees.
        result.selectionChanged = !AreTheSelection(model, range);
        model.SelectRows(range);
    } else if (!ctrl) {
        result.selectionChanged = !AreTheSelection(model, {target});
        // The old focus and the anchor are the likely lone selection after a plain move, which is
        // what SelectAlone's shortcut looks for.
        SelectAlone(model, target, {focused, GetAnchor(model)});
        anchor_ = target;
    }
    // With Ctrl only the focus moves.
    geometry.SetRowCount(rowCount);
    // Scrolling follows the target row even when only the focus moved under Ctrl.
    geometry.SetTopRow(geometry.TopRowShowing(row));
    model.SetTopRowIndex(geometry.GetTopRow());
    return result;
}

}  // namespace velmora::ui
