/*
 * Answers what lies under a point of the report view, and keeps the item-button rectangles that
 * painting places for that test to read. HitTestReport checks the areas from the top down: the
 * band, the header (where a nearby column edge wins over the cell), the pinned header rows, the
 * footer rows and then the scrolling rows. It returns at the first area that holds the point.
 * Cells are resolved through the geometry's ColumnAtX and CellRect, then HitCell adds the tree
 * glyph and any placed button. FindReportToolTip turns a finished hit into tooltip text and the
 * rectangle it covers.
 */
#include "grid/core/report_view_hit_test.h"

#include <algorithm>

#include "grid/core/report_model.h"

namespace velmora::ui {

namespace {

// Half-open, matching ViewRect's Right and Bottom: x equal to rect.x lies inside and x equal to
// rect.Right() does not. An empty rectangle holds no point.
bool Contains(const ViewRect& rect, int x, int y) {
    return !rect.IsEmpty() && x >= rect.x && x < rect.Right() && y >= rect.y && y < rect.Bottom();
}

// The column under x, with its cell in `rowRect`.
void HitColumn(const ReportHitContext& context, const std::vector<const ReportColumn*>& columns,
               const ViewRect& rowRect, int x, ReportHitInfo& hit) {
    // ColumnAtX answers from the geometry's widths, and the check against the model's shown
    // columns bounds the index used below. On -1, position, item and cellRect keep their defaults,
    // which is how the header reports the area right of the last column.
    const int position = context.geometry.ColumnAtX(x);
    if (position < 0 || position >= static_cast<int>(columns.size())) return;
    hit.position = position;
    hit.item = columns[position]->GetItemIndex();
    hit.cellRect = context.geometry.CellRect(rowRect, position);
}

void HitCell(const ReportHitContext& context, const std::vector<const ReportColumn*>& columns,
             const ViewRect& rowRect, int x, int y, ReportHitInfo& hit) {
    HitColumn(context, columns, rowRect, x, hit);
    // With no column or no record there is no glyph or button to look for.
    if (hit.position < 0 || hit.record == nullptr) return;
    const ReportModel& model = context.model;
    // Only a record that is not pinned, has children and is in the tree column gets an expand
    // glyph.
    if (hit.item == model.GetTreeColumn() && hit.record->GetPin() == RecordPin::None &&
        model.GetChildCount(hit.record) > 0) {
        // The glyph starts after the padding and one treeIndent per depth level; for example
        // padding 4, depth 2 and indent 16 put it at cellRect.x + 36, 16 pixels wide.
        const int left = hit.cellRect.x + context.cellPadding + hit.record->GetDepth() * context.treeIndent;
        const ViewRect glyph{left, hit.cellRect.y, context.treeIndent, hit.cellRect.height};
        // Also requiring the cell means a glyph pushed past a narrow cell's right edge does not
        // take clicks meant for the next column.
        hit.onGlyph = Contains(glyph, x, y) && Contains(hit.cellRect, x, y);
    }
    if (context.buttons != nullptr) {
        // Buttons come from the placements of the last paint; without placements hit.button keeps
        // id 0, which HasButton reads as none.
        if (const PlacedItemButton* button = context.buttons->Find(hit.record, hit.item, x, y)) hit.button = *button;
    }
}

}  // namespace

// ---- Item buttons ------------------------------------------------------------------------

void ItemButtonPlacements::PlaceCell(const ReportRecord* record, int item, const std::vector<PlacedItemButton>& buttons) {
    // Only a cell that had buttons is looked for among them: a paint places
    // every cell it draws, mostly cells without buttons.
    if (cells_.erase({record, item}) > 0) {
        // cells_ says which cells have entries in placed_, so this linear erase runs only for a
        // cell that actually had buttons.
        std::erase_if(placed_, [&](const PlacedItemButton& b) { return b.record == record && b.item == item; });
    }
    if (!buttons.empty()) cells_.insert({record, item});
    // Record and item are stamped here, so callers pass buttons without them; Find and CellButtons
    // match on these two fields.
    for (PlacedItemButton button : buttons) {
        button.record = record;
        button.item = item;
        placed_.push_back(button);
    }
}

void ItemButtonPlacements::SyncRows(uint64_t rowsGeneration) {
    // The same generation means the same row list, so the placed rectangles still stand. Otherwise
    // every placement is dropped, since its record may be gone.
    if (rowsGeneration == generation_) return;
    generation_ = rowsGeneration;
    Clear();
}

const PlacedItemButton* ItemButtonPlacements::Find(const ReportRecord* record, int item, int x, int y) const {
    // Linear over all placed buttons; the first match whose rectangle holds the point wins, and an
    // undrawn button's empty rectangle never holds one.
    for (const PlacedItemButton& button : placed_) {
        if (button.record == record && button.item == item && Contains(button.rect, x, y)) return &button;
    }
    return nullptr;
}

std::vector<PlacedItemButton> ItemButtonPlacements::CellButtons(const ReportRecord* record, int item) const {
    std::vector<PlacedItemButton> out;
    for (const PlacedItemButton& button : placed_) {
        if (button.record == record && button.item == item) out.push_back(button);
    }
    return out;
}

// ---- Hit test ------------------------------------------------------------------------------

ReportHitInfo HitTestReport(const ReportHitContext& context, int x, int y) {
    const ReportViewGeometry& geometry = context.geometry;
    const ReportModel& model = context.model;
    ReportHitInfo hit;
    // Outside the client area the default hit comes back: area None and every index -1.
    if (x < 0 || y < 0 || x >= geometry.GetClientWidth() || y >= geometry.GetClientHeight()) return hit;
    // Fetched once, so the header and every cell below index the same column list.
    const std::vector<const ReportColumn*> columns = model.GetVisibleColumns();

    if (Contains(geometry.GetBandRect(), x, y)) {
        hit.area = ReportHitArea::Band;
        return hit;
    }
    const ViewRect header = geometry.GetHeaderRect();
    if (Contains(header, x, y)) {
        hit.area = ReportHitArea::Header;
        // An edge grip wins over the cell: the nearest edge within reach.
        int best = context.edgeGrip;
        for (int position = 0; position < static_cast<int>(columns.size()); ++position) {
            const ViewRect cell = geometry.CellRect(header, position);
            if (cell.width <= 0) continue;
            // Distance is measured from the last pixel inside, cell.Right() - 1. With Right() at
            // 100 and grip 4, x from 96 to 99 gives 3 to 0 and x from 100 to 103 gives 0 to 3, so
            // x from 96 to 103 grabs the edge.
            const int distance = x < cell.Right() ? cell.Right() - 1 - x : x - cell.Right();
            if (distance < best) {
                best = distance;
                hit.area = ReportHitArea::HeaderEdge;
                hit.position = position;
                hit.item = columns[position]->GetItemIndex();
                hit.cellRect = cell;
            }
        }
        // Not near any edge: resolve the header cell itself, or leave position -1 right of the
        // last column.
        if (hit.area == ReportHitArea::Header) HitColumn(context, columns, header, x, hit);
        return hit;
    }

    const auto& headers = model.GetPinnedRecords(RecordPin::Header);
    // Pinned header rows are tested only when shown and when the point lies in their area; each
    // row's rectangle is then checked in turn.
    if (model.AreHeaderRowsShown() && Contains(geometry.GetPinnedHeaderRect(), x, y)) {
        for (size_t i = 0; i < headers.size(); ++i) {
            const ViewRect rect = geometry.PinnedHeaderRowRect(static_cast<int>(i));
            if (!Contains(rect, x, y)) continue;
            hit.area = ReportHitArea::PinnedHeader;
            hit.pinnedIndex = static_cast<int>(i);
            hit.record = headers[i];
            HitCell(context, columns, rect, x, y, hit);
            return hit;
        }
    }
    // Footer rows are tested before the scrolling rows, so a footer rectangle that lies over the
    // rows area takes the point.
    if (model.AreFooterRowsShown()) {
        const auto& footers = model.GetPinnedRecords(RecordPin::Footer);
        for (size_t i = 0; i < footers.size(); ++i) {
            const ViewRect rect = geometry.FooterRowRect(static_cast<int>(i));
            if (!Contains(rect, x, y) || y >= geometry.GetClientHeight()) continue;
            hit.area = ReportHitArea::Footer;
            hit.pinnedIndex = static_cast<int>(i);
            hit.record = footers[i];
            HitCell(context, columns, rect, x, y, hit);
            return hit;
        }
    }
    // A point in no area tested so far, and outside the rows area, keeps area None.
    if (!Contains(geometry.GetRowsRect(), x, y)) return hit;
    const int row = geometry.RowAtY(y);
    // RowAtY gives -1 above, below or past the last row; a row without a record counts the same,
    // as the Empty area.
    ReportRecord* record = row >= 0 ? model.GetRowRecord(row) : nullptr;
    if (record == nullptr) {
        hit.area = ReportHitArea::Empty;
        return hit;
    }
    hit.area = ReportHitArea::Row;
    hit.row = row;
    hit.record = record;
    // The cell rectangle is cut from RowRect, the row's rectangle at the current top row.
    HitCell(context, columns, geometry.RowRect(row), x, y, hit);
    return hit;
}

// ---- Tooltips ------------------------------------------------------------------------------

ReportToolTip FindReportToolTip(const ReportHitContext& context, const ReportHitInfo& hit, int x, int y) {
    ReportToolTip tip;
    // With no column under the point, including the header past the last column, there is no
    // tooltip.
    if (hit.position < 0) return tip;
    if (hit.area == ReportHitArea::Header) {
        // Only the Header area reads the column's tooltip; HeaderEdge and the band get none.
        if (const ReportColumn* column = context.model.FindColumn(hit.item)) tip = {column->GetTooltip(), hit.cellRect};
    } else if (hit.record != nullptr) {
        const CellSource* source = context.model.GetCellSource();
        const std::vector<PlacedItemButton> buttons =
            context.buttons ? context.buttons->CellButtons(hit.record, hit.item) : std::vector<PlacedItemButton>{};
        // The cell source's hook wins whenever it answers true, even with empty text. It receives
        // the cell's buttons, drawn or not, so it can answer for the point and choose its own
        // rectangle.
        if (source && source->GetToolTipAt(*hit.record, hit.item, x, y, buttons, tip.text, tip.rect)) {
            // Empty text from the hook means no tooltip, and the rectangle is dropped with it.
            if (tip.text.empty()) tip = {};
            return tip;
        }
        tip = {context.model.GetTooltip(*hit.record, hit.item), hit.cellRect};
    }
    // Empty text always comes with an empty rectangle, so results compare equal with
    // ReportToolTip's operator==.
    if (tip.text.empty()) tip.rect = {};
    return tip;
}

}  // namespace velmora::ui
