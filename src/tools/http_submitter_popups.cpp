#include "tools/http_submitter_popups.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/frame.h>  // wxFRAME_NO_TASKBAR, which every top-level window takes

#include "platform/text_bytes.h"
#include "widgets/wx_text.h"

namespace velmora::ui {

namespace {

constexpr long kPopupStyle = wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR;

}  // namespace

void ShowPopupAbove(wxWindow* popup, const wxWindow* button) {
    const wxRect anchor = button->GetScreenRect();
    const wxSize size = popup->GetSize();
    const wxPoint place(anchor.GetRight() + 1 - size.x, anchor.GetTop() - size.y);
    popup->Move(place);
    popup->Show();
    // A window manager may place a new dialog by its own rule (over its
    // parent): the window, now mapped, is moved again; and it asks for the
    // activation, which it gives up when the user clicks elsewhere.
    popup->Move(place);
    popup->Raise();
}

CComposerPopup::CComposerPopup(wxWindow* composer, const wxString& caption)
    : CThemedDialog<wxDialog>(composer, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, kPopupStyle),
      composer_(composer) {
    // Only a popup that had the activation can lose it: the window manager
    // may report the new window inactive before it first activates it.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive()) wasActive_ = true;
        else if (wasActive_ && !IsBeingDeleted()) Destroy();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            Destroy();
            return;
        }
        event.Skip();
    });
    // A window without decorations gets no border from the window manager:
    // the popup draws its own line, halfway between its text and background
    // colours, so that it stands out from what lies under it in either theme.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxColour back = GetBackgroundColour(), text = GetForegroundColour();
        dc.SetPen(wxPen(wxColour((back.Red() + text.Red()) / 2, (back.Green() + text.Green()) / 2,
                                 (back.Blue() + text.Blue()) / 2)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    });
}

void CComposerPopup::PostToComposer(std::function<void()> work) {
    composer_->CallAfter(std::move(work));
}

CHttpSubmitterSaveDlg::CHttpSubmitterSaveDlg(wxWindow* composer, std::function<void()> onSave)
    : CComposerPopup(composer, "Save Request"), onSave_(std::move(onSave)) {
    name_ = new wxTextCtrl(this, kNameId, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(200), -1),
                           wxTE_PROCESS_ENTER);
    ok_ = new CThemedButton(this, wxID_OK, "Save");
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(name_, 1, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    sizer->Add(ok_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, gap);
    SetSizerAndFit(sizer);

    auto save = [this](wxCommandEvent&) { PostToComposer(onSave_); };
    ok_->Bind(wxEVT_BUTTON, save);
    name_->Bind(wxEVT_TEXT_ENTER, save);
    OnThemeChanged();
}

void CHttpSubmitterSaveDlg::SetProposedName(const std::string& bytes) {
    name_->ChangeValue(BytesToWx(bytes));
}

std::string CHttpSubmitterSaveDlg::Name() const { return name_->GetValue().utf8_string(); }

void CHttpSubmitterSaveDlg::OnThemeChanged() {
    if (ok_ == nullptr) return;
    UpdateThemeColors();
    ApplyThemedButtonTheme(ok_);
}

CHttpSubmitterLoadDlg::CHttpSubmitterLoadDlg(wxWindow* composer, std::function<void(int)> onLoad,
                                             std::function<void(int)> onDelete)
    : CComposerPopup(composer, "Load Request"), onLoad_(std::move(onLoad)), onDelete_(std::move(onDelete)) {
    list_ = new MyCheckListBox(this, kListId);
    list_->SetMinSize(wxSize(FromDIP(220), FromDIP(160)));
    list_->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    ok_ = new CThemedButton(this, wxID_OK, "Load");
    delete_ = new CThemedButton(this, kDeleteId, "Delete");
    const int gap = FromDIP(6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(delete_, 0, wxRIGHT, gap);
    buttons->Add(ok_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND | wxALL, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizerAndFit(sizer);

    auto load = [this](wxCommandEvent&) {
        const int index = Selected();
        PostToComposer([onLoad = onLoad_, index] { onLoad(index); });
    };
    ok_->Bind(wxEVT_BUTTON, load);
    list_->Bind(wxEVT_LISTBOX_DCLICK, load);
    delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int index = Selected();
        PostToComposer([onDelete = onDelete_, index] { onDelete(index); });
    });
    OnThemeChanged();
}

int CHttpSubmitterLoadDlg::Selected() const {
    const int selection = list_->GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

void CHttpSubmitterLoadDlg::OnThemeChanged() {
    if (ok_ == nullptr) return;
    UpdateThemeColors();
    list_->SetListColors(TextColor(), BackColor());
    ApplyThemedButtonTheme(ok_);
    ApplyThemedButtonTheme(delete_);
}

}  // namespace velmora::ui
