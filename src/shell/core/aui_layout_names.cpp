#include "shell/core/aui_layout_names.h"

#include <algorithm>
#include <cstdint>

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

// `text` as a plain decimal integer (blanks around it, an optional '-'), as
// the docking manager writes its numbers; none for any other text. Digits
// past 2^40 read as 2^40, beyond every range checked here.
std::optional<int64_t> PlainNumber(std::string_view text) {
    text = velmora::platform::TrimWhiteSpace(text);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
    }
    return negative ? -value : value;
}

bool WithinLimit(std::optional<int64_t> value, int64_t limit = kPerspectiveNumberLimit) {
    return value && *value >= -limit && *value <= limit;
}

// A pane part's numbers: the fields the docking manager writes as numbers.
bool PaneNumbersInRange(std::string_view part) {
    static constexpr std::string_view kPlaces[] = {"dir",  "layer", "row",  "pos",    "bestw",  "besth", "minw",
                                                   "minh", "maxw",  "maxh", "floatx", "floaty", "floatw", "floath"};
    while (!part.empty()) {
        std::string_view field = TakeUntil(part, ';');
        const std::string_view key = velmora::platform::TrimWhiteSpace(TakeUntil(field, '='));
        const std::optional<int64_t> value = PlainNumber(field);
        bool held = true;
        if (EqualsNoCase(key, "state")) held = value && *value >= 0 && *value <= int64_t{UINT32_MAX};
        else if (EqualsNoCase(key, "prop")) held = WithinLimit(value, kPerspectiveProportionLimit);
        else if (std::any_of(std::begin(kPlaces), std::end(kPlaces),
                             [&](std::string_view place) { return EqualsNoCase(key, place); }))
            held = WithinLimit(value);
        if (!held) return false;
    }
    return true;
}

// "dock_size(direction,layer,row)=size": all four numbers.
bool DockSizeNumbersInRange(std::string_view part) {
    std::string_view inside = part.substr(part.find('(') + 1);
    const std::string_view size = inside.substr(inside.find('=') + 1);
    inside = TakeUntil(inside, ')');
    while (!inside.empty())
        if (!WithinLimit(PlainNumber(TakeUntil(inside, ',')))) return false;
    return WithinLimit(PlainNumber(size));
}

}  // namespace

bool PerspectiveNumbersInRange(std::string_view perspective) {
    const std::string protectedText = ProtectEscapes(perspective);
    std::string_view rest = protectedText;
    TakeUntil(rest, '|');
    while (true) {
        const std::string_view part = TrimEnd(TakeUntil(rest, '|'));
        if (part.empty()) return true;
        const bool held = part.substr(0, 9) == "dock_size" ? DockSizeNumbersInRange(part) : PaneNumbersInRange(part);
        if (!held) return false;
    }
}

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
