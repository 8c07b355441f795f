/*
 * Lays out a report view's client area from top to bottom: an optional band, the header, pinned
 * header rows, the scrolling rows, and footer rows that either stick to the bottom edge or follow
 * the last row. Setters only store sizes, and each rectangle getter rebuilds from the one above
 * it, so the results always match the current sizes. Vertical scroll is a top-row index and
 * horizontal scroll a pixel offset, and both are re-clamped whenever the client size or row count
 * changes. Hit tests and paint ranges map pixels back to row and column positions through
 * rowHeight_ and widths_. FitWidths is static and uses no member state.
 */
#include "grid/core/report_view_geometry.h"

#include <algorithm>
#include <numeric>

#include "widgets/core/dpi.h"

namespace velmora::ui {

int ReportRowHeight(int textHeight, int dpi) {
    // Takes the taller of the text and the scaled icon, then adds scaled padding above and below;
    // with text 20 and an icon of 16, the height is 20 plus twice the scaled 3.
    return std::max(textHeight, ScaleByDpi(kRowIconSize, dpi)) + 2 * ScaleByDpi(3, dpi);
}

int ReportHeaderHeight(int textHeight, int dpi) { return textHeight + 2 * ScaleByDpi(4, dpi); }

int ReportCellPadding(int dpi) { return ScaleByDpi(4, dpi); }

void ReportViewGeometry::SetClientSize(int width, int height) {
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
    // Re-clamped here because the page size and the maximum horizontal scroll both depend on the
    // client size.
    SetTopRow(topRow_);
    SetScrollX(scrollX_);
}

void ReportViewGeometry::SetBand(int height, bool shown) {
    bandHeight_ = std::max(0, height);
    bandShown_ = shown;
}

void ReportViewGeometry::SetPinnedRows(int headerRows, int footerRows, bool footerPinned) {
    headerRows_ = std::max(0, headerRows);
    footerRows_ = std::max(0, footerRows);
    footerPinned_ = footerPinned;
}

void ReportViewGeometry::SetRowCount(int rows) {
    rowCount_ = std::max(0, rows);
    // Fewer rows can lower the maximum top row, so the current top is clamped again.
    SetTopRow(topRow_);
}

ViewRect ReportViewGeometry::GetBandRect() const {
    return {0, 0, clientWidth_, bandShown_ ? std::min(bandHeight_, clientHeight_) : 0};
}

ViewRect ReportViewGeometry::GetHeaderRect() const {
    const ViewRect band = GetBandRect();
    // The header gets only the height the band leaves, and max(0) covers a band that fills the
    // client.
    const int height = headerShown_ ? std::min(headerHeight_, clientHeight_ - band.height) : 0;
    return {0, band.Bottom(), clientWidth_, std::max(0, height)};
}

ViewRect ReportViewGeometry::GetPinnedHeaderRect() const {
    const ViewRect header = GetHeaderRect();
    const int height = std::min(headerRows_ * rowHeight_, clientHeight_ - header.Bottom());
    return {0, header.Bottom(), clientWidth_, std::max(0, height)};
}

int ReportViewGeometry::TopOfRows() const { return GetPinnedHeaderRect().Bottom(); }

ViewRect ReportViewGeometry::GetRowsRect() const {
    const int top = TopOfRows();
    // A pinned footer ends the rows area where the footer starts, but never above the first row,
    // so the height is never negative.
    const int bottom = footerPinned_ ? std::max(top, clientHeight_ - FooterHeight()) : clientHeight_;
    return {0, top, clientWidth_, bottom - top};
}

ViewRect ReportViewGeometry::GetFooterRect() const {
    // With no footer rows, the footer is an empty rectangle at the bottom edge.
    if (footerRows_ == 0) return {0, clientHeight_, clientWidth_, 0};
    if (footerPinned_) {
        const int top = std::max(TopOfRows(), clientHeight_ - FooterHeight());
        return {0, top, clientWidth_, clientHeight_ - top};
    }
    // An unpinned footer follows the last row: with 50 rows, top row 45 and row height 20, it
    // starts 100 pixels below TopOfRows, possibly past the client bottom.
    const int top = TopOfRows() + (rowCount_ - topRow_) * rowHeight_;
    return {0, top, clientWidth_, FooterHeight()};
}

// At least 1, so paging still moves when the rows area is shorter than one row.
int ReportViewGeometry::GetPageRows() const { return std::max(1, GetRowsRect().height / rowHeight_); }

// With 100 rows and a page of 20, the top row can go up to 80.
int ReportViewGeometry::GetMaxTopRow() const { return std::max(0, rowCount_ - GetPageRows()); }

void ReportViewGeometry::SetTopRow(int row) { topRow_ = std::clamp(row, 0, GetMaxTopRow()); }

// Returns the top row that brings the given row into view with the least scrolling. A row above
// the page becomes the top row, and a row below becomes the last row on the page: with top 0 and a
// page of 20, row 25 gives 6.
int ReportViewGeometry::TopRowShowing(int row) const {
    if (row < topRow_) return std::max(0, row);
    const int page = GetPageRows();
    if (row >= topRow_ + page) return std::min(GetMaxTopRow(), row - page + 1);
    return topRow_;
}

int ReportViewGeometry::GetTotalWidth() const { return std::accumulate(widths_.begin(), widths_.end(), 0); }

int ReportViewGeometry::GetMaxScrollX() const { return std::max(0, GetTotalWidth() - clientWidth_); }

void ReportViewGeometry::SetScrollX(int x) { scrollX_ = std::clamp(x, 0, GetMaxScrollX()); }

int ReportViewGeometry::RowAtY(int y) const {
    const ViewRect rows = GetRowsRect();
    if (y < rows.y || y >= rows.Bottom()) return -1;
    // -1 means y is outside the rows area or below the last row.
    const int row = topRow_ + (y - rows.y) / rowHeight_;
    return row < rowCount_ ? row : -1;
}

int ReportViewGeometry::ColumnAtX(int x) const {
    // Columns start at -scrollX_. A zero-width column is never returned, because x can't fall
    // before its right edge once it failed the column before.
    int left = -scrollX_;
    if (x < left) return -1;
    for (size_t i = 0; i < widths_.size(); ++i) {
        left += widths_[i];
        if (x < left) return static_cast<int>(i);
    }
    return -1;
}

int ReportViewGeometry::ColumnLeft(int position) const {
    int left = -scrollX_;
    // A position past the last column gives the right edge of all columns, minus the scroll.
    for (int i = 0; i < position && i < static_cast<int>(widths_.size()); ++i) left += widths_[i];
    return left;
}

ViewRect ReportViewGeometry::RowRect(int row) const {
    // The row need not be on screen, so rows scrolled above the top get a y above TopOfRows.
    return {0, TopOfRows() + (row - topRow_) * rowHeight_, clientWidth_, rowHeight_};
}

ViewRect ReportViewGeometry::PinnedHeaderRowRect(int index) const {
    return {0, GetHeaderRect().Bottom() + index * rowHeight_, clientWidth_, rowHeight_};
}

ViewRect ReportViewGeometry::FooterRowRect(int index) const {
    return {0, GetFooterRect().y + index * rowHeight_, clientWidth_, rowHeight_};
}

ViewRect ReportViewGeometry::CellRect(const ViewRect& rowRect, int position) const {
    // An out-of-range position gives a zero-width cell at the right edge of all columns.
    const int width = position >= 0 && position < static_cast<int>(widths_.size()) ? widths_[position] : 0;
    return {ColumnLeft(position), rowRect.y, width, rowRect.height};
}

RowSpan ReportViewGeometry::RowsMeeting(const ViewRect& area) const {
    const ViewRect rows = GetRowsRect();
    const int top = std::max(area.y, rows.y);
    const int bottom = std::min(area.Bottom(), rows.Bottom());
    // The span is inclusive: with the rows area at y 50, row height 20, top row 10 and an area
    // from y 60 to 110, the span is rows 10 through 12.
    if (bottom <= top || area.IsEmpty() || rowCount_ == 0) return {};
    const int first = topRow_ + (top - rows.y) / rowHeight_;
    const int last = std::min(rowCount_ - 1, topRow_ + (bottom - 1 - rows.y) / rowHeight_);
    return {first, last};
}

RowSpan ReportViewGeometry::ColumnsMeeting(int x, int width) const {
    // Stays {0, -1} (empty) when no column of nonzero width overlaps the range.
    RowSpan span{0, -1};
    bool found = false;
    int left = -scrollX_;
    for (int i = 0; i < static_cast<int>(widths_.size()); ++i) {
        const int right = left + widths_[i];
        if (widths_[i] > 0 && left < x + width && x < right) {
            if (!found) span.first = i;
            found = true;
            span.last = i;
        }
        left = right;
    }
    return span;
}

std::vector<int> ReportViewGeometry::FitWidths(const std::vector<int>& widths, const std::vector<bool>& resizable,
                                               int clientWidth, int minWidth) {
    std::vector<int> out = widths;
    int fixed = 0;
    // long long keeps available times width from overflowing int in the division below.
    long long flexible = 0;
    int flexibleCount = 0;
    int lastFlexible = -1;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Columns past the end of resizable count as fixed.
        if (i < resizable.size() && resizable[i]) {
            flexible += std::max(widths[i], 1);
            ++flexibleCount;
            lastFlexible = static_cast<int>(i);
        } else {
            fixed += widths[i];
        }
    }
    if (flexibleCount == 0) return out;
    // Flexible columns share what the fixed ones leave, but never less than minWidth each, so the
    // total can exceed the client width.
    const int available = std::max(clientWidth - fixed, flexibleCount * minWidth);
    int given = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (!(i < resizable.size() && resizable[i]) || static_cast<int>(i) == lastFlexible) continue;
        // Shares are proportional to the old widths. Widths 100 (fixed), 100 and 300 with client
        // 900 give available 800, so the first flexible column gets 200.
        out[i] = std::max(minWidth, static_cast<int>(available * std::max(widths[i], 1) / flexible));
        given += out[i];
    }
    // The last flexible column takes the remainder, 600 in that example, and absorbs rounding. If
    // that remainder falls below minWidth, it is raised to minWidth.
    out[lastFlexible] = std::max(minWidth, available - given);
    return out;
}

}  // namespace velmora::ui
