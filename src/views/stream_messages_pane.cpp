/*
 * The stream-messages pane holds filter combos and a search box above a message list with an
 * outside scroll bar, and below them a tab strip whose detail area shows either a property grid of
 * info or a text view. The widgets are written through small methods such as AddRow, CommitRows,
 * ShowInfo and SetText, while timer, filter, selection and tab events are forwarded to logic_.
 * LayoutChildren places every child from one computed layout, and ApplyTheme colours them.
 * CreatePane builds the children, binds events, applies the theme, clears the stream and lays out,
 * in that order.
 */
#include "views/stream_messages_pane.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <utility>

#include "grid/core/grid_selection.h"
#include "grid/grid_control.h"
#include "grid/wx_view_rect.h"
#include "panes/pane_content.h"
#include "platform/text_bytes.h"
#include "views/core/websocket_stream.h"
#include "views/my_property_grid.h"
#include "views/stream_messages_grid.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/theme.h"
#include "widgets/edit_with_icon.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_scroll_bar.h"
#include "widgets/themed_tab_art.h"
#include "widgets/focus_keeper.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// The detail tabs in strip order, each page standing for its tab.
constexpr std::array<std::pair<DetailTab, const char*>, 4> kDetailTabs{{
    {DetailTab::Info, "Info"},
    {DetailTab::Pretty, "Pretty"},
    {DetailTab::Raw, "Raw"},
    {DetailTab::Hex, "Hex"},
}};

// Gives the tab's index in kDetailTabs, which is also its notebook page, or -1 when the tab is not
// listed.
int PageOfTab(DetailTab tab) {
    for (size_t i = 0; i < kDetailTabs.size(); ++i)
        if (kDetailTabs[i].first == tab) return static_cast<int>(i);
    return -1;
}

wxArrayString ToChoices(const std::vector<std::string>& entries) {
    wxArrayString choices;
    for (const std::string& entry : entries) choices.Add(wxString::FromUTF8(entry));
    return choices;
}

}  // namespace

// The timer is tied to this window under kRefreshTimerId, which matches the wxEVT_TIMER binding in
// CreatePane.
CPaneMessagesEvents::CPaneMessagesEvents(IPaneApplication& application,
                                         std::function<HttpTransaction*(uint32_t)> findTransaction)
    : CPaneBase(PaneSideOf(PaneId::MessagesEvents)),
      application_(application),
      findTransaction_(std::move(findTransaction)),
      timer_(this, kRefreshTimerId) {}

CPaneMessagesEvents::~CPaneMessagesEvents() {
    // The timer is stopped and logic_ is told first, so no refresh pass runs during teardown.
    timer_.Stop();
    logic_.OnWindowDestroyed();
    // The list reads the stored cells until it goes.
    DestroyChildren();
    // list_ now points at a destroyed window, so it is nulled.
    list_ = nullptr;
}

// ---- the pane protocol ----

bool CPaneMessagesEvents::CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) {
    if (!Create(parent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL | wxNO_BORDER,
                windowName))
        return false;
    SetLabel(windowName);
    // With wxBG_STYLE_ERASE, OnEraseBackground fills the area the children leave uncovered.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    CreateChildren();
    Bind(wxEVT_SIZE, &CPaneMessagesEvents::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CPaneMessagesEvents::OnEraseBackground, this);
    Bind(wxEVT_TIMER, &CPaneMessagesEvents::OnTimer, this, kRefreshTimerId);
    Bind(wxEVT_COMBOBOX, &CPaneMessagesEvents::OnFilterChanged, this, kTypeFilterId);
    Bind(wxEVT_COMBOBOX, &CPaneMessagesEvents::OnFilterChanged, this, kDirectionFilterId);
    Bind(wxEVT_TEXT, &CPaneMessagesEvents::OnFilterChanged, this, kSearchId);
    Bind(wxEVT_COMBOBOX_CLOSEUP, &CPaneMessagesEvents::OnDropDownClosed, this, kTypeFilterId);
    Bind(wxEVT_COMBOBOX_CLOSEUP, &CPaneMessagesEvents::OnDropDownClosed, this, kDirectionFilterId);
    Bind(wxEVT_GRID_NOTIFY, &CPaneMessagesEvents::OnListNotify, this, kListId);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CPaneMessagesEvents::OnTabChanged, this, kTabsId);
    // created_ must be set before ApplyTheme, which returns early while it is false.
    created_ = true;
    ApplyTheme();
    logic_.ClearStream();
    LayoutChildren();
    return true;
}

void CPaneMessagesEvents::DestroyPane() {
    timer_.Stop();
    logic_.OnWindowDestroyed();
    created_ = false;
    Destroy();
}

void CPaneMessagesEvents::ShowRecords(const std::vector<const GridRowEntry*>&, bool outbound) {
    outbound_ = outbound;
    logic_.ShowRecords();
}

void CPaneMessagesEvents::ShowRecord(const GridRowEntry* row, bool outbound) {
    outbound_ = outbound;
    // A null row passes a null transaction to logic_.
    logic_.ShowRecord(row != nullptr ? row->transaction : nullptr);
}

// ---- the children ----

void CPaneMessagesEvents::CreateChildren() {
    typeCombo_ = new CMyComboBox(this, kTypeFilterId, wxString(), wxDefaultPosition, wxDefaultSize,
                                 ToChoices(TypeFilterEntries(kWebSocketProtocol)), wxCB_READONLY);
    // Both filters start at their first entry.
    typeCombo_->SetSelection(0);
    directionCombo_ = new CMyComboBox(this, kDirectionFilterId, wxString(), wxDefaultPosition, wxDefaultSize,
                                      ToChoices(DirectionFilterEntries()), wxCB_READONLY);
    directionCombo_->SetSelection(0);
    search_ = new CEditWithIcon;
    search_->Create(this, kSearchId);
    search_->SetCueText(kSearchCueText);

    list_ = new CStreamMessagesGrid(this);
    // If the list cannot be made, list_ stays null, the outside bar and columns are skipped, and
    // LayoutChildren does nothing.
    if (!list_->Create(this, kListId)) {
        list_ = nullptr;
    } else {
        listBar_ = new CThemedScrollBar;
        CreateThemedScrollBar(*listBar_, this, kListBarId);
        list_->SetOutsideBar(listBar_);
        // A bar change in the list lays out the whole pane, since the bar sits beside the list in
        // the pane's layout.
        list_->SetRelayoutHandler([this] { LayoutChildren(); });
        CreateColumns();
    }

    tabs_ = new wxAuiNotebook(this, kTabsId, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP | wxCLIP_CHILDREN);
    // The pages are empty panels. The tabs only pick a detail view, and info_ and text_ are
    // children of the pane placed over the detail area.
    for (const auto& [tab, caption] : kDetailTabs) tabs_->AddPage(new wxPanel(tabs_), caption);

    info_ = new CMyPropertyGrid;
    if (!info_->Create(this, kInfoGridId, wxDefaultPosition, wxDefaultSize,
                       wxPG_DEFAULT_STYLE | wxPG_HIDE_MARGIN | wxPG_STATIC_SPLITTER))
        info_ = nullptr;
    text_ = CSyntaxEditControl::Create(this, kTextViewId, true);
    if (text_ != nullptr) text_->SetOwnerWindow(this);
    // Pretty is the detail tab selected at start.
    SelectDetailTab(DetailTab::Pretty);
}

void CPaneMessagesEvents::CreateColumns() {
    ReportModel& model = list_->GetModel();
    // Column item numbers are the indexes in kStreamListColumns, the same numbers RowTexts reads
    // back through cells_.
    model.SetCellSource(&cells_);
    for (size_t i = 0; i < kStreamListColumns.size(); ++i) {
        const StreamListColumn& c = kStreamListColumns[i];
        ReportColumn* column = model.AddColumn(static_cast<int>(i), c.caption, c.width);
        column->SetAlignment(c.alignment);
        column->SetHeaderAlignment(c.alignment);
        column->SetTooltip(c.tooltip);
        column->SetAutoSize(true);
        column->SetSortable(true);
        column->SetVisible(true);
    }
}

// ---- the list ----

void CPaneMessagesEvents::RemoveAllRows() {
    list_->GetModel().RemoveAllRecords();
    // This marks that the next CommitRows must populate fully rather than only append.
    rowsRemoved_ = true;
}

void CPaneMessagesEvents::AddRow(const StreamDisplayItem& item) {
    if (ReportRecord* record = CStreamMessageRecord::Add(list_->GetModel(), item.Number)) cells_.SetRow(*record, item);
}

void CPaneMessagesEvents::CommitRows() {
    // A refill orders every row anew; appended rows are placed after the
    // others without going over them all.
    if (std::exchange(rowsRemoved_, false)) list_->Populate();
    else list_->RefreshLayout();
    list_->Refresh(false);
}

int CPaneMessagesEvents::FocusedRowNumber() const {
    const ReportRecord* record = list_->GetModel().GetFocusedRecord();
    // 0 means no row has focus.
    return record != nullptr ? CStreamMessageRecord::ItemNumber(*record) : 0;
}

void CPaneMessagesEvents::FocusRecord(ReportRecord* record) {
    ReportModel& model = list_->GetModel();
    // Only this row stays selected. TopRowShowing picks the top row that brings it into the page.
    model.SelectRows({record});
    model.SetFocusedRecord(record);
    list_->ScrollToRow(TopRowShowing(model.GetRowIndex(record), list_->GetTopRow(),
                                     list_->GetGeometry().GetPageRows()));
    list_->Refresh(false);
}

bool CPaneMessagesEvents::FocusRowByNumber(int number) {
    const ReportModel& model = list_->GetModel();
    const int rows = model.GetRowCount();
    // Rows are mostly in item order: the row at number - 1 is tried first.
    ReportRecord* record = number >= 1 && number <= rows ? model.GetRowRecord(number - 1) : nullptr;
    // Fallback scan of every row. For example, number 5 in 10 rows tries row 4 first; if the list
    // is sorted differently there, the loop finds it.
    if (record == nullptr || CStreamMessageRecord::ItemNumber(*record) != number) {
        record = nullptr;
        for (int i = 0; i < rows && record == nullptr; ++i) {
            ReportRecord* row = model.GetRowRecord(i);
            if (row != nullptr && CStreamMessageRecord::ItemNumber(*row) == number) record = row;
        }
    }
    // false when no shown row holds that item number.
    if (record == nullptr) return false;
    FocusRecord(record);
    return true;
}

bool CPaneMessagesEvents::FocusFirstRow() {
    ReportRecord* record = list_->GetModel().GetRowCount() > 0 ? list_->GetModel().GetRowRecord(0) : nullptr;
    if (record == nullptr) return false;
    FocusRecord(record);
    return true;
}

std::vector<std::string> CPaneMessagesEvents::RowTexts(int number) const {
    // Returns the captions of the first row with that number, one per column, or an empty vector
    // when there is no list or no such row.
    std::vector<std::string> texts;
    if (list_ == nullptr) return texts;
    const ReportModel& model = list_->GetModel();
    for (int i = 0; i < model.GetRowCount(); ++i) {
        const ReportRecord* record = model.GetRowRecord(i);
        if (record == nullptr || CStreamMessageRecord::ItemNumber(*record) != number) continue;
        for (size_t item = 0; item < kStreamListColumns.size(); ++item)
            texts.push_back(model.GetCaption(*record, static_cast<int>(item)));
        break;
    }
    return texts;
}

// ---- the filters ----

bool CPaneMessagesEvents::IsFilterDropDownOpen() const {
    return (typeCombo_ != nullptr && typeCombo_->IsPopupShown()) ||
           (directionCombo_ != nullptr && directionCombo_->IsPopupShown());
}

void CPaneMessagesEvents::SetTypeFilterEntries(const std::vector<std::string>& entries) {
    if (typeCombo_ == nullptr) return;
    typeCombo_->Set(ToChoices(entries));
    typeCombo_->SetSelection(0);
    LayoutChildren();
}

StreamFilter CPaneMessagesEvents::ReadFilter() const {
    StreamFilter filter;
    if (typeCombo_ != nullptr) {
        filter.typeIndex = typeCombo_->GetSelection();
        // Selection -1 (nothing chosen) leaves typeText empty.
        if (filter.typeIndex >= 0) filter.typeText = typeCombo_->GetString(filter.typeIndex).utf8_string();
    }
    if (directionCombo_ != nullptr) filter.direction = directionCombo_->GetSelection();
    if (search_ != nullptr) filter.search = search_->GetValue().utf8_string();
    return filter;
}

void CPaneMessagesEvents::OnFilterChanged(wxCommandEvent&) {
    logic_.SetFilter(ReadFilter());
    // Both handlers store the current filter first; they differ only in which logic_ notice
    // follows.
    logic_.OnFilterChanged();
}

void CPaneMessagesEvents::OnDropDownClosed(wxCommandEvent&) {
    logic_.SetFilter(ReadFilter());
    logic_.OnFilterDropDownClosed();
}

// ---- the details ----

void CPaneMessagesEvents::ShowInfo(const std::vector<StreamInfoCategory>& categories) {
    // The selection survives the refill, and so does a category the user
    // closed (by its caption, the same across messages); the others show open.
    const wxString state = info_->SaveEditableState(wxPropertyGrid::SelectionState);
    wxPGProperty* root = info_->GetRoot();
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
        const wxPGProperty* category = root->Item(i);
        const std::string caption = category->GetLabel().utf8_string();
        if (category->IsExpanded()) {
            closedInfoCategories_.erase(caption);
        } else {
            closedInfoCategories_.insert(caption);
        }
    }
    // Freezing around the refill avoids a redraw for each appended property.
    info_->Freeze();
    info_->Clear();
    info_->HideNativeScrollBar();
    info_->Sync();
    int serial = 0;
    for (const StreamInfoCategory& category : categories) {
        const wxString caption = wxString::FromUTF8(BytesToUtf8(category.Caption));
        // serial counts every property, so the names are unique within one refill. For example,
        // one category with two rows, then another, gives c0, r1, r2 and c3.
        wxPGProperty* parent = info_->Append(new wxPropertyCategory(caption, wxString::Format("c%d", serial++)));
        for (const StreamDetailRow& row : category.Rows) {
            wxPGProperty* property = info_->AppendIn(
                parent, new wxStringProperty(wxString::FromUTF8(BytesToUtf8(row.Name)), wxString::Format("r%d", serial++),
                                             wxString::FromUTF8(BytesToUtf8(row.Value))));
            property->ChangeFlag(wxPG_PROP_READONLY, true);
        }
        // Only captions recorded as closed start collapsed.
        if (closedInfoCategories_.count(caption.utf8_string()) != 0) {
            info_->Collapse(parent);
        } else {
            info_->Expand(parent);
        }
    }
    // The saved selection is put back after the refill.
    info_->RestoreEditableState(state, wxPropertyGrid::SelectionState);
    info_->Thaw();
    // The native bar is hidden again after Thaw.
    info_->HideNativeScrollBar();
    info_->Sync();
}

void CPaneMessagesEvents::SelectDetailTab(DetailTab tab) {
    const int page = PageOfTab(tab);
    // A tab that is already selected, or is not listed, changes nothing.
    if (tabs_ == nullptr || page < 0 || tabs_->GetSelection() == page) return;
    const ScopedFocusKeeper keepFocus(tabs_);
    // ChangeSelection, unlike SetSelection, sends no page-changed event, so logic_ is not told of
    // a switch made from code.
    tabs_->ChangeSelection(page);
}

bool CPaneMessagesEvents::IsTextViewShown() const { return text_->IsShown(); }

// The text view and the info grid share the detail area, and only one of them is shown.
void CPaneMessagesEvents::SetTextViewShown(bool shown) {
    if (text_ != nullptr && text_->IsShown() != shown) text_->Show(shown);
    if (info_ != nullptr) info_->Show(!shown);
}

void CPaneMessagesEvents::ClearText() { text_->Clear(); }

void CPaneMessagesEvents::SetText(std::string_view text, LexerKind kind, bool hideHexToggle) {
    text_->SetText(text, kind, false, hideHexToggle);
}

void CPaneMessagesEvents::OnTabChanged(wxAuiNotebookEvent& event) {
    const int page = event.GetSelection();
    // Pages outside kDetailTabs are ignored.
    if (page >= 0 && page < static_cast<int>(kDetailTabs.size()))
        logic_.OnTabChanged(kDetailTabs[static_cast<size_t>(page)].first);
}

// ---- the refresh and the rest ----

HttpTransaction* CPaneMessagesEvents::FindTransaction(uint32_t id) const {
    // Null when no lookup was given.
    return findTransaction_ ? findTransaction_(id) : nullptr;
}

void CPaneMessagesEvents::MarkStreamSeen(StreamKind kind) {
    application_.MarkStreamMessagesSeen(static_cast<int>(kind));
}

void CPaneMessagesEvents::OnTimer(wxTimerEvent&) {
    // refreshPasses_ counts the timer passes handed to logic_.
    ++refreshPasses_;
    logic_.OnRefreshTimer();
}

void CPaneMessagesEvents::OnListNotify(wxEvent& event) {
    auto& notice = static_cast<GridNotifyEvent&>(event);
    // Selection changes go to logic_; other list notices are passed on.
    if (notice.code == GridNotifyCode::SelectionChanged) logic_.OnListSelectionChanged();
    else event.Skip();
}

void CPaneMessagesEvents::OnSize(wxSizeEvent& event) {
    LayoutChildren();
    event.Skip();
}

void CPaneMessagesEvents::OnEraseBackground(wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    // Without a DC nothing is erased.
    if (dc == nullptr) return;
    dc->SetBackground(wxBrush(GetBackgroundColour()));
    dc->Clear();
}

void CPaneMessagesEvents::LayoutChildren() {
    // laying_ stops re-entry, since resizing children can lead back here through size events or
    // the list's relayout handler.
    if (list_ == nullptr || tabs_ == nullptr || laying_) return;
    laying_ = true;
    const wxSize size = GetClientSize();
    StreamPaneLayoutInput input;
    input.width = size.x;
    input.height = size.y;
    // The bar is given room only while it is shown.
    input.barShown = listBar_ != nullptr && IsScrollBarVisible(*listBar_);
    input.systemBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    input.tabStripHeight = tabs_->GetTabCtrlHeight();
    const StreamPaneLayout layout = ComputeStreamPaneLayout(input);
    // Nothing is moved unless the layout could be placed.
    if (layout.placed) {
        typeCombo_->SetSize(ToWxRect(layout.typeCombo));
        directionCombo_->SetSize(ToWxRect(layout.directionCombo));
        search_->SetSize(ToWxRect(layout.search));
        list_->SetSize(ToWxRect(layout.list));
        if (input.barShown) MoveScrollBar(*listBar_, ToWxRect(layout.bar));
        tabs_->SetSize(ToWxRect(layout.tabStrip));
        if (info_ != nullptr) info_->SetSize(ToWxRect(layout.details));
        if (text_ != nullptr) text_->SetSize(ToWxRect(layout.details));
    }
    laying_ = false;
}

void CPaneMessagesEvents::ApplyTheme() {
    if (!created_) return;
    const ThemeId theme = GetTheme();
    // Dark theme gets a fixed dark grey; every other theme gets white.
    SetBackgroundColour(theme == ThemeId::Dark ? wxColour(0x25, 0x25, 0x25) : *wxWHITE);
    if (list_ != nullptr) list_->ApplyTheme();
    if (listBar_ != nullptr) ApplyScrollBarTheme(*listBar_);
    if (info_ != nullptr) info_->ApplyTheme();
    if (text_ != nullptr) text_->ApplyTheme();
    InstallThemedTabPaintManager(tabs_);
    // The font falls back from the pane's own font to the list's report font, then to the system
    // GUI font.
    const wxFont font = GetFont().IsOk() ? GetFont()
                        : list_ != nullptr ? list_->GetReportFont()
                                           : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    for (CMyComboBox* combo : {typeCombo_, directionCombo_}) {
        if (combo == nullptr) continue;
        combo->ApplyTheme(theme);
        combo->SetFont(font);
    }
    if (search_ != nullptr) {
        search_->ApplyTheme();
        search_->SetFont(font);
    }
    logic_.ForgetDetailKeys();
    Refresh(true);
}

}  // namespace velmora::ui
