#pragma once
// The mouse on a report view, free of any toolkit. A press selects the row
// under it (Ctrl toggles, Shift extends from the anchor, both add the range)
// and focuses it; a plain press on a row that is already selected waits for
// the release, which selects that row alone. The release completes the
// click: an item button fires when press and release fall on it. In the
// click-through mode a release with neither Shift nor Ctrl after a press over
// a row is handled at the press point, so a click stays where it began while
// rows move under the pointer.
//
// Header: a click on a sortable column sorts by it (again: the other way), a
// drag moves the column in the display order, a drag of a cell's right edge
// resizes it down to a minimum. Right clicks, double clicks and item-button
// clicks become notices for the owner; a right click on an unselected row
// selects it first. Motion keeps the hot row and the hot item button.
#include <vector>

#include "grid/core/report_notice.h"
#include "grid/core/report_view_hit_test.h"

namespace velmora::ui {

class ReportKeyNavigator;

// A button's look, in the numbering the cells draw with.
enum class ItemButtonState : int { Normal = 1, Hot = 2, Pressed = 3, Disabled = 4 };

enum class ReportCursor { Arrow, SizeColumn };

struct ReportMouseResult {
    std::vector<ReportNotice> notices;  // in order; click notices after the capture is released
    bool repaint = false;
    bool rowsChanged = false;     // expansion changed the row list: lay out
    bool columnsChanged = false;  // a width or the order changed: lay out
    bool sortChanged = false;     // populate
    bool captureMouse = false;
    bool releaseMouse = false;
    bool focusView = false;
    ReportCursor cursor = ReportCursor::Arrow;
    // The row and item button the completed click reached (release only).
    const ReportRecord* clickedRecord = nullptr;
    int clickedButton = 0;
};

class ReportMouseController {
public:
    // The anchor of Shift is the navigator's, shared with the keys.
    ReportMouseController(ReportModel& model, ReportKeyNavigator& navigator) : model_(model), navigator_(navigator) {}

    // The click-through mode (off by default).
    bool ClickThrough = false;
    void SetMinColumnWidth(int width) { minColumnWidth_ = width; }
    int GetMinColumnWidth() const { return minColumnWidth_; }
    void SetDragThreshold(int pixels) { dragThreshold_ = pixels; }

    ReportMouseResult LeftDown(const ReportHitContext& context, int x, int y, bool shift, bool ctrl);
    ReportMouseResult LeftUp(const ReportHitContext& context, int x, int y, bool shift, bool ctrl);
    // A second press in quick succession: a press that also raises the double-click notice at its release.
    ReportMouseResult LeftDouble(const ReportHitContext& context, int x, int y, bool shift, bool ctrl);
    ReportMouseResult Motion(const ReportHitContext& context, int x, int y);
    ReportMouseResult Leave();
    ReportMouseResult RightDown(const ReportHitContext& context, int x, int y);
    ReportMouseResult RightUp(const ReportHitContext& context, int x, int y);
    // The capture went elsewhere: every drag and press is dropped.
    ReportMouseResult CaptureLost();
    // The row list changed: a hot or pressed row that lost its row is forgotten.
    void OnRowsChanged();

    // The hot row: the row under the pointer; null when none.
    const ReportRecord* GetHotRecord() const { return hot_.record; }
    ItemButtonState GetButtonState(const ReportRecord* record, int item, int id, bool enabled) const;
    // Where the left button last went down, and whether that was over a row in the click-through mode.
    int GetPressX() const { return pressX_; }
    int GetPressY() const { return pressY_; }
    bool IsPressOnRow() const { return pressOnRow_; }
    bool IsDraggingHeader() const { return drag_ != Drag::None; }

private:
    enum class Drag { None, Resize, HeaderPress, HeaderMove };
    struct ButtonKey {
        const ReportRecord* record = nullptr;
        int item = -1;
        int id = 0;
        bool Is(const ReportRecord* r, int i, int b) const { return record == r && item == i && id == b && id != 0; }
        friend bool operator==(const ButtonKey&, const ButtonKey&) = default;
    };

    void PressOnRecord(const ReportHitInfo& hit, bool shift, bool ctrl, ReportMouseResult& result);
    void SelectAlone(ReportRecord* record, ReportMouseResult& result);
    void NoticeIfSelectionChanged(const std::vector<ReportRecord*>& before, ReportMouseResult& result);
    void SortBy(int item, ReportMouseResult& result);
    void MoveColumnTo(const ReportHitContext& context, int x, ReportMouseResult& result);
    bool StillHasRow(const ReportRecord* record) const;
    static ReportNotice CellNotice(GridNotifyCode code, const ReportHitInfo& hit, const ReportModel& model, int x, int y);

    ReportModel& model_;
    ReportKeyNavigator& navigator_;
    int minColumnWidth_ = 20;
    int dragThreshold_ = 4;

    bool leftDown_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    bool pressOnRow_ = false;
    bool pressOnGlyph_ = false;
    bool pressOnRecord_ = false;
    bool selectAtRelease_ = false;  // a plain press on a selected row
    bool doubleClick_ = false;      // the press was a double click's second
    ReportNotice doubleNotice_;     // raised at its release
    Drag drag_ = Drag::None;
    int dragItem_ = -1;
    int dragStartWidth_ = 0;
    ButtonKey pressed_;
    ButtonKey hot_;  // hot_.record is the hot row; id 0 when no button is hot
};

}  // namespace velmora::ui
