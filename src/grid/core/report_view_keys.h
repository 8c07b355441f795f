#pragma once
// Keyboard navigation and selection of a report view, free of any toolkit.
// Up, Down, Page Up, Page Down, Home and End move the focus and select the
// focused row alone; with Shift they select from the anchor to the focus;
// with Ctrl they move the focus only. Ctrl+Space toggles the focused row,
// Space alone selects it. Left collapses an expanded row and, on a collapsed
// or childless row, goes to its parent; Right expands.
#include "grid/core/report_view_geometry.h"

namespace velmora::ui {

class ReportModel;
class ReportRecord;

enum class ReportViewKey { Up, Down, PageUp, PageDown, Home, End, Left, Right, Space };

struct ReportKeyResult {
    bool handled = false;           // the view used the key
    bool selectionChanged = false;  // the owner is to be told
    bool rowsChanged = false;       // expanding or collapsing changed the row list
};

class ReportKeyNavigator {
public:
    // Applies `key` to the model: focus, selection, expansion and (through
    // `geometry`, whose row count and page must be current) the top row,
    // which it writes to both.
    ReportKeyResult Apply(ReportModel& model, ReportViewGeometry& geometry, ReportViewKey key, bool shift, bool ctrl);

    // The row that Shift extends from; null when it has none or it lost its row.
    ReportRecord* GetAnchor(const ReportModel& model) const;
    void SetAnchor(ReportRecord* record) { anchor_ = record; }

private:
    ReportRecord* anchor_ = nullptr;
};

}  // namespace velmora::ui
