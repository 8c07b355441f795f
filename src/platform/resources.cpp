/*
 * Serves the program's built-in resources from a table of names and bytes kept in name order. A
 * lookup is a binary search over that table, and the spans and views it hands out point into the
 * table.
 */
#include "platform/resources.h"

#include <algorithm>

namespace velmora::platform {

// The generated table, in name order, with an empty entry after the last.
extern const ResourceEntry kResourceTable[];
extern const std::size_t kResourceCount;

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name) {
    const ResourceEntry* begin = kResourceTable;
    // The count leaves out the empty entry after the last, so that entry is never compared.
    const ResourceEntry* end = kResourceTable + kResourceCount;
    const ResourceEntry* found = std::lower_bound(
        begin, end, name, [](const ResourceEntry& entry, std::string_view wanted) { return entry.name < wanted; });
    if (found == end || found->name != name) return std::nullopt;
    return std::span<const std::uint8_t>(found->data, found->size);
}

std::vector<std::string_view> ResourceNames() {
    std::vector<std::string_view> names;
    names.reserve(kResourceCount);
    for (std::size_t i = 0; i < kResourceCount; ++i) names.emplace_back(kResourceTable[i].name);
    return names;
}

std::string PngResourceName(int id) { return "png/" + std::to_string(id) + ".png"; }

}  // namespace velmora::platform
