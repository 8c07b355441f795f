/*
 * Runs one search step on a view's editor. FindTextRangeFor turns the direction, caret, selection
 * start and length into a range, the editor's FindText searches it with case and whole-word flags,
 * and a hit is focused, scrolled to and selected. Empty text returns false without touching the
 * editor.
 */
#include "views/find_text_search.h"

#include "views/core/find_text.h"
#include "views/scintilla_ctrl.h"

namespace velmora::ui {

bool FindTextStep(CScintillaCtrl& editor, std::string_view text, const FindTextOptions& options) {
    if (text.empty()) return false;
    const FindTextRange range = FindTextRangeFor(options.down, editor.GetCurrentPos(), editor.GetSelectionStart(),
                                                 editor.GetLength());
    int hitEnd = 0;
    const int hit = editor.FindText(range.start, range.end, wxString::FromUTF8(text.data(), text.size()),
                                    FindTextFlags(options.matchCase, options.wholeWord), &hitEnd);
    if (hit < 0) return false;
    editor.SetFocus();
    editor.GotoPos(hit);
    editor.SetSelection(hit, hitEnd);
    return true;
}

}  // namespace velmora::ui
