/*
 * A wxWidgets window that shows a report model as a scrolled grid: a header, an optional band,
 * pinned header and footer rows, and tree-indented rows. geometry_ holds every rectangle and is
 * rebuilt from the model and client size in SyncGeometry; painting reads it and paintManager_ does
 * the drawing. Mouse and key events go to mouse_ and navigator_, whose results are applied here as
 * focus, capture, cursor, layout, repaints and GridNotifyEvent notices to the owner. While
 * IsUpdating() holds, layout is deferred and painting shows only the background, and the outermost
 * EndUpdate lays out and repaints once. Each orientation scrolls with the window's own bar or with
 * an installed outside bar.
 */
#include "grid/c_grid.h"
#include "grid/wx_view_rect.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "grid/core/grid_commands.h"
#include "grid/core/report_cell_text.h"
#include "grid/grid_control.h"
#include "grid/handler_command.h"
#include "platform/text_bytes.h"
#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/mem_dc.h"
#include "widgets/core/tooltip_text.h"
#include "widgets/paint_helpers.h"
#include "widgets/shell_services.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

// Index into the per-orientation arrays (outside bars, their windows, own bar state): 1 for
// horizontal, 0 for anything else.
int BarIndex(int orientation) { return orientation == wxHORIZONTAL ? 1 : 0; }

}  // namespace

// With no model given, model_ refers to the grid's own ownModel_. The paint manager starts with
// the current theme.
CGrid::CGrid(LayoutObserver* observer, ReportModel* model)
    : observer_(observer), model_(model ? *model : ownModel_), paintManager_(std::make_unique<ReportPaintManager>(GetTheme())) {}

// Installing null bars unbinds OnOutsideScroll from any outside bar window that still exists.
CGrid::~CGrid() {
    if (HasCapture()) ReleaseMouse();
    for (int orientation : {wxVERTICAL, wxHORIZONTAL}) InstallOutsideBar(orientation, nullptr);
}

bool CGrid::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* owner, const wxPoint& pos, const wxSize& size) {
    // wxBG_STYLE_PAINT tells wxWidgets that the paint handler covers the whole background, so no
    // erase happens before OnPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, pos, size, wxWANTS_CHARS | wxVSCROLL | wxHSCROLL | wxBORDER_NONE,
                          wxASCII_STR("report"))) {
        return false;
    }
    owner_ = owner;
    pointerTip_ = std::make_unique<CPointerToolTip>(this);
    Bind(wxEVT_PAINT, &CGrid::OnPaint, this);
    Bind(wxEVT_SIZE, &CGrid::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &CGrid::OnKeyDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CGrid::OnMouseWheel, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_MOTION, wxEVT_LEAVE_WINDOW}) {
        Bind(type, &CGrid::OnMouse, this);
    }
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGrid::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, &CGrid::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CGrid::OnFocus, this);
    static const wxEventTypeTag<wxScrollWinEvent> kScrollEvents[] = {
        wxEVT_SCROLLWIN_TOP,    wxEVT_SCROLLWIN_BOTTOM,   wxEVT_SCROLLWIN_LINEUP,     wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE};
    for (const auto& type : kScrollEvents) Bind(type, &CGrid::OnScrollWin, this);
    // The first layout runs once the window exists, since the text height and client size both
    // need a handle.
    AdjustLayout();
    return true;
}

// Notices and commands go to the owner given to Create, or to the parent when that owner was null.
wxEvtHandler* CGrid::GetNotifyOwner() const { return owner_ ? owner_ : GetParent(); }

// ---- Painting -------------------------------------------------------------------

void CGrid::SetPaintManager(std::unique_ptr<ReportPaintManager> manager) {
    if (!manager) return;
    paintManager_ = std::move(manager);
    RefreshLayout();  // the font may differ
}

void CGrid::SetRowIcons(std::vector<wxBitmap> icons) {
    icons_ = std::move(icons);
    Invalidate();
}

void CGrid::SetEmptyText(const wxString& text) {
    emptyText_ = text;
    // The empty text is drawn only when there are no rows, so only then does it need a repaint.
    if (model_.GetRowCount() == 0) Invalidate();
}

void CGrid::SetReportTextColor(COLORREF color) {
    paintManager_->Colors().SetCustomColor("WindowText", color);
    Invalidate();
}

void CGrid::ApplyTheme() {
    paintManager_->SetTheme(GetTheme());
    ApplyReportControlTheme(this);
    Invalidate();
}

void CGrid::OnPaint(wxPaintEvent&) {
    CMemDCQel buffer(this);
    PaintTo(buffer.GetDC(), buffer.GetPaintRect());
}

// Draws in layers over the update rectangle: background, band, header, pinned header rows,
// scrolled rows, empty text, then footer rows. A layer or row is skipped when its rectangle misses
// the update.
void CGrid::PaintTo(wxDC& dc, const wxRect& update) {
    const ReportViewPalette& palette = paintManager_->Colors().Standard();
    FillSolidRect(dc, update, paintManager_->Colors().Back());
    if (IsUpdating()) return;  // drawn once at the end of the bracket
    ++paintCount_;
    // buttons_ is brought to the model's rows generation before any row places its buttons.
    buttons_.SyncRows(model_.GetRowsGeneration());
    paintManager_->SetHotRecord(mouse_.GetHotRecord());
    const ViewRect area = ToViewRect(update);
    const std::vector<const ReportColumn*> columns = model_.GetVisibleColumns();

    const ViewRect band = geometry_.GetBandRect();
    if (band.Intersects(area)) FillSolidRect(dc, ToWxRect(band), *paintManager_->Colors().GetColor("GroupBoxBack"));
    if (geometry_.GetHeaderRect().Intersects(area)) DrawHeader(dc, update);

    const auto& headers = model_.GetPinnedRecords(RecordPin::Header);
    if (model_.AreHeaderRowsShown() && geometry_.GetPinnedHeaderRect().Intersects(area)) {
        for (size_t i = 0; i < headers.size(); ++i) {
            const ViewRect rect = geometry_.PinnedHeaderRowRect(static_cast<int>(i));
            if (rect.Intersects(area)) DrawRow(dc, *headers[i], rect, update, columns);
        }
    }

    const RowSpan rows = geometry_.RowsMeeting(area);
    const ViewRect rowsRect = geometry_.GetRowsRect();
    {
        // Clipping keeps a partly visible row from painting outside the rows area.
        wxDCClipper clip(dc, ToWxRect(rowsRect));
        for (int row = rows.first; row <= rows.last; ++row) {
            if (ReportRecord* record = model_.GetRowRecord(row)) DrawRow(dc, *record, geometry_.RowRect(row), update, columns);
        }
    }
    if (model_.GetRowCount() == 0 && !emptyText_.empty() && rowsRect.Intersects(area)) {
        dc.SetFont(paintManager_->GetTextFont());
        dc.SetTextForeground(ToWxColour(palette.emptyText));
        wxRect textRect = ToWxRect(rowsRect);
        // The empty text is centred within at most two rows' height at the top of the rows area;
        // with 20-pixel rows that is a band 40 pixels high.
        textRect.height = std::min(textRect.height, geometry_.GetRowHeight() * 2);
        dc.DrawLabel(emptyText_, textRect, wxALIGN_CENTER);
    }

    if (model_.AreFooterRowsShown()) {
        const auto& footers = model_.GetPinnedRecords(RecordPin::Footer);
        for (size_t i = 0; i < footers.size(); ++i) {
            const ViewRect rect = geometry_.FooterRowRect(static_cast<int>(i));
            if (rect.Intersects(area)) DrawRow(dc, *footers[i], rect, update, columns);
        }
    }
}

// Only the first sort column gets an arrow. The caption rectangle loses the padding on each side
// and the bottom line, and in the sorted column also the arrow's width plus one more padding.
void CGrid::DrawHeader(wxDC& dc, const wxRect& update) {
    const ReportViewPalette& palette = paintManager_->Colors().Standard();
    const ViewRect header = geometry_.GetHeaderRect();
    FillSolidRect(dc, ToWxRect(header), palette.headerBack);
    FillSolidRect(dc, wxRect(header.x, header.Bottom() - 1, header.width, 1), palette.headerLine);
    const std::vector<const ReportColumn*> columns = model_.GetVisibleColumns();
    const RowSpan meeting = geometry_.ColumnsMeeting(update.x, update.width);
    const int padding = ReportCellPadding(kLogicalDpi);
    const int arrow = ScaleForScreen(4);
    const SortColumn* sort = model_.GetSortOrder().empty() ? nullptr : &model_.GetSortOrder().front();
    dc.SetFont(paintManager_->GetTextFont());
    for (int position = meeting.first; position <= meeting.last; ++position) {
        const ReportColumn& column = *columns[position];
        const ViewRect cell = geometry_.CellRect(header, position);
        // Draws a one-pixel divider at each cell's right edge, inset by the padding at top and
        // bottom.
        FillSolidRect(dc, wxRect(cell.Right() - 1, cell.y + padding, 1, cell.height - 2 * padding), palette.headerLine);
        wxRect text(cell.x + padding, cell.y, cell.width - 2 * padding, cell.height - 1);
        const bool sorted = sort && sort->item == column.GetItemIndex();
        if (sorted) {
            // The arrow sits at the column's right end: up for ascending.
            const int cx = cell.Right() - padding - arrow;
            const int cy = cell.y + cell.height / 2;
            wxPoint points[3];
            if (sort->ascending) {
                points[0] = {cx - arrow, cy + arrow / 2};
                points[1] = {cx + arrow, cy + arrow / 2};
                points[2] = {cx, cy - arrow / 2 - 1};
            } else {
                points[0] = {cx - arrow, cy - arrow / 2};
                points[1] = {cx + arrow, cy - arrow / 2};
                points[2] = {cx, cy + arrow / 2 + 1};
            }
            dc.SetPen(wxPen(ToWxColour(palette.glyph)));
            dc.SetBrush(wxBrush(ToWxColour(palette.glyph)));
            dc.DrawPolygon(3, points);
            text.width -= 2 * arrow + padding;
        }
        // A column too narrow for any caption after the arrow keeps only its divider and arrow.
        if (text.width <= 0) continue;
        int align = wxALIGN_CENTER_VERTICAL;
        switch (column.GetHeaderAlignment()) {
            case CellAlignment::Left: align |= wxALIGN_LEFT; break;
            case CellAlignment::Center: align |= wxALIGN_CENTER_HORIZONTAL; break;
            case CellAlignment::Right: align |= wxALIGN_RIGHT; break;
        }
        wxDCClipper clip(dc, text);
        paintManager_->DrawHeaderCaption(dc, text, BytesToUtf8(column.GetCaption()), align, palette.headerText);
    }
}

// Draws the row background, then each visible column's cell that meets the update: tree glyph,
// icon, item buttons, caption and badge. The focus frame comes last so that nothing covers it.
void CGrid::DrawRow(wxDC& dc, ReportRecord& record, const ViewRect& rowRect, const wxRect& update,
                    const std::vector<const ReportColumn*>& columns) {
    const ReportViewColors& colors = paintManager_->Colors();
    const bool selected = record.IsSelected();
    const bool focusedView = HasFocus();
    paintManager_->DrawRowBackground(dc, ToWxRect(rowRect), &record, selected, focusedView);

    const RowSpan meeting = geometry_.ColumnsMeeting(update.x, update.width);
    const int padding = ReportCellPadding(kLogicalDpi);
    const int iconSize = ScaleForScreen(kRowIconSize);
    // Selected text uses the highlight colour while the grid has focus, and the selected-row
    // colour otherwise.
    const COLORREF selectedText = *colors.GetColor(focusedView ? "HighlightText" : "SelectedRowText");
    for (int position = meeting.first; position <= meeting.last; ++position) {
        const ReportColumn& column = *columns[position];
        const int item = column.GetItemIndex();
        const ViewRect cellRect = geometry_.CellRect(rowRect, position);
        ReportCellPaint cell;
        cell.record = &record;
        cell.item = item;
        cell.rect = ToWxRect(cellRect);
        cell.selected = selected;
        cell.alignment = column.GetAlignment();
        wxRect textRect(cellRect.x + padding, cellRect.y, cellRect.width - 2 * padding, cellRect.height);

        // Only unpinned records in the tree column are indented. The glyph slot sits at depth
        // times the indent, and the text starts after it whether or not a glyph is drawn; with
        // indent 16 and depth 2, the glyph starts 32 pixels in and the text 48.
        if (item == model_.GetTreeColumn() && record.GetPin() == RecordPin::None) {
            const int indent = paintManager_->GetTreeIndent();
            const wxRect glyph(textRect.x + record.GetDepth() * indent, cellRect.y, indent, cellRect.height);
            if (model_.GetChildCount(&record) > 0) paintManager_->DrawTreeGlyph(dc, glyph, record.IsExpanded());
            const int used = glyph.GetRight() + 1 - textRect.x;
            textRect.x += used;
            textRect.width -= used;
        }
        // A cell of class None keeps only its background and any tree glyph.
        if (model_.GetCellClass(record, item) == CellClass::None) continue;
        const int icon = model_.GetIcon(record, item);
        // No icon is drawn for an index outside icons_, a bad bitmap, or no room for text.
        // Otherwise the text moves past the icon plus one padding.
        if (icon >= 0 && icon < static_cast<int>(icons_.size()) && icons_[icon].IsOk() && textRect.width > 0) {
            wxDCClipper clip(dc, cell.rect);
            dc.DrawBitmap(icons_[icon], textRect.x, cellRect.y + (cellRect.height - iconSize) / 2, true);
            textRect.x += iconSize + padding;
            textRect.width -= iconSize + padding;
        }
        cell.textRect = textRect;
        model_.GetItemButtons(record, item, buttonBuffer_);
        // Buttons are laid out before the caption is set, since their layout takes room from the
        // cell's text rectangle. A cell that buttons_ still lists is redone even when the model
        // now gives it no buttons.
        if (!buttonBuffer_.empty() || buttons_.HasCell(&record, item)) DrawItemButtons(dc, record, item, cell);
        model_.GetCaption(record, item, captionBuffer_);
        cell.text = BytesToUtf8(captionBuffer_);
        // The trailing space keeps right-aligned text one space's width from the cell's right
        // edge.
        if (cell.alignment == CellAlignment::Right && !cell.text.empty()) cell.text += ' ';
        const CellStyle style = model_.GetCellStyle(record, item);
        cell.bold = style.bold;
        model_.GetBadgeText(record, item, cell.badge);
        if (selected) cell.textColor = selectedText;
        else cell.textColor = style.textColor != kDefaultCellColor ? style.textColor : colors.Text();
        paintManager_->DrawCell(dc, cell);
        // Buttons are drawn over the finished cell, then buttonPaints_ is emptied so the next cell
        // starts with none.
        for (const ItemButtonPaint& button : buttonPaints_) paintManager_->DrawItemButton(dc, cell, button);
        buttonPaints_.clear();
    }
    // The focus frame is drawn only while the grid itself has focus.
    if (&record == model_.GetFocusedRecord() && focusedView) {
        DrawFrameRect(dc, ToWxRect(rowRect), colors.Standard().focusFrame);
    }
}

// Places the cell's buttons (the text gives them room) and notes where they
// are for the hit test; they are drawn after the text.
void CGrid::DrawItemButtons(wxDC& dc, ReportRecord& record, int item, ReportCellPaint& cell) {
    // Each button's state comes from mouse_, so hover and press show when drawn. PlaceCell is
    // called even with no buttons, so buttons_ receives this cell's current set.
    buttonPaints_.clear();
    for (const ItemButton& button : buttonBuffer_) {
        ItemButtonPaint paint;
        paint.button = button;
        paint.state = mouse_.GetButtonState(&record, item, button.id, button.enabled);
        buttonPaints_.push_back(std::move(paint));
    }
    if (!buttonPaints_.empty()) paintManager_->LayoutItemButtons(dc, cell, buttonPaints_);
    std::vector<PlacedItemButton> placed;
    for (const ItemButtonPaint& paint : buttonPaints_) {
        placed.push_back(
            {&record, item, paint.button.id, ToViewRect(paint.rect), paint.button.enabled, paint.button.caption});
    }
    buttons_.PlaceCell(&record, item, placed);
}

// Returns true when the drawn caption of button buttonId differs from caption; a button that was
// not placed counts as drawn with an empty caption. Returns false for a record with no row, no
// window, or a row outside the rows area. Inside an update bracket it returns true but leaves the
// repaint to EndUpdate.
bool CGrid::RefreshChangedButton(const ReportRecord& record, int item, int buttonId, const std::string& caption) {
    const int row = model_.GetRowIndex(&record);
    if (row < 0 || !GetHandle()) return false;
    const ViewRect rect = geometry_.RowRect(row);
    if (!rect.Intersects(geometry_.GetRowsRect())) return false;  // drawn when scrolled into view
    std::string drawn;
    for (const PlacedItemButton& button : buttons_.CellButtons(&record, item)) {
        if (button.id == buttonId) drawn = button.caption;
    }
    if (drawn == caption) return false;
    if (!IsUpdating()) RefreshRect(ToWxRect(rect), false);
    return true;
}

// Does nothing inside an update bracket or before the window exists; EndUpdate repaints at its
// end.
void CGrid::Invalidate() {
    if (!IsUpdating() && GetHandle()) Refresh(false);
}

// ---- Band, layout and the update bracket -----------------------------------------

void CGrid::SetBandHeight(int height) {
    // A negative height is treated as 0.
    bandHeight_ = std::max(0, height);
    RefreshLayout();
}

void CGrid::ShowBand(bool show) {
    bandShown_ = show;
    RefreshLayout();
}

wxRect CGrid::GetBandRect() const { return ToWxRect(geometry_.GetBandRect()); }

void CGrid::RefreshLayout() {
    AdjustLayout();
    Invalidate();
}

void CGrid::SetAutoSizeColumns(bool on) {
    autoSize_ = on;
    RefreshLayout();
}

// Rebuilds geometry_ from the font, the model and the client size. Row and header heights come
// from the text height of a capital and a descender letter; without a window that height stays 0.
void CGrid::SyncGeometry() {
    wxFont font = paintManager_->GetTextFont();
    int textWidth = 0, textHeight = 0;
    if (GetHandle()) GetTextExtent(wxASCII_STR("Ag"), &textWidth, &textHeight, nullptr, nullptr, &font);
    geometry_.SetRowHeight(ReportRowHeight(textHeight, kLogicalDpi));
    geometry_.SetHeaderHeight(ReportHeaderHeight(textHeight, kLogicalDpi));
    geometry_.SetBand(bandHeight_, bandShown_);
    const int headers = model_.AreHeaderRowsShown() ? static_cast<int>(model_.GetPinnedRecords(RecordPin::Header).size()) : 0;
    const int footers = model_.AreFooterRowsShown() ? static_cast<int>(model_.GetPinnedRecords(RecordPin::Footer).size()) : 0;
    geometry_.SetPinnedRows(headers, footers, model_.AreFooterRowsPinned());
    const wxSize client = GetHandle() ? GetClientSize() : wxSize(0, 0);

    const std::vector<const ReportColumn*> columns = model_.GetVisibleColumns();
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const ReportColumn* column : columns) widths.push_back(column->GetWidth());
    // Auto size fits the widths to the client width, with a 20-pixel (scaled) least width. It
    // writes the results back to the columns, casting away the const that the visible-column list
    // gives.
    if (autoSize_) {
        std::vector<bool> resizable;
        for (const ReportColumn* column : columns) resizable.push_back(column->IsAutoSize());
        widths = ReportViewGeometry::FitWidths(widths, resizable, client.x, ScaleForScreen(20));
        for (size_t i = 0; i < columns.size(); ++i) const_cast<ReportColumn*>(columns[i])->SetWidth(widths[i]);
    }
    geometry_.SetColumnWidths(std::move(widths));
    geometry_.SetRowCount(model_.GetRowCount());
    geometry_.SetClientSize(client.x, client.y);
    // geometry_ may change the model's top row to fit the new row count and page, and the model
    // takes back the value kept, so both agree.
    geometry_.SetTopRow(model_.GetTopRowIndex());
    model_.SetTopRowIndex(geometry_.GetTopRow());
    // With auto-sized columns everything fits, so the horizontal scroll is held at 0.
    geometry_.SetScrollX(autoSize_ ? 0 : geometry_.GetScrollX());
    buttons_.SyncRows(model_.GetRowsGeneration());
    mouse_.OnRowsChanged();
}

// Inside an update bracket this only notes that layout is due. Otherwise it rebuilds the geometry,
// sets the bars and tells the observer.
void CGrid::AdjustLayout() {
    if (IsUpdating()) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    ++layoutCount_;
    SyncGeometry();
    UpdateScrollBars();
    if (observer_) observer_->OnLayoutChanged();
}

void CGrid::Populate() {
    model_.Populate();
    RefreshLayout();
}

void CGrid::BeginUpdate() {
    ++updateDepth_;
    model_.BeginUpdate();
}

void CGrid::EndUpdate() {
    // An EndUpdate with no matching BeginUpdate is ignored. Each call closes one level of the
    // model's bracket; only the outermost lays out and repaints, whether or not layout was asked
    // for inside.
    if (updateDepth_ == 0) return;
    model_.EndUpdate();
    if (--updateDepth_ > 0) return;
    AdjustLayout();
    Invalidate();
}

void CGrid::OnSize(wxSizeEvent& event) {
    RefreshLayout();
    // The event is skipped on so other size handlers still run.
    event.Skip();
}

// ---- Scrolling ------------------------------------------------------------------------

void CGrid::InstallOutsideBar(int orientation, std::unique_ptr<OutsideScrollBar> bar) {
    static const wxEventTypeTag<wxScrollEvent> kBarEvents[] = {
        wxEVT_SCROLL_CHANGED,  wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,   wxEVT_SCROLL_PAGEDOWN,   wxEVT_SCROLL_THUMBTRACK,
        wxEVT_SCROLL_THUMBRELEASE};
    // Moves OnOutsideScroll from the old bar's window, if it still exists, to the new bar's
    // window. A null bar gives the orientation back to the window's own scroll bar.
    const int index = BarIndex(orientation);
    // The bar may have been destroyed first (siblings go in any order).
    if (wxWindow* old = outsideWindows_[index].get()) {
        for (const auto& type : kBarEvents) old->Unbind(type, &CGrid::OnOutsideScroll, this);
    }
    outsideBars_[index] = std::move(bar);
    outsideWindows_[index] = outsideBars_[index] ? outsideBars_[index]->GetWindow() : nullptr;
    if (wxWindow* window = outsideWindows_[index].get()) {
        for (const auto& type : kBarEvents) window->Bind(type, &CGrid::OnOutsideScroll, this);
    }
    // Skipped while the grid is being destroyed, since the destructor passes here for both
    // orientations.
    if (GetHandle() && !IsBeingDeleted()) UpdateScrollBars();
}

// The vertical bar counts rows, with the page as thumb. The horizontal bar counts pixels and stays
// at range 0 under auto size. With an outside bar, the own bar is zeroed and the outside bar gets
// the values, its page size equal to the thumb.
void CGrid::UpdateScrollBars() {
    if (!GetHandle()) return;
    const int rows = geometry_.GetRowCount();
    const int page = geometry_.GetPageRows();
    const bool vertical = rows > page;
    const bool horizontal = !autoSize_ && geometry_.GetMaxScrollX() > 0;
    struct Bar {
        int orientation, position, thumb, range;
    } const bars[] = {
        {wxVERTICAL, geometry_.GetTopRow(), page, vertical ? rows : 0},
        {wxHORIZONTAL, geometry_.GetScrollX(), geometry_.GetClientWidth(), horizontal ? geometry_.GetTotalWidth() : 0},
    };
    for (const Bar& bar : bars) {
        const int index = BarIndex(bar.orientation);
        if (const auto& outside = outsideBars_[index]; outside && outsideWindows_[index].get()) {
            SetOwnScrollbar(bar.orientation, 0, 0, 0);
            outside->SetScrollbar(bar.position, bar.thumb, bar.range, bar.thumb);
        } else {
            SetOwnScrollbar(bar.orientation, bar.position, bar.thumb, bar.range);
        }
    }
    if (barsHook_) barsHook_();
}

void CGrid::SetOwnScrollbar(int orientation, int position, int thumb, int range) {
    // Setting a bar, even to what it shows, has the toolkit lay the whole
    // top-level window out again and repaint what that touches: with rows
    // streaming in, that was every refresh of the grid. A bar the user moved
    // since reads back otherwise and is set again.
    OwnBarState& state = ownBars_[BarIndex(orientation)];
    const auto readBack = [&](int (&into)[3]) {
        into[0] = GetScrollPos(orientation);
        into[1] = GetScrollThumb(orientation);
        into[2] = GetScrollRange(orientation);
    };
    const int asked[3] = {position, thumb, range};
    int now[3];
    readBack(now);
    // For example, with {5, 30, 100} asked as last time, and the toolkit still reporting what it
    // reported then, the call is skipped.
    if (std::equal(asked, asked + 3, state.set) && std::equal(now, now + 3, state.read)) return;
    SetScrollbar(orientation, position, thumb, range);
    std::copy(asked, asked + 3, state.set);
    // Stores what the toolkit reports, which may differ from what was asked, so the next
    // comparison matches a bar nobody touched.
    readBack(state.read);
}

void CGrid::ScrollToRow(int topRow) {
    // The model gets the top row that geometry_ kept. An unchanged top row does nothing; otherwise
    // the placed buttons' rectangles are stale and are cleared.
    const int before = geometry_.GetTopRow();
    geometry_.SetTopRow(topRow);
    model_.SetTopRowIndex(geometry_.GetTopRow());
    if (geometry_.GetTopRow() == before) return;
    buttons_.Clear();
    UpdateScrollBars();
    Invalidate();
}

void CGrid::ScrollToX(int x) {
    const int before = geometry_.GetScrollX();
    geometry_.SetScrollX(autoSize_ ? 0 : x);
    if (geometry_.GetScrollX() == before) return;
    buttons_.Clear();
    UpdateScrollBars();
    Invalidate();
}

void CGrid::ScrollFromBar(int orientation, int position) {
    if (orientation == wxHORIZONTAL) ScrollToX(position);
    else ScrollToRow(position);
}

void CGrid::OnScrollWin(wxScrollWinEvent& event) {
    // Vertical positions are rows, where a line is one row. Horizontal positions are pixels, where
    // a line is 20 scaled pixels and a page is the client width less one line, at least 1; a
    // 500-pixel-wide client gives a 480-pixel page. Thumb events take the event's own position.
    const int orientation = event.GetOrientation();
    const bool vertical = orientation == wxVERTICAL;
    const int current = vertical ? geometry_.GetTopRow() : geometry_.GetScrollX();
    const int line = vertical ? 1 : ScaleForScreen(20);
    const int page = vertical ? geometry_.GetPageRows() : std::max(1, geometry_.GetClientWidth() - line);
    const wxEventType type = event.GetEventType();
    int position = current;
    if (type == wxEVT_SCROLLWIN_TOP) position = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM) position = vertical ? geometry_.GetMaxTopRow() : geometry_.GetMaxScrollX();
    else if (type == wxEVT_SCROLLWIN_LINEUP) position = current - line;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN) position = current + line;
    else if (type == wxEVT_SCROLLWIN_PAGEUP) position = current - page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN) position = current + page;
    else position = event.GetPosition();
    ScrollFromBar(orientation, position);
}

void CGrid::OnOutsideScroll(wxScrollEvent& event) {
    for (int orientation : {wxVERTICAL, wxHORIZONTAL}) {
        const int index = BarIndex(orientation);
        const auto& bar = outsideBars_[index];
        // The sending window tells which bar moved, and that bar's thumb position is read rather
        // than the event's.
        if (bar && outsideWindows_[index].get() == event.GetEventObject()) ScrollFromBar(orientation, bar->GetThumbPosition());
    }
}

void CGrid::OnMouseWheel(wxMouseEvent& event) {
    if (pointerTip_) pointerTip_->Hide();
    // steps counts whole notches: a rotation of 240 with delta 120 gives 2, and with 3 lines per
    // action the top row moves up 6 rows. A rotation under one delta moves nothing, and a zero
    // delta returns before the division.
    if (event.GetWheelDelta() <= 0) return;
    const int steps = event.GetWheelRotation() / event.GetWheelDelta();
    const int lines = std::max(1, event.GetLinesPerAction());
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) ScrollToX(geometry_.GetScrollX() + steps * lines * ScaleForScreen(20));
    else ScrollToRow(geometry_.GetTopRow() - steps * lines);
}

// ---- Mouse --------------------------------------------------------------------------------

ReportHitContext CGrid::HitContext() const {
    // Hit testing uses the same tree indent and cell padding as painting, plus a 4-pixel (scaled)
    // grip at column edges for sizing.
    ReportHitContext context{geometry_, model_, &buttons_};
    context.treeIndent = paintManager_->GetTreeIndent();
    context.cellPadding = ReportCellPadding(kLogicalDpi);
    context.edgeGrip = ScaleForScreen(4);
    return context;
}

ReportHitInfo CGrid::HitTestPoint(int x, int y) const { return HitTestReport(HitContext(), x, y); }

void CGrid::OnMouse(wxMouseEvent& event) {
    // Each event goes through mouse_, whose result this grid applies. Only leaving the window is
    // skipped on to other handlers.
    const ReportHitContext context = HitContext();
    const int x = event.GetX(), y = event.GetY();
    const bool shift = event.ShiftDown(), ctrl = event.ControlDown();
    mouse_.SetMinColumnWidth(ScaleForScreen(20));
    const wxEventType type = event.GetEventType();
    // A press puts the tip away; it comes again for the next tip the pointer rests on.
    if (pointerTip_ && (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DOWN))
        pointerTip_->Hide();
    if (type == wxEVT_LEFT_DOWN) ApplyMouseResult(mouse_.LeftDown(context, x, y, shift, ctrl));
    else if (type == wxEVT_LEFT_DCLICK) ApplyMouseResult(mouse_.LeftDouble(context, x, y, shift, ctrl));
    else if (type == wxEVT_LEFT_UP) ApplyMouseResult(mouse_.LeftUp(context, x, y, shift, ctrl));
    else if (type == wxEVT_RIGHT_DOWN) ApplyMouseResult(mouse_.RightDown(context, x, y));
    else if (type == wxEVT_RIGHT_UP) ApplyMouseResult(mouse_.RightUp(context, x, y));
    else if (type == wxEVT_MOTION) {
        ApplyMouseResult(mouse_.Motion(context, x, y));
        ShowToolTipAt(x, y);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        ApplyMouseResult(mouse_.Leave());
        ShowToolTipAt(-1, -1);
    }
    event.Skip(type == wxEVT_LEAVE_WINDOW);
}

void CGrid::OnCaptureLost(wxMouseCaptureLostEvent&) { ApplyMouseResult(mouse_.CaptureLost()); }

void CGrid::ReleaseMouseCapture() {
    if (HasCapture()) ReleaseMouse();
}

void CGrid::ApplyMouseResult(const ReportMouseResult& result) {
    // Applies focus, capture and cursor first, then at most one layout step. A sort change
    // repopulates, which also lays out; a row or column change lays out and repaints; otherwise a
    // plain repaint. The cursor is reset to the default unless a column edge is being sized.
    if (result.focusView && !HasFocus()) SetFocus();
    if (result.captureMouse && !HasCapture()) CaptureMouse();
    if (result.releaseMouse) ReleaseMouseCapture();
    SetCursor(result.cursor == ReportCursor::SizeColumn ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
    if (result.sortChanged) {
        Populate();
    } else if (result.rowsChanged || result.columnsChanged) {
        RefreshLayout();
    } else if (result.repaint) {
        Invalidate();
    }
    for (const ReportNotice& notice : result.notices) {
        // The last right-click is kept for GetClickedItemCaption.
        if (notice.code == GridNotifyCode::RightClick) lastRightClick_ = notice;
        SendNotice(notice);
    }
}

void CGrid::SendNotice(const ReportNotice& notice) {
    GridNotifyEvent event(wxEVT_GRID_NOTIFY, GetId());
    event.code = notice.code;
    event.row = notice.row;
    event.column = notice.column;
    event.item = notice.item;
    event.itemControlId = notice.itemControlId;
    event.position = wxPoint(notice.x, notice.y);
    event.SetEventObject(this);
    SendToHandler(GetNotifyOwner(), event);
}

ReportToolTip CGrid::FindToolTip(int x, int y) const {
    const ReportHitContext context = HitContext();
    return FindReportToolTip(context, HitTestReport(context, x, y), x, y);
}

// The pointer's tip, changed as the pointer moves from one tip's rectangle
// to another's.
void CGrid::ShowToolTipAt(int x, int y) {
    ReportToolTip tip = FindToolTip(x, y);
    if (tip == shownTip_) return;
    shownTip_ = std::move(tip);
    // An empty tip text clears the tooltip; any other text is wrapped before it is shown.
    if (pointerTip_)
        pointerTip_->SetText(shownTip_.text.empty() ? std::string() : WrapToolTipText(BytesToUtf8(shownTip_.text)));
}

bool CGrid::GetClickedItemCaption(wxString& text) const {
    std::string caption;
    // Uses the notice of the last right-click that ApplyMouseResult kept.
    if (!velmora::ui::GetClickedItemCaption(model_, lastRightClick_, caption)) return false;
    text = wxString::FromUTF8(BytesToUtf8(caption));
    return true;
}

bool CGrid::CopySelection() { return CopyTextToClipboard(FormatSelectedRowsText(model_), this); }

void CGrid::OnFocus(wxFocusEvent& event) {
    // Selection colours and the focus frame depend on focus, so both focus gain and focus loss
    // repaint.
    Invalidate();
    event.Skip();
}

// ---- Keys ------------------------------------------------------------------------------

void CGrid::NotifySelectionChanged() {
    ReportNotice notice;
    notice.code = GridNotifyCode::SelectionChanged;
    // The focused record stands for the selection in the notice.
    notice.row = model_.GetFocusedRecord();
    SendNotice(notice);
}

// Main keys and their numeric-pad twins map to the same view key; any other key code gives none.
std::optional<ReportViewKey> ReportViewKeyOf(int keyCode) {
    switch (keyCode) {
        case WXK_UP: case WXK_NUMPAD_UP: return ReportViewKey::Up;
        case WXK_DOWN: case WXK_NUMPAD_DOWN: return ReportViewKey::Down;
        case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return ReportViewKey::PageUp;
        case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return ReportViewKey::PageDown;
        case WXK_HOME: case WXK_NUMPAD_HOME: return ReportViewKey::Home;
        case WXK_END: case WXK_NUMPAD_END: return ReportViewKey::End;
        case WXK_LEFT: case WXK_NUMPAD_LEFT: return ReportViewKey::Left;
        case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return ReportViewKey::Right;
        case WXK_SPACE: return ReportViewKey::Space;
        default: return std::nullopt;
    }
}

bool CGrid::HandleKey(int keyCode, bool shift, bool ctrl) {
    // Delete, and Ctrl+F without Shift, become commands to the notify owner. Navigation keys go to
    // navigator_: a change to the rows needs a full layout, while any other handled key needs only
    // the bars updated. Returning false leaves the key unhandled.
    if (keyCode == WXK_DELETE || keyCode == WXK_NUMPAD_DELETE) {
        SendCommandToHandler(GetNotifyOwner(), cmd::RemoveSelected);
        return true;
    }
    if (ctrl && !shift && (keyCode == 'F' || keyCode == 'f')) {
        SendCommandToHandler(GetNotifyOwner(), cmd::Find);
        return true;
    }
    const std::optional<ReportViewKey> key = ReportViewKeyOf(keyCode);
    if (!key) return false;
    const ReportKeyResult result = navigator_.Apply(model_, geometry_, *key, shift, ctrl);
    if (!result.handled) return false;
    if (result.rowsChanged) AdjustLayout();
    else UpdateScrollBars();
    Invalidate();
    if (result.selectionChanged) NotifySelectionChanged();
    return true;
}

void CGrid::OnKeyDown(wxKeyEvent& event) {
    if (pointerTip_) pointerTip_->Hide();
    // Unhandled keys are skipped so other handlers can still use them.
    if (!HandleKey(event.GetKeyCode(), event.ShiftDown(), event.ControlDown())) event.Skip();
}

}  // namespace velmora::ui
