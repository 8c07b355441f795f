/*
 * Builds and runs the modeless find window of a text view. The constructor lays out the search
 * text, match case, whole word and up/down controls with Find Next and Close, and binds Enter,
 * Find Next, Close and Esc. Search reads the controls into FindTextOptions and passes them with
 * the UTF-8 text to FindTextStep on the editor the window was made for. FindWindowOf looks for the
 * view's window among its children or makes one, and RunFindCommand either searches at once or
 * shows the window as the active find window.
 */
#include "views/find_text_dlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "views/core/syntax_view_logic.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/active_find_window.h"

namespace velmora::ui {

CFindTextDlg::CFindTextDlg(wxWindow* parent, CScintillaCtrl* editor)
    : CThemedDialog<wxDialog>(parent, wxID_ANY, "Find", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      editor_(editor) {
    auto* label = new wxStaticText(this, kLabelId, "Find what:");
    edit_ = new wxTextCtrl(this, kEditId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    matchCase_ = new wxCheckBox(this, kMatchCaseId, "Match case");
    wholeWord_ = new wxCheckBox(this, kWholeWordId, "Match whole word only");
    up_ = new wxRadioButton(this, kUpId, "Up", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    down_ = new wxRadioButton(this, kDownId, "Down");
    // Down is the starting direction, matching the default in FindTextOptions.
    down_->SetValue(true);
    findNext_ = new CThemedButton(this, kFindNextId, "Find Next");
    close_ = new CThemedButton(this, wxID_CANCEL, "Close");

    const int gap = FromDIP(8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    row->Add(edit_, 1, wxALIGN_CENTER_VERTICAL);
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(matchCase_, 0, wxBOTTOM, gap / 2);
    checks->Add(wholeWord_);
    auto* direction = new wxBoxSizer(wxHORIZONTAL);
    direction->Add(up_, 0, wxRIGHT, gap);
    direction->Add(down_);
    options->Add(checks, 1);
    options->Add(direction, 0, wxALIGN_TOP);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(findNext_, 0, wxRIGHT, gap);
    buttons->Add(close_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, gap);
    sizer->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);
    // Close and Esc hide the window rather than end it, so its text and options are kept for the
    // next Find.
    SetEscapeId(wxID_CANCEL);

    edit_->Bind(wxEVT_TEXT_ENTER, &CFindTextDlg::OnEnter, this);
    findNext_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Search(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Dismiss(); }, wxID_CANCEL);
    // Only a plain Esc dismisses the window; other keys, and Esc with modifiers, go on through
    // Skip.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            Dismiss();
            return;
        }
        event.Skip();
    });
    Bind(wxEVT_SHOW, &CFindTextDlg::OnShown, this);
    OnThemeChanged();
}

CFindTextDlg::~CFindTextDlg() {
    // Destroying the window removes it as the active find window.
    ForgetActiveFindWindow(this);
}

FindTextOptions CFindTextDlg::Options() const {
    return {down_->GetValue(), matchCase_->GetValue(), wholeWord_->GetValue()};
}

bool CFindTextDlg::Search() {
    if (editor_ == nullptr) return false;
    const std::string text = edit_->GetValue().utf8_string();
    return FindTextStep(*editor_, text, Options());
}

void CFindTextDlg::Dismiss() {
    Hide();
    if (editor_ != nullptr) editor_->SetFocus();
}

// Enter first hides the window and gives the focus back to the editor, then searches, so a hit is
// selected in the focused editor.
void CFindTextDlg::OnEnter(wxCommandEvent&) {
    Dismiss();
    Search();
}

void CFindTextDlg::OnShown(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown() || editor_ == nullptr) return;
    // Each time the window is shown, the field takes the editor's current selection; ChangeValue
    // sets it without a text event.
    edit_->ChangeValue(editor_->GetSelectedText());
}

void CFindTextDlg::OnThemeChanged() {
    // This also runs from the constructor; a null edit_ means the controls are not made yet.
    if (edit_ == nullptr) return;
    UpdateThemeColors();
    ApplyThemedButtonTheme(findNext_);
    ApplyThemedButtonTheme(close_);
}

CFindTextDlg* FindWindowOf(CSyntaxEditControl& view, bool make) {
    // The window is made as a child of its view, so each view has at most one here.
    for (wxWindow* child : view.GetChildren())
        if (auto* window = dynamic_cast<CFindTextDlg*>(child)) return window;
    if (!make || view.Editor() == nullptr) return nullptr;
    return new CFindTextDlg(&view, view.Editor());
}

void RunFindCommand(CSyntaxEditControl& view, int command) {
    // Whether the window already exists is asked before it may be made, so it is placed only when
    // new.
    const bool made = FindWindowOf(view, false) == nullptr;
    CFindTextDlg* window = FindWindowOf(view, true);
    if (window == nullptr) return;
    // A new window opens centred over its view; later it stays where the user put it.
    if (made) {
        const wxRect over = view.GetScreenRect();
        const wxSize size = window->GetSize();
        // For example, a view at x 100 and 600 wide with a 200-wide window places the window at x
        // 100 + (600 − 200) / 2 = 300.
        window->Move(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    }
    // Find next with text already entered searches without showing the window. With an empty field
    // it falls through and opens the window, as Find does.
    if (command == syntax_cmd::FindNext && !window->Edit()->GetValue().empty()) {
        window->Search();
        return;
    }
    MakeActiveFindWindow(window);
    window->Show();
    window->Raise();
    window->Edit()->SetFocus();
}

}  // namespace velmora::ui
