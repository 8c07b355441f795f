/*
 * Turns mouse presses, motion and releases on a report view into selection, expansion, column
 * resizing and moving, sorting and owner notices, each call returning a ReportMouseResult of what
 * to repaint, capture or report. A left press records where it landed and may start a resize or a
 * header press; motion turns a header press into a move past the drag threshold and tracks the hot
 * button; the release finishes what the press began. That press state lives in members, so
 * CaptureLost resets it, and OnRowsChanged drops records that lost their row.
 */
#include "grid/core/report_view_mouse.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "grid/core/report_model.h"
#include "grid/core/report_view_keys.h"

namespace velmora::ui {

namespace {

bool IsHeader(ReportHitArea area) { return area == ReportHitArea::Header || area == ReportHitArea::HeaderEdge; }

}  // namespace

// column always carries the item index, while notice.item is filled only when the model gives that
// cell a class other than None; a hit without a record leaves row null.
ReportNotice ReportMouseController::CellNotice(GridNotifyCode code, const ReportHitInfo& hit, const ReportModel& model,
                                               int x, int y) {
    ReportNotice notice;
    notice.code = code;
    notice.row = hit.record;
    notice.column = hit.item;
    if (hit.record && hit.item >= 0 && model.GetCellClass(*hit.record, hit.item) != CellClass::None) notice.item = hit.item;
    notice.x = x;
    notice.y = y;
    return notice;
}

bool ReportMouseController::StillHasRow(const ReportRecord* record) const {
    if (record == nullptr || record->IsRemoved()) return false;
    // Pinned records have no row index, so their presence is checked in the pinned list of their
    // kind.
    if (record->GetPin() != RecordPin::None) {
        const auto& pinned = model_.GetPinnedRecords(record->GetPin());
        return std::find(pinned.begin(), pinned.end(), record) != pinned.end();
    }
    const int row = model_.GetRowIndex(record);
    // As with the key navigator's anchor, the index must still map back to the same record.
    return row >= 0 && model_.GetRowRecord(row) == record;
}

void ReportMouseController::OnRowsChanged() {
    // Hover and press state are dropped for records without a row, so no later paint or release
    // matches a dead record.
    if (!StillHasRow(hot_.record)) hot_ = {};
    if (!StillHasRow(pressed_.record)) pressed_ = {};
}

ItemButtonState ReportMouseController::GetButtonState(const ReportRecord* record, int item, int id, bool enabled) const {
    if (!enabled) return ItemButtonState::Disabled;
    const bool hot = hot_.Is(record, item, id);
    // The pressed button shows Pressed while the pointer is over it and Hot once it has moved off;
    // any other button turns Hot on hover only while no button is pressed.
    if (pressed_.Is(record, item, id)) return hot ? ItemButtonState::Pressed : ItemButtonState::Hot;
    return hot && pressed_.id == 0 ? ItemButtonState::Hot : ItemButtonState::Normal;
}

// ---- Selection -------------------------------------------------------------------------------

void ReportMouseController::NoticeIfSelectionChanged(const std::vector<ReportRecord*>& before,
                                                     ReportMouseResult& result) {
    // Nothing is reported when the selected records form the same list as before.
    if (model_.GetSelectedRecords() == before) return;
    ReportNotice notice;
    notice.code = GridNotifyCode::SelectionChanged;
    // The notice names the focused record, not necessarily the one under the pointer.
    notice.row = model_.GetFocusedRecord();
    result.notices.push_back(notice);
    result.repaint = true;
}

void ReportMouseController::SelectAlone(ReportRecord* record, ReportMouseResult& result) {
    const std::vector<ReportRecord*> before = model_.GetSelectedRecords();
    model_.SelectRows({record});
    model_.SetFocusedRecord(record);
    navigator_.SetAnchor(record);
    result.repaint = true;
    NoticeIfSelectionChanged(before, result);
}

void ReportMouseController::PressOnRecord(const ReportHitInfo& hit, bool shift, bool ctrl, ReportMouseResult& result) {
    ReportRecord* record = hit.record;
    const std::vector<ReportRecord*> before = model_.GetSelectedRecords();
    const int row = model_.GetRowIndex(record);
    // Shift ranges only over scrolling rows; a Shift press on a pinned record falls through to the
    // Ctrl or plain cases.
    if (shift && row >= 0 && record->GetPin() == RecordPin::None) {
        ReportRecord* anchor = navigator_.GetAnchor(model_);
        if (anchor == nullptr) {
            ReportRecord* focused = model_.GetFocusedRecord();
            // Without an anchor the focus serves when it is a scrolling row, else the pressed
            // record, which makes the range that one row.
            anchor = focused && model_.GetRowIndex(focused) >= 0 && focused->GetPin() == RecordPin::None ? focused : record;
        }
        const int anchorRow = model_.GetRowIndex(anchor);
        std::vector<ReportRecord*> range;
        for (int i = std::min(row, anchorRow); i <= std::max(row, anchorRow); ++i) range.push_back(model_.GetRowRecord(i));
        // Ctrl with Shift adds the range to the selection instead of replacing it.
        if (ctrl) {
            for (ReportRecord* r : range) model_.SetSelected(r, true);
        } else {
            model_.SelectRows(range);
        }
        navigator_.SetAnchor(anchor);
    } else if (ctrl) {
        model_.SetSelected(record, !record->IsSelected());
        navigator_.SetAnchor(record);
    } else if (record->IsSelected() && model_.GetSelectedCount() > 1) {
        selectAtRelease_ = true;  // the release decides: it may be the start of a drag
        navigator_.SetAnchor(record);
    } else {
        model_.SelectRows({record});
        navigator_.SetAnchor(record);
    }
    model_.SetFocusedRecord(record);
    result.repaint = true;
    NoticeIfSelectionChanged(before, result);
}

// ---- Left button ------------------------------------------------------------------------------

ReportMouseResult ReportMouseController::LeftDown(const ReportHitContext& context, int x, int y, bool shift, bool ctrl) {
    ReportMouseResult result;
    const ReportHitInfo hit = HitTestReport(context, x, y);
    leftDown_ = true;
    pressX_ = x;
    pressY_ = y;
    // With ClickThrough set, a press that landed on a record makes LeftUp test the press point
    // instead of the release point.
    pressOnRow_ = ClickThrough && hit.HasRecord();
    pressOnGlyph_ = false;
    pressOnRecord_ = hit.HasRecord();
    selectAtRelease_ = false;
    doubleClick_ = false;
    drag_ = Drag::None;
    // State from the previous press is cleared, so a stale drag or button cannot complete on this
    // release.
    pressed_ = {};
    // Capture keeps the release coming here even when the pointer leaves the view.
    result.captureMouse = true;
    result.focusView = true;
    switch (hit.area) {
        case ReportHitArea::HeaderEdge:
            if (const ReportColumn* column = model_.FindColumn(hit.item)) {
                drag_ = Drag::Resize;
                dragItem_ = hit.item;
                // Motion and LeftUp add the horizontal travel since the press to this start width.
                dragStartWidth_ = column->GetWidth();
                result.cursor = ReportCursor::SizeColumn;
            }
            break;
        case ReportHitArea::Header:
            // Position -1 is the header past the last column, which neither sorts nor moves.
            if (hit.position >= 0) {
                drag_ = Drag::HeaderPress;
                dragItem_ = hit.item;
            }
            break;
        case ReportHitArea::Row:
        case ReportHitArea::PinnedHeader:
        case ReportHitArea::Footer:
            // A glyph press toggles expansion at once and skips selection; LeftUp then returns
            // early for it.
            if (hit.onGlyph) {
                pressOnGlyph_ = true;
                model_.SetExpanded(hit.record, !hit.record->IsExpanded());
                result.rowsChanged = result.repaint = true;
                break;
            }
            PressOnRecord(hit, shift, ctrl, result);
            // Only an enabled button is marked pressed and hot here; whether it was clicked is
            // decided on release.
            if (hit.HasButton() && hit.button.enabled) {
                pressed_ = {hit.record, hit.item, hit.button.id};
                hot_ = pressed_;
            }
            break;
        default:
            break;
    }
    return result;
}

ReportMouseResult ReportMouseController::LeftDouble(const ReportHitContext& context, int x, int y, bool shift,
                                                    bool ctrl) {
    // A double press first acts as a plain press, then stores a DoubleClick notice that LeftUp
    // sends last.
    ReportMouseResult result = LeftDown(context, x, y, shift, ctrl);
    const ReportHitInfo hit = HitTestReport(context, x, y);
    // A double press on a glyph or a button acts as a single one, with no DoubleClick notice.
    if (hit.HasRecord() && !hit.onGlyph && !hit.HasButton()) {
        doubleClick_ = true;
        doubleNotice_ = CellNotice(GridNotifyCode::DoubleClick, hit, model_, x, y);
    }
    return result;
}

void ReportMouseController::SortBy(int item, ReportMouseResult& result) {
    const ReportColumn* column = model_.FindColumn(item);
    if (column == nullptr || !column->IsSortable()) return;
    const auto& order = model_.GetSortOrder();
    // Clicking the column that leads an ascending sort makes it descending; every other case sorts
    // ascending.
    const bool ascending = !(!order.empty() && order.front().item == item && order.front().ascending);
    model_.SetSortColumn(item, ascending);
    result.sortChanged = result.repaint = true;
}

void ReportMouseController::MoveColumnTo(const ReportHitContext& context, int x, ReportMouseResult& result) {
    const std::vector<const ReportColumn*> shown = model_.GetVisibleColumns();
    if (shown.empty()) return;
    int target = context.geometry.ColumnAtX(x);
    // Past the columns the target is the first column when x lies left of column 0, else the last.
    if (target < 0) target = x < context.geometry.ColumnLeft(0) ? 0 : static_cast<int>(shown.size()) - 1;
    // The display position under the pointer is turned into the model's own position of that
    // column, which MoveColumn takes.
    const int position = model_.GetColumnPosition(shown[static_cast<size_t>(target)]->GetItemIndex());
    if (position == model_.GetColumnPosition(dragItem_)) return;
    model_.MoveColumn(dragItem_, position);
    result.columnsChanged = result.repaint = true;
}

ReportMouseResult ReportMouseController::LeftUp(const ReportHitContext& context, int x, int y, bool shift, bool ctrl) {
    ReportMouseResult result;
    if (!leftDown_) return result;  // the press went to another window
    leftDown_ = false;
    result.releaseMouse = true;
    // drag_ and pressed_ are taken and reset up front, so every return below leaves them cleared.
    const Drag drag = std::exchange(drag_, Drag::None);
    const ButtonKey pressed = std::exchange(pressed_, {});
    // Shift or Ctrl turns click-through off, so a modified release acts at the release point.
    const bool clickThrough = ClickThrough && pressOnRow_ && !shift && !ctrl;
    pressOnRow_ = false;
    if (drag == Drag::Resize) {
        if (ReportColumn* column = model_.FindColumn(dragItem_)) {
            // The width is the start width plus the travel, at least minColumnWidth_: start 80,
            // press at x 200 and release at x 150 give 30, raised to the minimum if that is
            // larger.
            column->SetWidth(std::max(minColumnWidth_, dragStartWidth_ + x - pressX_));
            result.columnsChanged = result.repaint = true;
        }
        return result;
    }
    if (drag == Drag::HeaderMove) {
        MoveColumnTo(context, x, result);
        return result;
    }
    if (drag == Drag::HeaderPress) {
        const ReportHitInfo hit = HitTestReport(context, x, y);
        // Sorting happens only when the release lands on the header cell or edge of the same
        // column that was pressed.
        if (IsHeader(hit.area) && hit.item == dragItem_) SortBy(dragItem_, result);
        return result;
    }
    // A glyph press, or a press not on any record, has nothing more to finish.
    if (pressOnGlyph_ || !pressOnRecord_) return result;

    const int cx = clickThrough ? pressX_ : x;
    const int cy = clickThrough ? pressY_ : y;
    const ReportHitInfo hit = HitTestReport(context, cx, cy);
    if (hit.HasRecord()) {
        result.clickedRecord = hit.record;
        // A plain release selects the record alone when the press deferred it, when it is not
        // selected, or when others are selected with it; a lone selected record is left as is.
        if (!shift && !ctrl && (selectAtRelease_ || !hit.record->IsSelected() || model_.GetSelectedCount() > 1)) {
            SelectAlone(hit.record, result);
        }
    }
    selectAtRelease_ = false;
    if (pressed.id != 0) {
        result.repaint = true;
        // The click counts only when the release is over the same enabled button that was pressed.
        if (hit.HasButton() && hit.button.enabled && pressed.Is(hit.record, hit.item, hit.button.id)) {
            result.clickedButton = hit.button.id;
            // The notice carries the tested point, which is the press point under click-through.
            ReportNotice notice = CellNotice(GridNotifyCode::ItemControlClick, hit, model_, cx, cy);
            notice.itemControlId = hit.button.id;
            result.notices.push_back(notice);
        }
    }
    // The DoubleClick notice goes last, after any selection and button notices.
    if (std::exchange(doubleClick_, false)) result.notices.push_back(doubleNotice_);
    return result;
}

// ---- Motion ------------------------------------------------------------------------------------

ReportMouseResult ReportMouseController::Motion(const ReportHitContext& context, int x, int y) {
    ReportMouseResult result;
    // During a resize the width follows the pointer and hover is not tracked.
    if (drag_ == Drag::Resize) {
        result.cursor = ReportCursor::SizeColumn;
        if (ReportColumn* column = model_.FindColumn(dragItem_)) {
            const int width = std::max(minColumnWidth_, dragStartWidth_ + x - pressX_);
            if (width != column->GetWidth()) {
                column->SetWidth(width);
                result.columnsChanged = result.repaint = true;
            }
        }
        return result;
    }
    // A header press becomes a move once the pointer travels more than dragThreshold_
    // horizontally; the column itself moves only on release.
    if (drag_ == Drag::HeaderPress && std::abs(x - pressX_) > dragThreshold_) drag_ = Drag::HeaderMove;
    if (drag_ != Drag::None) return result;

    const ReportHitInfo hit = HitTestReport(context, x, y);
    ButtonKey hot;
    // The hot key names the record under the pointer even without a button, so a change of row
    // also repaints; item and id are set only over an enabled button.
    hot.record = hit.record;
    if (hit.HasButton() && hit.button.enabled) {
        hot.item = hit.item;
        hot.id = hit.button.id;
    }
    // A repaint is asked only when the hover target changes.
    if (!(hot == hot_)) {
        hot_ = hot;
        result.repaint = true;
    }
    if (hit.area == ReportHitArea::HeaderEdge) result.cursor = ReportCursor::SizeColumn;
    return result;
}

ReportMouseResult ReportMouseController::Leave() {
    ReportMouseResult result;
    if (drag_ != Drag::None) return result;  // the capture brings the pointer back
    if (hot_.record != nullptr || hot_.id != 0) {
        hot_ = {};
        result.repaint = true;
    }
    return result;
}

ReportMouseResult ReportMouseController::CaptureLost() {
    ReportMouseResult result;
    // A repaint is asked only when a press or a pressed button may be shown.
    result.repaint = leftDown_ || pressed_.id != 0;
    // Every flag LeftUp reads is cleared, so a later release without a new press is ignored.
    leftDown_ = pressOnRow_ = pressOnGlyph_ = pressOnRecord_ = selectAtRelease_ = doubleClick_ = false;
    drag_ = Drag::None;
    pressed_ = {};
    return result;
}

// ---- Right button ------------------------------------------------------------------------------

ReportMouseResult ReportMouseController::RightDown(const ReportHitContext& context, int x, int y) {
    ReportMouseResult result;
    result.focusView = true;
    const ReportHitInfo hit = HitTestReport(context, x, y);
    // A right press on an unselected record selects it alone; on a selected record the selection
    // stays as it is.
    if (hit.HasRecord() && !hit.record->IsSelected()) SelectAlone(hit.record, result);
    return result;
}

ReportMouseResult ReportMouseController::RightUp(const ReportHitContext& context, int x, int y) {
    ReportMouseResult result;
    const ReportHitInfo hit = HitTestReport(context, x, y);
    // Header notices carry the column and point only. Rows and the empty area get a cell notice,
    // whose record is null over Empty.
    if (IsHeader(hit.area)) {
        ReportNotice notice;
        notice.code = GridNotifyCode::HeaderRightClick;
        notice.column = hit.item;
        notice.x = x;
        notice.y = y;
        result.notices.push_back(notice);
    } else if (hit.HasRecord() || hit.area == ReportHitArea::Empty) {
        result.notices.push_back(CellNotice(GridNotifyCode::RightClick, hit, model_, x, y));
    }
    return result;
}

}  // namespace velmora::ui
