/*
 * Runs the value picker popup. Create builds the search edit, list box and scroll bar and binds
 * their events. Fill then reads the column's stored value from the grid's ColumnValueFilters map,
 * builds the entries, and makes either chip buttons under group captions (chip mode) or a filtered
 * list (list mode). In list mode the list's top item and the themed scroll bar are kept in step by
 * SyncScrollBar, which also lays the controls out again. A choice from Enter, a list message or a
 * chip click is written through ApplyPickerValue and published, and then a close request carrying
 * the serial is posted, because the popup never destroys itself.
 */
#include "grid/filter_fields_dlg.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "grid/c_grid.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "grid/core/value_picker_serial.h"
#include "grid/filter_button.h"
#include "grid/picker_list.h"
#include "grid/report_cell_drawing.h"
#include "grid/wx_view_rect.h"
#include "platform/ascii_case.h"
#include "platform/text_bytes.h"
#include "rules/rules_store.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/edit_with_icon.h"
#include "widgets/paint_helpers.h"
#include "widgets/rules_publish.h"
#include "widgets/themed_scroll_bar.h"
#include "widgets/themed_static.h"
#include "widgets/vmsg.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Turns the plan's byte captions into a wxString by going through BytesToUtf8 first.
wxString FromBytes(std::string_view text) { return wxString::FromUTF8(BytesToUtf8(text)); }

// Maps a scroll event type to the picker's code. THUMBRELEASE becomes ThumbPosition, and
// wxEVT_SCROLL_CHANGED or any other type becomes EndScroll.
PickerScrollCode ScrollCodeOf(wxEventType type) {
    if (type == wxEVT_SCROLL_LINEUP) return PickerScrollCode::LineUp;
    if (type == wxEVT_SCROLL_LINEDOWN) return PickerScrollCode::LineDown;
    if (type == wxEVT_SCROLL_PAGEUP) return PickerScrollCode::PageUp;
    if (type == wxEVT_SCROLL_PAGEDOWN) return PickerScrollCode::PageDown;
    if (type == wxEVT_SCROLL_THUMBTRACK) return PickerScrollCode::ThumbTrack;
    if (type == wxEVT_SCROLL_THUMBRELEASE) return PickerScrollCode::ThumbPosition;
    if (type == wxEVT_SCROLL_TOP) return PickerScrollCode::Top;
    if (type == wxEVT_SCROLL_BOTTOM) return PickerScrollCode::Bottom;
    return PickerScrollCode::EndScroll;
}

}  // namespace

// Only the grid is taken here; the child controls stay null until Create, and the early returns
// elsewhere rely on that.
CFilterFieldsDlg::CFilterFieldsDlg(CGrid* grid) : grid_(grid) {}

CFilterFieldsDlg::~CFilterFieldsDlg() = default;

bool CFilterFieldsDlg::Create(wxWindow* parent) {
    // Set before the window exists; together with the wxAutoBufferedPaintDC in OnPaint, the popup
    // paints its whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPopupTransientWindow::Create(parent, wxPU_CONTAINS_CONTROLS | wxBORDER_NONE)) return false;
    // Each created popup gets a new serial, and RequestClose sends it, so the owner can tell this
    // popup's close notice from one left over by an earlier popup.
    serial_ = NextValuePickerSerial();
    SetSize(kDefaultWidth, kDefaultHeight);
    if (parent != nullptr) SetFont(parent->GetFont());

    edit_ = new CEditWithIcon;
    edit_->Create(this, kEditId);
    list_ = new CFilterPickerListBox(this, kListId);
    scrollBar_ = new CThemedScrollBar;
    CreateThemedScrollBar(*scrollBar_, this, kScrollBarId);

    // The char hook on the popup sees keys before the focused edit does, so Enter, Esc and the
    // arrows act on the list while the user types.
    Bind(wxEVT_CHAR_HOOK, &CFilterFieldsDlg::OnCharHook, this);
    Bind(wxEVT_TEXT, &CFilterFieldsDlg::OnSearchChanged, this, kEditId);
    Bind(wxEVT_VMSG, &CFilterFieldsDlg::OnListMessage, this);
    Bind(wxEVT_SCROLL_LINEUP, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_LINEDOWN, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_PAGEUP, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_PAGEDOWN, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_THUMBTRACK, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_TOP, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_BOTTOM, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    Bind(wxEVT_SCROLL_CHANGED, &CFilterFieldsDlg::OnScroll, this, kScrollBarId);
    // Every chip id in the range reaches OnChipButton, which takes the id's offset from
    // kFirstChipId as the index into chips_.
    Bind(wxEVT_BUTTON, &CFilterFieldsDlg::OnChipButton, this, kFirstChipId, kLastChipId);
    Bind(wxEVT_SIZE, &CFilterFieldsDlg::OnSize, this);
    Bind(wxEVT_PAINT, &CFilterFieldsDlg::OnPaint, this);

    // This runs after the controls exist because OnThemeChanged does nothing while list_ is null;
    // kind_ is still ColumnValues here, so the first layout is in list mode.
    OnThemeChanged();
    SyncScrollBar();
    LayoutControls();
    return true;
}

// Checked against the chip count, so any index out of range gives null rather than reading past
// chips_.
CFilterChipButton* CFilterFieldsDlg::Chip(int index) const {
    return index >= 0 && index < ChipCount() ? chips_[index].button : nullptr;
}

CThemedStatic* CFilterFieldsDlg::GroupCaption(int index) const {
    return index >= 0 && index < GroupCount() ? groups_[index].caption : nullptr;
}

void CFilterFieldsDlg::Fill(const PickerFillRequest& request) {
    column_ = request.column;
    noneFoundText_ = request.noneFoundText;
    kind_ = request.kind;
    grouped_ = request.grouped;
    // The given entries are kept apart from entries_, which holds what BuildEntries produced from
    // them.
    givenEntries_ = request.entries;
    if (edit_ != nullptr) edit_->SetCueText(request.searchCue);

    ReportModel* model = grid_ != nullptr ? &grid_->GetModel() : nullptr;
    // Cleared before the lookup, so a column with no stored filter, or a null grid, leaves an
    // empty current value.
    currentValue_.clear();
    if (model != nullptr) {
        const auto stored = model->ColumnValueFilters.find(column_);
        if (stored != model->ColumnValueFilters.end()) currentValue_ = stored->second;
    }

    if (list_ != nullptr) list_->SetFont(GetFont());
    if (edit_ != nullptr) edit_->SetFont(GetFont());
    // Reset so that GetCaptionFont derives the caption font again from the font in force now; the
    // strip sets the picker's font from its button before calling Fill.
    captionFont_ = wxFont();

    // The previous chips and list items go first, so a second Fill never keeps windows from the
    // facet shown before.
    DestroyChips();
    if (list_ != nullptr) list_->SetItems({});

    PickerFillRequest built = request;
    built.entries = givenEntries_;
    entries_ = BuildEntries(model, built);

    if (IsChipMode()) {
        // In chip mode, the stored value is first passed through ChipModeCurrentValue against the
        // built entries, and the chips are then checked against that result.
        currentValue_ = ChipModeCurrentValue(entries_, currentValue_);
        BuildChips();
    } else {
        // ChangeValue raises no wxEVT_TEXT, so OnSearchChanged does not refill a second time;
        // RefillList runs once, explicitly, here.
        if (edit_ != nullptr) edit_->ChangeValue(wxString());
        RefillList();
    }

    wxWindow* focus = nullptr;
    if (IsChipMode()) {
        LayoutControls();
        // A negative index from ChipFocusIndex leaves focus null, so no chip takes the focus.
        const int chip = ChipFocusIndex(plan_, currentValue_);
        if (chip >= 0) focus = chips_[chip].button;
    } else {
        SyncScrollBar();
        focus = edit_;
    }
    // Only the first Fill shows the popup; a later Fill on a popup that is already shown just
    // moves the focus.
    if (!IsShown()) Popup(focus);
    else if (focus != nullptr) focus->SetFocus();
    if (!IsChipMode() && edit_ != nullptr) {
        edit_->SetFocus();
        // Selecting from -1 to -1 selects all the text, so the first typed key replaces the search
        // text.
        edit_->SetSelection(-1, -1);
    }
}

void CFilterFieldsDlg::RefillList() {
    if (list_ == nullptr || edit_ == nullptr) return;
    // The search text is passed as UTF-8, and the refill returns the items, the selection and the
    // top item together; the bar is synced afterwards because the item count may have changed.
    PickerRefill refill = RefillPickerList(entries_, grouped_ != 0, edit_->GetValue().utf8_string(), currentValue_,
                                          noneFoundText_);
    list_->SetItems(std::move(refill.items));
    list_->SetSelection(refill.selected);
    list_->SetTopItem(refill.topItem);
    SyncScrollBar();
}

void CFilterFieldsDlg::BuildChips() {
    plan_ = velmora::ui::BuildChips(entries_);
    for (const ChipPlan::Chip& planned : plan_.chips) {
        auto* chip = new CFilterChipButton(this, planned.id, FromBytes(planned.caption));
        ApplyThemedButtonTheme(chip);
        chip->SetFont(GetFont());
        chips_.push_back({chip, planned.value});
    }
    for (const ChipPlan::Group& planned : plan_.groups) {
        CThemedStatic* caption = nullptr;
        // A caption id of 0 means the group has no caption, but the group is still pushed with a
        // null caption, so groups_ stays index-aligned with plan_.groups and with the layout's
        // captions.
        if (planned.captionId != 0) {
            caption = new CThemedStatic(this, planned.captionId, FromBytes(planned.caption), wxDefaultPosition,
                                        wxDefaultSize, CThemedStatic::kNoPrefix);
            caption->SetFont(GetCaptionFont());
            caption->SetTextColor(PickerCaptionTextColor(TextColor(), BackColor()));
        }
        groups_.push_back({caption, planned.chips});
    }
    UpdateChipChecks();
}

void CFilterFieldsDlg::UpdateChipChecks() {
    const std::vector<bool> checks = velmora::ui::UpdateChipChecks(plan_, currentValue_);
    // Checks are paired with chips by index, and the loop stops at whichever list is shorter.
    for (size_t i = 0; i < chips_.size() && i < checks.size(); ++i) chips_[i].button->SetChecked(checks[i]);
}

void CFilterFieldsDlg::DestroyChips() {
    for (ChipWindow& chip : chips_) chip.button->Destroy();
    for (GroupWindow& group : groups_)
        if (group.caption != nullptr) group.caption->Destroy();
    chips_.clear();
    groups_.clear();
    // Clearing the vectors and the plan makes Chip and GroupCaption return null, and makes
    // UpdateChipChecks a no-op until chips are built again.
    plan_ = {};
}

const wxFont& CFilterFieldsDlg::GetCaptionFont() {
    // Without a window font there is nothing to derive from: the caption font stays unset.
    if (!GetFont().IsOk()) return captionFont_;
    // The derived font is cached until Fill resets it. If CreateFontOfRuledHeight fails, the
    // window font itself is used as the caption font.
    if (!captionFont_.IsOk() && !CreateFontOfRuledHeight(GetFont(), &PickerCaptionFontHeight, captionFont_))
        captionFont_ = GetFont();
    return captionFont_;
}

void CFilterFieldsDlg::LayoutControls() {
    if (edit_ == nullptr || list_ == nullptr || scrollBar_ == nullptr) return;
    const wxSize client = GetClientSize();
    if (IsChipMode()) {
        edit_->Hide();
        list_->Hide();
        SetScrollBarVisible(*scrollBar_, false);
        std::vector<int> widths;
        widths.reserve(chips_.size());
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        for (const ChipWindow& chip : chips_) widths.push_back(dc.GetTextExtent(chip.button->GetLabel()).x);
        int captionWidth = 0;
        int captionHeight = 0;
        // Only the height matters here: it is the caption line height in the caption font that
        // LayoutChips is given.
        dc.GetTextExtent("Ag", &captionWidth, &captionHeight, nullptr, nullptr, &GetCaptionFont());
        const PickerChipLayout layout =
            LayoutChips({1, 1, std::max(client.x - 2, 0), std::max(client.y - 2, 0)}, plan_, captionHeight, widths);
        // The facet's height was chosen for a narrower font: the popup grows to
        // its laid-out chips, so no group falls below its edge. The places do
        // not depend on the height.
        const int fitted = ChipPopupHeight(layout);
        if (fitted > GetSize().y) SetSize(wxSize(GetSize().x, fitted));
        // Both loops stop at the shorter of the windows and the laid-out rectangles; captions that
        // are null are skipped so their slot stays empty.
        for (size_t i = 0; i < chips_.size() && i < layout.chips.size(); ++i) {
            chips_[i].button->SetSize(ToWxRect(layout.chips[i]));
            chips_[i].button->Show();
        }
        for (size_t i = 0; i < groups_.size() && i < layout.captions.size(); ++i) {
            if (groups_[i].caption == nullptr) continue;
            groups_[i].caption->SetSize(ToWxRect(layout.captions[i]));
            groups_[i].caption->Show();
        }
        return;
    }
    for (const ChipWindow& chip : chips_) chip.button->Hide();
    for (const GroupWindow& group : groups_)
        if (group.caption != nullptr) group.caption->Hide();
    edit_->Show();
    list_->Show();
    // List-mode placement comes from the client size, the edit's best height and the bar's
    // visibility and width.
    const PickerControlsLayout layout = velmora::ui::LayoutControls(
        client.x, client.y, edit_->GetBestSize().y, IsScrollBarVisible(*scrollBar_), GetThemedScrollBarWidth());
    edit_->SetSize(ToWxRect(layout.edit));
    list_->SetSize(ToWxRect(layout.list));
    // The bar is moved only while it is shown; a hidden bar keeps its old rectangle.
    if (IsScrollBarVisible(*scrollBar_)) MoveScrollBar(*scrollBar_, ToWxRect(layout.scrollBar));
}

void CFilterFieldsDlg::SyncScrollBar() {
    if (scrollBar_ == nullptr || list_ == nullptr) return;
    if (IsChipMode()) {
        SetScrollBarVisible(*scrollBar_, false);
        return;
    }
    const PickerScrollState state =
        velmora::ui::SyncScrollBar(list_->GetCount(), list_->GetVisibleItemCount(), list_->GetTopItem());
    list_->SetTopItem(state.topItem);
    SetScrollBarInfo(*scrollBar_, state.position, state.page, state.maximum - state.minimum + 1, state.page);
    SetScrollBarVisible(*scrollBar_, state.shown);
    // Showing or hiding the bar changes the list's width, hence the new layout. LayoutControls
    // never calls back into this method, so the two do not recurse.
    LayoutControls();
}

void CFilterFieldsDlg::ApplyListSelection() {
    if (list_ == nullptr) return;
    const int selected = list_->GetSelection();
    if (selected < 0 || selected >= list_->GetCount()) return;
    const PickerEntry& entry = list_->GetItems()[selected].entry;
    // Entries that are not selectable, or an index outside the list, return without writing a
    // value or closing.
    if (entry.Selectable == 0) return;
    ApplyPickerValue(grid_ != nullptr ? &grid_->GetModel() : nullptr, column_, entry.Value);
    Publish();
    RequestClose();
}

void CFilterFieldsDlg::OnChipClicked(int index) {
    if (index < 0 || index >= ChipCount()) return;
    // Clicking the chip that already holds the current value (compared ignoring case) does
    // nothing, and the popup stays open.
    if (EqualsNoCase(chips_[index].value, currentValue_)) return;
    currentValue_ = chips_[index].value;
    // The checks are updated before the model is written; with no grid, only the popup's own state
    // changes.
    UpdateChipChecks();
    if (grid_ == nullptr) return;
    ApplyPickerValue(&grid_->GetModel(), column_, currentValue_);
    Publish();
    grid_->Populate();
    RequestClose();
}

void CFilterFieldsDlg::Publish() { velmora::ui::PublishRules(1, this); }

void CFilterFieldsDlg::RequestClose() {
    // Without a native window there is nothing to close, so no notice is posted. The serial
    // travels as the message's first parameter.
    if (!GetHandle()) return;
    PostToMainWindow(WM_VALUE_PICKER_CLOSED, static_cast<uintptr_t>(serial_), 0);
}

// Dismissal by a click outside or a loss of focus takes the same path as Esc, so the owner handles
// every close in one place.
void CFilterFieldsDlg::OnDismiss() { RequestClose(); }

void CFilterFieldsDlg::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter is consumed in chip mode too, but it has an effect only in list mode.
        if (!IsChipMode()) ApplyListSelection();
        return;
    case WXK_ESCAPE:
        RequestClose();
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        if (!IsChipMode() && list_ != nullptr) {
            const bool up = event.GetKeyCode() == WXK_UP || event.GetKeyCode() == WXK_NUMPAD_UP;
            // Up moves the selection by -1 and Down by +1; the bar is then synced in case the
            // selection scrolled the list.
            list_->StepSelection(up ? -1 : 1);
            SyncScrollBar();
        }
        return;
    default:
        // All other keys go on to the focused control, so typing still reaches the search edit.
        event.Skip();
    }
}

void CFilterFieldsDlg::OnSearchChanged(wxCommandEvent&) {
    if (!IsChipMode()) RefillList();
}

void CFilterFieldsDlg::OnListMessage(VMsgEvent& event) {
    // A chosen item applies the selection; a child notice only resyncs the scroll bar.
    if (event.GetNumber() == WM_FILTERPICK_CHOSEN) ApplyListSelection();
    else if (event.GetNumber() == WM_FILTER_CHILD_NOTIFY) SyncScrollBar();
}

void CFilterFieldsDlg::OnScroll(wxScrollEvent& event) {
    if (list_ == nullptr) return;
    const int count = list_->GetCount();
    const int visible = list_->GetVisibleItemCount();
    // The bar has moved itself already; the step is taken from where the list was.
    const PickerScrollState bar = velmora::ui::SyncScrollBar(count, visible, list_->GetTopItem());
    // OnVScroll turns the code and the bar's position into a new top item; the SyncScrollBar that
    // follows clamps it and sets the bar to match.
    list_->SetTopItem(OnVScroll(ScrollCodeOf(event.GetEventType()), event.GetPosition(), bar, count, visible));
    SyncScrollBar();
}

void CFilterFieldsDlg::OnChipButton(wxCommandEvent& event) { OnChipClicked(event.GetId() - kFirstChipId); }

void CFilterFieldsDlg::OnSize(wxSizeEvent& event) {
    // Skipped so the default size handling still runs before the controls are placed.
    event.Skip();
    LayoutControls();
}

void CFilterFieldsDlg::DrawTo(wxDC& dc) const {
    const wxRect client(GetClientSize());
    FillFramedRect(dc, client, BackColor(), PickerFrameColor(GetTheme()));
}

void CFilterFieldsDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

COLORREF CFilterFieldsDlg::GetBackColor() const {
    // Uses the report palette's GroupBoxBack colour, or the theme's back colour when the palette
    // lacks it.
    return StyleColor(FilterStyleColors(), "GroupBoxBack", GetThemeBackColor());
}

void CFilterFieldsDlg::OnThemeChanged() {
    // Returns while the controls do not exist yet, so a theme change before Create finishes
    // touches nothing.
    if (list_ == nullptr) return;
    UpdateThemeColors();
    list_->DropBoldFont();
    list_->Refresh();
    if (edit_ != nullptr) edit_->ApplyTheme();
    if (scrollBar_ != nullptr) ApplyScrollBarTheme(*scrollBar_);
    for (const ChipWindow& chip : chips_) ApplyThemedButtonTheme(chip.button);
    for (const GroupWindow& group : groups_) {
        if (group.caption == nullptr) continue;
        // Captions get the font and text colour again, exactly as BuildChips gave them, so they
        // follow the new theme.
        group.caption->SetFont(GetCaptionFont());
        group.caption->SetTextColor(PickerCaptionTextColor(TextColor(), BackColor()));
    }
}

}  // namespace velmora::ui
