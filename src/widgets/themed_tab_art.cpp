/*
 * Implements a flat wxAuiNotebook tab art in the theme's tab colours. The strip gets a border line
 * on its page side. Tabs are filled by active and hover state, the active tab gets an accent bar
 * on the page side, and the other tabs get a separator on their right edge. Colours and DPI live
 * in the Shared record reached through shared_. InstallThemedTabPaintManager puts the art on a
 * notebook, clears its behaviour styles, pushes the notebook's font into the art and applies the
 * current theme's colours.
 */
#include "widgets/themed_tab_art.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

// Measures at 96 DPI.
constexpr int kAccentThickness = 2;
// Keeps the separator line off the tab's top and bottom edges.
constexpr int kSeparatorInset = 2;
// Around the caption inside a tab (left, top, right, bottom).
constexpr int kCaptionPadLeft = 4, kCaptionPadTop = 2, kCaptionPadRight = 4, kCaptionPadBottom = 2;
// The tab's own margin (left, top, right, bottom).
constexpr int kTabMarginLeft = 2, kTabMarginTop = 2, kTabMarginRight = 4, kTabMarginBottom = 2;
// Free space at the strip's ends.
constexpr int kStripMarginLeft = 6;
// The gap between bitmap and caption; it is used both when measuring and when drawing, so the two
// agree.
constexpr int kIconGap = 3;

// The styles a themed notebook keeps: where its tabs are. Everything else
// (close buttons, moving, splitting, scroll and list buttons) is switched off.
constexpr long kKeptNotebookStyles = wxAUI_NB_TOP | wxAUI_NB_BOTTOM;
constexpr long kNotebookBehaviourStyles =
    wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_TAB_FIXED_WIDTH |
    wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_BUTTON |
    wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_CLOSE_ON_ALL_TABS | wxAUI_NB_MIDDLE_CLICK_CLOSE;

}  // namespace

// Starts with light colours at the logical DPI until the theme and DPI are applied. The base
// class's selected and measuring fonts are made equal to the normal one, so all tabs measure
// alike.
CThemedTabArt::CThemedTabArt()
    : shared_(std::make_shared<Shared>(Shared{LightTabColorSet(), kLogicalDpi, kLogicalDpi})) {
    // Every tab shows its caption in the same font; the state is in the colours.
    m_selectedFont = m_normalFont;
    m_measuringFont = m_normalFont;
}

// Returns a new copy allocated with new, for the caller to own.
wxAuiTabArt* CThemedTabArt::Clone() { return new CThemedTabArt(*this); }

// Writes into the Shared record, so ScaleX and ScaleY read the new DPI on the next draw or
// measure.
void CThemedTabArt::SetDpi(int dpiX, int dpiY) {
    shared_->dpiX = dpiX;
    shared_->dpiY = dpiY;
}

int CThemedTabArt::ScaleX(int value) const { return ScaleByDpi(value, shared_->dpiX); }
int CThemedTabArt::ScaleY(int value) const { return ScaleByDpi(value, shared_->dpiY); }

// The free space before the first tab.
int CThemedTabArt::GetIndentSize() { return ScaleX(kStripMarginLeft); }

// Example: with a strip 30 high and a border of 1, top tabs get y 0 and height 29, and bottom tabs
// get y 1 and height 29.
wxRect CThemedTabArt::TabRect(int x, int width, int stripHeight) const {
    // The tab leaves the strip's border line free on its page side.
    const int border = BorderThickness();
    return wxRect(x, TabsAtBottom() ? border : 0, width, std::max(stripHeight - border, 0));
}

// Draws from (0, 0) with only rect's size. The border line goes at the bottom for top tabs and at
// the top for bottom tabs, facing the page.
void CThemedTabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
    const TabColorSet& colors = shared_->colors;
    const wxRect strip(0, 0, rect.width, rect.height);
    FillSolidRect(dc, strip, colors.normal);
    const int border = BorderThickness();
    const int y = TabsAtBottom() ? strip.y : strip.GetBottom() - border + 1;
    FillSolidRect(dc, wxRect(strip.x, y, strip.width, border), colors.border);
}

void CThemedTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page,
                            const wxRect& inRect, int closeButtonState, wxRect* outTabRect,
                            wxRect*, int* xExtent) {
    const TabColorSet& colors = shared_->colors;
    int extent = 0;
    // The tab width comes from the same measuring as GetTabSize, cut to the room the notebook
    // offers.
    const wxSize size = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active,
                                   closeButtonState, &extent);
    const wxRect tab = TabRect(inRect.x, std::min(size.x, inRect.width), inRect.height);
    if (outTabRect) *outTabRect = tab;
    if (xExtent) *xExtent = extent;
    // The outputs are set before this return, so the notebook still gets the rectangle and extent
    // of an empty tab.
    if (tab.IsEmpty()) return;

    COLORREF fill = colors.normal;
    COLORREF text = colors.textNormal;
    // Active with hover takes the selected hot fill; hover alone changes only an inactive tab's
    // colours.
    if (page.active && page.hover) fill = colors.selectedHot, text = colors.textSelected;
    else if (page.active) fill = colors.selected, text = colors.textSelected;
    else if (page.hover) fill = colors.hot, text = colors.textHot;
    FillSolidRect(dc, tab, fill);

    if (page.active) {
        const int thickness = ScaleY(kAccentThickness);
        const int y = TabsAtBottom() ? tab.y : tab.GetBottom() - thickness + 1;
        FillSolidRect(dc, wxRect(tab.x, y, tab.width, thickness), colors.accent);
    } else {
        const int width = ScaleX(1);
        const int inset = ScaleY(kSeparatorInset);
        FillSolidRect(dc, wxRect(tab.GetRight() - width + 1, tab.y + inset, width, tab.height - 2 * inset),
                 colors.separator);
    }

    // Clipping keeps a long caption or bitmap inside the tab.
    dc.SetClippingRegion(tab);
    int x = tab.x + ScaleX(kTabMarginLeft + kCaptionPadLeft);
    if (page.bitmap.IsOk()) {
        const wxBitmap bitmap = page.bitmap.GetBitmapFor(wnd);
        dc.DrawBitmap(bitmap, x, tab.y + (tab.height - bitmap.GetLogicalHeight()) / 2, true);
        x += bitmap.GetLogicalWidth() + ScaleX(kIconGap);
    }
    dc.SetFont(m_normalFont);
    // The room runs from x to the right margin, and Ellipsize shortens a wider caption with a
    // trailing ellipsis. Example: if ScaleX leaves values unchanged, a tab spanning x 0 to 99 with
    // the caption starting at 6 leaves 100 - 8 - 6 = 86 pixels.
    const int room = tab.GetRight() + 1 - ScaleX(kTabMarginRight + kCaptionPadRight) - x;
    const wxString caption = wxControl::Ellipsize(page.caption, dc, wxELLIPSIZE_END, std::max(room, 0));
    // An empty caption is measured with sample text so centring still uses a line height.
    const int textHeight = dc.GetTextExtent(caption.empty() ? wxString("Xj") : caption).y;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToWxColour(text));
    dc.DrawText(caption, x, tab.y + (tab.height - textHeight) / 2);
    dc.DestroyClippingRegion();
}

void CThemedTabArt::DrawBorder(wxDC& dc, wxWindow*, const wxRect& rect) {
    DrawFrameRect(dc, rect, shared_->colors.border);
}

wxSize CThemedTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption,
                                 const wxBitmapBundle& bitmap, bool, int, int* xExtent) {
    dc.SetFont(m_measuringFont);
    wxCoord textWidth = 0, textHeight = 0;
    dc.GetTextExtent(caption, &textWidth, nullptr);
    // The height comes from a fixed sample with tall and descending letters, so every caption
    // gives the same tab height.
    dc.GetTextExtent(wxT("ABCDEFXj"), nullptr, &textHeight);
    wxSize content(textWidth, textHeight);
    if (bitmap.IsOk()) {
        const wxSize bitmapSize = bitmap.GetPreferredLogicalSizeFor(wnd);
        content.x += bitmapSize.x + ScaleX(kIconGap);
        content.y = std::max(content.y, bitmapSize.y);
    }
    // Example with unscaled values: a 50 by 15 caption without a bitmap gives 50 + 14 = 64 by 15 +
    // 8 = 23.
    const wxSize size(
        content.x + ScaleX(kTabMarginLeft + kCaptionPadLeft + kCaptionPadRight + kTabMarginRight),
        content.y + ScaleY(kTabMarginTop + kCaptionPadTop + kCaptionPadBottom + kTabMarginBottom));
    if (xExtent) *xExtent = size.x;
    return size;
}

int CThemedTabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages,
                                      const wxSize& requiredBitmapSize) {
    wxClientDC dc(wnd);
    int height = 0;
    // The strip height is the tallest tab; with no pages it is only the border.
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        wxBitmapBundle bitmap = pages.Item(i).bitmap;
        // A required bitmap size replaces the page's bitmap with a blank one of that size for
        // measuring.
        if (requiredBitmapSize.IsFullySpecified())
            bitmap = wxBitmapBundle(wxBitmap(requiredBitmapSize.x, requiredBitmapSize.y));
        int extent = 0;
        height = std::max(height, GetTabSize(dc, wnd, wxT("ABCDEFGHIj"), bitmap, true,
                                             wxAUI_BUTTON_STATE_HIDDEN, &extent).y);
    }
    // The border is added because TabRect leaves it free below or above the tabs.
    return height + BorderThickness();
}

void InstallThemedTabPaintManager(wxAuiNotebook* notebook) {
    if (!notebook) return;
    auto* art = dynamic_cast<CThemedTabArt*>(notebook->GetArtProvider());
    // Only art that is not already themed is replaced; existing themed art is reused and updated
    // in place.
    if (!art) {
        art = new CThemedTabArt;
        notebook->SetArtProvider(art);
    }
    const long style = notebook->GetWindowStyleFlag();
    // Example: a style with wxAUI_NB_BOTTOM and wxAUI_NB_CLOSE_BUTTON keeps the bottom placement
    // and loses the close button. A style with neither wxAUI_NB_TOP nor wxAUI_NB_BOTTOM gets
    // wxAUI_NB_TOP.
    const long fixed = (style & ~kNotebookBehaviourStyles) |
                       ((style & kKeptNotebookStyles) ? 0 : wxAUI_NB_TOP);
    if (fixed != style) notebook->SetWindowStyleFlag(fixed);
    // Through the notebook, so that every strip's art takes the fonts and
    // the strips are laid out again.
    notebook->SetNormalFont(notebook->GetFont());
    notebook->SetSelectedFont(notebook->GetFont());
    notebook->SetMeasuringFont(notebook->GetFont());
    // A theme without a tab colour set leaves the art's current colours.
    if (const auto colors = TabColorSetFor(GetTheme())) art->SetColorSet(*colors);
    notebook->Refresh();
}

}  // namespace velmora::ui
