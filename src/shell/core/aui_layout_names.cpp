#include "shell/core/aui_layout_names.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii_case.h"
#include "platform/number_scan.h"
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

// Calls `visit(key, value)` for each "key=value" field of a pane part, its
// key trimmed, while it returns true; reading stops at the first field
// without a key, as the docking manager's own reader does.
template <typename Visit>
void VisitFields(std::string_view part, Visit&& visit) {
    while (true) {
        std::string_view value = TakeUntil(part, ';');
        const std::string_view key = TrimWhiteSpace(TakeUntil(value, '='));
        if (key.empty() || !visit(key, value)) return;
    }
}

// Calls `visit(part)` for each part after the "layout2" part, escapes
// protected and trailing blanks cut, while it returns true; reading stops at
// the first empty part, as the docking manager's own reader does. False when
// the text does not begin with the "layout2" part.
template <typename Visit>
bool VisitParts(std::string_view perspective, Visit&& visit) {
    const std::string protectedText = ProtectEscapes(perspective);
    std::string_view rest = protectedText;
    if (TrimEnd(TakeUntil(rest, '|')) != "layout2") return false;
    while (true) {
        const std::string_view part = TrimEnd(TakeUntil(rest, '|'));
        if (part.empty() || !visit(part)) return true;
    }
}

bool IsDockSizePart(std::string_view part) { return part.starts_with("dock_size"); }

std::string PaneName(std::string_view part) {
    std::string name;
    VisitFields(part, [&](std::string_view key, std::string_view value) {
        if (!EqualsNoCase(key, "name")) return true;
        name = RestoreEscapes(std::string(TrimWhiteSpace(value)));
        return false;
    });
    return name;
}

// `text` as a decimal integer with nothing but blanks around it, as the
// docking manager writes its numbers; none for any other text. A value beyond
// 64 bits saturates, beyond every range checked here.
std::optional<int64_t> PlainNumber(std::string_view text) {
    size_t consumed = 0;
    const std::optional<int64_t> value = ScanInt64(text, consumed);
    if (!value || !TrimWhiteSpace(text.substr(consumed)).empty()) return std::nullopt;
    return value;
}

bool WithinLimit(std::optional<int64_t> value, int64_t limit = kPerspectiveNumberLimit) {
    return value && *value >= -limit && *value <= limit;
}

// A pane part's numbers: the fields the docking manager writes as numbers.
bool PaneNumbersInRange(std::string_view part) {
    static constexpr std::string_view kPlaces[] = {"dir",  "layer", "row",  "pos",    "bestw",  "besth", "minw",
                                                   "minh", "maxw",  "maxh", "floatx", "floaty", "floatw", "floath"};
    bool held = true;
    VisitFields(part, [&](std::string_view key, std::string_view text) {
        const std::optional<int64_t> value = PlainNumber(text);
        if (EqualsNoCase(key, "state")) held = value && *value >= 0 && *value <= int64_t{UINT32_MAX};
        else if (EqualsNoCase(key, "prop")) held = WithinLimit(value, kPerspectiveProportionLimit);
        else if (std::any_of(std::begin(kPlaces), std::end(kPlaces),
                             [&](std::string_view place) { return EqualsNoCase(key, place); }))
            held = WithinLimit(value);
        return held;
    });
    return held;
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
    bool held = true;
    VisitParts(perspective, [&](std::string_view part) {
        held = IsDockSizePart(part) ? DockSizeNumbersInRange(part) : PaneNumbersInRange(part);
        return held;
    });
    return held;
}

std::optional<std::vector<std::string>> PerspectivePaneNames(std::string_view perspective) {
    std::vector<std::string> names;
    const bool layout = VisitParts(perspective, [&](std::string_view part) {
        if (!IsDockSizePart(part)) names.push_back(PaneName(part));
        return true;
    });
    if (!layout) return std::nullopt;
    return names;
}

}  // namespace velmora::ui
