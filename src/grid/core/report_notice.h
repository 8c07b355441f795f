#pragma once
// What a report tells its owner: the codes and the toolkit-free body of a
// notice. The view sends each as a GridNotifyEvent to its owner alone.
#include "grid/core/report_record.h"

namespace velmora::ui {

// Notification codes a grid sends to its owner.
enum class GridNotifyCode : int {
    HeaderRightClick = -51,
    SelectionChanged = -52,
    ItemControlClick = -83,
    RightClick = -5,
    DoubleClick = -3,
    Ignored76 = -76,  // never raised: the main window ignores them
    Ignored56 = -56,
};

struct ReportNotice {
    GridNotifyCode code = GridNotifyCode::SelectionChanged;
    const ReportRecord* row = nullptr;  // the row's record, or none
    int column = -1;                    // the column's item index, or -1
    int item = -1;                      // the cell it names (an item index), or -1
    int itemControlId = 0;              // item-control clicks
    int x = 0;                          // where it happened, client coordinates
    int y = 0;
};

}  // namespace velmora::ui
