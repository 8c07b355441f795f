#pragma once
// The groups of the domain and type charts: sessions with the same key (a
// server name, a content type) add up to one group of their total size and
// count. Keys are compared byte for byte, letter case and port suffix
// included; groups stay in the order their keys first occur.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::ui {

struct ChartGroup {
    std::string key;
    int64_t total = 0;  // bytes
    int32_t count = 0;  // sessions
};

class ChartGroups {
public:
    const std::vector<ChartGroup>& Groups() const { return groups_; }
    // The group of `key`, made at the end when it is new.
    ChartGroup& Find(std::string_view key);

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::vector<ChartGroup> groups_;
    // Beside the vector so that a million sessions of many keys are grouped
    // without a search through the groups for each.
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
};

// Adds one session of `size` bytes to the group of `key` (count + 1, total +
// size), made at the end with count 1 and total `size` when missing; returns it.
ChartGroup& AccumulateChartGroup(ChartGroups& groups, std::string_view key, int64_t size);

}  // namespace velmora::ui
