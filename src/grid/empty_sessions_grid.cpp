/*
 * Draws a placeholder window's empty-list text and keeps the grid's pointer to that window valid.
 * The window is made once and painted here, and the pointer is forgotten when the window is
 * destroyed. When the grid goes first, it unbinds its handlers from the window.
 */
#include "grid/empty_sessions_grid.h"

#include <wx/dcbuffer.h>
#include <wx/window.h>

#include "widgets/core/theme.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

// The window may outlive the grid (its parent destroys it later): it must
// not call back into a grid that is gone.
CEmptySessionsGrid::~CEmptySessionsGrid() {
    // If the window was destroyed first, OnWindowDestroy has already cleared window_, so there is
    // nothing to unbind.
    if (window_ == nullptr) return;
    window_->Unbind(wxEVT_PAINT, &CEmptySessionsGrid::OnPaint, this);
    window_->Unbind(wxEVT_DESTROY, &CEmptySessionsGrid::OnWindowDestroy, this);
}

bool CEmptySessionsGrid::CreateGridWindow(wxWindow* parent, wxEvtHandler*, int id) {
    // One window per grid: a second call, or a null parent, gives false and makes nothing.
    if (window_ != nullptr || parent == nullptr) return false;
    window_ = new wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE);
    // The paint background style goes with the buffered DC in OnPaint, which clears and draws the
    // whole client itself.
    window_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window_->Bind(wxEVT_PAINT, &CEmptySessionsGrid::OnPaint, this);
    window_->Bind(wxEVT_DESTROY, &CEmptySessionsGrid::OnWindowDestroy, this);
    return true;
}

void CEmptySessionsGrid::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(window_);
    dc.SetBackground(wxBrush(ToWxColour(GetThemeBackColor())));
    dc.Clear();
    dc.SetTextForeground(ToWxColour(GetThemeMutedTextColor()));
    dc.SetFont(window_->GetFont());
    const wxSize client = window_->GetClientSize();
    const wxSize text = dc.GetTextExtent(emptyText_);
    // The text is centred across, with its top a third of the height down but at most 40 pixels: a
    // 300-pixel client draws at y 40, a 90-pixel one at y 30.
    dc.DrawText(emptyText_, (client.x - text.x) / 2, std::min(client.y / 3, 40));
}

void CEmptySessionsGrid::OnWindowDestroy(wxWindowDestroyEvent& event) {
    // Only the grid's own window clears the pointer; Skip leaves the event to other handlers.
    if (event.GetEventObject() == window_) window_ = nullptr;
    event.Skip();
}

void CEmptySessionsGrid::RefreshIfVisible() {
    if (window_ != nullptr && window_->IsShownOnScreen()) window_->Refresh();
}

void CEmptySessionsGrid::ApplyTheme() {
    if (window_ != nullptr) window_->Refresh();
}

void CEmptySessionsGrid::SetEmptyText(const wxString& text) {
    // Setting the same text again causes no repaint.
    if (text == emptyText_) return;
    emptyText_ = text;
    if (window_ != nullptr) window_->Refresh();
}

}  // namespace velmora::ui
