#pragma once
// Rebuilding a gRPC or SSE view while its stream runs: the pane builds the
// view anew on every refresh, and most items of a long stream have not
// changed since the last one. A builder given the shown view keeps its items
// in place while each one's source (StreamItemSource) is the same as the one
// it is about to build from, drops the rest and builds from there; the
// result is the view a full build gives. A stored record changes only by
// being replaced through the transaction (which counts it), never by a write
// into its bytes, so a builder may tell an unchanged record by where its
// bytes are instead of reading them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "views/core/stream_display.h"

namespace velmora::ui {

// Builds a 64-bit hash of several byte strings in turn; the length of each
// goes into it, so that the same bytes cut differently hash differently.
class StreamBytesHash {
public:
    void Add(std::string_view bytes);
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 0;
};

// The items a builder starts from: the shown view's (taken from it) when it
// is of `protocol`, else none.
StreamItems TakeShownItems(StreamView* shown, std::string_view protocol);

// Whether the kept item at `index` may stand for the item about to be built
// there from `source`: it is numbered by its place and built from the same
// source.
bool IsReusable(const StreamItems& items, size_t index, const StreamItemSource& source);

// Makes `items` (from TakeShownItems) the `count` items of the view: keeps
// those that are reusable up to the first that is not, drops the rest, and
// appends buildAt(i, sourceAt(i)) for every place from there.
template <typename SourceAt, typename BuildAt>
void KeepOrBuildItems(StreamItems& items, size_t count, SourceAt&& sourceAt, BuildAt&& buildAt) {
    size_t kept = 0;
    while (kept < count && IsReusable(items, kept, sourceAt(kept))) ++kept;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(std::min(kept, items.size())), items.end());
    for (size_t i = kept; i < count; ++i) items.push_back(buildAt(i, sourceAt(i)));
}

// The same, where quickSame(i, item) can tell cheaply that the record at `i`
// is still the one `item` was built from (true) or may not be (false): only
// the records it is unsure of are hashed, and a kept item takes the new
// source. quickSame holding for the last item says that every item before it
// stands too (the records' list took no write but appends since, and every
// item was built or kept against the list as it was then): the others are
// not looked at, and a refresh of a stream that only grew costs what was
// added.
template <typename QuickSame, typename SourceAt, typename BuildAt>
void KeepOrBuildItems(StreamItems& items, size_t count, QuickSame&& quickSame, SourceAt&& sourceAt,
                      BuildAt&& buildAt) {
    size_t kept = 0;
    const size_t held = items.size();
    if (held > 0 && held <= count && items[held - 1].Number == static_cast<int>(held) &&
        quickSame(held - 1, items[held - 1]))
        kept = held;
    while (kept < count && kept < items.size() && items[kept].Number == static_cast<int>(kept) + 1) {
        if (!quickSame(kept, items[kept])) {
            const StreamItemSource source = sourceAt(kept);
            if (!(items[kept].Source == source)) break;
            items[kept].Source = source;
        }
        ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(std::min(kept, items.size())), items.end());
    for (size_t i = kept; i < count; ++i) items.push_back(buildAt(i, sourceAt(i)));
}

}  // namespace velmora::ui
