#pragma once
// The sessions grids' find window: a modeless window with the search text,
// the scope (head texts and content, head texts only, content only), match
// case and whole word. Find next focuses the next row of its grid that holds
// the text, from where the last search stopped, wrapping once; when nothing
// is found a box says so. Cancel, Esc and the close box only hide it: the
// text, the options and the next row stay for the next opening. The main
// window owns it and gives it the active grid each time it opens it. The
// search lives in grid/core/find_in_sessions.h.
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "grid/core/find_in_sessions.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

class CGridControl;

class CFindGridContentDlg : public CThemedDialog<wxDialog> {
public:
    static constexpr int kEditId = 1018;
    static constexpr int kFindNextId = 1019;
    static constexpr int kMatchCaseId = 1020;
    static constexpr int kWholeWordId = 1021;
    static constexpr int kScopeId = 1022;

    // `transactions` finds a row's stored transaction by its id (the main
    // window's store).
    CFindGridContentDlg(wxWindow* parent, ReportFindRows::Lookup transactions);
    ~CFindGridContentDlg() override;

    // The grid to search (not owned; null: searches do nothing).
    void SetGrid(CGridControl* grid) { grid_ = grid; }
    CGridControl* Grid() const { return grid_; }

    // One search with the window's text and options; nothing without a grid.
    void FindNext();
    // The next search starts at the first row (the grids were cleared).
    void ResetSearch() { search_.ResetSearch(); }
    int NextRow() const { return search_.NextRow(); }
    FindRequest Request() const;

    void OnThemeChanged() override;

    wxTextCtrl* Edit() const { return edit_; }
    CMyComboBox* Scope() const { return scope_; }
    wxCheckBox* MatchCase() const { return matchCase_; }
    wxCheckBox* WholeWord() const { return wholeWord_; }
    CThemedButton* FindNextButton() const { return findNext_; }
    CThemedButton* CloseButton() const { return close_; }

private:
    ReportFindRows::Lookup transactions_;
    CGridControl* grid_ = nullptr;
    SessionsSearch search_;
    wxTextCtrl* edit_ = nullptr;
    CMyComboBox* scope_ = nullptr;
    wxCheckBox* matchCase_ = nullptr;
    wxCheckBox* wholeWord_ = nullptr;
    CThemedButton* findNext_ = nullptr;
    CThemedButton* close_ = nullptr;
};

}  // namespace velmora::ui
