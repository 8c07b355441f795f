#pragma once
// The composer's two small popups: the save popup asks for a name, the load
// popup lists the saved requests to load or delete one. Both are frameless,
// without a taskbar entry, and go as soon as they lose activation. They do
// no work themselves: each button hands the composer a callback that runs
// after the button's handler has returned (the composer then destroys the
// popup where it must).
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/my_check_list_box.h"
#include "widgets/themed_button.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

// Shows and activates `popup` (keeping its size) with its right edge on
// `button`'s right edge and its bottom edge on the button's top edge.
void ShowPopupAbove(wxWindow* popup, const wxWindow* button);

// Shared by both popups: frameless, owned by the composer, destroyed when it
// loses activation or on Escape.
class CComposerPopup : public CThemedDialog<wxDialog> {
public:
    CComposerPopup(wxWindow* composer, const wxString& caption);

protected:
    // Runs `work` on the composer after the current handler has returned.
    void PostToComposer(std::function<void()> work);

private:
    wxWindow* composer_;
    bool wasActive_ = false;
};

class CHttpSubmitterSaveDlg : public CComposerPopup {
public:
    static constexpr int kTemplateId = 194;
    static constexpr int kNameId = 1080;

    // `onSave` runs on the composer after OK (or Enter in the name).
    CHttpSubmitterSaveDlg(wxWindow* composer, std::function<void()> onSave);

    void SetProposedName(const std::string& bytes);
    // The name as typed, in bytes.
    std::string Name() const;
    void OnThemeChanged() override;

    wxTextCtrl* NameField() const { return name_; }
    CThemedButton* OkButton() const { return ok_; }

private:
    std::function<void()> onSave_;
    wxTextCtrl* name_ = nullptr;
    CThemedButton* ok_ = nullptr;
};

class CHttpSubmitterLoadDlg : public CComposerPopup {
public:
    static constexpr int kTemplateId = 195;
    static constexpr int kListId = 1175;
    static constexpr int kDeleteId = 1179;

    // `onLoad` runs on the composer after OK or a double click, `onDelete`
    // after Delete; each with the index selected then (-1: none).
    CHttpSubmitterLoadDlg(wxWindow* composer, std::function<void(int)> onLoad, std::function<void(int)> onDelete);

    void OnThemeChanged() override;

    MyCheckListBox* List() const { return list_; }
    CThemedButton* OkButton() const { return ok_; }
    CThemedButton* DeleteButton() const { return delete_; }

private:
    int Selected() const;

    std::function<void(int)> onLoad_;
    std::function<void(int)> onDelete_;
    MyCheckListBox* list_ = nullptr;
    CThemedButton* ok_ = nullptr;
    CThemedButton* delete_ = nullptr;
};

}  // namespace velmora::ui
