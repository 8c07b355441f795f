#pragma once
// Tooltip texts are bounded in length and width before they are shown.
#include <string>
#include <string_view>

namespace velmora::ui {

inline constexpr size_t kToolTipMaxChars = 960;  // longer texts are cut and end in "..."
inline constexpr size_t kToolTipLineChars = 96;  // no line of the result is longer

// Prepares a UTF-8 text for a tooltip: a text of more than 960 characters
// keeps its first 960 and gets "..."; then a line feed is inserted before
// every character that would make a line longer than 96 characters (a
// carriage return or line feed in the text starts a new line). Characters
// are code points; a UTF-8 sequence is never split, and a byte that does not
// start a well-formed sequence counts as one character.
std::string WrapToolTipText(std::string_view text);

}  // namespace velmora::ui
