/*
 * Bounds tooltip text and places the tip on the screen. WrapToolTipText makes two passes over the
 * UTF-8 bytes: one finds where the first 960 characters end, the other inserts line breaks. Both
 * step by whole sequences, so no character is split. PlaceToolTip is pure geometry on TipRect
 * values.
 */
#include "widgets/core/tooltip_text.h"

#include <algorithm>

#include "platform/text_bytes.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// The length in bytes of the character that starts at `pos`: a whole
// well-formed UTF-8 sequence, or 1 for a byte that starts none.
size_t CharLength(std::string_view text, size_t pos) {
    const size_t length = velmora::platform::Utf8SequenceLength(text, pos);
    return length > 0 ? length : 1;
}

}  // namespace

std::string WrapToolTipText(std::string_view text) {
    if (text.empty()) return {};

    // The byte length of the first kToolTipMaxChars characters.
    size_t kept = 0;
    size_t chars = 0;
    while (kept < text.size() && chars < kToolTipMaxChars) {
        kept += CharLength(text, kept);
        ++chars;
    }
    std::string source(text.substr(0, kept));
    // The marker is added after the cut, so a cut text ends up three characters longer than the
    // limit.
    if (kept < text.size()) source += "...";

    std::string result;
    // There is at most one inserted break per 96 characters, so this reserve covers the result.
    // For example, 200 ASCII characters get breaks before the 97th and the 193rd, giving 202
    // bytes.
    result.reserve(source.size() + source.size() / kToolTipLineChars + 1);
    size_t lineChars = 0;
    for (size_t pos = 0; pos < source.size();) {
        const size_t length = CharLength(source, pos);
        const char c = source[pos];
        if (c == '\r' || c == '\n') {
            lineChars = 0;
        } else {
            if (lineChars >= kToolTipLineChars) {
                result += '\n';
                lineChars = 0;
            }
            ++lineChars;
        }
        result.append(source, pos, length);
        pos += length;
    }
    return result;
}

}  // namespace velmora::ui

namespace velmora::ui {

TipRect PlaceToolTip(int px, int py, int width, int height, int cursorHeight, const TipRect& screen) {
    constexpr int kGap = 2;  // between the pointer and the tip
    TipRect tip{px, 0, std::max(width, 1), std::max(height, 1)};
    const int below = py + std::max(cursorHeight, 1) + kGap;
    const int roomBelow = screen.y + screen.height - below;
    const int roomAbove = py - kGap - screen.y;
    // Below wins when the tip fits there or below has at least as much room. Example: screen y 0,
    // height 1080, py 1000, cursor 20. Below starts at 1022 with 58 rows, above has 998, so a
    // 100-tall tip goes above at y 898.
    if (tip.height <= roomBelow || roomBelow >= roomAbove) {
        tip.height = std::min(tip.height, std::max(roomBelow, 1));
        tip.y = below;
    } else {
        tip.height = std::min(tip.height, std::max(roomAbove, 1));
        tip.y = py - kGap - tip.height;
    }
    tip.width = std::min(tip.width, std::max(screen.width, 1));
    // The width is capped at the screen width first, so the clamp's range is never inverted.
    tip.x = std::clamp(tip.x, screen.x, screen.x + screen.width - tip.width);
    return tip;
}

}  // namespace velmora::ui
