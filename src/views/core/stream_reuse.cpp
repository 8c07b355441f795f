#include "views/core/stream_reuse.h"


#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

namespace velmora::ui {

namespace {

// Every byte of a stream is hashed on each refresh: on x86-64 the library
// picks the widest vector unit the processor has.
uint64_t HashBytes(std::string_view bytes, uint64_t seed) {
#if defined(__x86_64__)
    return XXH3_64bits_withSeed_dispatch(bytes.data(), bytes.size(), seed);
#else
    return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
#endif
}

}  // namespace

void StreamBytesHash::Add(std::string_view bytes) {
    // The running value and the length seed the hash of the next bytes.
    value_ = HashBytes(bytes, value_ ^ (bytes.size() * 0x9E3779B97F4A7C15ULL));
}

StreamItems TakeShownItems(StreamView* shown, std::string_view protocol) {
    StreamItems items;
    if (shown != nullptr && shown->Protocol == protocol) items = std::move(shown->Items);
    return items;
}

bool IsReusable(const StreamItems& items, size_t index, const StreamItemSource& source) {
    return index < items.size() && items[index].Number == static_cast<int>(index) + 1 &&
           items[index].Source == source;
}

}  // namespace velmora::ui
