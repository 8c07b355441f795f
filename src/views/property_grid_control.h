#pragma once
// The two-column name/value grid of the view panes (read-only, optionally with
// a search box over the value column's header) and of the header-change lists
// (header-edit, with an action column whose cell edits through a combo box and
// header and value cells that edit in place in a text box).
// A panel holding one CGrid; rows and the filter live in NameValueGrid.
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "grid/c_grid.h"
#include "grid/grid_control.h"
#include "views/clicked_cell.h"
#include "views/core/name_value_grid.h"
#include "widgets/edit_with_icon.h"

namespace velmora::ui {

class CPropertyGridControl : public wxPanel, public LayoutObserver {
public:
    static constexpr int kGridId = 11001;
    static constexpr int kSearchBoxId = 11002;
    static constexpr int kCopyCellCommand = 11003;

    // Null when a window cannot be made.
    static CPropertyGridControl* Create(wxWindow* parent, wxWindowID id, std::string_view nameCaption,
                                        PropertyGridMode mode);
    ~CPropertyGridControl() override;

    // Rows (see NameValueGrid); every ClearRows is followed by one Populate.
    ReportRecord* AddSectionRow(std::string_view name, std::string_view value);
    ReportRecord* AddRow(std::string_view name, std::string_view value, bool bold = false,
                         ReportRecord* parent = nullptr);
    ReportRecord* AddNumberRow(std::string_view name, int64_t value, ReportRecord* parent = nullptr);
    ReportRecord* AddHeaderEditRow(std::string_view pattern, std::string_view value, std::string_view action);
    void ClearRows();
    void Populate();
    void FilterRows();
    void SetNameTreeColumn(bool on) { rows_->SetNameTreeColumn(on); }

    void EnableSearchBox(std::string_view cueText);
    void ApplyTheme();

    CGrid* GetGrid() const { return grid_; }
    CEditWithIcon* GetSearchBox() const { return searchBox_; }
    NameValueGrid& GetRows() { return *rows_; }
    wxComboBox* GetActionEditor() const { return actionEditor_; }

    // The context menu of the last right click (read-only mode), and what its
    // copy command does. Shown at the mouse unless a test takes it.
    std::unique_ptr<wxMenu> MakeContextMenu() const;
    void CopyClickedCell();
    void SetMenuHook(std::function<void(wxMenu&)> hook) { menuHook_ = std::move(hook); }

    // Header-edit mode: edits the action cell of `record` in the combo box;
    // the commit writes its text back.
    void BeginActionEdit(ReportRecord* record);
    void CommitActionEdit();

    // Header-edit mode: edits the header or value cell (`item`) of `record`
    // in a text box over the cell, starting with `initial` or the cell's text.
    // Enter, a click elsewhere (focus loss) or another selected row commits;
    // Tab commits and goes on to the row's value cell; Esc cancels. A double
    // click on such a cell, or typing on the one selected row (into its
    // header cell), starts it.
    void BeginTextEdit(ReportRecord* record, int item, const wxString* initial = nullptr);
    void CommitTextEdit();
    void CancelTextEdit();
    wxTextCtrl* GetTextEditor() const { return textEditor_; }
    // The edits in progress written back (before the rows are read).
    void CommitEdits() {
        CommitTextEdit();
        CommitActionEdit();
    }

    void OnLayoutChanged() override {
        PlaceSearchBox();
        PlaceActionEditor();
        PlaceTextEditor();
    }

private:
    CPropertyGridControl(PropertyGridMode mode) : mode_(mode) {}
    void PlaceSearchBox();
    void PlaceActionEditor();
    void PlaceTextEditor();
    // The rectangle of cell `item` of `record` in this view's coordinates;
    // empty when the record has no row or the column is hidden.
    wxRect CellRect(const ReportRecord* record, int item) const;
    void OnGridChar(wxKeyEvent& event);
    void OnTextEditorKey(wxKeyEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnSearchCharHook(wxKeyEvent& event);
    void OnGridNotify(GridNotifyEvent& event);

    PropertyGridMode mode_;
    CGrid* grid_ = nullptr;
    std::unique_ptr<NameValueGrid> rows_;
    CEditWithIcon* searchBox_ = nullptr;
    std::string cueText_;
    wxRect searchBoxRect_;
    bool updating_ = false;
    ClickedCell clicked_;
    std::function<void(wxMenu&)> menuHook_;
    wxComboBox* actionEditor_ = nullptr;
    ReportRecord* editedRecord_ = nullptr;
    wxTextCtrl* textEditor_ = nullptr;
    ReportRecord* textRecord_ = nullptr;  // whose cell the text box edits; null while it is hidden
    int textItem_ = -1;
    uint64_t textEdit_ = 0;  // counts the text edits begun
};

}  // namespace velmora::ui
