#pragma once
// The rules the engine stand-in holds: the last store the program published
// (or its rules file at start), kept in "settings.xml" when the program asks,
// and applied to the traffic: enabled HTTP filter rules suppress the
// transactions they match, and rule-hit notifications name enabled rules.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_matching.h"
#include "rules/rules_store.h"
#include "source_transaction.h"

namespace velmora::sim {

class EngineRules {
public:
    // Reads "settings.xml" from the data folder when it is there and reads as
    // a rules document. Returns a line for the log.
    std::string LoadRulesFile();

    // Takes one message of the settings channel. A message that is not a
    // settings packet (too short, a length word that does not match), holds
    // no text, or whose text does not read as a rules document is ignored.
    // Save flag 1 also stores the text unchanged as "settings.xml" in the
    // data folder (a temporary file renamed over it). Returns a line for the
    // log either way.
    std::string ApplySettingsPacket(std::span<const std::byte> message);

    // Whether a settings packet was applied since the start.
    bool HasAppliedPacket() const;

    // The Id of the first enabled HTTP filter rule that matches the
    // transaction's request, or nothing.
    std::optional<int32_t> MatchFilter(const session::SessionItem& item, std::string_view processName) const;

    // The Id of an enabled rule of the list that a rule-hit notification
    // names (auto-responder for type 3, modifier for type 4), chosen by
    // `pick` among them; nothing when the list has no enabled rule.
    std::optional<int32_t> RuleForHit(SourceNotification type, uint64_t pick) const;

private:
    // Takes `store` as the one applied.
    void Take(rules::RulesStore store);

    mutable std::mutex lock_;
    rules::RulesStore store_;
    std::vector<rules::PreparedFilterRule> filters_;  // the enabled HTTP filter rules of store_
    std::vector<int32_t> filterIds_;          // their Ids
    bool applied_ = false;
};

}  // namespace velmora::sim
