#pragma once
// Tooltips. Plain controls use wxToolTip (GTK fixes its look); controls that
// draw their own tips keep a ToolTipContext with their look and layout.
#include <wx/font.h>
#include <wx/window.h>

#include <string_view>

namespace velmora::ui {

// How a control that draws its own tips lays them out.
struct ToolTipContext {
    bool themed = false;      // flat tips in the theme's colours
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    int maxTipWidth = 0;      // pixels; 0 means no limit
    wxFont font;              // the control's font when not valid
};

inline constexpr int kThemedToolTipMargin = 2;
inline constexpr int kThemedToolTipMaxWidth = 420;

// Gives `context` the themed look: margins of 2 pixels on all sides, tips at
// most 420 pixels wide and, when given, `font`. Nothing for a null context.
void SetupToolTipContext(ToolTipContext* context, const wxFont* font);

// Sets the tooltip of a plain control; the text (UTF-8) goes through
// WrapToolTipText first. An empty text removes the tooltip. A press of a
// mouse button on the control hides its tip before the control acts on the
// press (HoldBackToolTip), so that no tip lies over the menu or dialog the
// press opens; the tip comes back once the pointer leaves or enters the
// control with no menu or modal dialog up.
void SetThemedToolTip(wxWindow* window, std::string_view text);

// Hides the tip of `window` now, shown or about to show, and keeps it away
// until ReleaseToolTip.
void HoldBackToolTip(wxWindow* window);
// Lets the tip of `window` show again after HoldBackToolTip.
void ReleaseToolTip(wxWindow* window);

}  // namespace velmora::ui
