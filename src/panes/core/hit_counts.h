#pragma once
// Rule hits the engine reports, counted per rule for the rule lists.
#include <cstdint>
#include <map>

namespace velmora::ui {

// A rule's Id to its number of hits, in ascending Id.
using HitCountMap = std::map<int32_t, int32_t>;

// The rule lists that show hit counts.
enum class HitCountList {
    HttpFilter,     // transactions an HTTP filter rule hid
    AutoResponder,  // requests an auto-responder rule answered
    Modifier,       // transactions an HTTP modifier rule changed
};

// A rule list that shows its rules' hits. It receives a copy of the main
// window's map and keeps no reference to it.
class IHitCountList {
public:
    virtual void SetHitCounts(const HitCountMap& hits) = 0;

protected:
    ~IHitCountList() = default;
};

}  // namespace velmora::ui
