#pragma once
// The editing component's window as the text view uses it: every call goes
// through the raw message function (views/core/scintilla_messages.h), and a
// context-menu request goes to the parent, which shows the menu at the mouse.
#include <wx/stc/stc.h>

#include <string>
#include <string_view>

namespace velmora::ui {

class CScintillaCtrl : public wxStyledTextCtrl {
public:
    CScintillaCtrl(wxWindow* parent, wxWindowID id);

    // The selected bytes (the selection's length, then the text into a buffer
    // of that length).
    std::string GetSelText() const;
    void SetLexer(int lexerId);
    // `words` is space-separated.
    void SetKeyWords(int setIndex, std::string_view words);

private:
    void OnContextMenu(wxContextMenuEvent& event);
};

}  // namespace velmora::ui
