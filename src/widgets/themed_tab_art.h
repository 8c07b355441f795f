#pragma once
// The tab strips of the program: every tab control is a wxAuiNotebook with
// fixed tabs (no close buttons, moving or splitting) drawn by CThemedTabArt in
// the theme's tab colours. Tabs sit on top or at the bottom of the pages.
#include <wx/aui/auibook.h>
#include <wx/aui/tabart.h>

#include <memory>

#include "widgets/core/themed_palettes.h"

namespace velmora::ui {

class CThemedTabArt : public wxAuiGenericTabArt {
public:
    CThemedTabArt();

    // The notebook clones its art for every tab strip; the clones share the
    // colour set and the DPI with their original.
    wxAuiTabArt* Clone() override;

    const TabColorSet& GetColorSet() const { return shared_->colors; }
    void SetColorSet(const TabColorSet& colors) { shared_->colors = colors; }
    // The DPI that the 96-DPI measures are scaled by (kLogicalDpi at run time).
    void SetDpi(int dpiX, int dpiY);
    bool TabsAtBottom() const { return (m_flags & wxAUI_NB_BOTTOM) != 0; }

    // The strip: the normal-tab colour, and a border line along its page side.
    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    // One tab: the state fill, the accent bar on a selected tab's page side,
    // a separator at an unselected tab's right edge, then icon and caption.
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                 int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect,
                 int* xExtent) override;
    void DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption,
                      const wxBitmapBundle& bitmap, bool active, int closeButtonState,
                      int* xExtent) override;
    int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages,
                           const wxSize& requiredBitmapSize) override;
    int GetIndentSize() override;

    // The rectangle a tab covers in a strip of the given height, starting at x.
    wxRect TabRect(int x, int width, int stripHeight) const;

private:
    struct Shared {
        TabColorSet colors;
        int dpiX;
        int dpiY;
    };

    int ScaleX(int value) const;
    int ScaleY(int value) const;
    int BorderThickness() const { return ScaleY(1); }

    std::shared_ptr<Shared> shared_;
};

// Makes `notebook` a themed tab control: installs a CThemedTabArt unless it
// has one already (the notebook owns it), fixes its tabs (no close, move or
// split), and fills the art's colour set for Light (0) or Dark (2); any other
// theme value leaves the colour set as it is. Nothing for null.
void InstallThemedTabPaintManager(wxAuiNotebook* notebook);

}  // namespace velmora::ui
