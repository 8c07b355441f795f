/*
 * Groups sessions by key: an index maps each key to its group's position in the vector, so a new
 * key costs one lookup.
 */
#include "tools/core/chart_groups.h"

namespace velmora::ui {

ChartGroup& ChartGroups::Find(std::string_view key) {
    if (auto it = index_.find(key); it != index_.end()) return groups_[it->second];
    // The position is taken before the push, so it names the new group.
    index_.emplace(std::string(key), groups_.size());
    return groups_.emplace_back(ChartGroup{std::string(key), 0, 0});
}

ChartGroup& AccumulateChartGroup(ChartGroups& groups, std::string_view key, int64_t size) {
    ChartGroup& group = groups.Find(key);
    group.count += 1;
    group.total += size;
    return group;
}

}  // namespace velmora::ui
