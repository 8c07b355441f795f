#pragma once
// The two owner-drawn buttons of the filtering controls, both on the
// program's push button: the filter strip's button (the facet buttons, the
// menu button, the advanced-find button and the count chip), which draws an
// optional picture, its caption with an ellipsis, an optional drop arrow and,
// while its facet is active, a clear area that asks the parent to clear the
// facet; and the rounded chip of the value picker. Their measures and colours
// come from grid/core/filter_button_*.
#include <wx/image.h>

#include <string>
#include <string_view>

#include "grid/core/filter_button_colors.h"
#include "grid/core/filter_button_layout.h"
#include "widgets/themed_button.h"

namespace velmora::ui {

// Picture resources of the strip button, light and dark.
inline constexpr int kDropArrowLightPng = 2016;
inline constexpr int kDropArrowDarkPng = 2017;
inline constexpr int kClearLightPng = 2018;
inline constexpr int kClearDarkPng = 2019;

// An image with the resource id it was loaded from (0 = none).
struct HeldImage {
    wxImage image;
    int id = 0;
};

// Loads the PNG resource `id` into `held` unless it already holds it. An id
// of 0, or one whose resource is missing or unreadable, leaves it empty.
void LoadPngImage(HeldImage& held, int id);

// Draws `image` in `rect`, shrunk to it in each direction apart and centred in
// the room left over. Nothing for an invalid image.
void DrawImageCentered(wxDC& dc, const wxRect& rect, const wxImage& image);

// The named colours of the current theme's report palette.
StyleColorLookup FilterStyleColors();

// Gives a strip button its flat look (no focus rectangle) and its tooltip.
void SetupFilterButton(CThemedButton* button, std::string_view tooltip);

class CFilterStripButton : public CThemedButton {
public:
    CFilterStripButton() = default;
    CFilterStripButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // The facet holds a value: the clear area is shown and hit-tested.
    bool IsActive() const { return active_; }
    void SetActive(bool active);
    bool HasDropArrow() const { return dropArrow_; }
    void SetDropArrow(bool shown);
    // PNG ids of the picture at the left for the light and the dark theme (0 = none).
    void SetIconIds(int lightId, int darkId);
    // A menu icon drawn at the caption's start in its own size, found as
    // "png/<id>.png" (light) and "png/<id>-dark.png" (dark); 0 for none.
    void SetKitIcon(int id);

    // Ends a press in the clear area and forgets the mouse tracking.
    void ResetClearPress();
    bool IsPressingClear() const { return pressingClear_; }

    // The shape the measures read, the caption measured in the button's font.
    FilterButtonShape GetShape(std::string_view caption) const;
    bool HitClearArea(const wxPoint& point) const;

    void DrawTo(wxDC& dc) const override;

private:
    void BindHandlers();
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void NotifyParent();
    // The pictures for the current theme, loaded when the theme changed.
    void LoadPictures() const;
    const wxImage& KitIcon() const;

    bool active_ = false;
    bool dropArrow_ = true;
    bool pressingClear_ = false;
    bool tracking_ = false;  // the pointer is over the button since its last leave
    bool handCursor_ = false;
    int lightIconId_ = 0;
    int darkIconId_ = 0;
    int kitIconId_ = 0;
    mutable HeldImage icon_;
    mutable HeldImage arrow_;
    mutable HeldImage clear_;
    mutable wxImage kitIconLight_;
    mutable wxImage kitIconDark_;
};

// Width the button needs for its caption and slots; 0 for null or a button
// without a window.
int MeasureFilterButton(const CFilterStripButton* button);
// Whether `caption` is wider than the button's caption area; never for null
// or a button without a window.
bool MeasureCaptionFit(const CFilterStripButton* button, std::string_view caption);

// The value picker's chip: a rounded rectangle in colours mixed from the
// theme's, its caption centred.
class CFilterChipButton : public CThemedButton {
public:
    using CThemedButton::CThemedButton;

    FilterButtonColors GetColors() const;
    void DrawTo(wxDC& dc) const override;
};

}  // namespace velmora::ui
