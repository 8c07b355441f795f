/*
 * Implements the search box as a wxControl that owns a borderless wxTextCtrl and paints everything
 * around it. Mouse, focus, text and enable events go to EditWithIconState, which returns an
 * EditWithIconReaction. Apply carries that out: it captures or releases the mouse, focuses or
 * clears the entry, and relays out or repaints. Layout rectangles come from the layout helpers in
 * frameless coordinates, and ToBox shifts them by kEditFrameWidth into the box's own coordinates.
 * Create must run first, because the entry-related methods do nothing while entry_ is null.
 */
#include "widgets/edit_with_icon.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/paint_helpers.h"
#include "widgets/resource_images.h"
#include "widgets/themed_tooltip.h"
#include "widgets/wx_color.h"
#include "platform/resources.h"

namespace velmora::ui {
using namespace velmora::platform;

// Registers the class with wx's run-time type information, which relies on the default
// constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CEditWithIcon, wxControl);

namespace {

// Keeps `image` when it already holds the icon `id`; otherwise reads it anew.
// Returns whether it was read.
bool ReloadIcon(wxImage& image, int& loadedId, int wantedId) {
    // An earlier successful load of the same id is kept, so reapplying an unchanged theme reads
    // nothing and adds nothing to iconLoads_.
    if (loadedId == wantedId && image.IsOk()) return false;
    // The old image and id are dropped first. A failed read then leaves no icon and loadedId 0,
    // and the next call tries again.
    image = wxImage();
    loadedId = 0;
    image = LoadResourceImage(PngResourceName(wantedId));
    if (image.IsOk()) loadedId = wantedId;
    // Returns true even when the read failed, so every attempt counts as a load.
    return true;
}

void DrawImageStretched(wxDC& dc, const wxImage& image, const wxRect& rect) {
    if (!image.IsOk() || rect.width <= 0 || rect.height <= 0) return;
    // Scales only when the size differs; a 16x16 icon shown in a 20x20 rectangle is rescaled on
    // every paint.
    const wxImage scaled = image.GetWidth() == rect.width && image.GetHeight() == rect.height
                               ? image
                               : image.Scale(rect.width, rect.height, wxIMAGE_QUALITY_HIGH);
    // Drawing with the mask keeps the background painted under the icon's transparent pixels.
    dc.DrawBitmap(wxBitmap(scaled), rect.GetTopLeft(), true);
}

}  // namespace

bool CEditWithIcon::Create(wxWindow* parent, wxWindowID id) {
    // If the window itself cannot be created, no entry is made and false is returned.
    if (!CreateSelfDrawnControl(*this, parent, id, wxDefaultPosition, wxDefaultSize, 0,
                                wxASCII_STR("editWithIcon")))
        return false;
    // The entry has no frame of its own; LayoutEntry gives it its place between the margins.
    entry_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // The entry uses the box's font, so its best height, which layout and DoGetBestSize use,
    // matches the cue text.
    entry_->SetFont(GetFont());
    // The entry's text events are handled here and sent again under the box's id.
    entry_->Bind(wxEVT_TEXT, &CEditWithIcon::OnEntryText, this);
    entry_->Bind(wxEVT_SET_FOCUS, &CEditWithIcon::OnEntryFocus, this);
    entry_->Bind(wxEVT_KILL_FOCUS, &CEditWithIcon::OnEntryFocus, this);
    // The pointer over the entry is over the child window, not the box. It is tracked in
    // mouseInEntry_, so IsHot holds over either window.
    entry_->Bind(wxEVT_ENTER_WINDOW, &CEditWithIcon::OnEntryHover, this);
    entry_->Bind(wxEVT_LEAVE_WINDOW, &CEditWithIcon::OnEntryHover, this);
    Bind(wxEVT_PAINT, &CEditWithIcon::OnPaint, this);
    Bind(wxEVT_SIZE, &CEditWithIcon::OnSize, this);
    Bind(wxEVT_MOTION, &CEditWithIcon::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &CEditWithIcon::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CEditWithIcon::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CEditWithIcon::OnMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &CEditWithIcon::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &CEditWithIcon::OnMouse, this);
    // Losing the capture is passed to the state, so a press in progress ends.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CEditWithIcon::OnCaptureLost, this);
    SetCursor(wxCursor(wxCURSOR_IBEAM));
    // ApplyTheme runs after the entry exists, so it colours and places the entry too;
    // UpdateToolTip does nothing while entry_ is null.
    ApplyTheme();
    UpdateToolTip();
    return true;
}

// GTK lays windows out in logical pixels: the measures scale by the logical DPI.
EditDpi CEditWithIcon::Dpi() const { return {kLogicalDpi, kLogicalDpi}; }

wxSize CEditWithIcon::ClientArea() const {
    const wxSize size = GetClientSize();
    // Clamping to 0 keeps a box smaller than its two frames at an empty area rather than negative
    // sizes. With a frame width of 1, a 150x24 box gives 148x22.
    return {std::max(0, size.x - 2 * kEditFrameWidth), std::max(0, size.y - 2 * kEditFrameWidth)};
}

wxRect CEditWithIcon::ToBox(const EditRect& rect) const {
    return wxRect(rect.x + kEditFrameWidth, rect.y + kEditFrameWidth, rect.width, rect.height);
}

wxRect CEditWithIcon::GetClearButtonRect() const {
    const wxSize area = ClientArea();
    // The ui:: prefix reaches the free layout function that this member's name hides.
    return ToBox(ui::GetClearButtonRect(area.x, area.y, Dpi()));
}

wxRect CEditWithIcon::GetCueRect() const {
    const wxSize area = ClientArea();
    return ToBox(ui::GetCueRect(area.x, area.y, Dpi()));
}

bool CEditWithIcon::InClearButton(const wxPoint& boxPoint) const {
    return GetClearButtonRect().Contains(boxPoint);
}

void CEditWithIcon::SetCueText(std::string_view text) {
    cueText_ = text;
    // The cue is drawn by DrawTo, so a repaint is enough and no relayout is needed.
    Refresh();
}

void CEditWithIcon::SetToolTipText(std::string_view text) {
    toolTipText_ = text;
    UpdateToolTip();
}

void CEditWithIcon::UpdateToolTip() {
    if (!entry_) return;
    // Both windows get the tip, because the pointer over the entry is over the child and not the
    // box.
    SetThemedToolTip(this, toolTipText_);
    SetThemedToolTip(entry_, toolTipText_);
}

void CEditWithIcon::ApplyTheme() {
    colors_ = CFilterEditTheme(GetTheme());
    SetBackgroundColour(ToWxColour(colors_.back));
    SetForegroundColour(ToWxColour(colors_.text));
    if (entry_) {
        entry_->SetBackgroundColour(ToWxColour(colors_.back));
        entry_->SetForegroundColour(ToWxColour(colors_.text));
    }
    ReloadIcons();
    LayoutEntry();
    UpdateToolTip();
    Refresh();
}

void CEditWithIcon::ReloadIcons() {
    // Dark icons are used only for Dark; every other theme gets the light ones.
    const bool dark = GetTheme() == ThemeId::Dark;
    if (ReloadIcon(searchIcon_, loadedSearchIcon_, dark ? kSearchIconDark : kSearchIconLight)) ++iconLoads_;
    if (ReloadIcon(clearIcon_, loadedClearIcon_, dark ? kClearIconDark : kClearIconLight)) ++iconLoads_;
}

void CEditWithIcon::LayoutEntry() {
    if (!entry_) return;
    const wxSize area = ClientArea();
    // GetEntryRect also takes emptiness and the clear button's visibility, so the entry's
    // rectangle changes with the text; a reaction's relayout flag calls this again.
    const int entryHeight = entry_->GetBestSize().y;
    const EditRect rect = GetEntryRect(area.x, area.y, entryHeight, entry_->IsEmpty(),
                                       state_.IsClearButtonShown(), Dpi());
    // A window of no width is not shown at all; keep one column.
    wxRect placed = ToBox(rect);
    placed.width = std::max(placed.width, 1);
    placed.height = std::max(placed.height, 1);
    // Setting the same rectangle again is skipped, so repeated layouts cause no resize.
    if (entry_->GetRect() != placed) entry_->SetSize(placed);
}

void CEditWithIcon::RepaintDecorations() {
    const wxSize area = ClientArea();
    // Only the decorations' rectangle is invalidated, without erasing the background.
    RefreshRect(ToBox(GetDecorationsRect(area.x, area.y, Dpi())), false);
}

void CEditWithIcon::Apply(const EditWithIconReaction& reaction) {
    // A release is handled before a capture, and both check HasCapture, so the same reaction never
    // captures twice.
    if (reaction.releaseMouse && HasCapture()) ReleaseMouse();
    if (reaction.captureMouse && !HasCapture()) CaptureMouse();
    if (reaction.focusEntry && entry_) entry_->SetFocus();
    if (reaction.clearText && entry_) {
        // ChangeValue sends no wxEVT_TEXT, so OnEntryText does not run. The state is told
        // directly, and NotifyTextChanged sends the one notice.
        entry_->ChangeValue(wxString());
        entry_->SetInsertionPoint(0);
        entry_->ShowPosition(0);
        // Applies the state's reaction to the now empty text, such as hiding the clear button.
        Apply(state_.OnTextChanged(false));
        NotifyTextChanged();
    }
    // A relayout already refreshes the whole box, so a repaint asked for at the same time is
    // covered.
    if (reaction.relayout) {
        LayoutEntry();
        Refresh();
    } else if (reaction.repaint) {
        RepaintDecorations();
    }
}

void CEditWithIcon::NotifyTextChanged() {
    wxCommandEvent event(wxEVT_TEXT, GetId());
    event.SetEventObject(this);
    event.SetString(GetValue());
    // A command event propagates to the parents, so the owner receives it under the box's id.
    ProcessWindowEvent(event);
}

wxString CEditWithIcon::GetValue() const { return entry_ ? entry_->GetValue() : wxString(); }

void CEditWithIcon::SetValue(const wxString& value) {
    // An unchanged value produces no state change and no notice.
    if (!entry_ || value == entry_->GetValue()) return;
    entry_->ChangeValue(value);
    Apply(state_.OnTextChanged(!value.empty()));
    NotifyTextChanged();
}

void CEditWithIcon::ChangeValue(const wxString& value) {
    if (!entry_) return;
    entry_->ChangeValue(value);
    // The state still learns whether text is present, so the clear button and layout follow the
    // new value silently.
    Apply(state_.OnTextChanged(!value.empty()));
}

void CEditWithIcon::SetSelection(long from, long to) {
    if (entry_) entry_->SetSelection(from, to);
}

void CEditWithIcon::GetSelection(long* from, long* to) const {
    if (entry_) entry_->GetSelection(from, to);
}

void CEditWithIcon::SetEditable(bool editable) {
    if (!entry_) return;
    entry_->SetEditable(editable);
    // Read-only mode goes to the state, and its reaction is applied like any other.
    Apply(state_.OnReadOnly(!editable));
}

bool CEditWithIcon::IsEditable() const { return entry_ && entry_->IsEditable(); }

void CEditWithIcon::SetFocus() {
    if (entry_) entry_->SetFocus();
}

bool CEditWithIcon::SetFont(const wxFont& font) {
    // The box takes the font first, so the cue drawn with GetFont matches the entry, and the
    // entry's new height is laid out again.
    const bool changed = wxControl::SetFont(font);
    if (entry_) {
        entry_->SetFont(font);
        LayoutEntry();
    }
    Refresh();
    return changed;
}

void CEditWithIcon::DoEnable(bool enable) {
    wxControl::DoEnable(enable);
    // The state's reaction to the new enabled state is applied, and the whole box is repainted for
    // the disabled colours.
    Apply(state_.OnEnable(enable));
    Refresh();
}

wxSize CEditWithIcon::DoGetBestSize() const {
    const int entryHeight = entry_ ? entry_->GetBestSize().y : 0;
    // The width is fixed at 150. The height is the entry's best height plus the frame top and
    // bottom, so an entry of 20 with a frame of 1 gives 22.
    return {150, entryHeight + 2 * kEditFrameWidth};
}

void CEditWithIcon::DrawTo(wxDC& dc) const {
    const wxSize area = ClientArea();
    const EditDpi dpi = Dpi();
    // The frame shows focus only when the entry, not the box, holds it.
    const bool focused = entry_ && wxWindow::FindFocus() == entry_;
    FillFramedRect(dc, wxRect(GetClientSize()), colors_.back,
                   colors_.BorderColor(IsEnabled(), IsHot(), focused));

    if (searchIcon_.IsOk()) {
        const wxRect icon = ToBox(GetIconRect(area.x, area.y, dpi));
        FillSolidRect(dc, icon, colors_.back);
        DrawImageStretched(dc, searchIcon_, icon);
    }

    // The cue shows only while the entry is empty and a cue text is set.
    if (!cueText_.empty() && entry_ && entry_->IsEmpty()) {
        const wxRect cue = GetCueRect();
        if (cue.width > 0 && cue.height > 0) {
            dc.SetFont(GetFont());
            dc.SetTextForeground(ToWxColour(colors_.cue));
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            wxString text = wxString::FromUTF8(cueText_);
            // Line breaks become spaces, so the cue stays on one line.
            text.Replace("\r", " ");
            text.Replace("\n", " ");
            // The text is cut with a trailing ellipsis to fit the cue's width.
            const wxString shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, cue.width);
            // Clipping keeps glyphs from reaching past the cue rectangle.
            dc.SetClippingRegion(cue);
            dc.DrawLabel(shown, cue, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
            dc.DestroyClippingRegion();
        }
    }

    if (state_.IsClearButtonShown()) {
        const EditRect buttonRect = ui::GetClearButtonRect(area.x, area.y, dpi);
        const wxRect button = ToBox(buttonRect);
        FillSolidRect(dc, button, colors_.back);
        // The hover circle needs room for a one-pixel inset on each side; it takes the pressed
        // colour while pressed. A 20x20 button gives an 18x18 circle.
        if (state_.IsHover() && button.width > 2 && button.height > 2) {
            const COLORREF circle = state_.IsPressed() ? colors_.clearPressed : colors_.clearHover;
            const wxRect inner = button.Deflate(1, 1);
            dc.SetPen(wxPen(ToWxColour(circle), 1));
            dc.SetBrush(wxBrush(ToWxColour(circle)));
            dc.DrawEllipse(inner);
        }
        if (clearIcon_.IsOk() && button.width > 0 && button.height > 0)
            DrawImageStretched(dc, clearIcon_, ToBox(GetClearCrossRect(buttonRect, dpi)));
    }
}

void CEditWithIcon::OnPaint(wxPaintEvent&) {
    // A buffered DC draws off-screen first, so the frame and the background are never seen
    // half-painted.
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

void CEditWithIcon::OnSize(wxSizeEvent& event) {
    // The entry is relaid out for the new size; Skip lets wx's own size handling run too.
    LayoutEntry();
    Refresh();
    event.Skip();
}

void CEditWithIcon::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    // The hit test is done once for every kind of event, even those that ignore it.
    const bool inButton = InClearButton(event.GetPosition());
    if (type == wxEVT_ENTER_WINDOW) {
        mouseInBox_ = true;
        Refresh();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        mouseInBox_ = false;
        // Leaving the box ends the hover on the clear button in the state.
        Apply(state_.OnMouseLeave());
        Refresh();
    } else if (type == wxEVT_MOTION) {
        const EditWithIconReaction reaction = state_.OnMouseMove(inButton);
        // The pointer shows an arrow over the clear button and an I-beam elsewhere.
        SetCursor(wxCursor(reaction.arrowCursor ? wxCURSOR_ARROW : wxCURSOR_IBEAM));
        Apply(reaction);
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A double click counts as another press, so quick repeated clicks on the clear button
        // still act.
        Apply(state_.OnLeftDown(inButton));
    } else if (type == wxEVT_LEFT_UP) {
        Apply(state_.OnLeftUp(inButton));
    }
    // Skip lets other handlers see every mouse event.
    event.Skip();
}

void CEditWithIcon::OnCaptureLost(wxMouseCaptureLostEvent&) { Apply(state_.OnCaptureLost()); }

void CEditWithIcon::OnEntryText(wxCommandEvent&) {
    // The owner hears of the change from the box, under the box's id.
    Apply(state_.OnTextChanged(!entry_->IsEmpty()));
    NotifyTextChanged();
}

void CEditWithIcon::OnEntryFocus(wxFocusEvent& event) {
    // Only losing focus goes to the state; both gaining and losing focus repaint the frame.
    if (event.GetEventType() == wxEVT_KILL_FOCUS) Apply(state_.OnKillFocus());
    Refresh();  // the frame shows the focus
    event.Skip();
}

void CEditWithIcon::OnEntryHover(wxMouseEvent& event) {
    // Entering the entry sets the flag and leaving it clears it; IsHot combines it with
    // mouseInBox_.
    mouseInEntry_ = event.GetEventType() == wxEVT_ENTER_WINDOW;
    Refresh();
    event.Skip();
}

}  // namespace velmora::ui
