#pragma once
// The base of the dialogs that docking panes host (structure, charts, rule
// lists and editors, composer, converter): a themed child panel with the
// dialog side of the pane protocol and the operations with which the main
// window drives the rule lists and editors. Its host (CPaneToolsBase) makes
// the window when the pane is first shown and forwards the protocol to it;
// until then, and whenever its window does not exist, every operation must
// still be safe to call.
//
// A pane dialog builds its controls in code (BuildControls) with the control
// ids of its kind, keeps its template id as the class constant kTemplateId,
// and sets no default button. Enter in a field and Escape anywhere leave it as
// it was: wxID_OK and wxID_CANCEL button commands end here and never reach the
// main window. Tab and Shift+Tab move between its fields in reading order,
// the last followed by the first, as in a dialog. The main window calls
// OnThemeChanged once the window is in its pane and after every change of
// theme; BuildControls does not.
#include <wx/panel.h>

#include <string>
#include <vector>

#include "panes/core/pane_application.h"
#include "panes/pane_base.h"
#include "widgets/themed_dialog.h"

namespace velmora::rules {
struct UrlRule;
struct HighlightRule;
struct ModifierRule;
struct TcpRedirectRule;
}  // namespace velmora::rules

namespace velmora::ui {

class CPaneBaseDlg : public CThemedDialog<wxPanel> {
public:
    // `mainWindow` is the window the dialog reports to, `application` what it
    // needs of the program (null only where nothing provides it, as in a test
    // of the protocol alone); the dialog's own window is made later, as a
    // child of its host.
    CPaneBaseDlg(int templateId, wxWindow* mainWindow, IPaneApplication* application = nullptr);

    int TemplateId() const { return templateId_; }
    wxWindow* MainWindow() const { return mainWindow_; }
    IPaneApplication* Application() const { return application_; }

    // The theme the dialog draws with: the application's, or the process's
    // when no application was handed in. The dialog's colours follow it.
    ThemeId PaneTheme() const;
    COLORREF GetTextColor() const override { return ThemedDialogTextColor(PaneTheme()); }
    COLORREF GetBackColor() const override { return ThemedDialogBackColor(PaneTheme()); }

    // Makes the window as a child of `parent`, filling it, with its controls.
    // False when it cannot; a window made on the way then stays the parent's
    // child until the parent destroys it.
    virtual bool CreateDialog(wxWindow* parent);

    // Selection feed: the one selected row.
    virtual void ShowRecord(const GridRowEntry* row, bool outbound) {}
    // Rule lists: focus rule `index` after its editor closed.
    virtual void SelectItem(int index) {}
    // Rule lists: rebuild the list from the rules store.
    virtual void Reload() {}
    // Selection or chart feed: zero or several rows. Keeps `outbound`.
    virtual void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound);
    // Asked before ShowRecords. Keeps `outbound` and wants the rows.
    virtual bool WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outbound);
    // Rule editors of the kind: start a new rule prefilled from `rule`.
    virtual void LoadRule(const rules::UrlRule& rule) {}
    virtual void LoadRule(const rules::HighlightRule& rule) {}
    virtual void LoadRule(const rules::ModifierRule& rule) {}
    virtual void LoadRule(const rules::TcpRedirectRule& rule) {}
    // Rule editors: edit rule `index` of the editor's list.
    virtual void EditRule(int index) {}
    // The pane's own profile section, such as "Settings\\Structure".
    virtual std::string GetSettingsSection() const = 0;

    // Whether the rows last given came from the outbound grid.
    bool outbound = true;

protected:
    // Makes the dialog's controls once its window exists; false when it cannot.
    virtual bool BuildControls() { return true; }

private:
    void OnOkOrCancel(wxCommandEvent& event) {}
    // Tab and Shift+Tab walk the dialog's fields and stay inside it
    // (panes/tab_navigation.h): the main window around it is no dialog.
    void OnCharHook(wxKeyEvent& event);

    int templateId_;
    wxWindow* mainWindow_;
    IPaneApplication* application_;
};

}  // namespace velmora::ui
