/*
 * Builds the find window's controls and layout, then runs each search through the SessionsSearch
 * member. FindNext wraps the grid and its report in a GridFindRows adapter and passes it, with the
 * options read by Request(), to that member. The adapter is rebuilt on every call, while the
 * member keeps the position between calls. After a search the report is refreshed, a hit is
 * announced as a selection change, and a miss shows a message box. Cancel, Esc and a close that
 * can be vetoed all hide the window instead of destroying it.
 */
#include "grid/find_grid_content_dlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <utility>

#include "grid/c_grid.h"
#include "grid/core/report_model.h"
#include "grid/grid_control.h"
#include "widgets/active_find_window.h"
#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"

namespace velmora::ui {

namespace {

// The grid's displayed rows; a hit is also scrolled into view.
class GridFindRows : public ReportFindRows {
public:
    // The row-entry lambda captures the grid object that the reference parameter names. The
    // adapter lives only for one FindNext call, so that capture never outlives the grid.
    GridFindRows(CGridControl& grid, CGrid& report, Lookup lookup)
        : ReportFindRows(
              report.GetModel(), [&grid](const ReportRecord* record) { return grid.GetRowEntry(record); },
              std::move(lookup)),
          grid_(grid) {}

    // The base class moves its own focus first. A non-negative row also has its record focused in
    // the grid and scrolled into view. A negative row is left to the base class alone.
    void FocusRow(int row) override {
        ReportFindRows::FocusRow(row);
        if (row >= 0) grid_.FocusRecord(model_.GetRowRecord(row), true);
    }

private:
    CGridControl& grid_;
};

}  // namespace

// FindNext passes transactions_ by value to each adapter, so the member stays intact for later
// searches.
CFindGridContentDlg::CFindGridContentDlg(wxWindow* parent, ReportFindRows::Lookup transactions)
    : CThemedDialog<wxDialog>(parent, wxID_ANY, "Find in Sessions", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE),
      transactions_(std::move(transactions)) {
    auto* label = new wxStaticText(this, wxID_ANY, "Find what:");
    edit_ = new wxTextCtrl(this, kEditId, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(260), -1),
                           wxTE_PROCESS_ENTER);
    auto* scopeLabel = new wxStaticText(this, wxID_ANY, "Look in:");
    // By role, in the order of FindScope.
    wxArrayString scopes;
    scopes.Add("Headers and bodies");
    scopes.Add("Headers only");
    scopes.Add("Bodies only");
    scope_ = new CMyComboBox(this, kScopeId, scopes[0], wxDefaultPosition, wxDefaultSize, scopes, wxCB_READONLY);
    // The selection index is read back in Request() as a FindScope value, so the combo's item
    // order must stay in step with that enum.
    scope_->SetSelection(static_cast<int>(FindScope::HeadsAndContent));
    matchCase_ = new wxCheckBox(this, kMatchCaseId, "Match case");
    wholeWord_ = new wxCheckBox(this, kWholeWordId, "Match whole word only");
    findNext_ = new CThemedButton(this, kFindNextId, "Find Next");
    close_ = new CThemedButton(this, wxID_CANCEL, "Close");

    // The flex sizer has two columns, 4 DIP between rows and 8 DIP between columns. Column 1
    // grows, so the edit and the combo stretch with the window.
    const int gap = FromDIP(8);
    auto* fields = new wxFlexGridSizer(2, gap / 2, gap);
    fields->AddGrowableCol(1);
    fields->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(edit_, 1, wxEXPAND);
    fields->Add(scopeLabel, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(scope_, 1, wxEXPAND);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(matchCase_, 0, wxBOTTOM, gap / 2);
    checks->Add(wholeWord_);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(findNext_, 0, wxEXPAND | wxBOTTOM, gap / 2);
    buttons->Add(close_, 0, wxEXPAND);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(fields, 0, wxEXPAND | wxBOTTOM, gap);
    left->Add(checks);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The left block grows and gets the gap on every side. The button column gets the gap only on
    // its top, right and bottom, because the left block's gap already separates the two.
    sizer->Add(left, 1, wxEXPAND | wxALL, gap);
    sizer->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, gap);
    SetSizerAndFit(sizer);

    // Enter in the edit and the Find Next button run the same search.
    edit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { FindNext(); });
    findNext_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FindNext(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Only a bare Esc hides the window. Every other key, and Esc with a modifier, is skipped
        // on so the controls still receive it.
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            Hide();
            return;
        }
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed is skipped on to the default handling. Any other close is
        // vetoed and hidden, so the text, options and search position survive.
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        Hide();
    });
    // The theme is applied once here, after the controls exist. OnThemeChanged returns early while
    // edit_ is still null.
    OnThemeChanged();
}

CFindGridContentDlg::~CFindGridContentDlg() { ForgetActiveFindWindow(this); }

FindRequest CFindGridContentDlg::Request() const {
    FindRequest request;
    request.text = edit_->GetValue().utf8_string();
    const int scope = scope_->GetSelection();
    // A selection outside the enum range falls back to HeadsAndContent; for example, -1 (no
    // selection) maps to HeadsAndContent.
    request.scope = scope >= 0 && scope <= static_cast<int>(FindScope::ContentOnly) ? static_cast<FindScope>(scope)
                                                                                     : FindScope::HeadsAndContent;
    request.matchCase = matchCase_->GetValue();
    request.wholeWord = wholeWord_->GetValue();
    return request;
}

void CFindGridContentDlg::FindNext() {
    // No grid, or a grid without a report, makes the search a no-op.
    CGrid* report = grid_ != nullptr ? grid_->GetReport() : nullptr;
    if (report == nullptr) return;
    FindOutcome outcome;
    {
        // The busy cursor is scoped to the search alone, so it is restored before the refresh and
        // the message box.
        wxBusyCursor busy;
        GridFindRows rows(*grid_, *report, transactions_);
        outcome = search_.FindNext(rows, Request());
    }
    // The report is repainted after every outcome, so a newly focused row is drawn. Outcomes other
    // than Found and NotFound only repaint.
    report->Refresh();
    // The views follow a hit as they follow a row the user selects.
    if (outcome == FindOutcome::Found) report->NotifySelectionChanged();
    if (outcome == FindOutcome::NotFound)
        ShowStandardMessageBox(LoadResourceText(IDS_TEXT_NOT_FOUND), MB_ICONINFORMATION, this);
}

void CFindGridContentDlg::OnThemeChanged() {
    if (edit_ == nullptr) return;
    UpdateThemeColors();
    scope_->ApplyTheme(GetTheme());
    ApplyThemedButtonTheme(findNext_);
    ApplyThemedButtonTheme(close_);
}

}  // namespace velmora::ui
