#pragma once
// The text views' find window: a small modeless window with the search text,
// match case, whole word and the direction, stepping from hit to hit in its
// view's editor. Each view owns one (a child window made on the first Find);
// at most one is shown in the whole program.
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "views/find_text_search.h"
#include "widgets/active_find_window.h"
#include "widgets/themed_button.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

class CScintillaCtrl;
class CSyntaxEditControl;

class CFindTextDlg : public CThemedDialog<wxDialog> {
public:
    static constexpr int kLabelId = 1014;
    static constexpr int kEditId = 1018;
    static constexpr int kMatchCaseId = 1020;
    static constexpr int kWholeWordId = 1021;
    static constexpr int kUpId = 1016;
    static constexpr int kDownId = 1017;
    static constexpr int kFindNextId = 1019;

    CFindTextDlg(wxWindow* parent, CScintillaCtrl* editor);
    ~CFindTextDlg() override;

    // One step with the window's text and options; true on a hit.
    bool Search();
    FindTextOptions Options() const;
    void OnThemeChanged() override;

    wxTextCtrl* Edit() const { return edit_; }
    wxCheckBox* MatchCase() const { return matchCase_; }
    wxCheckBox* WholeWord() const { return wholeWord_; }
    wxRadioButton* Up() const { return up_; }
    wxRadioButton* Down() const { return down_; }

    // Hides the window and gives the editor the focus (Esc, Close).
    void Dismiss();

private:
    void OnShown(wxShowEvent& event);
    void OnEnter(wxCommandEvent& event);

    CScintillaCtrl* editor_;
    wxTextCtrl* edit_ = nullptr;
    wxCheckBox* matchCase_ = nullptr;
    wxCheckBox* wholeWord_ = nullptr;
    wxRadioButton* up_ = nullptr;
    wxRadioButton* down_ = nullptr;
    CThemedButton* findNext_ = nullptr;
    CThemedButton* close_ = nullptr;
};

// The view's find window, made on first use; null without an editor.
CFindTextDlg* FindWindowOf(CSyntaxEditControl& view, bool make);
// The view's Find (opens its window, hiding any other) and Find next
// (searches with the window's text without showing it; opens the window
// when there is no text yet).
void RunFindCommand(CSyntaxEditControl& view, int command);

}  // namespace velmora::ui
