#include "platform/ascii_case.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::platform {

size_t FindNoCaseScan(std::string_view text, std::string_view needle, size_t start) {
    if (start > text.size() || text.size() - start < needle.size()) return std::string_view::npos;
    if (needle.empty()) return start;
    // A letter and its other case differ only in the 0x20 bit, and no other
    // byte sets that bit to the letter: one comparison after or-ing the bit
    // in finds both cases. Other bytes compare as they are.
    const char first = AsciiToLower(needle[0]);
    const char caseBit = first >= 'a' && first <= 'z' ? 0x20 : 0;
    const std::string_view rest = needle.substr(1);
    const size_t last = text.size() - needle.size();  // the last place the needle fits
    const char* bytes = text.data();
    const auto restMatches = [&](size_t pos) { return EqualsNoCase(text.substr(pos + 1, rest.size()), rest); };
    size_t pos = start;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(first);
    const __m128i bit = _mm_set1_epi8(caseBit);
    // Sixteen places at a time while sixteen bytes can be read within the text.
    for (; pos <= last && text.size() - pos >= 16; pos += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
        auto hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, bit), wanted)));
        while (hits != 0) {
            const size_t at = pos + static_cast<size_t>(std::countr_zero(hits));
            if (at > last) return std::string_view::npos;
            if (restMatches(at)) return at;
            hits &= hits - 1;
        }
    }
#endif
    for (; pos <= last; ++pos) {
        if (static_cast<char>(bytes[pos] | caseBit) == first && restMatches(pos)) return pos;
    }
    return std::string_view::npos;
}

}  // namespace velmora::platform
