/*
 * Builds the main window's ribbon from the page, panel and button table. It keeps each button's
 * large and small, normal and disabled images in step with the loaded images, and lays a panel
 * holding the capture toggle and the clear button over the free right end of the tab row.
 * CreateRibbon has to run first: the methods that touch windows return early while their windows
 * are still null. Button clicks, drop-down choices and the two tab-row buttons all end in
 * RaiseCommand, which sends the command id to the command target as a wxEVT_MENU later, from the
 * event loop. ShowCommandStates pulls enable and check states through the two query callbacks and
 * touches a ribbon button only when its remembered state differs.
 */
#include "shell/main_ribbon.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <utility>

#include "panes/core/main_ids.h"
#include "shell/core/ribbon_layout.h"
#include "shell/rgba_bitmap.h"
#include "widgets/core/dpi.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/themed_button.h"

namespace velmora::ui {

namespace {

// The panel is three gaps wider than the two buttons, but the sizer in CreateRibbon adds only two
// spacers, one after each button, so the rest is left as free space at the row's right end; at 96
// DPI with a gap of 4 that is 12 pixels over the buttons' widths.
constexpr int kTabRowGap = 4;  // between and after the two buttons, at 96 DPI

// The width the two buttons take at the right end of the tab row.
int TabRowWidth() { return ScaleForScreen(kCaptureToggleWidth + kClearButtonWidth + 3 * kTabRowGap); }

}  // namespace

// The three right-click events go to a handler that never calls Skip, so they stop here and the
// base bar's own right-click handling does not run.
CNoContextRibbonBar::CNoContextRibbonBar(wxWindow* parent, wxWindowID id)
    : wxRibbonBar(parent, id, wxDefaultPosition, wxDefaultSize,
                  wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS) {
    const auto consume = [](wxEvent&) {};
    Bind(wxEVT_CONTEXT_MENU, consume);
    Bind(wxEVT_RIBBONBAR_TAB_RIGHT_DOWN, consume);
    Bind(wxEVT_RIBBONBAR_TAB_RIGHT_UP, consume);
}

// Each of these three overrides stores the value in its map before passing it to the base bar, so
// the getters below can answer from the maps; an id that never went through them is unknown to the
// maps.
void CRibbonButtonBar::EnableButton(int id, bool enable) {
    enabled_[id] = enable;
    wxRibbonButtonBar::EnableButton(id, enable);
}

void CRibbonButtonBar::SetButtonIcon(int id, const wxBitmap& bitmap, const wxBitmap& small, const wxBitmap& disabled,
                                     const wxBitmap& smallDisabled) {
    icons_[id] = bitmap;
    wxRibbonButtonBar::SetButtonIcon(id, bitmap, small, disabled, smallDisabled);
}

void CRibbonButtonBar::ToggleButton(int id, bool checked) {
    checked_[id] = checked;
    wxRibbonButtonBar::ToggleButton(id, checked);
}

// An id never given a check reads as unchecked.
bool CRibbonButtonBar::IsButtonChecked(int id) const {
    const auto it = checked_.find(id);
    return it != checked_.end() && it->second;
}

// An id never passed to EnableButton reads as enabled.
bool CRibbonButtonBar::IsButtonEnabled(int id) const {
    const auto it = enabled_.find(id);
    return it == enabled_.end() || it->second;
}

const wxBitmap& CRibbonButtonBar::ButtonIcon(int id) const {
    const auto it = icons_.find(id);
    return it == icons_.end() ? wxNullBitmap : it->second;
}

CMainRibbon::CMainRibbon(wxWindow* place, wxWindow* commandTarget) : place_(place), commandTarget_(commandTarget) {}

// With no image for the id, the large size gets a blank 32-bit square and the small size gets
// wxNullBitmap. For the disabled look, the image's own disabled picture is used when present;
// otherwise a copy is made from the normal picture by MakeDisabledCopy.
wxBitmap CMainRibbon::Icon(int id, int size, bool disabled) const {
    const CommandImage* image = images_.Find(id, size);
    // The large image of a button is never missing: an empty square stands in.
    if (image == nullptr) return size == kLargeIconSize ? wxBitmap(size, size, 32) : wxNullBitmap;
    if (!disabled) return ToWxBitmap(image->normal);
    return ToWxBitmap(image->disabled.IsEmpty() ? MakeDisabledCopy(image->normal) : image->disabled);
}

// Walks the layout table: one wxRibbonPage per page spec, one wxRibbonPanel per panel spec, and
// one CRibbonButtonBar per panel holding that panel's buttons. Always returns true.
bool CMainRibbon::CreateRibbon() {
    m_ribbonBar = new CNoContextRibbonBar(place_, wxID_ANY);
    for (const RibbonPageSpec& pageSpec : RibbonPages()) {
        auto* page = new wxRibbonPage(m_ribbonBar, pageSpec.id, pageSpec.label);
        for (const RibbonPanelSpec& panelSpec : pageSpec.panels) {
            // No auto-minimise keeps each panel showing its buttons instead of collapsing when the
            // bar gets narrow.
            auto* panel = new wxRibbonPanel(page, wxID_ANY, panelSpec.label, wxNullBitmap, wxDefaultPosition,
                                            wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
            auto* buttons = new CRibbonButtonBar(panel);
            for (const RibbonButtonSpec& button : panelSpec.buttons) {
                const int id = button.command;
                // A non-empty menu makes the button a drop-down whatever its kind; otherwise Check
                // gives a toggle and every other kind a plain button.
                const wxRibbonButtonKind kind = !button.menu.empty()                  ? wxRIBBON_BUTTON_DROPDOWN
                                                : button.kind == RibbonButtonKind::Check ? wxRIBBON_BUTTON_TOGGLE
                                                                                         : wxRIBBON_BUTTON_NORMAL;
                buttons->AddButton(id, button.label, Icon(id, kLargeIconSize, false), Icon(id, kSmallIconSize, false),
                                   Icon(id, kLargeIconSize, true), Icon(id, kSmallIconSize, true), kind, button.help);
                // A small button shows its small image with its label beside it.
                if (button.kind == RibbonButtonKind::Small)
                    buttons->SetButtonMaxSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
                // checkButtons_ is what the click handler and ShowCommandStates consult to treat
                // an id as a toggle.
                if (button.kind == RibbonButtonKind::Check) checkButtons_.insert(id);
                // Keyed by command: if a command appears on more than one panel, only the last bar
                // is kept, so image and state updates reach that one alone.
                buttonBars_[button.command] = buttons;
            }
        }
    }
    // Reserves the overlaid panel's width at the right of the tab control so the tabs do not run
    // under the two buttons.
    m_ribbonBar->SetTabCtrlMargins(0, TabRowWidth());
    // Realize lays the pages out, which SetActivePage, GetBestSize and PlaceTabRow's page position
    // below depend on.
    m_ribbonBar->Realize();
    m_ribbonBar->SetActivePage(static_cast<size_t>(0));
    m_ribbonBar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& event) {
        // A click flips a check button by itself: its check stays the
        // window's until the command's state says otherwise.
        if (auto* bar = dynamic_cast<CRibbonButtonBar*>(event.GetBar());
            bar != nullptr && IsCheckButton(event.GetId()))
            bar->ToggleButton(event.GetId(), bar->IsButtonChecked(event.GetId()));
        // Every click raises the button's command, check button or not; a bar that is not a
        // CRibbonButtonBar skips only the check reset.
        RaiseCommand(event.GetId());
    });
    // A click on a drop-down arrow opens the menu instead of raising the button's own command.
    m_ribbonBar->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, [this](wxRibbonButtonBarEvent& event) {
        DropMenu(event.GetBar(), event.GetId());
    });

    // The two buttons beside the tabs, on a panel laid over the tab row's
    // free right end (the bar takes only pages as children).
    tabRow_ = new wxPanel(place_, wxID_ANY);
    // The paint background style stops the system erasing the panel before the buffered paint, so
    // it does not flicker.
    tabRow_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    tabRow_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(tabRow_);
        wxRibbonArtProvider* art = m_ribbonBar->GetArtProvider();
        // Fills the panel with the tab control's own colours, top to bottom, so it blends into the
        // tab row behind it.
        dc.GradientFillLinear(wxRect(tabRow_->GetClientSize()),
                              art->GetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_COLOUR),
                              art->GetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_GRADIENT_COLOUR), wxSOUTH);
    });
    // Window ids stop at 32767: the buttons carry their commands apart.
    m_captureToggle = new CThemedButton(tabRow_, wxID_ANY, kStopCaptureCaption);
    clearButton_ = new CThemedButton(tabRow_, wxID_ANY, kClearCaption);
    // Each button gets a lambda carrying its command, since both windows have wxID_ANY.
    for (const auto& [button, command] : {std::pair{m_captureToggle, cmd::ToggleCapture},
                                          std::pair{clearButton_, cmd::ClearSessions}}) {
        // The palette is always the light one, whatever theme images are loaded.
        button->SetPalette(ThemedIconButtonPaletteFor(ThemeId::Light));
        button->SetBackgroundColour(
            m_ribbonBar->GetArtProvider()->GetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_GRADIENT_COLOUR));
        button->Bind(wxEVT_BUTTON, [this, id = command](wxCommandEvent&) { RaiseCommand(id); });
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_captureToggle, 0, wxEXPAND);
    row->AddSpacer(ScaleForScreen(kTabRowGap));
    row->Add(clearButton_, 0, wxEXPAND);
    row->AddSpacer(ScaleForScreen(kTabRowGap));
    tabRow_->SetSizer(row);
    // These minimum widths are the ones TabRowWidth adds up, so the sizer fills the panel as it
    // was sized; the height follows the panel through wxEXPAND.
    m_captureToggle->SetMinSize(wxSize(ScaleForScreen(kCaptureToggleWidth), -1));
    clearButton_->SetMinSize(wxSize(ScaleForScreen(kClearButtonWidth), -1));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_ribbonBar, 0, wxEXPAND);
    place_->SetSizer(sizer);
    // The holder's minimum height is the bar's best height, so the parent's sizer reserves room
    // for the whole ribbon.
    place_->SetMinSize(wxSize(-1, m_ribbonBar->GetBestSize().y));
    // Skip lets the bar do its own resize layout before the panel is moved to the bar's new right
    // end.
    m_ribbonBar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceTabRow();
    });
    // Matches the stop caption the toggle was created with; ApplyImages then gives every button
    // its images from images_, which LoadRibbonImages may have filled before the ribbon existed.
    captureIconId_ = kCaptureStopImageId;
    ApplyImages();
    PlaceTabRow();
    return true;
}

void CMainRibbon::PlaceTabRow() {
    // Nothing to place before CreateRibbon or on a bar with no pages.
    if (tabRow_ == nullptr || m_ribbonBar->GetPageCount() == 0) return;
    // Pages begin right under the tab row.
    const int tabHeight = std::max(m_ribbonBar->GetPage(0)->GetPosition().y - 1, ScaleForScreen(20));
    const wxRect bar = m_ribbonBar->GetRect();
    const int width = TabRowWidth();
    // Both the bar and the panel are children of place_, so the bar's rect gives the panel's
    // coordinates directly: a bar at x=0 that is 800 wide, with a row width of 200, puts the panel
    // at x=600.
    tabRow_->SetSize(bar.x + bar.width - width, bar.y, width, tabHeight);
    // The row ends with the gap; the buttons take the rest.
    tabRow_->Layout();
    // The panel overlaps its sibling bar, and raising it keeps it drawn on top after each move.
    tabRow_->Raise();
}

// imageLoads_ counts the calls. The images reach the buttons now only when the ribbon exists;
// otherwise CreateRibbon applies them.
void CMainRibbon::LoadRibbonImages(ThemeId theme) {
    FillRibbonImages(images_, theme);
    ++imageLoads_;
    ApplyImages();
}

void CMainRibbon::ApplyImages() {
    if (m_ribbonBar == nullptr) return;
    for (const auto& [command, bar] : buttonBars_)
        bar->SetButtonIcon(command, Icon(command, kLargeIconSize, false), Icon(command, kSmallIconSize, false),
                           Icon(command, kLargeIconSize, true), Icon(command, kSmallIconSize, true));
    // The toggle keeps its current start or stop image across image reloads because captureIconId_
    // chooses it.
    m_captureToggle->SetIcon(Icon(captureIconId_, kSmallIconSize, false));
    m_captureToggle->SetDisabledIcon(Icon(captureIconId_, kSmallIconSize, true));
    clearButton_->SetIcon(Icon(kClearImageId, kSmallIconSize, false));
    clearButton_->SetDisabledIcon(Icon(kClearImageId, kSmallIconSize, true));
    m_ribbonBar->Refresh();
}

// The icons are replaced only when the state flips; the caption is set on every call.
void CMainRibbon::ShowCaptureState(bool stopped) {
    if (m_captureToggle == nullptr) return;
    const int icon = stopped ? kCaptureStartImageId : kCaptureStopImageId;
    if (icon != captureIconId_) {
        captureIconId_ = icon;
        m_captureToggle->SetIcon(Icon(icon, kSmallIconSize, false));
        m_captureToggle->SetDisabledIcon(Icon(icon, kSmallIconSize, true));
    }
    m_captureToggle->SetLabel(stopped ? kStartCaptureCaption : kStopCaptureCaption);
}

CRibbonButtonBar* CMainRibbon::ButtonBarOf(int command) const {
    const auto it = buttonBars_.find(command);
    return it == buttonBars_.end() ? nullptr : it->second;
}

std::optional<bool> CMainRibbon::CommandEnabled(int command) const {
    // With no query set, nothing is said, so callers leave the state as it is.
    return commandStates_ ? commandStates_(command) : std::nullopt;
}

void CMainRibbon::ShowCommandStates() {
    // Without an enable query nothing is updated, not even the checks, since the function returns
    // before reaching them.
    if (m_ribbonBar == nullptr || !commandStates_) return;
    for (const auto& [command, bar] : buttonBars_)
        if (const std::optional<bool> enabled = CommandEnabled(command); enabled && *enabled != bar->IsButtonEnabled(command))
            bar->EnableButton(command, *enabled);
    for (const auto& [button, command] : {std::pair{static_cast<wxWindow*>(m_captureToggle), cmd::ToggleCapture},
                                          std::pair{static_cast<wxWindow*>(clearButton_), cmd::ClearSessions}})
        if (const std::optional<bool> enabled = CommandEnabled(command)) button->Enable(*enabled);
    if (!commandChecks_) return;
    for (const auto& [command, bar] : buttonBars_)
        if (IsCheckButton(command))
            if (const std::optional<bool> checked = commandChecks_(command);
                checked && *checked != bar->IsButtonChecked(command))
                bar->ToggleButton(command, *checked);
}

bool CMainRibbon::IsCheckButton(int command) const { return checkButtons_.contains(command); }

// Item ids count up from kFirstMenuItemId in table order: the third item gets id 3. An item gets a
// bitmap only when a small image exists for its command.
std::unique_ptr<wxMenu> CMainRibbon::MakeMenu(int command) const {
    const std::span<const RibbonMenuItemSpec> items = RibbonMenuOf(command);
    if (items.empty()) return nullptr;
    auto menu = std::make_unique<wxMenu>();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* entry = new wxMenuItem(menu.get(), kFirstMenuItemId + static_cast<int>(i), items[i].label);
        if (const CommandImage* image = images_.Find(items[i].command, kSmallIconSize))
            entry->SetBitmap(ToWxBitmap(image->normal));
        menu->Append(entry);
        // As the menu opens, the main window answers for each item's command.
        if (const std::optional<bool> enabled = CommandEnabled(items[i].command))
            entry->Enable(*enabled);
    }
    return menu;
}

namespace {

// The toolkit's side of a ribbon menu: the ribbon's own menu, with the items'
// icons, below its button.
class RibbonMenuPresenter : public PopupMenuPresenter {
public:
    // Holds references, so it must not outlive the ribbon or the bar; DropMenu keeps it on its own
    // stack.
    RibbonMenuPresenter(const CMainRibbon& ribbon, wxRibbonButtonBar& bar, int command)
        : ribbon_(ribbon), bar_(bar), command_(command) {}
    std::optional<int> Present(const PopupMenuRequest& request) override {
        const std::unique_ptr<wxMenu> menu = ribbon_.MakeMenu(command_);
        if (menu == nullptr) return std::nullopt;
        // A dismissed menu gives wxID_NONE (-1): MenuItemCommand computes index -2 and returns
        // nothing.
        return ribbon_.MenuItemCommand(command_,
                                       bar_.GetPopupMenuSelectionFromUser(*menu, wxPoint(request.x, request.y)));
    }

private:
    const CMainRibbon& ribbon_;
    wxRibbonButtonBar& bar_;
    int command_;
};

}  // namespace

// Builds a toolkit-free request with the same items and enable states that MakeMenu uses, anchored
// at the bottom-left corner of the button, and hands it to RunPopupMenu together with the wx
// presenter; whichever command comes back is raised.
void CMainRibbon::DropMenu(wxRibbonButtonBar* bar, int command) {
    if (bar == nullptr) return;
    PopupMenuRequest request;
    for (const RibbonMenuItemSpec& item : RibbonMenuOf(command)) {
        PopupMenuItem entry = PopupMenuItem::Command(item.command, item.label);
        if (const std::optional<bool> enabled = CommandEnabled(item.command)) entry.enabled = *enabled;
        request.items.push_back(std::move(entry));
    }
    // A button with no menu items shows nothing.
    if (request.items.empty()) return;
    const wxPoint at = bar->GetItemRect(command).GetBottomLeft();
    request.x = at.x;
    request.y = at.y;
    request.owner = bar;
    RibbonMenuPresenter toolkit(*this, *bar, command);
    if (const std::optional<int> chosen = RunPopupMenu(request, toolkit)) RaiseCommand(*chosen);
}

std::optional<int> CMainRibbon::MenuItemCommand(int command, int itemId) const {
    const std::span<const RibbonMenuItemSpec> items = RibbonMenuOf(command);
    // itemId 1 maps to index 0, the first item's command; itemId 0 or anything at or past the item
    // count gives nothing.
    const int index = itemId - kFirstMenuItemId;
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
    return items[index].command;
}

void CMainRibbon::RaiseMenuItem(int command, int itemId) {
    if (const std::optional<int> chosen = MenuItemCommand(command, itemId)) RaiseCommand(*chosen);
}

// CallAfter runs the event once the current handler has returned, so a click handler never
// re-enters the main window's command code. The lambda keeps the raw target pointer, so the target
// must still exist when the loop runs it.
void CMainRibbon::RaiseCommand(int id) {
    wxWindow* target = commandTarget_;
    target->CallAfter([target, id] {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(target);
        target->ProcessWindowEvent(command);
    });
}

}  // namespace velmora::ui
