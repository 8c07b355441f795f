#pragma once
// Where things lie in a report view, free of any toolkit: the band above the
// header, the header, the pinned header rows, the scrolling rows and the
// pinned footer rows, from the client size, the row and header heights and
// the column widths. Rows scroll vertically by whole rows (the top row) and
// horizontally by pixels. Painting asks it which rows meet an area, and hit
// tests ask it for the row at a y and the column at an x.
#include <vector>
#include "grid/core/layout_observer.h"

namespace velmora::ui {

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }    // one past the last column
    int Bottom() const { return y + height; }  // one past the last line
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool Intersects(const ViewRect& other) const {
        return !IsEmpty() && !other.IsEmpty() && x < other.Right() && other.x < Right() && y < other.Bottom() &&
               other.y < Bottom();
    }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};


// Which rows an area meets: [first, last], empty when last < first.
struct RowSpan {
    int first = 0;
    int last = -1;
    bool IsEmpty() const { return last < first; }
    int Count() const { return IsEmpty() ? 0 : last - first + 1; }
};

// Measures at a DPI (given at 96 and scaled): a row holds its text or a
// 12 x 12 icon, whichever is taller, with 3 pixels above and below; the header
// its text with 4 above and below.
inline constexpr int kRowIconSize = 12;
int ReportRowHeight(int textHeight, int dpi);
int ReportHeaderHeight(int textHeight, int dpi);
// Space between a cell's edge and its text.
int ReportCellPadding(int dpi);

class ReportViewGeometry {
public:
    void SetClientSize(int width, int height);
    void SetRowHeight(int height) { rowHeight_ = height < 1 ? 1 : height; }
    void SetHeaderHeight(int height) { headerHeight_ = height < 0 ? 0 : height; }
    void SetHeaderShown(bool shown) { headerShown_ = shown; }
    void SetBand(int height, bool shown);
    // Rows pinned above and below the scrolling rows; footer rows that are not
    // pinned follow the last row instead of the bottom edge.
    void SetPinnedRows(int headerRows, int footerRows, bool footerPinned);
    void SetRowCount(int rows);
    // Widths of the shown columns in display order.
    void SetColumnWidths(std::vector<int> widths) { widths_ = std::move(widths); }

    int GetClientWidth() const { return clientWidth_; }
    int GetClientHeight() const { return clientHeight_; }
    int GetRowHeight() const { return rowHeight_; }
    int GetRowCount() const { return rowCount_; }
    const std::vector<int>& GetColumnWidths() const { return widths_; }

    // ---- Areas, in client coordinates ------------------------------------
    ViewRect GetBandRect() const;
    ViewRect GetHeaderRect() const;
    ViewRect GetPinnedHeaderRect() const;
    // Where the scrolling rows are drawn.
    ViewRect GetRowsRect() const;
    ViewRect GetFooterRect() const;

    // ---- Vertical scrolling by rows ----------------------------------------
    // Rows that fit whole in the rows area (at least 1): the bar's page.
    int GetPageRows() const;
    int GetMaxTopRow() const;
    int GetTopRow() const { return topRow_; }
    // Clamped to [0, GetMaxTopRow()].
    void SetTopRow(int row);
    // The top row that shows `row` whole, moving as little as possible.
    int TopRowShowing(int row) const;

    // ---- Horizontal scrolling by pixels ------------------------------------
    int GetTotalWidth() const;
    int GetMaxScrollX() const;
    int GetScrollX() const { return scrollX_; }
    void SetScrollX(int x);

    // ---- Hit testing and cells ---------------------------------------------
    // The scrolling row whose line holds `y`; -1 above or below them or past the last row.
    int RowAtY(int y) const;
    // The display position (among the shown columns) at `x`; -1 past them.
    int ColumnAtX(int x) const;
    // Left edge of the column at a display position, scrolled.
    int ColumnLeft(int position) const;
    // Rectangle of a scrolling row (may lie outside the rows area).
    ViewRect RowRect(int row) const;
    ViewRect PinnedHeaderRowRect(int index) const;
    ViewRect FooterRowRect(int index) const;
    ViewRect CellRect(const ViewRect& rowRect, int position) const;
    // Scrolling rows whose lines meet `area` inside the rows area.
    RowSpan RowsMeeting(const ViewRect& area) const;
    // Columns whose cells meet [x, x + width).
    RowSpan ColumnsMeeting(int x, int width) const;

    // The auto-size mode: widths that fill `clientWidth`. Columns that may
    // not change keep theirs; the others share what is left in proportion to
    // their widths (at least `minWidth` each), the last one taking the rounding.
    static std::vector<int> FitWidths(const std::vector<int>& widths, const std::vector<bool>& resizable,
                                      int clientWidth, int minWidth);

private:
    int TopOfRows() const;
    int FooterHeight() const { return footerRows_ * rowHeight_; }

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int rowHeight_ = 1;
    int headerHeight_ = 0;
    bool headerShown_ = true;
    int bandHeight_ = 0;
    bool bandShown_ = false;
    int headerRows_ = 0;
    int footerRows_ = 0;
    bool footerPinned_ = true;
    int rowCount_ = 0;
    int topRow_ = 0;
    int scrollX_ = 0;
    std::vector<int> widths_;
};

}  // namespace velmora::ui
