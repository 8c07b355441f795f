#pragma once
// What lies under a point of a report view, free of any toolkit: the band,
// a header cell or the edge between two, the tree's expand glyph, a cell of a
// scrolling, pinned header or footer row, an item button in a cell, or the
// empty area below the last row. It reads the view's geometry, the model and
// the item-button rectangles that the last paint placed.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/core/report_view_geometry.h"

namespace velmora::ui {

class ReportModel;
class ReportRecord;

// An item button where the last paint drew it.
struct PlacedItemButton {
    const ReportRecord* record = nullptr;
    int item = -1;  // the cell's column item index
    int id = 0;
    ViewRect rect;  // empty while the button is not drawn
    bool enabled = true;
    std::string caption = {};  // as last drawn
};

// The item buttons of the cells on screen. Every paint places the buttons
// of the cells it draws; a change of the row list forgets them all (the
// records may be gone), as does a scroll (their rectangles moved).
class ItemButtonPlacements {
public:
    // Replaces what the cell had.
    void PlaceCell(const ReportRecord* record, int item, const std::vector<PlacedItemButton>& buttons);
    void Clear() {
        placed_.clear();
        cells_.clear();
    }
    // Clears them when `rowsGeneration` differs from the one they were placed under.
    void SyncRows(uint64_t rowsGeneration);
    // The drawn button of the cell that holds the point; null when none.
    const PlacedItemButton* Find(const ReportRecord* record, int item, int x, int y) const;
    // The cell's buttons, drawn or not.
    std::vector<PlacedItemButton> CellButtons(const ReportRecord* record, int item) const;
    size_t GetCount() const { return placed_.size(); }
    // Whether the cell has buttons placed (a paint must replace them).
    bool HasCell(const ReportRecord* record, int item) const { return cells_.count({record, item}) > 0; }

private:
    std::vector<PlacedItemButton> placed_;
    std::set<std::pair<const ReportRecord*, int>> cells_;  // the cells with buttons in placed_
    uint64_t generation_ = 0;
};

enum class ReportHitArea {
    None,          // outside the view
    Band,          // the owner's band above the header
    Header,        // a header cell, or the header right of the last column (position -1)
    HeaderEdge,    // the grip at the right edge of the header cell at `position`
    PinnedHeader,  // a pinned header row
    Row,           // a scrolling row
    Footer,        // a footer row
    Empty,         // the rows area below the last row
};

struct ReportHitInfo {
    ReportHitArea area = ReportHitArea::None;
    int position = -1;  // display position of the column; -1 right of the last one
    int item = -1;      // the column's item index
    int row = -1;       // the scrolling row's index
    int pinnedIndex = -1;  // index among the pinned header or footer records
    ReportRecord* record = nullptr;
    ViewRect cellRect;  // the header or row cell
    bool onGlyph = false;
    PlacedItemButton button;  // id 0: no button under the point
    bool HasRecord() const { return record != nullptr; }
    bool HasButton() const { return button.id != 0; }
};

// What a hit test reads besides the point.
struct ReportHitContext {
    const ReportViewGeometry& geometry;
    const ReportModel& model;
    const ItemButtonPlacements* buttons = nullptr;
    int treeIndent = 16;  // width of the glyph's place and of one tree level
    int cellPadding = 4;  // between a cell's edge and its contents
    int edgeGrip = 4;     // how far from a header edge (each side) grabs it
};

ReportHitInfo HitTestReport(const ReportHitContext& context, int x, int y);

// The tooltip for a point: its text (bytes as the cells hold them) and the
// rectangle it stands for. Empty text: none.
struct ReportToolTip {
    std::string text;
    ViewRect rect;
    friend bool operator==(const ReportToolTip&, const ReportToolTip&) = default;
};

// Over a header cell: the column's tooltip. Over a row cell: what the cell
// source's tooltip hook answers for the point, else the cell's tooltip over
// the cell.
ReportToolTip FindReportToolTip(const ReportHitContext& context, const ReportHitInfo& hit, int x, int y);

}  // namespace velmora::ui
