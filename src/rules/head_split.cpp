/*
 * Splits and rejoins head text with plain string_view searches and copies each piece into a new
 * string. SplitStatusCodeAndReason is two SplitFirstWord calls chained together.
 */
#include "rules/head_split.h"

#include <algorithm>

namespace velmora::rules {

std::pair<std::string, std::string> SplitFirstLine(std::string_view text) {
    const size_t lineFeed = text.find('\n');
    std::string_view line = text.substr(0, lineFeed);
    const std::string_view rest =
        lineFeed == std::string_view::npos ? std::string_view{} : text.substr(lineFeed + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return {std::string(line), std::string(rest)};
}

std::pair<std::string, std::string> SplitFirstWord(std::string_view text) {
    // std::min turns npos into the text's size, so an empty or all-blank text gives an empty word
    // and an empty rest. For "  ", all three positions become 2.
    const size_t wordStart = std::min(text.find_first_not_of(' '), text.size());
    const size_t wordEnd = std::min(text.find(' ', wordStart), text.size());
    const size_t restStart = std::min(text.find_first_not_of(' ', wordEnd), text.size());
    return {std::string(text.substr(wordStart, wordEnd - wordStart)),
            std::string(text.substr(restStart))};
}

std::string JoinWithSpace(std::string_view first, std::string_view second) {
    std::string joined(first);
    if (!second.empty()) {
        joined += ' ';
        joined += second;
    }
    return joined;
}

std::pair<std::string, std::string> SplitStatusCodeAndReason(std::string_view statusLine) {
    // For "HTTP/1.1 404 Not Found", the inner split drops the version and leaves "404 Not Found".
    // The outer split then gives ("404", "Not Found").
    return SplitFirstWord(SplitFirstWord(statusLine).second);
}

}  // namespace velmora::rules
