#pragma once
// Small splitters over head texts, as the auto-responder's rule editor takes a
// response head apart and puts it back together. Blanks here are spaces only.
#include <string>
#include <string_view>
#include <utility>

namespace velmora::rules {

// (first line, rest): the text before the first LF and the text after it (the
// whole text and nothing without a LF); one CR ending the first line goes.
std::pair<std::string, std::string> SplitFirstLine(std::string_view text);

// (word, rest): leading blanks skipped, the run of non-blank bytes that
// follows, then the blanks after it skipped; the rest keeps trailing blanks.
// Tabs are not blanks.
std::pair<std::string, std::string> SplitFirstWord(std::string_view text);

// `first` alone when `second` is empty, else both joined by one space.
std::string JoinWithSpace(std::string_view first, std::string_view second);

// (code, reason) of a status line such as "HTTP/1.1 404 Not Found": the word
// after the protocol version and the rest after it.
std::pair<std::string, std::string> SplitStatusCodeAndReason(std::string_view statusLine);

}  // namespace velmora::rules
