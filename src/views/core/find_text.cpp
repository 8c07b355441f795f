#include "views/core/find_text.h"

namespace velmora::ui {

int FindTextFlags(bool matchCase, bool wholeWord) {
    return (matchCase ? kFindMatchCase : 0) | (wholeWord ? kFindWholeWord : 0);
}

FindTextRange FindTextRangeFor(bool down, int currentPos, int selectionStart, int length) {
    if (down) return {currentPos + 1, length};
    const int from = selectionStart < 0 ? currentPos : selectionStart;
    // At the start there is nothing before: an empty range, never a
    // negative position.
    return {from > 0 ? from - 1 : 0, 0};
}

}  // namespace velmora::ui
