#include "widgets/core/tooltip_text.h"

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
    if (kept < text.size()) source += "...";

    std::string result;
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
