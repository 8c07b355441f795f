/*
 * Wraps one CGrid in a panel and sends row building, filtering, search and cell editing through a
 * NameValueGrid that works on the grid's model. Rows are added between ClearRows, which opens a
 * grid update batch, and Populate, which closes it and filters. In read-only mode a right click
 * remembers the hit cell and offers a copy command. In header-edit mode a selection opens a combo
 * box over the action cell, and a double click or a typed character opens a text box over the
 * header or value cell. The search box and both editors are child windows of the panel laid over
 * grid cells, and OnLayoutChanged places them again.
 */
#include "views/property_grid_control.h"

#include <wx/arrstr.h>

#include "platform/text_bytes.h"
#include "widgets/themed_report.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;

CPropertyGridControl* CPropertyGridControl::Create(wxWindow* parent, wxWindowID id, std::string_view nameCaption,
                                                   PropertyGridMode mode) {
    // Two-step construction: a failed panel Create is undone with delete, but once the panel
    // window exists a later failure tears it down with Destroy.
    auto* view = new CPropertyGridControl(mode);
    if (!view->wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL)) {
        delete view;
        return nullptr;
    }
    view->grid_ = new CGrid(view);
    if (!view->grid_->Create(view, kGridId, view)) {
        view->Destroy();
        return nullptr;
    }
    // The rows object works on the grid's model, so it can only be made after the grid exists.
    view->rows_ = std::make_unique<NameValueGrid>(view->grid_->GetModel(), nameCaption, mode);
    view->grid_->SetAutoSizeColumns(true);
    // A sideways scroll moves the header cells without a new layout.
    view->grid_->SetScrollBarsChangedHook([view] { view->PlaceSearchBox(); });
    // The grid fills the whole client area, and the search box sits over the grid's header, so
    // each resize places the box again.
    view->Bind(wxEVT_SIZE, [view](wxSizeEvent& event) {
        view->grid_->SetSize(view->GetClientSize());
        view->PlaceSearchBox();
        event.Skip();
    });
    view->Bind(wxEVT_GRID_NOTIFY, &CPropertyGridControl::OnGridNotify, view, kGridId);
    view->Bind(wxEVT_MENU, [view](wxCommandEvent&) { view->CopyClickedCell(); }, kCopyCellCommand);
    // Only header-edit grids start a text edit from typed characters.
    if (mode == PropertyGridMode::HeaderEdit) view->grid_->Bind(wxEVT_CHAR, &CPropertyGridControl::OnGridChar, view);
    return view;
}

CPropertyGridControl::~CPropertyGridControl() {
    // The rows leave the grid's model before the grid window goes.
    rows_.reset();
    // grid_ is still null when the panel was made but the grid was not.
    if (grid_) grid_->Destroy();
    grid_ = nullptr;
}

ReportRecord* CPropertyGridControl::AddSectionRow(std::string_view name, std::string_view value) {
    return rows_->AddSectionRow(name, value);
}

ReportRecord* CPropertyGridControl::AddRow(std::string_view name, std::string_view value, bool bold,
                                           ReportRecord* parent) {
    return rows_->AddRow(name, value, bold, parent);
}

ReportRecord* CPropertyGridControl::AddNumberRow(std::string_view name, int64_t value, ReportRecord* parent) {
    return rows_->AddNumberRow(name, value, parent);
}

ReportRecord* CPropertyGridControl::AddHeaderEditRow(std::string_view pattern, std::string_view value,
                                                     std::string_view action) {
    return rows_->AddHeaderEditRow(pattern, value, action);
}

// Both editors are hidden and the records they point at are dropped, along with the clicked cell,
// before the rows are cleared. BeginUpdate runs only once, so several ClearRows calls before one
// Populate open a single batch.
void CPropertyGridControl::ClearRows() {
    if (actionEditor_) actionEditor_->Hide();
    editedRecord_ = nullptr;
    if (textEditor_) textEditor_->Hide();
    textRecord_ = nullptr;
    clicked_.Forget();
    if (!updating_) {
        grid_->BeginUpdate();
        updating_ = true;
    }
    rows_->ClearRows();
}

void CPropertyGridControl::Populate() {
    // Closes the batch opened by ClearRows, if one is open; a Populate without a ClearRows only
    // filters again.
    if (updating_) {
        updating_ = false;
        grid_->EndUpdate();
    }
    FilterRows();
}

void CPropertyGridControl::FilterRows() {
    // The filter runs on the rows first, and grid_->Populate then shows what passed.
    rows_->FilterRows();
    grid_->Populate();
}

void CPropertyGridControl::EnableSearchBox(std::string_view cueText) {
    cueText_ = cueText;
    // The box is made once and reused by later calls; a failed Create returns with search left
    // off. A new box starts with whatever search text the rows already hold.
    if (!searchBox_) {
        auto* box = new CEditWithIcon();
        if (!box->Create(this, kSearchBoxId)) {
            delete box;
            return;
        }
        searchBox_ = box;
        searchBox_->ChangeValue(wxString::FromUTF8(rows_->GetSearchText()));
        searchBox_->ApplyTheme();
        Bind(wxEVT_TEXT, &CPropertyGridControl::OnSearchText, this, kSearchBoxId);
        searchBox_->Bind(wxEVT_CHAR_HOOK, &CPropertyGridControl::OnSearchCharHook, this);
    }
    rows_->EnableSearch();
    searchBox_->SetCueText(cueText_);
    searchBox_->SetToolTipText(cueText_);
    searchBox_->Enable();
    searchBox_->SetFont(grid_->GetReportFont());
    // Clearing the cached rectangle makes PlaceSearchBox resize the box even when its rectangle
    // has not changed, so the new font takes effect.
    searchBoxRect_ = wxRect();
    PlaceSearchBox();
    FilterRows();
}

void CPropertyGridControl::ApplyTheme() {
    // Each theme change installs a new paint manager, and the editors that already exist take its
    // editor colours.
    grid_->SetPaintManager(std::make_unique<ReportPaintManager>(GetTheme()));
    grid_->ApplyTheme();
    const EditorColors colors = grid_->GetPaintManager().GetEditorColors();
    for (wxWindow* editor : {static_cast<wxWindow*>(actionEditor_), static_cast<wxWindow*>(textEditor_)}) {
        if (!editor) continue;
        editor->SetForegroundColour(ToWxColour(colors.text));
        editor->SetBackgroundColour(ToWxColour(colors.back));
    }
    if (searchBox_) {
        searchBox_->ApplyTheme();
        searchBox_->SetFont(grid_->GetReportFont());
        searchBoxRect_ = wxRect();
        PlaceSearchBox();
    }
}

void CPropertyGridControl::PlaceSearchBox() {
    // The box is placed only while search is on. It finds the display position of the value column
    // by counting visible columns only. For example, visible name and value columns give position
    // 1; a hidden value column leaves position at -1.
    if (!searchBox_ || !rows_->IsSearchOn() || !grid_) return;
    const ReportModel& model = grid_->GetModel();
    int position = -1;
    int shown = 0;
    for (int i = 0; i < model.GetColumnCount(); ++i) {
        const ReportColumn* column = model.GetColumn(i);
        if (!column->IsVisible()) continue;
        if (column->GetItemIndex() == kPropertyValueItem) position = shown;
        ++shown;
    }
    const ViewRect box = SearchBoxRect(grid_->GetGeometry(), position);
    // An empty rectangle hides the box and clears the cache, so the next non-empty rectangle is
    // always applied.
    if (box.IsEmpty()) {
        searchBoxRect_ = wxRect();
        if (searchBox_->IsShown()) searchBox_->Hide();
        return;
    }
    // The geometry is in grid coordinates. The box is a child of the panel, so the grid's position
    // is added.
    const wxRect rect(grid_->GetPosition() + wxPoint(box.x, box.y), wxSize(box.width, box.height));
    // Only a changed rectangle resizes the box, so a scroll that leaves it in place costs nothing.
    if (rect != searchBoxRect_) {
        searchBoxRect_ = rect;
        searchBox_->SetSize(rect);
    }
    // The box is a sibling of the grid, so Raise keeps it drawn above the grid.
    searchBox_->Raise();
    if (!searchBox_->IsShown()) searchBox_->Show();
}

void CPropertyGridControl::OnSearchText(wxCommandEvent&) {
    // Each edit of the box sets the search text and filters again.
    rows_->SetSearchText(searchBox_->GetValue().utf8_string());
    FilterRows();
}

void CPropertyGridControl::OnSearchCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Esc never leaves the box; it empties a filled one.
    if (!searchBox_->GetValue().empty()) {
        // SetValue, unlike ChangeValue, raises wxEVT_TEXT, so OnSearchText refilters with the
        // empty text.
        rows_->SetSearchText("");
        searchBox_->SetValue(wxString());
    }
}

void CPropertyGridControl::OnGridNotify(GridNotifyEvent& event) {
    // A selection change commits both open edits first. The action editor then opens only when
    // exactly one row is selected.
    if (event.code == GridNotifyCode::SelectionChanged && mode_ == PropertyGridMode::HeaderEdit) {
        CommitTextEdit();
        CommitActionEdit();
        const auto selected = grid_->GetModel().GetSelectedRecords();
        if (selected.size() == 1) BeginActionEdit(selected.front());
    }
    if (event.code == GridNotifyCode::DoubleClick && mode_ == PropertyGridMode::HeaderEdit && event.row &&
        (event.column == kPropertyNameItem || event.column == kPropertyValueItem)) {
        // event.row carries the record as a const void*.
        BeginTextEdit(static_cast<ReportRecord*>(const_cast<void*>(event.row)), event.column);
        return;
    }
    // Only right clicks in read-only mode reach the menu; every other notice is passed on.
    if (event.code != GridNotifyCode::RightClick || mode_ != PropertyGridMode::ReadOnly) {
        event.Skip();
        return;
    }
    clicked_.Take(*grid_);
    std::unique_ptr<wxMenu> menu = MakeContextMenu();
    ShowContextMenu(*this, *menu, menuHook_);
}

std::unique_ptr<wxMenu> CPropertyGridControl::MakeContextMenu() const {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kCopyCellCommand, "&Copy Cell Text");
    // Copy is disabled when the last right click hit no cell.
    menu->Enable(kCopyCellCommand, clicked_.IsHit());
    return menu;
}

void CPropertyGridControl::CopyClickedCell() {
    clicked_.Copy(this);
}

void CPropertyGridControl::BeginActionEdit(ReportRecord* record) {
    if (mode_ != PropertyGridMode::HeaderEdit || !record) return;
    // The combo box is made on first use, listing kHeaderEditActions, and reused afterwards.
    if (!actionEditor_) {
        wxArrayString words;
        for (std::string_view word : kHeaderEditActions) words.Add(wxString::FromUTF8(word.data(), word.size()));
        actionEditor_ = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, words,
                                       wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
        const EditorColors colors = grid_->GetPaintManager().GetEditorColors();
        actionEditor_->SetForegroundColour(ToWxColour(colors.text));
        actionEditor_->SetBackgroundColour(ToWxColour(colors.back));
        actionEditor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CommitActionEdit(); });
        actionEditor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            // Focus loss commits through CallAfter, so the commit runs once the focus change has
            // finished.
            CallAfter([this] { CommitActionEdit(); });
            event.Skip();
        });
    }
    editedRecord_ = record;
    actionEditor_->SetValue(wxString::FromUTF8(rows_->GetAction(*record)));
    PlaceActionEditor();
}

wxRect CPropertyGridControl::CellRect(const ReportRecord* record, int item) const {
    const ReportModel& model = grid_->GetModel();
    const ReportViewGeometry& geometry = grid_->GetGeometry();
    const int row = model.GetRowIndex(record);
    const int position = model.GetColumnPosition(item);
    // A record with no row, or a hidden column, gives -1 and so an empty rectangle.
    if (row < 0 || position < 0) return wxRect();
    const ViewRect cell = geometry.CellRect(geometry.RowRect(row), position);
    return wxRect(grid_->GetPosition() + wxPoint(cell.x, cell.y), wxSize(cell.width, cell.height));
}

void CPropertyGridControl::PlaceActionEditor() {
    if (!actionEditor_ || !editedRecord_) return;
    // The combo box always covers the kPropertyFirstItem cell. When that cell has no rectangle the
    // box is hidden, and the edit is not committed.
    wxRect cell = CellRect(editedRecord_, kPropertyFirstItem);
    if (cell.IsEmpty()) {
        actionEditor_->Hide();
        return;
    }
    // A row lower than the control's best height still gets a full-height control.
    cell.height = std::max(cell.height, actionEditor_->GetBestSize().y);
    actionEditor_->SetSize(cell);
    actionEditor_->Raise();
    actionEditor_->Show();
}

void CPropertyGridControl::CommitActionEdit() {
    if (!actionEditor_ || !editedRecord_) return;
    // editedRecord_ is cleared before the write-back, so a second commit (Enter, then the deferred
    // kill-focus one) finds nothing to do.
    ReportRecord* record = editedRecord_;
    editedRecord_ = nullptr;
    rows_->SetAction(*record, actionEditor_->GetValue().utf8_string());
    actionEditor_->Hide();
    grid_->Refresh();
}

void CPropertyGridControl::BeginTextEdit(ReportRecord* record, int item, const wxString* initial) {
    if (mode_ != PropertyGridMode::HeaderEdit || !record ||
        (item != kPropertyNameItem && item != kPropertyValueItem))
        return;
    // Any open text edit is committed before a new one takes the box.
    CommitTextEdit();
    if (!textEditor_) {
        textEditor_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
        const EditorColors colors = grid_->GetPaintManager().GetEditorColors();
        textEditor_->SetForegroundColour(ToWxColour(colors.text));
        textEditor_->SetBackgroundColour(ToWxColour(colors.back));
        textEditor_->Hide();
        textEditor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CommitTextEdit(); });
        textEditor_->Bind(wxEVT_CHAR_HOOK, &CPropertyGridControl::OnTextEditorKey, this);
        // Focus that left commits the edit it left, not one begun since.
        textEditor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            // The count captured here differs from textEdit_ once another edit has begun, so a
            // late commit cannot write over the new edit. HasFocus skips the commit when focus has
            // returned to the box by the time the call runs.
            CallAfter([this, edit = textEdit_] {
                if (edit == textEdit_ && !textEditor_->HasFocus()) CommitTextEdit();
            });
            event.Skip();
        });
    }
    // Each begin bumps the counter that pending kill-focus commits compare against.
    ++textEdit_;
    textRecord_ = record;
    textItem_ = item;
    textEditor_->SetFont(grid_->GetReportFont());
    textEditor_->ChangeValue(initial ? *initial : wxString::FromUTF8(rows_->GetCellText(*record, item)));
    PlaceTextEditor();
    // PlaceTextEditor cancels the edit when the cell has no rectangle, which clears textRecord_;
    // then the hidden box takes no focus.
    if (!textRecord_) return;
    textEditor_->SetFocus();
    textEditor_->SetInsertionPointEnd();
}

void CPropertyGridControl::PlaceTextEditor() {
    if (!textEditor_ || !textRecord_) return;
    wxRect cell = CellRect(textRecord_, textItem_);
    // A cell that has scrolled or filtered out of view cancels the edit rather than writing it
    // back.
    if (cell.IsEmpty()) {
        CancelTextEdit();
        return;
    }
    cell.height = std::max(cell.height, textEditor_->GetBestSize().y);
    textEditor_->SetSize(cell);
    textEditor_->Raise();
    textEditor_->Show();
}

void CPropertyGridControl::CommitTextEdit() {
    if (!textEditor_ || !textRecord_) return;
    ReportRecord* record = textRecord_;
    // textRecord_ is cleared before SetCellText, so a nested commit finds nothing to write.
    textRecord_ = nullptr;
    rows_->SetCellText(*record, textItem_, textEditor_->GetValue().utf8_string());
    textEditor_->Hide();
    grid_->Refresh();
}

void CPropertyGridControl::CancelTextEdit() {
    if (!textEditor_ || !textRecord_) return;
    textRecord_ = nullptr;
    // Focus is handed to the grid only if the box had it, so hiding the box does not leave the
    // pane without focus.
    const bool focused = textEditor_->HasFocus();
    textEditor_->Hide();
    if (focused) grid_->SetFocus();
}

void CPropertyGridControl::OnTextEditorKey(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            CancelTextEdit();
            return;
        case WXK_TAB:
            // The record is captured before CommitTextEdit clears textRecord_. Tab on a header
            // cell goes on to the same row's value cell; Tab on a value cell commits and returns
            // to the grid.
            if (ReportRecord* record = textRecord_; record && textItem_ == kPropertyNameItem) {
                CommitTextEdit();
                BeginTextEdit(record, kPropertyValueItem);
            } else {
                CommitTextEdit();
                grid_->SetFocus();
            }
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: {
            // Enter commits here and goes no further (the pane's default button).
            const bool focused = textEditor_->HasFocus();
            CommitTextEdit();
            if (focused) grid_->SetFocus();
            return;
        }
        default:
            event.Skip();
    }
}

void CPropertyGridControl::OnGridChar(wxKeyEvent& event) {
    const int key = event.GetUnicodeKey();
    // Control codes below 32, DEL (127), keys with no character, and Ctrl or Alt chords are passed
    // on unhandled.
    if (key == WXK_NONE || key < 32 || key == 127 || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    const auto selected = grid_->GetModel().GetSelectedRecords();
    if (selected.size() != 1) {
        event.Skip();
        return;
    }
    // The typed character becomes the text box's starting text, replacing the header cell's text.
    const wxString typed(static_cast<wxUniChar>(key));
    BeginTextEdit(selected.front(), kPropertyNameItem, &typed);
}

}  // namespace velmora::ui
