/*
 * Draws the filter strip's buttons and handles the clear area. Shared helpers load PNG resources
 * by id and draw images centred, scaled to the place they are given. CFilterStripButton turns its
 * state (active, drop arrow, icon ids, kit icon) into a FilterButtonShape and lays it out with
 * LayoutFilterButton. It then paints the fill, arrow, clear mark, icon and caption. A press and
 * release on the clear area, or Delete while active, sends WM_FILTER_CHILD_NOTIFY to the parent.
 * CFilterChipButton paints a rounded chip over its parent's background.
 */
#include "grid/filter_button.h"
#include "grid/wx_view_rect.h"

#include <wx/dcclient.h>

#include "grid/core/grid_commands.h"
#include "platform/resources.h"
#include "widgets/vmsg.h"
#include "widgets/core/theme.h"
#include "widgets/paint_helpers.h"
#include "widgets/resource_images.h"
#include "widgets/themed_tooltip.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

bool IsDark() { return GetTheme() == ThemeId::Dark; }

int CaptionWidth(const wxWindow& window, std::string_view caption) {
    // An empty caption measures 0 without asking the toolkit.
    if (caption.empty()) return 0;
    return window.GetTextExtent(wxString::FromUTF8(caption.data(), caption.size())).x;
}

void DrawCaption(wxDC& dc, const wxWindow& window, const wxRect& area, COLORREF color, int alignment) {
    const wxString label = window.GetLabel();
    // Nothing is drawn for an empty label or an area without width.
    if (label.empty() || area.width <= 0) return;
    dc.SetFont(window.GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToWxColour(color));
    // Shown as it is: an ampersand is no mnemonic here.
    const wxString text = wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, area.width, wxELLIPSIZE_FLAGS_NONE);
    // The label, cut with an ellipsis to the area's width, is drawn vertically centred.
    dc.DrawLabel(text, area, alignment | wxALIGN_CENTER_VERTICAL);
}

}  // namespace

void LoadPngImage(HeldImage& held, int id) {
    // A loaded image with the same id is kept, so repeated paints do not reload it.
    if (held.image.IsOk() && held.id == id) return;
    held.image = wxImage();
    // The image and id are reset before loading, so id 0 or a failed load leaves an empty image
    // with id 0. The next call then tries again.
    held.id = 0;
    if (id == 0) return;
    held.image = LoadResourceImage(PngResourceName(id));
    if (held.image.IsOk()) held.id = id;
}

void DrawImageCentered(wxDC& dc, const wxRect& rect, const wxImage& image) {
    if (!image.IsOk()) return;
    const ViewRect place = CenteredImageRect(ToViewRect(rect), image.GetWidth(), image.GetHeight());
    if (place.IsEmpty()) return;
    // When the place differs from the image's size, the image is scaled to the place; otherwise it
    // is drawn as it is.
    const bool shrunk = place.width != image.GetWidth() || place.height != image.GetHeight();
    const wxBitmap bitmap(shrunk ? image.Scale(place.width, place.height, wxIMAGE_QUALITY_HIGH) : image);
    // The last argument draws the bitmap with its mask.
    dc.DrawBitmap(bitmap, place.x, place.y, true);
}

StyleColorLookup FilterStyleColors() { return ReportStyleColors(GetTheme()); }

void SetupFilterButton(CThemedButton* button, std::string_view tooltip) {
    if (button == nullptr) return;
    ThemedButtonPalette palette = button->GetPalette();
    // Only the focus mark is turned off; the rest of the button's palette stays.
    palette.showsFocus = false;
    button->SetPalette(palette);
    SetThemedToolTip(button, tooltip);
}

// ---- CFilterStripButton ------------------------------------------------------

CFilterStripButton::CFilterStripButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                       const wxSize& size, long style) {
    Create(parent, id, label, pos, size, style);
}

bool CFilterStripButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                const wxSize& size, long style) {
    // Handlers are bound only once the window exists; a failed Create binds nothing.
    if (!CThemedButton::Create(parent, id, label, pos, size, style, wxASCII_STR("filterStripButton"))) return false;
    BindHandlers();
    return true;
}

void CFilterStripButton::BindHandlers() {
    // Bound after the push button's own handlers, so these run first and pass
    // on what they leave alone.
    Bind(wxEVT_LEFT_DOWN, &CFilterStripButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CFilterStripButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CFilterStripButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CFilterStripButton::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CFilterStripButton::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFilterStripButton::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CFilterStripButton::OnKeyDown, this);
}

void CFilterStripButton::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // The hand cursor is shown only over an active button's clear area (OnMotion), so it goes when
    // the button turns inactive.
    if (!active_ && handCursor_) {
        SetCursor(wxNullCursor);
        handCursor_ = false;
    }
    Refresh();
}

void CFilterStripButton::SetDropArrow(bool shown) {
    if (dropArrow_ == shown) return;
    dropArrow_ = shown;
    Refresh();
}

void CFilterStripButton::SetIconIds(int lightId, int darkId) {
    lightIconId_ = lightId;
    darkIconId_ = darkId;
    Refresh();
}

void CFilterStripButton::SetKitIcon(int id) {
    kitIconId_ = id;
    kitIconLight_ = kitIconDark_ = wxImage();
    // The light and dark variants come from "png/<id>.png" and "png/<id>-dark.png"; id 0 leaves
    // both empty.
    if (id != 0) {
        const std::string name = "png/" + std::to_string(id);
        kitIconLight_ = LoadResourceImage(name + ".png");
        kitIconDark_ = LoadResourceImage(name + "-dark.png");
    }
    Refresh();
}

const wxImage& CFilterStripButton::KitIcon() const {
    // The dark variant is used in the dark theme only if it loaded; otherwise the light one is
    // used, which may be empty too.
    return IsDark() && kitIconDark_.IsOk() ? kitIconDark_ : kitIconLight_;
}

void CFilterStripButton::ResetClearPress() {
    // Capture is released only when this button took it for a clear press.
    if (pressingClear_ && HasCapture()) ReleaseMouse();
    pressingClear_ = false;
    tracking_ = false;
}

void CFilterStripButton::LoadPictures() const {
    const bool dark = IsDark();
    // The pictures follow the current theme on each call; LoadPngImage reloads one only when its
    // id changes.
    LoadPngImage(icon_, dark ? darkIconId_ : lightIconId_);
    LoadPngImage(arrow_, dark ? kDropArrowDarkPng : kDropArrowLightPng);
    LoadPngImage(clear_, dark ? kClearDarkPng : kClearLightPng);
}

FilterButtonShape CFilterStripButton::GetShape(std::string_view caption) const {
    LoadPictures();
    FilterButtonShape shape;
    shape.hasWindow = GetHandle() != nullptr;
    // Without a native window nothing is measured, and the caption width stays 0.
    shape.captionWidth = shape.hasWindow ? CaptionWidth(*this, caption) : 0;
    shape.hasIcon = icon_.image.IsOk();
    shape.active = active_;
    shape.dropArrow = dropArrow_;
    const wxImage& kit = KitIcon();
    // hasKitIcon follows the id even when the images failed to load; the width and height are then
    // 0.
    shape.hasKitIcon = kitIconId_ != 0;
    shape.kitIconWidth = kit.IsOk() ? kit.GetWidth() : 0;
    shape.kitIconHeight = kit.IsOk() ? kit.GetHeight() : 0;
    return shape;
}

bool CFilterStripButton::HitClearArea(const wxPoint& point) const {
    if (!GetHandle()) return false;
    // Only the active flag is set for the hit test; the rest of the shape keeps its defaults.
    FilterButtonShape shape;
    shape.active = active_;
    return velmora::ui::HitClearArea(shape, ToViewRect(wxRect(GetClientSize())), point.x, point.y);
}

void CFilterStripButton::NotifyParent() {
    wxWindow* parent = GetParent();
    if (parent == nullptr) return;
    // Sent to the parent alone: the event does not climb further.
    VMsgEvent notice(WM_FILTER_CHILD_NOTIFY, static_cast<uintptr_t>(GetId()), reinterpret_cast<intptr_t>(this));
    notice.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(notice);
}

void CFilterStripButton::OnLeftDown(wxMouseEvent& event) {
    // A press off the clear area, or on a disabled button, goes on to the push button's handler. A
    // press on the clear area is kept here, so the button is not pushed. Double-clicks take this
    // path too.
    if (!IsEnabled() || !HitClearArea(event.GetPosition())) {
        event.Skip();
        return;
    }
    pressingClear_ = true;
    // Capture keeps the release coming here even when the pointer has left the button.
    if (!HasCapture()) CaptureMouse();
}

void CFilterStripButton::OnLeftUp(wxMouseEvent& event) {
    if (!pressingClear_) {
        event.Skip();
        return;
    }
    pressingClear_ = false;
    if (HasCapture()) ReleaseMouse();
    // The parent is told only when the release is still on the clear area; releasing elsewhere
    // just ends the press.
    if (HitClearArea(event.GetPosition())) NotifyParent();
}

void CFilterStripButton::OnMotion(wxMouseEvent& event) {
    tracking_ = true;
    const bool hand = active_ && HitClearArea(event.GetPosition());
    if (hand != handCursor_) {
        // The cursor is set only when the hand state changes.
        SetCursor(hand ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
        handCursor_ = hand;
    }
    event.Skip();
}

void CFilterStripButton::OnLeave(wxMouseEvent& event) {
    tracking_ = false;
    event.Skip();
}

void CFilterStripButton::OnCaptureLost(wxMouseCaptureLostEvent& event) {
    // Losing capture ends the clear press without telling the parent.
    pressingClear_ = false;
    event.Skip();
}

void CFilterStripButton::OnKeyDown(wxKeyEvent& event) {
    // Delete clears only an active filter, and the key is not passed on; any other key goes on.
    if (active_ && (event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE)) {
        NotifyParent();
        return;
    }
    event.Skip();
}

void CFilterStripButton::DrawTo(wxDC& dc) const {
    const wxRect client(GetClientSize());
    FilterButtonState state;
    state.checked = IsChecked();
    state.pressed = IsPushed();
    state.active = active_;
    state.hot = IsHot();
    const FilterButtonColors colors = ChooseFilterButtonColors(FilterStyleColors(), GetTheme(), state);
    FillFramedRect(dc, client, colors.fill, colors.border);

    // The layout is made without a caption width; the caption is then fitted into layout.text by
    // DrawCaption.
    const FilterButtonShape shape = GetShape(std::string_view());
    const FilterButtonLayout layout = LayoutFilterButton(shape, ToViewRect(client));
    if (dropArrow_) DrawImageCentered(dc, ToWxRect(layout.arrow), arrow_.image);
    if (active_) DrawImageCentered(dc, ToWxRect(layout.clear), clear_.image);
    // A PNG icon takes the place of the kit icon when both are set.
    if (shape.hasIcon) {
        DrawImageCentered(dc, ToWxRect(layout.icon), icon_.image);
    } else if (shape.hasKitIcon) {
        DrawImageCentered(dc, ToWxRect(layout.kitIcon), KitIcon());
    }
    DrawCaption(dc, *this, ToWxRect(layout.text), colors.text, wxALIGN_LEFT);
}

int MeasureFilterButton(const CFilterStripButton* button) {
    if (button == nullptr) return 0;
    // Measured with the button's own label as the caption.
    return MeasureFilterButton(button->GetShape(button->GetLabel().utf8_string()));
}

bool MeasureCaptionFit(const CFilterStripButton* button, std::string_view caption) {
    // Without a button or a native window, the caption never fits.
    if (button == nullptr || !button->GetHandle()) return false;
    return MeasureCaptionFit(button->GetShape(caption), ToViewRect(wxRect(button->GetClientSize())));
}

// ---- CFilterChipButton -------------------------------------------------------

FilterButtonColors CFilterChipButton::GetColors() const {
    FilterButtonState state;
    state.checked = IsChecked();
    state.pressed = IsPushed();
    // The chip looks hot while it holds the mouse capture, even with the pointer outside it.
    state.hot = IsHot() || HasCapture();
    return ChooseFilterChipColors(FilterStyleColors(), GetTheme(), state);
}

void CFilterChipButton::DrawTo(wxDC& dc) const {
    const wxRect client(GetClientSize());
    const wxWindow* parent = GetParent();
    // The client is first filled with the parent's background, so the area outside the rounded
    // corners matches it; without a parent, the chip's own background is used.
    const wxColour back = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
    FillSolidRect(dc, client, ToColorRef(back));
    const FilterButtonColors colors = GetColors();
    dc.SetPen(wxPen(ToWxColour(colors.border), 1));
    dc.SetBrush(wxBrush(ToWxColour(colors.fill)));
    dc.DrawRoundedRectangle(client, 5);  // corners of 10 x 10
    DrawCaption(dc, *this, client, colors.text, wxALIGN_CENTER_HORIZONTAL);
}

}  // namespace velmora::ui
