/*
 * Shows a themed notification strip. Its text blocks are painted straight onto the bar, while the
 * close box and the themed buttons are child windows. ShowBar creates the window and its buttons,
 * then sizes and places them through ApplyColours, WantedHeight and LayoutButtons; ApplyTheme
 * repeats the colour and layout steps for the current theme. Buttons sit just past the measured
 * text. Every click comes back to OnButton, which looks up the clicked window in buttons_: the
 * close id hides the bar and calls onClosed_, and any other id goes to the top-level window as
 * wxEVT_MENU. MakeMessageBar picks the subclass for a kind.
 */
#include "shell/message_bar.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>

#include "panes/core/main_ids.h"
#include "widgets/core/dpi.h"
#include "widgets/paint_helpers.h"
#include "widgets/themed_button.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

constexpr int kCloseBoxSize = 20;       // at 96 DPI
constexpr int kCloseBoxRightGap = 8;
constexpr int kContentPadding = 4;      // the bar's height over its content
constexpr int kPrimaryButtonHeight = 24;
// A bit flag in buttonStyles_, tested with & by IsPrimaryButton.
constexpr uint32_t kPrimaryStyle = 1;

}  // namespace

// ---- the close box ----

CMessageBarCloseBox::CMessageBarCloseBox(wxWindow* parent, wxWindowID id, const wxString& tooltip) {
    CreateSelfDrawnControl(*this, parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "messageBarClose");
    // An empty tooltip sets none.
    if (!tooltip.empty()) SetToolTip(tooltip);
    Bind(wxEVT_PAINT, &CMessageBarCloseBox::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CMessageBarCloseBox::OnLeftDown, this);
    // A fast second click arrives as a double-click instead of a second left-down, so it goes to
    // the same handler or the second click of a pair would never press.
    Bind(wxEVT_LEFT_DCLICK, &CMessageBarCloseBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CMessageBarCloseBox::OnLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &CMessageBarCloseBox::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CMessageBarCloseBox::OnLeave, this);
    // Losing the capture clears the press so the box is not left drawn pressed.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMessageBarCloseBox::OnCaptureLost, this);
}

void CMessageBarCloseBox::SetColours(COLORREF background, COLORREF normal, COLORREF hot) {
    background_ = background;
    normal_ = normal;
    hotColour_ = hot;
    Refresh();
}

// Both setters redraw only when the value changes.
void CMessageBarCloseBox::SetHot(bool hot) {
    if (hot_ == hot) return;
    hot_ = hot;
    Refresh();
}

void CMessageBarCloseBox::SetPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    Refresh();
}

// At 96 DPI this is a 20 by 20 box.
wxSize CMessageBarCloseBox::DoGetBestClientSize() const {
    return wxSize(ScaleForScreen(kCloseBoxSize), ScaleForScreen(kCloseBoxSize));
}

void CMessageBarCloseBox::DrawTo(wxDC& dc) const {
    const wxSize size = GetClientSize();
    FillSolidRect(dc, wxRect(size), background_);
    // Whole-pixel lines: the cross is the same on every back end.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
    const CloseBoxCross cross = CloseBoxCrossFor(size.x, size.y);
    // The hot colour is used while the box is hovered or pressed.
    dc.SetPen(wxPen(ToWxColour(hot_ || pressed_ ? hotColour_ : normal_), kCloseBoxPenWidth));
    // The two diagonals of a square reaching cross.half either side of the centre.
    dc.DrawLine(cross.cx - cross.half, cross.cy - cross.half, cross.cx + cross.half, cross.cy + cross.half);
    dc.DrawLine(cross.cx - cross.half, cross.cy + cross.half, cross.cx + cross.half, cross.cy - cross.half);
}

void CMessageBarCloseBox::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

void CMessageBarCloseBox::OnLeftDown(wxMouseEvent& event) {
    event.Skip();  // the bar notes which button was pressed
    // Capturing the mouse lets the release be seen even off the box, so OnLeftUp can cancel a
    // press dragged away.
    if (!HasCapture()) CaptureMouse();
    SetPressed(true);
}

void CMessageBarCloseBox::OnLeftUp(wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    // Only a press that started here and was released inside counts: press, drag out, release, and
    // no event is sent.
    const bool click = pressed_ && wxRect(GetClientSize()).Contains(event.GetPosition());
    SetPressed(false);
    if (!click) return;
    // The wxEVT_BUTTON propagates up to the bar, where OnButton handles it.
    wxCommandEvent clicked(wxEVT_BUTTON, GetId());
    clicked.SetEventObject(this);
    ProcessWindowEvent(clicked);
}

void CMessageBarCloseBox::OnEnter(wxMouseEvent&) { SetHot(true); }
void CMessageBarCloseBox::OnLeave(wxMouseEvent&) { SetHot(false); }
void CMessageBarCloseBox::OnCaptureLost(wxMouseCaptureLostEvent&) { SetPressed(false); }

// ---- the bar ----

CThemedMessageBar::CThemedMessageBar(MessageBarKind kind, std::function<ThemeId()> theme)
    : kind_(kind), theme_(std::move(theme)) {
    // Primary buttons come from the kind's own button list, not from the list later given to
    // ShowBar.
    for (const MessageBarButton& button : GetMessageBarButtons(kind))
        if (button.primary) buttonStyles_[button.id] = kPrimaryStyle;
}

CThemedMessageBar::~CThemedMessageBar() = default;

bool CThemedMessageBar::ShowBar(wxWindow* parent, const std::vector<MessageBarButton>& buttons,
                                const std::string& markup) {
    // Set before Create, as wxWidgets wants for the paint background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Window ids stop at 32767 here: the bar and its buttons are windows
    // without ids of their own, and the buttons' command ids travel in buttons_.
    if (!Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE))
        return false;
    shown_ = true;
    Enable(true);

    // Drops the buttons from an earlier ShowBar before building the new set.
    for (const auto& [id, window] : buttons_) window->Destroy();
    buttons_.clear();
    buttonOrder_.clear();
    for (const MessageBarButton& button : buttons) {
        wxWindow* window = nullptr;
        if (button.id == kMessageBarCloseId) {
            window = new CMessageBarCloseBox(this, wxID_ANY, wxString::FromUTF8(button.tooltip));
        } else {
            auto* themed =
                new CThemedButton(this, wxID_ANY, wxControl::EscapeMnemonics(wxString::FromUTF8(button.caption)));
            themed->SetEllipsizedLabel(true);
            if (!button.tooltip.empty()) themed->SetToolTip(wxString::FromUTF8(button.tooltip));
            window = themed;
        }
        // Each child's left-down reaches the bar so pressedId_ tracks the button pressed last.
        window->Bind(wxEVT_LEFT_DOWN, &CThemedMessageBar::OnChildLeftDown, this);
        buttons_[button.id] = window;
        buttonOrder_.push_back(button.id);
    }
    Bind(wxEVT_BUTTON, &CThemedMessageBar::OnButton, this);
    Bind(wxEVT_PAINT, &CThemedMessageBar::OnPaint, this);
    Bind(wxEVT_SIZE, &CThemedMessageBar::OnSize, this);

    markup_ = markup;
    ApplyColours();
    // The minimum height is set and the parent laid out before the buttons are placed, so
    // LayoutButtons works in the bar's final client size.
    SetMinSize(wxSize(-1, WantedHeight()));
    if (GetParent() != nullptr) GetParent()->Layout();
    LayoutButtons();
    Refresh();
    Update();
    return true;
}

void CThemedMessageBar::ApplyColours() {
    const ThemeId theme = theme_();
    colours_ = MessageBarColoursFor(theme);
    content_ = GetMessageBarContent(kind_, theme);
    SetBackgroundColour(ToWxColour(colours_.background));
    SetForegroundColour(ToWxColour(colours_.text));
    for (const auto& [id, window] : buttons_) {
        if (auto* close = dynamic_cast<CMessageBarCloseBox*>(window)) {
            close->SetColours(colours_.background, colours_.closeNormal, colours_.closeHot);
        } else if (auto* themed = dynamic_cast<CThemedButton*>(window)) {
            themed->SetPalette(MessageBarPrimaryPalette(theme));
        }
    }
}

void CThemedMessageBar::ApplyTheme() {
    if (!GetHandle()) return;
    Enable(true);
    ApplyColours();
    if (!markup_.empty()) markup_ = GetMarkup();
    SetMinSize(wxSize(-1, WantedHeight()));
    LayoutButtons();
    Refresh();
    Update();
}

wxWindow* CThemedMessageBar::Button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

bool CThemedMessageBar::IsPrimaryButton(int id) const {
    const auto it = buttonStyles_.find(id);
    return it != buttonStyles_.end() && (it->second & kPrimaryStyle) != 0;
}

wxFont CThemedMessageBar::BlockFont(const MessageBarTextBlock& block) const {
    wxFont font = GetFont();
    if (block.semiBold) font.SetWeight(wxFONTWEIGHT_SEMIBOLD);
    return font;
}

// The width is the left margin, then each block's left padding, text width and right padding, then
// the right margin; at 96 DPI, margins of 8 and one 100-pixel block padded 4 on each side give
// 124.
int CThemedMessageBar::TextWidth() const {
    // wxClientDC needs a non-const window to measure text.
    wxClientDC dc(const_cast<CThemedMessageBar*>(this));
    int width = ScaleForScreen(content_.marginLeft);
    for (const MessageBarTextBlock& block : content_.blocks) {
        dc.SetFont(BlockFont(block));
        width += ScaleForScreen(block.paddingLeft) + dc.GetTextExtent(wxString::FromUTF8(block.text)).x +
                 ScaleForScreen(block.paddingRight);
    }
    return width + ScaleForScreen(content_.marginRight);
}

// The height is the tallest text or button plus the padding, and never below the bar's minimum:
// text 16 high and a button 24 high give 28 at 96 DPI when the minimum is smaller.
int CThemedMessageBar::WantedHeight() const {
    int content = 0;
    wxClientDC dc(const_cast<CThemedMessageBar*>(this));
    for (const MessageBarTextBlock& block : content_.blocks) {
        dc.SetFont(BlockFont(block));
        content = std::max(content, dc.GetTextExtent(wxString::FromUTF8(block.text)).y);
    }
    for (const auto& [id, window] : buttons_) content = std::max(content, window->GetBestSize().y);
    return std::max(ScaleForScreen(kMessageBarMinHeight), content + ScaleForScreen(kContentPadding));
}

// Buttons go left to right in ShowBar order, from the end of the text. The close box is
// right-aligned with a gap but never placed left of x: at 96 DPI, a 600-wide bar and a 20-wide box
// put it at 572.
void CThemedMessageBar::LayoutButtons() {
    const wxSize size = GetClientSize();
    int x = TextWidth();
    for (int id : buttonOrder_) {
        wxWindow* window = buttons_[id];
        if (id == kMessageBarCloseId) {
            const wxSize best = window->GetBestSize();
            window->SetSize(std::max(x, size.x - best.x - ScaleForScreen(kCloseBoxRightGap)),
                            (size.y - best.y) / 2, best.x, best.y);
            continue;
        }
        const wxSize best = window->GetBestSize();
        // Buttons are at least 24 tall at 96 DPI and centred vertically.
        const int height = std::max(best.y, ScaleForScreen(kPrimaryButtonHeight));
        window->SetSize(x, (size.y - height) / 2, best.x, height);
        x += best.x + ScaleForScreen(kCloseBoxRightGap);
    }
}

void CThemedMessageBar::DrawTo(wxDC& dc) const {
    const wxSize size = GetClientSize();
    // Blocks are drawn with the same margins and paddings that TextWidth adds up, so the buttons
    // start right where the text ends.
    FillFramedRect(dc, wxRect(size), colours_.background, colours_.border);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int x = ScaleForScreen(content_.marginLeft);
    for (const MessageBarTextBlock& block : content_.blocks) {
        const wxString text = wxString::FromUTF8(block.text);
        dc.SetFont(BlockFont(block));
        dc.SetTextForeground(ToWxColour(block.colour));
        x += ScaleForScreen(block.paddingLeft);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, x, (size.y - extent.y) / 2);
        x += extent.x + ScaleForScreen(block.paddingRight);
    }
}

void CThemedMessageBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

void CThemedMessageBar::OnSize(wxSizeEvent& event) {
    event.Skip();
    LayoutButtons();
    Refresh();
}

// A window not in buttons_ gives 0, which OnButton ignores.
int CThemedMessageBar::CommandOf(const wxObject* window) const {
    for (const auto& [id, button] : buttons_)
        if (button == window) return id;
    return 0;
}

void CThemedMessageBar::OnChildLeftDown(wxMouseEvent& event) {
    event.Skip();
    const int id = CommandOf(event.GetEventObject());
    // Pressing a different button releases a close box left drawn pressed.
    if (pressedId_ != 0 && pressedId_ != id)
        if (auto* close = dynamic_cast<CMessageBarCloseBox*>(Button(pressedId_))) close->SetPressed(false);
    pressedId_ = id;
}

void CThemedMessageBar::OnButton(wxCommandEvent& event) {
    const int id = CommandOf(event.GetEventObject());
    if (id == 0) return;
    if (id == kMessageBarCloseId) {
        // The bar is hidden before the callback runs.
        Hide();
        if (onClosed_) onClosed_();
        return;
    }
    // The bar's commands are the main window's.
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    // Unlike the ribbon's deferred commands, this one is processed at once, inside the click.
    if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->ProcessEvent(command);
}

CThemedMessageBar* MakeMessageBar(MessageBarKind kind, std::function<ThemeId()> theme) {
    switch (kind) {
        case MessageBarKind::InstallSsl: return new CInstallSslMessageBar(std::move(theme));
        case MessageBarKind::JavaSsl: return new CJavaSslMessageBar(std::move(theme));
        case MessageBarKind::Update: return new CUpdateMessageBar(std::move(theme));
        case MessageBarKind::RuleNotice: return new CRuleNoticeMessageBar(std::move(theme));
    }
    // Reached only for a kind value outside the four listed cases.
    return nullptr;
}

}  // namespace velmora::ui
