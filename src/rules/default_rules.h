#pragma once
// The built-in rules: filter rules that hide common background processes and
// highlighting rules that colour status classes, methods, system accounts and
// large or slow sessions.
#include <string_view>

namespace velmora::rules {

class RulesStore;

// The text that begins the URL cell of a connection that failed; the engine
// stand-in writes it and a default highlighting rule colours it.
inline constexpr std::string_view kFailedConnectionLabel = "Connection failed";

// The program's own process name; a default highlighting rule colours the
// sessions it sends (the starts-with comparison also takes "velmoraui.exe").
inline constexpr std::string_view kOwnProcessName = "velmora";

// Fills the HTTP filter list and the highlighting list with the built-in rules,
// each only when it is empty. New filter rules take their Ids from
// NextHttpFilterId, which advances past them.
void SeedDefaultRules(RulesStore& store);

}  // namespace velmora::rules
