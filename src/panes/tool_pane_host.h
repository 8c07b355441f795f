#pragma once
// The host that puts a pane dialog (CPaneBaseDlg) into a docking pane: a plain
// child window that speaks CPaneBase by forwarding to its dialog.
//
// The host object owns its dialog object from construction on; neither has a
// window. CreatePane makes the host's window (the shared pane window
// creation), then the dialog's window as its child, shows it and keeps it on
// the host's whole client area. A dialog whose window cannot be made is not
// reported: the host stays empty and painted in the theme's background. The
// host destroys its dialog in its own destroy path, while it is still whole,
// before wx destroys the host. Every operation reaches the dialog object
// whether or not its window exists.
#include <wx/window.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "panes/pane_base.h"
#include "panes/pane_base_dlg.h"

namespace velmora::ui {

// What every host does, whatever its dialog class.
class CToolPaneHost : public wxWindow, public CPaneBase {
public:
    ~CToolPaneHost() override;

    // CPaneBase.
    bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) override;
    void DestroyPane() override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;
    void ShowRecord(const GridRowEntry* row, bool outbound) override;
    bool WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;

    void Reload();
    void SelectItem(int index);
    template <class Rule>
    void LoadRule(const Rule& rule) {
        if (dialog_) dialog_->LoadRule(rule);
    }
    void EditRule(int index);

    // The dialog's OnThemeChanged, while its window exists.
    void OnThemeChanged();
    // Whether the dialog's window was made and still exists.
    bool HasDialogWindow() const { return dialogMade_ && dialog_ && dialog_->GetHandle() != nullptr; }

protected:
    explicit CToolPaneHost(std::unique_ptr<CPaneBaseDlg> dialog);
    CPaneBaseDlg* BaseDialog() const { return dialog_.get(); }

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnDestroyWindow(wxWindowDestroyEvent& event);
    void DestroyDialog();

    std::unique_ptr<CPaneBaseDlg> dialog_;
    bool dialogMade_ = false;
};

// The host of one dialog class T: T derives from CPaneBaseDlg and names its
// template id (kTemplateId); the host is built with T's constructor arguments.
template <class T>
class CPaneToolsBase final : public CToolPaneHost {
    static_assert(std::is_base_of_v<CPaneBaseDlg, T>, "a pane dialog derives from CPaneBaseDlg");
    static_assert(sizeof(T::kTemplateId) > 0, "a pane dialog names its template id");

public:
    template <class... Args>
    explicit CPaneToolsBase(Args&&... args) : CToolPaneHost(std::make_unique<T>(std::forward<Args>(args)...)) {}

    // The dialog object, with or without its window.
    T* Dialog() const { return static_cast<T*>(BaseDialog()); }
};

}  // namespace velmora::ui
