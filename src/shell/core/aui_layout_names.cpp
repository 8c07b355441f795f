#include "shell/core/aui_layout_names.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Escaped delimiters stand in as control characters while the text is split.
constexpr char kEscapedBar = '\a';
constexpr char kEscapedSemicolon = '\b';

std::string ProtectEscapes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '|' || text[i + 1] == ';')) {
            result += text[i + 1] == '|' ? kEscapedBar : kEscapedSemicolon;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string RestoreEscapes(std::string text) {
    std::replace(text.begin(), text.end(), kEscapedBar, '|');
    std::replace(text.begin(), text.end(), kEscapedSemicolon, ';');
    return text;
}

// Splits off the text before the first `delimiter`; the rest stays in `text`
// (empty when there is no delimiter).
std::string_view TakeUntil(std::string_view& text, char delimiter) {
    size_t at = text.find(delimiter);
    std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return head;
}

std::string_view TrimEnd(std::string_view text) {
    const size_t last = text.find_last_not_of(velmora::platform::kCWhiteSpace);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string PaneName(std::string_view part) {
    while (true) {
        std::string_view field = TakeUntil(part, ';');
        std::string_view key = velmora::platform::TrimWhiteSpace(TakeUntil(field, '='));
        if (key.empty()) return {};
        if (velmora::platform::EqualsNoCase(key, "name"))
            return RestoreEscapes(std::string(velmora::platform::TrimWhiteSpace(field)));
    }
}

}  // namespace

std::optional<std::vector<std::string>> PerspectivePaneNames(std::string_view perspective) {
    const std::string protectedText = ProtectEscapes(perspective);
    std::string_view rest = protectedText;
    if (TrimEnd(TakeUntil(rest, '|')) != "layout2") return std::nullopt;
    std::vector<std::string> names;
    while (true) {
        std::string_view part = TrimEnd(TakeUntil(rest, '|'));
        if (part.empty()) break;
        if (part.substr(0, 9) == "dock_size") continue;
        names.push_back(PaneName(part));
    }
    return names;
}

}  // namespace velmora::ui
