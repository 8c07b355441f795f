#pragma once
// One step of the find window's search on a text view's editor: the range
// of views/core/find_text.h, the editor's own search, and on a hit the caret
// to its start and the hit selected (the caret ends at its end). Nothing
// changes when nothing is found; the search never wraps.
#include <string_view>

namespace velmora::ui {

class CScintillaCtrl;

struct FindTextOptions {
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
};

// `text` is UTF-8; positions are bytes. True on a hit.
bool FindTextStep(CScintillaCtrl& editor, std::string_view text, const FindTextOptions& options);

}  // namespace velmora::ui
