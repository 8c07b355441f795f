/*
 * Builds the grid's filter strip. CFiltersDlg is a panel holding three facet buttons taken from
 * the facet table, a menu button, an advanced-find button, a count chip that stays hidden until
 * there is a count, and a search edit. UpdateLayout validates the stored facet values, refreshes
 * the button captions, places the facets, then the menu button after them, then the search
 * controls and the count chip. Clicking a facet opens one CFilterFieldsDlg below its button; that
 * popup asks to be closed by serial, and ClosePickerFor destroys it only when the serial matches.
 * CGridQuickFilter is the grid's child window: it paints the background, insets the bar by
 * kBarMargin, hands the bar the paint manager's font and forwards close notices.
 */
#include "grid/filter_strip.h"
#include "grid/wx_view_rect.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "grid/c_grid.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "grid/filter_button.h"
#include "grid/filter_fields_dlg.h"
#include "grid/handler_command.h"
#include "rules/rules_store.h"
#include "widgets/edit_with_icon.h"
#include "widgets/paint_helpers.h"
#include "widgets/popup_menu.h"
#include "widgets/rules_publish.h"
#include "widgets/themed_tooltip.h"
#include "widgets/vmsg.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

// PNG ids for the light and dark pictures of the find button and the count chip, passed to
// SetIconIds.
constexpr int kFindLightPng = 2030;
constexpr int kFindDarkPng = 2031;
constexpr int kCountLightPng = 2033;
constexpr int kCountDarkPng = 2034;

}  // namespace

// ---- CFiltersDlg -----------------------------------------------------------------

CFiltersDlg::CFiltersDlg(CGrid* grid) : grid_(grid) {}

CFiltersDlg::~CFiltersDlg() = default;

bool CFiltersDlg::Create(wxWindow* parent) {
    // The 600 by 30 size is only a starting size: ApplyFont and the parent's OnSize set the real
    // one.
    if (!wxPanel::Create(parent, wxID_ANY, wxPoint(CGridQuickFilter::kBarMargin, CGridQuickFilter::kBarMargin),
                         wxSize(600, 30), wxTAB_TRAVERSAL | wxBORDER_NONE, wxASCII_STR("filterBar")))
        return false;
    if (parent != nullptr) SetFont(parent->GetFont());
    const std::span<const FacetDescriptor> facets = GetFacetTable();
    // The loop is bounded by both the table and the button array, so table entries beyond the
    // array get no button.
    for (size_t i = 0; i < facets.size() && i < facetButtons_.size(); ++i) {
        auto* button = new CFilterStripButton(this, facets[i].controlId, wxString::FromUTF8(std::string(facets[i].allValuesCaption)));
        SetupFilterButton(button, facets[i].tooltip);
        // Bound on the button itself, so OnFacetPress sees the press before the button turns it
        // into a click.
        button->Bind(wxEVT_LEFT_DOWN, &CFiltersDlg::OnFacetPress, this);
        facetButtons_[i] = button;
    }
    menuButton_ = new CFilterStripButton(this, kMenuButtonId);
    menuButton_->SetKitIcon(kMenuIconId);
    SetupFilterButton(menuButton_, "Filter requests and reduce what the grid shows");
    findButton_ = new CFilterStripButton(this, kFindButtonId, "Advanced Find");
    findButton_->SetIconIds(kFindLightPng, kFindDarkPng);
    findButton_->SetDropArrow(false);
    SetupFilterButton(findButton_, "Find text in the headers and the content of the requests");
    countChip_ = new CFilterStripButton(this, kCountChipId);
    countChip_->SetIconIds(kCountLightPng, kCountDarkPng);
    countChip_->SetDropArrow(false);
    countChip_->Hide();
    SetupFilterButton(countChip_, "");
    edit_ = new CEditWithIcon;
    edit_->Create(this, kEditId);
    edit_->SetCueText("Filter requests");
    edit_->SetToolTipText("Show only the requests that contain the typed text");

    // Bound without an id, so button events from every child reach OnButton, which routes them by
    // id.
    Bind(wxEVT_BUTTON, &CFiltersDlg::OnButton, this);
    Bind(wxEVT_VMSG, &CFiltersDlg::OnChildNotify, this);
    Bind(wxEVT_TEXT, &CFiltersDlg::OnSearchChanged, this, kEditId);
    Bind(wxEVT_SIZE, &CFiltersDlg::OnSize, this);

    // ApplyFont runs before OnThemeChanged, so the buttons have their height and place before they
    // are first refreshed.
    ApplyFont(GetFont());  // validates the stored values and lays the bar out
    OnThemeChanged();
    return true;
}

void CFiltersDlg::ApplyFont(const wxFont& font) {
    // An invalid font is ignored and leaves the current layout as it is.
    if (!font.IsOk()) return;
    SetFont(font);
    const int height = GetPreferredHeight();
    for (CFilterStripButton* button : {facetButtons_[0], facetButtons_[1], facetButtons_[2], menuButton_, findButton_,
                                       countChip_}) {
        if (button == nullptr) continue;
        button->SetFont(font);
        const wxRect r = button->GetRect();
        // Each button keeps its x, moves to y 0 and takes the strip's height; the width is kept at
        // 1 or more.
        button->SetSize(r.x, 0, std::max(r.width, 1), height);
    }
    if (edit_ != nullptr) {
        edit_->SetFont(font);
        // The edit keeps its x and takes the fixed kEditWidth until PlaceSearchControls sizes it.
        edit_->SetSize(edit_->GetPosition().x, 0, kEditWidth, height);
    }
    UpdateLayout();
}

// Character height plus 12 pixels, with 24 as the floor: a height of 15 gives 27, while 10 gives
// 22 and so 24.
int CFiltersDlg::GetPreferredHeight() const { return std::max(GetCharHeight() + 12, 24); }

std::array<FacetButtonSlot, 3> CFiltersDlg::FacetSlots() const {
    std::array<FacetButtonSlot, 3> slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        const CFilterStripButton* button = facetButtons_[i];
        // A button with no native window leaves its slot at the default; otherwise the slot
        // carries the button's rectangle and the width it needs.
        if (button == nullptr || !button->GetHandle()) continue;
        slots[i] = {true, ToViewRect(button->GetRect()), MeasureFilterButton(button)};
    }
    return slots;
}

void CFiltersDlg::PublishAndRepopulate() {
    velmora::ui::PublishRules(1, this);
    if (grid_ != nullptr) grid_->Populate();
}

void CFiltersDlg::ValidateFacets() {
    if (grid_ == nullptr) return;
    bool changed = false;
    // The validate call comes before the "or", so every facet is validated even after one has
    // already changed; a single publish then covers them all.
    for (const FacetDescriptor& facet : GetFacetTable()) changed = ValidateFacetValue(&grid_->GetModel(), facet) || changed;
    if (changed) PublishAndRepopulate();
}

void CFiltersDlg::RefreshFacetButton(const FacetDescriptor& facet, CFilterStripButton* button) {
    if (button == nullptr) return;
    FacetButtonView view = ChooseFacetButtonCaption(grid_ != nullptr ? &grid_->GetModel() : nullptr, facet);
    // Only a change of active state resets the clear press and repaints, so a stale press in the
    // clear area cannot survive once the clear area goes away.
    if (view.active != button->IsActive()) {
        button->SetActive(view.active);
        button->ResetClearPress();
        button->Refresh();
    }
    button->SetLabel(wxString::FromUTF8(view.caption));
    // The tooltip choice is given the negation of MeasureCaptionFit for the button's caption.
    ChooseFacetButtonTooltip(view, facet, !MeasureCaptionFit(button, view.caption));
    SetThemedToolTip(button, view.tooltip);
    // Clears the checked look that OpenFacetPicker gave the button while its picker was open.
    button->SetChecked(false);
}

void CFiltersDlg::UpdateLayout() {
    ValidateFacets();
    const std::span<const FacetDescriptor> facets = GetFacetTable();
    for (size_t i = 0; i < facets.size() && i < facetButtons_.size(); ++i)
        RefreshFacetButton(facets[i], facetButtons_[i]);
    const std::array<FacetButtonSlot, 3> slots = FacetSlots();
    const auto placed = PlaceFacetButtons(slots);
    // When PlaceFacetButtons gives no placement, nothing is moved, not even the search controls.
    if (!placed) return;
    for (size_t i = 0; i < placed->size(); ++i)
        if (slots[i].hasWindow) facetButtons_[i]->SetSize(ToWxRect((*placed)[i]));
    if (menuButton_ != nullptr) {
        // The menu button follows the facets, whatever their captions.
        const ViewRect& first = placed->front();
        int right = 0;
        for (const ViewRect& r : *placed) right = std::max(right, r.Right());
        // For example, facets ending at x 250 with a gap of 6 put the menu button at x 256, with
        // the first facet's top and height.
        menuButton_->SetSize(right + kFacetButtonGap, first.y, MeasureFilterButton(menuButton_), first.height);
    }
    PlaceSearchControls();
}

void CFiltersDlg::PlaceSearchControls() {
    if (edit_ == nullptr) return;
    SearchControlsInput input;
    input.client = {0, 0, GetClientSize().x, GetClientSize().y};
    input.edit = ToViewRect(edit_->GetRect());
    input.findShown = findButton_ != nullptr && findButton_->IsShown();
    input.findNeededWidth = MeasureFilterButton(findButton_);
    input.facetButtonsRight = GetFacetButtonsRight(FacetSlots());
    // The menu button pushes the right edge only when the facets have one; the +1 turns its last
    // pixel into an exclusive edge.
    if (menuButton_ != nullptr && input.facetButtonsRight > 0)
        input.facetButtonsRight = std::max(input.facetButtonsRight, menuButton_->GetRect().GetRight() + 1);
    const SearchControlsPlacement placed = velmora::ui::PlaceSearchControls(input);
    edit_->SetSize(ToWxRect(placed.edit));
    if (input.findShown) findButton_->SetSize(ToWxRect(placed.find));
    // The chip is placed in the edit's band, from its top to its bottom, next to the anchor the
    // placement returned.
    PlaceCountChip(placed.edit.y, placed.edit.Bottom(), placed.chipAnchor);
}

void CFiltersDlg::PlaceCountChip(int top, int bottom, int anchor) {
    if (countChip_ == nullptr) return;
    int facetsRight = GetFacetButtonsRight(FacetSlots());
    // The same right edge as in PlaceSearchControls, so the chip never overlaps the facets or the
    // menu button.
    if (menuButton_ != nullptr && facetsRight > 0) facetsRight = std::max(facetsRight, menuButton_->GetRect().GetRight() + 1);
    const int captionWidth = countChip_->GetTextExtent(countChip_->GetLabel()).x;
    const auto rect = velmora::ui::PlaceCountChip(count_.IsChipShown(), captionWidth, top, bottom, anchor, facetsRight);
    // When there is no rectangle, whether because the chip is off or there is no room, the chip is
    // hidden.
    if (!rect) {
        countChip_->Hide();
        return;
    }
    countChip_->SetSize(ToWxRect(*rect));
    countChip_->Show();
}

void CFiltersDlg::SetFilteredCount(bool anyFilterRuleEnabled, int hiddenCount) {
    // Returns when Set reports that nothing changed, so repeated calls with the same count do no
    // layout work.
    if (!count_.Set(anyFilterRuleEnabled, hiddenCount)) return;
    if (countChip_ == nullptr) return;
    // The caption and tooltip are refreshed only while the chip is shown; PlaceSearchControls then
    // shows it or hides it.
    if (count_.IsChipShown()) {
        countChip_->SetLabel(wxString::FromUTF8(count_.Caption()));
        SetThemedToolTip(countChip_, count_.Tooltip());
    }
    PlaceSearchControls();
}

void CFiltersDlg::DestroyPicker() {
    if (picker_ == nullptr) return;
    // Hidden first, so that its input grab ends; Dismiss asks nothing more of the owner.
    if (picker_->IsShown()) picker_->Dismiss();
    picker_->Destroy();
    picker_ = nullptr;
}

void CFiltersDlg::OpenFacetPicker(int controlId) {
    const FacetDescriptor* facet = FindFacetByControl(controlId);
    if (facet == nullptr || grid_ == nullptr) return;
    // A second request for the facet whose picker is open is ignored rather than rebuilding it.
    if (picker_ != nullptr && openFacetId_ == facet->id) return;
    const int column = grid_->GetModel().FindColumnByCaption(facet->filterColumn);
    // A facet whose filter column is not among the grid's column captions opens nothing.
    if (column == -1) return;
    // The layout is refreshed first, so the button's screen rectangle read below is current.
    UpdateLayout();
    DestroyPicker();
    CFilterStripButton* button = nullptr;
    for (CFilterStripButton* candidate : facetButtons_)
        if (candidate != nullptr && candidate->GetId() == controlId) button = candidate;
    picker_ = new CFilterFieldsDlg(grid_);
    if (!picker_->Create(this)) {
        // Create failed, so no window exists and a plain delete releases the object.
        delete picker_;
        picker_ = nullptr;
        return;
    }
    if (button != nullptr) {
        picker_->SetFont(button->GetFont());
        const wxRect b = button->GetScreenRect();
        const PopupSize size = FacetPopupSize(*facet, b.width, CFilterFieldsDlg::kDefaultWidth,
                                              CFilterFieldsDlg::kDefaultHeight);
        // The popup's top-left corner sits at the button's bottom-left in screen coordinates, with
        // the size from FacetPopupSize.
        picker_->SetSize(b.x, b.y + b.height, size.width, size.height);
        button->SetChecked(true);
    }
    // Recorded before Fill, because Fill may show the popup and start events that check which
    // facet is open.
    openFacetId_ = facet->id;
    picker_->Fill(MakeFacetFillRequest(*facet, column));
}

void CFiltersDlg::ClearFacet(const FacetDescriptor& facet) {
    // When ClearFacetValue reports that nothing was cleared, there is no publish and no new
    // layout.
    if (!ClearFacetValue(grid_ != nullptr ? &grid_->GetModel() : nullptr, facet)) return;
    PublishAndRepopulate();
    UpdateLayout();
}

bool CFiltersDlg::ClosePickerFor(uint64_t serial) {
    // With no picker, the current serial is 0, and DecidePickerClosed compares it with the serial
    // in the notice.
    const PickerClosedAction action = DecidePickerClosed(picker_ != nullptr ? picker_->Serial() : 0, serial);
    if (!action.closePicker) return false;
    // The open facet is forgotten before the destroy and the relayout, so OpenFacetPicker can open
    // any facet afterwards.
    openFacetId_ = 0;
    DestroyPicker();
    UpdateLayout();
    return true;
}

void CFiltersDlg::OnFacetPress(wxMouseEvent& event) {
    // Skipped so the button still receives the press and later raises its click.
    event.Skip();
    // The picker of this facet is open: the press dismisses it, and the click
    // that ends the press must not open it again, whenever the close request
    // is handled.
    const auto* button = dynamic_cast<const wxWindow*>(event.GetEventObject());
    const FacetDescriptor* facet = button != nullptr ? FindFacetByControl(button->GetId()) : nullptr;
    pressClosesFacet_ = facet != nullptr && picker_ != nullptr && openFacetId_ == facet->id ? facet->id : 0;
}

void CFiltersDlg::OnButton(wxCommandEvent& event) {
    const int id = event.GetId();
    if (const FacetDescriptor* facet = FindFacetByControl(id)) {
        // This click ends a press that was meant to close the picker: the flag is consumed, and a
        // close is requested only if that picker is still open.
        if (pressClosesFacet_ == facet->id) {
            pressClosesFacet_ = 0;
            if (picker_ != nullptr && openFacetId_ == facet->id) picker_->RequestClose();
            return;
        }
        pressClosesFacet_ = 0;
        OpenFacetPicker(id);
        return;
    }
    wxEvtHandler* owner = grid_ != nullptr ? grid_->GetNotifyOwner() : nullptr;
    switch (id) {
    // Find is sent, the filter list command is posted, and the menu is handled here; other ids go
    // on unhandled.
    case kFindButtonId: SendCommandToHandler(owner, cmd::Find); break;
    case kCountChipId: PostCommandToHandler(owner, cmd::ShowFilterList); break;
    case kMenuButtonId: OnMenuButton(); break;
    default: event.Skip();
    }
}

void CFiltersDlg::OnMenuButton() {
    if (menuButton_ == nullptr) return;
    const wxRect r = menuButton_->GetRect();
    // The menu opens just below the menu button in panel coordinates, and a chosen id is sent to
    // the grid's notify owner as a command.
    const std::optional<int> chosen = ShowPopupMenu(this, FilterStripMenu(), r.x, r.y + r.height);
    if (chosen && grid_ != nullptr) SendCommandToHandler(grid_->GetNotifyOwner(), *chosen);
}

void CFiltersDlg::OnChildNotify(VMsgEvent& event) {
    if (event.GetNumber() != WM_FILTER_CHILD_NOTIFY) return;
    // The notice's first parameter carries the control id of the facet button whose clear area was
    // hit.
    const FacetDescriptor* facet = FindFacetByControl(static_cast<int>(event.GetWParam()));
    if (facet != nullptr) ClearFacet(*facet);
}

void CFiltersDlg::OnSearchChanged(wxCommandEvent& event) {
    event.Skip();  // the owning windows hear of the change too
    if (grid_ == nullptr || edit_ == nullptr) return;
    grid_->GetModel().SetFilterText(edit_->GetValue().utf8_string());
    grid_->Populate();
}

void CFiltersDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Skipped for the default handling; only the search controls and the count chip move here,
    // while the facets keep their places.
    PlaceSearchControls();
}

COLORREF CFiltersDlg::GetTextColor() const {
    // Uses the report palette's NoGroupByText colour, or the system window text colour when the
    // palette lacks it.
    return StyleColor(FilterStyleColors(), "NoGroupByText", ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
}

COLORREF CFiltersDlg::GetBackColor() const {
    return StyleColor(FilterStyleColors(), "GroupBoxBack", ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
}

void CFiltersDlg::OnThemeChanged() {
    // Returns until at least one facet button exists, so a theme change during construction does
    // nothing.
    if (std::none_of(facetButtons_.begin(), facetButtons_.end(), [](const CFilterStripButton* b) { return b != nullptr; }))
        return;
    UpdateThemeColors();
    for (CFilterStripButton* button : {facetButtons_[0], facetButtons_[1], facetButtons_[2], menuButton_, findButton_,
                                       countChip_})
        if (button != nullptr) button->Refresh();
    if (edit_ != nullptr) edit_->ApplyTheme();
}

// ---- CGridQuickFilter ----------------------------------------------------------

bool CGridQuickFilter::Create(CGrid* report) {
    if (report == nullptr) return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(report, 0, wxDefaultPosition, wxDefaultSize,
                          wxCLIP_SIBLINGS | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE,
                          wxASCII_STR("gridQuickFilter")))
        return false;
    grid_ = report;
    bar_ = new CFiltersDlg(report);
    // If the bar fails to be created, it is dropped but the window is kept, and Create still
    // succeeds without a bar.
    if (!bar_->Create(this)) {
        delete bar_;
        bar_ = nullptr;
    }
    Bind(wxEVT_PAINT, &CGridQuickFilter::OnPaint, this);
    Bind(wxEVT_SIZE, &CGridQuickFilter::OnSize, this);
    AttachPaintManager();
    return true;
}

int CGridQuickFilter::GetPreferredHeight() const {
    // For example, a bar height of 27 with a margin of 2 gives 31; with no bar only the two
    // margins remain.
    return (bar_ != nullptr ? bar_->GetPreferredHeight() : 0) + 2 * kBarMargin;
}

void CGridQuickFilter::AttachPaintManager() {
    // Needs both the grid and a native window; the font is applied only if the paint manager's
    // font is valid, but the window is always repainted.
    if (grid_ == nullptr || !GetHandle()) return;
    const wxFont& font = grid_->GetPaintManager().GetTextFont();
    if (font.IsOk()) {
        SetFont(font);
        if (bar_ != nullptr) bar_->ApplyFont(font);
    }
    Refresh();
}

void CGridQuickFilter::OnPickerClosed(uint64_t serial) {
    // The grid is repopulated even when the serial matched no picker.
    if (bar_ != nullptr) bar_->ClosePickerFor(serial);
    if (grid_ != nullptr) grid_->Populate();
}

void CGridQuickFilter::DrawTo(wxDC& dc) const {
    COLORREF back = GetThemeBackColor();
    // The grid's GroupBoxBack colour when it has one, otherwise the theme's back colour.
    if (grid_ != nullptr) back = grid_->GetPaintManager().Colors().GetColor("GroupBoxBack").value_or(back);
    FillSolidRect(dc, wxRect(GetClientSize()), back);
}

void CGridQuickFilter::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

void CGridQuickFilter::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (bar_ == nullptr) return;
    const wxSize client = GetClientSize();
    // The bar fills the client area inset by kBarMargin on each side, clamped at 0 for a window
    // smaller than the margins.
    bar_->SetSize(kBarMargin, kBarMargin, std::max(client.x - 2 * kBarMargin, 0),
                  std::max(client.y - 2 * kBarMargin, 0));
}

}  // namespace velmora::ui
