#pragma once
// The text views' find window, its search without the window: the flags and
// the byte range of one step. Forward steps start one position after the
// caret (a hit touching the last one is skipped), backward steps run from
// one position before the selection's start down to 0; neither wraps.
namespace velmora::ui {

// The editor's search flags (its match-case and whole-word values).
inline constexpr int kFindMatchCase = 4;
inline constexpr int kFindWholeWord = 2;
int FindTextFlags(bool matchCase, bool wholeWord);

// A search range from `start` towards `end` (end below start: backwards).
struct FindTextRange {
    int start = 0;
    int end = 0;

    bool operator==(const FindTextRange&) const = default;
};
// The range of one step: `down` from current position + 1 to `length`;
// otherwise from the selection's start - 1 (the current position when the
// selection's start is negative) down to 0, empty at the text's start.
FindTextRange FindTextRangeFor(bool down, int currentPos, int selectionStart, int length);

}  // namespace velmora::ui
