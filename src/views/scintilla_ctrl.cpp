#include "views/scintilla_ctrl.h"

#include <vector>

#include "views/core/scintilla_messages.h"
#include "widgets/idle_events.h"

namespace velmora::ui {

CScintillaCtrl::CScintillaCtrl(wxWindow* parent, wxWindowID id)
    : wxStyledTextCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxCLIP_CHILDREN) {
    UsePopUp(wxSTC_POPUP_NEVER);
    // The component wraps and styles text in its idle time.
    AskForIdleEvents(*this);
    Bind(wxEVT_CONTEXT_MENU, &CScintillaCtrl::OnContextMenu, this);
}

std::string CScintillaCtrl::GetSelText() const {
    // The length counts the terminator the component writes after the bytes.
    const wxIntPtr length = SendMsg(sci::SCI_GETSELTEXT, 0, 0);
    if (length <= 1) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    SendMsg(sci::SCI_GETSELTEXT, 0, reinterpret_cast<wxIntPtr>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(length) - 1);
}

void CScintillaCtrl::SetLexer(int lexerId) { SendMsg(sci::SCI_SETLEXER, static_cast<wxUIntPtr>(lexerId), 0); }

void CScintillaCtrl::SetKeyWords(int setIndex, std::string_view words) {
    const std::string terminated(words);
    SendMsg(sci::SCI_SETKEYWORDS, static_cast<wxUIntPtr>(setIndex), reinterpret_cast<wxIntPtr>(terminated.c_str()));
}

void CScintillaCtrl::OnContextMenu(wxContextMenuEvent&) {
    // The parent places the menu at the mouse itself.
    if (wxWindow* parent = GetParent()) {
        wxContextMenuEvent forwarded(wxEVT_CONTEXT_MENU, parent->GetId(), wxDefaultPosition);
        forwarded.SetEventObject(parent);
        parent->GetEventHandler()->ProcessEvent(forwarded);
    }
}

}  // namespace velmora::ui
