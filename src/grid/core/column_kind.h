#pragma once
// The kinds of a sessions-grid column. The grids, the highlighting rules, the
// filter strip, the charts and the exports name a column by its kind; each
// grid maps a kind to its column, and a kind it does not show maps to none.
#include <cstdint>

#include "rules/rule_records.h"

namespace velmora::ui {

enum class ColumnKind : int32_t {
    Icon = 1,          // narrow unnamed state icon (bookmark, modified)
    Number = 2,        // the transaction's number in its list
    Offset = 3,        // seconds from the earliest captured start to the send start
    Duration = 4,      // seconds from send start to receive end
    Size = 5,          // kilobytes transferred
    User = 6,
    Application = 7,
    Method = 8,
    Url = 9,
    Domain = 10,
    IpAddress = 11,
    Type = 12,         // response content type
    Status = 13,
    Speed = 14,        // kilobytes per second
    Version = 15,      // protocol version text
    Count = 16,        // requests below a structure node
    TypeCategory = 17, // hidden: the content category's key
};

inline constexpr int32_t kLastColumnKind = 17;

// A kind taken from data (a highlighting rule's column): 1 to 17.
constexpr bool IsValidColumnKind(int32_t value) { return value >= 1 && value <= kLastColumnKind; }

// The highlighting rules store their column as a plain number: one meaning for both.
static_assert(static_cast<int32_t>(ColumnKind::Duration) == rules::HighlightColumn::Duration);
static_assert(static_cast<int32_t>(ColumnKind::Size) == rules::HighlightColumn::Size);
static_assert(static_cast<int32_t>(ColumnKind::User) == rules::HighlightColumn::User);
static_assert(static_cast<int32_t>(ColumnKind::Application) == rules::HighlightColumn::Application);
static_assert(static_cast<int32_t>(ColumnKind::Method) == rules::HighlightColumn::Method);
static_assert(static_cast<int32_t>(ColumnKind::Url) == rules::HighlightColumn::Url);
static_assert(static_cast<int32_t>(ColumnKind::Status) == rules::HighlightColumn::Status);
static_assert(static_cast<int32_t>(ColumnKind::Speed) == rules::HighlightColumn::Speed);
static_assert(static_cast<int32_t>(ColumnKind::Version) == rules::HighlightColumn::ProtocolVersion);

}  // namespace velmora::ui
