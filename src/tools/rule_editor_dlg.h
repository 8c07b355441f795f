#pragma once
// The base of the rule editor panes: the OK button (an accent action button
// whose icon follows the theme), the help link to the editor's manual page,
// the form's layout, and an OK's outcome carried out (tools/core/rule_editor.h).
// Enter in a field and Escape leave the pane as it was; only OK saves.
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>
#include <string_view>

#include "panes/pane_base_dlg.h"
#include "tools/core/rule_editor.h"

class wxTextEntry;

namespace velmora::ui {

class CActionButton;
class CThemedStatic;

class CRuleEditorDlg : public CPaneBaseDlg {
public:
    // Control ids every editor shares.
    static constexpr int kOkId = 1;
    static constexpr int kHelpLinkId = 1118;
    static constexpr int kMatchModeId = 1137;
    static constexpr int kUrlId = 1159;
    // OK's icon in the light and the dark theme.
    static constexpr int kOkIconLight = 2026;
    static constexpr int kOkIconDark = 2027;

    // Colours, and OK styled with the icon of the current theme. Nothing
    // before the window exists.
    void OnThemeChanged() override;

    // OK as the user presses it.
    void PressOk();

    // Null until the window is made.
    CActionButton* OkButton() const { return ok_; }
    CThemedStatic* HelpLink() const { return helpLink_; }
    // The manual's page the help link opens (under the web base).
    const std::string& HelpPage() const { return helpPage_; }

protected:
    CRuleEditorDlg(int templateId, std::string_view helpTerm, wxWindow* mainWindow, IPaneApplication* application);

    // The form's rows go into Form() (label, control); BuildControls of an
    // editor calls StartForm first and FinishForm last, with the control that
    // takes the space below the rows (or none).
    void StartForm();
    wxFlexGridSizer* Form() const { return form_; }
    void AddRow(const wxString& label, wxWindow* control);
    void AddRow(const wxString& label, wxSizer* controls);
    void FinishForm(wxWindow* growing = nullptr);

    wxTextCtrl* MakeTextField(int id);
    wxChoice* MakeMatchModeChoice();

    // Saves: the editor's checks and change of the store, then CarrySave.
    virtual void Ok() = 0;
    // Shows the refusal, or runs the effects of a save (the store and the
    // user name to the engine through the process's link, the messages to
    // the main window through the application).
    void CarrySave(const RuleEditorSave& save);

    // A field showing `bytes`, and the bytes it stands for now (the loaded
    // bytes while it still shows them, else the text as typed).
    static void ShowBytes(wxTextEntry* field, const std::string& bytes);
    static std::string BytesOf(const wxTextEntry* field, const std::string& loaded);
    // The match-mode list showing `mode` (the first entry for a value outside the list).
    static void ShowMatchMode(wxChoice* choice, int32_t mode);

private:
    void OnOk(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    std::string helpPage_;
    CActionButton* ok_ = nullptr;
    CThemedStatic* helpLink_ = nullptr;
    wxFlexGridSizer* form_ = nullptr;
};

}  // namespace velmora::ui
