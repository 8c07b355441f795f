/*
 * Builds the narrow icon bar from the shared button table and lets the shared layout routine place
 * its buttons and two dividers through the slot interface (AllExist, RectOf, Move). Construction
 * only stores the callbacks. Create must follow: it binds paint, size and button events, makes
 * each button through the factory, then lays everything out. Each resize lays the bar out again. A
 * click either sends its row's command or drops that row's popup menu, and the chosen entry goes
 * through the same sender. The content class makes the bar for the docking layer and destroys it.
 */
#include "shell/left_action_pane.h"

#include <wx/dcbuffer.h>

#include "shell/svg_icon_button.h"
#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/popup_menu.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

// Both axes at the logical DPI, so the shared layout and divider routines work in logical units.
constexpr LeftPaneDpi kScreenDpi{kLogicalDpi, kLogicalDpi};

// Shared by the bar and the dividers, so that each divider's background matches the bar around it.
void FillBackground(wxDC& dc, const wxSize& size) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(LeftPaneBackColor(GetTheme()))));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

}  // namespace

CLeftPaneGroupDivider::CLeftPaneGroupDivider(wxWindow* parent) {
    // With this style the paint handler must cover the whole client area itself, which is why
    // FillBackground runs before anything else.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Zero size: the bar's layout gives the divider its rectangle later.
    Create(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxBORDER_NONE | wxCLIP_CHILDREN,
           "LeftPaneGroupDivider");
    Bind(wxEVT_PAINT, &CLeftPaneGroupDivider::OnPaint, this);
}

void CLeftPaneGroupDivider::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    FillBackground(dc, size);
    // When the routine returns no line, only the background is painted.
    const std::optional<DividerLine> line = LeftPaneDividerLine(size.x, size.y, kScreenDpi);
    if (!line) return;
    // A one-pixel rectangle: a line of the anti-aliasing DC would blend into its neighbours.
    dc.SetBrush(wxBrush(ToWxColour(LeftPaneDividerLineColor(GetTheme()))));
    dc.DrawRectangle(line->x0, line->y, line->x1 - line->x0, 1);
}

CLeftActionPane::CLeftActionPane(CommandSender send, ButtonFactory makeButton, CommandEnabled isEnabled)
    : send_(std::move(send)), makeButton_(std::move(makeButton)), isEnabled_(std::move(isEnabled)) {
    // An empty factory falls back to plain SVG buttons.
    if (!makeButton_)
        makeButton_ = [](wxWindow* parent, int controlId) { return new CSvgIconButton(parent, controlId); };
}

bool CLeftActionPane::Create(wxWindow* parent, wxWindowID id, const wxString& name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxCLIP_CHILDREN, name))
        return false;
    Bind(wxEVT_PAINT, &CLeftActionPane::OnPaint, this);
    Bind(wxEVT_SIZE, &CLeftActionPane::OnSize, this);
    Bind(wxEVT_BUTTON, &CLeftActionPane::OnButton, this);
    // buttons_ is indexed by each row's row field, not by its position in the table.
    for (const LeftPaneButton& row : kLeftPaneButtons) {
        CSvgIconButton* button = makeButton_(this, row.controlId);
        // Buttons already made stay as children; the window still exists, and the caller destroys
        // it.
        if (button == nullptr) return false;
        buttons_[row.row] = button;
        button->SetSvgResourceName(row.svgResource);
        button->SetToolTipText(row.useTableTooltip ? std::string(row.tooltip) : BuildCommandTooltip(row.command));
        button->ReloadIcons();
    }
    for (CLeftPaneGroupDivider*& divider : dividers_) divider = new CLeftPaneGroupDivider(this);
    // Lays the children out at once for the current client size.
    LayOut();
    return true;
}

CSvgIconButton* CLeftActionPane::ButtonForIndex(int index) const {
    return buttons_[LeftPaneButtonForIndex(index).row];
}

int CLeftActionPane::GetMinimumHeight() const { return LeftPaneMinimumHeight(kScreenDpi); }

void CLeftActionPane::RenderForTheme() {
    for (int index = 0; index < kLeftPaneButtonCount; ++index)
        if (CSvgIconButton* button = ButtonForIndex(index)) button->ReloadIcons();
    for (CLeftPaneGroupDivider* divider : dividers_)
        if (divider != nullptr) divider->Refresh();
    Refresh();
}

bool CLeftActionPane::AllExist() const {
    for (CSvgIconButton* button : buttons_)
        if (button == nullptr) return false;
    return dividers_[0] != nullptr && dividers_[1] != nullptr;
}

wxWindow* CLeftActionPane::SlotWindow(int slot) const {
    // Slots below kLeftPaneDividerSlot are button rows, and later slots are the dividers; for
    // example, slot kLeftPaneDividerSlot + 1 is dividers_[1].
    return slot < kLeftPaneDividerSlot ? static_cast<wxWindow*>(buttons_[slot])
                                       : static_cast<wxWindow*>(dividers_[slot - kLeftPaneDividerSlot]);
}

PaneRect CLeftActionPane::RectOf(int slot) const {
    const wxRect rect = SlotWindow(slot)->GetRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

void CLeftActionPane::Move(int slot, const PaneRect& rect) {
    // Without the flag, -1 would mean keeping that coordinate's current value.
    SlotWindow(slot)->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_ALLOW_MINUS_ONE);
}

void CLeftActionPane::LayOut() {
    const wxSize size = GetClientSize();
    ApplyLeftPaneLayout(*this, size.x, size.y, kScreenDpi);
}

void CLeftActionPane::OnSize(wxSizeEvent& event) {
    LayOut();
    Refresh();
    // Lets other handlers of the size event run too.
    event.Skip();
}

void CLeftActionPane::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    FillBackground(dc, GetClientSize());
}

void CLeftActionPane::OnButton(wxCommandEvent& event) {
    const LeftPaneButton* row = LeftPaneButtonByControlId(event.GetId());
    CSvgIconButton* button = row != nullptr ? buttons_[row->row] : nullptr;
    // A button event whose id or source is not one of this bar's buttons propagates onward.
    if (row == nullptr || button == nullptr || event.GetEventObject() != button) {
        event.Skip();
        return;
    }
    if (row->popup != LeftPanePopup::None) DropPopup(*row, *button);
    else if (send_) send_(row->command);
}

void CLeftActionPane::DropPopup(const LeftPaneButton& row, CSvgIconButton& button) {
    const wxRect rect = button.GetRect();
    std::vector<PopupMenuItem> items = LeftPanePopupItems(row.popup, GetTheme());
    if (isEnabled_) SetPopupMenuEnabled(items, isEnabled_);
    // The menu opens just right of the button, top-aligned with it: a button at x 0 and 32 wide
    // has GetRight 31, so the menu's x is 32.
    const std::optional<int> chosen = ShowPopupMenu(this, std::move(items), rect.GetRight() + 1, rect.GetTop());
    // A dismissed menu returns no value, and nothing is sent.
    if (chosen && send_) send_(*chosen);
}

CLeftActionPaneContent::CLeftActionPaneContent(CLeftActionPane::CommandSender send,
                                               CLeftActionPane::ButtonFactory makeButton,
                                               CLeftActionPane::CommandEnabled isEnabled)
    : CPaneBase(0), send_(std::move(send)), makeButton_(std::move(makeButton)), isEnabled_(std::move(isEnabled)) {}

bool CLeftActionPaneContent::CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) {
    // The callbacks are copied, so the pane can be created again after DestroyPane.
    auto* window = new CLeftActionPane(send_, makeButton_, isEnabled_);
    // A failed Create may or may not have made the native window, so cleanup differs.
    if (!window->Create(parent, id, windowName)) {
        // A window that exists goes with its children; one that does not is only an object.
        if (window->GetHandle() != nullptr) window->Destroy();
        else delete window;
        return false;
    }
    // Weak reference: it becomes null when the holder destroys the bar.
    window_ = window;
    return true;
}

void CLeftActionPaneContent::DestroyPane() {
    // A second call finds window_ null and does nothing.
    if (window_) window_->Destroy();
    window_ = nullptr;
}

}  // namespace velmora::ui
