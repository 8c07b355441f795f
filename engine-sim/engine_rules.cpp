// The rules the engine stand-in holds and applies.
#include "engine_rules.h"

#include <tinyxml2.h>

#include "engine_log.h"
#include "platform/ascii_case.h"
#include "platform/folders.h"
#include "rules/data_folder.h"
#include "rules/rule_matching.h"
#include "rules/settings_packet.h"

namespace velmora::sim {
using namespace velmora::platform;
using namespace velmora::rules;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Reads `xml` into `store` as the program's start-up reads its rules file;
// false when it is not a rules document.
bool ReadRulesText(std::string_view xml, RulesStore& store) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    // Only a return of 1 from ReadXml counts as a rules document.
    return store.ReadXml(document, 0) == 1;
}

}  // namespace

std::string EngineRules::LoadRulesFile() {
    const std::string path = GetRulesFilePath();
    RulesStore read;
    // An empty path means there is no data folder. On failure the rules held so far stay
    // unchanged.
    if (path.empty() || read.LoadFromFile(path, 0) != 1) return "rules file not read: " + QuoteLogText(path);
    Take(std::move(read));
    return "rules file read: " + QuoteLogText(path);
}

std::string EngineRules::ApplySettingsPacket(std::span<const std::byte> message) {
    std::string_view xml;
    uint32_t saveFlag = 0;
    if (!ParseSettingsPacket(message, xml, saveFlag)) {
        return "settings packet ignored: its length word does not match its " + std::to_string(message.size()) +
               " bytes";
    }
    if (xml.empty()) return "settings packet ignored: it holds no rules text";
    // The packet is read on top of a copy of the current store, made under the lock, and parsed
    // outside it. A packet that fails leaves the held rules untouched, and MatchFilter is not
    // blocked while the XML is parsed.
    RulesStore read;
    {
        std::lock_guard lock(lock_);
        read = store_;
    }
    if (!ReadRulesText(xml, read)) return "settings packet ignored: its text is not a rules document";

    // The count includes disabled filter rules, although Take prepares only the enabled ones.
    std::string line = "settings applied: save=" + std::to_string(saveFlag) + " bytes=" + std::to_string(xml.size()) +
                       " filter-rules=" + std::to_string(read.HttpFilterRules.size());
    Take(std::move(read));
    {
        std::lock_guard lock(lock_);
        // Set only after a packet was actually applied, so ignored packets never satisfy
        // HasAppliedPacket.
        applied_ = true;
    }
    // Only a save flag of 1 writes the file; a storing failure is added to the line but does not
    // undo the applied rules.
    if (saveFlag == 1) {
        const std::string path = GetRulesFilePath();
        std::string error;
        if (path.empty()) {
            line += "; not stored: no data folder";
        } else if (!velmora::platform::WriteFileAtomically(path, std::string(xml), &error, 0600,
                                                              velmora::platform::FileModeRule::Always)) {
            line += "; not stored in " + path + ": " + error;
        } else {
            line += "; stored in " + path;
        }
    }
    return line;
}

// The filters are prepared outside the lock, then the store, filters_ and filterIds_ are replaced
// together under it. This keeps filterIds_[i] as the id of filters_[i] for MatchFilter.
void EngineRules::Take(RulesStore store) {
    std::vector<PreparedFilterRule> filters;
    std::vector<int32_t> ids;
    for (const UrlRule& rule : store.HttpFilterRules) {
        if (!rule.Enabled) continue;
        filters.emplace_back(rule);
        ids.push_back(rule.Id);
    }
    std::lock_guard lock(lock_);
    store_ = std::move(store);
    filters_ = std::move(filters);
    filterIds_ = std::move(ids);
}

bool EngineRules::HasAppliedPacket() const {
    std::lock_guard lock(lock_);
    return applied_;
}

std::optional<int32_t> EngineRules::MatchFilter(const SessionItem& item, std::string_view processName) const {
    const bool secure = velmora::platform::StartsWithNoCase(item.Url, "https://");
    // The application as the program labels it.
    const std::string application =
        HasArchSuffix(processName) ? std::string(processName) : MakeAppLabel(processName, item.Is64bit != 0);
    std::lock_guard lock(lock_);
    // Rules are tried in store order, and the first match decides the id returned.
    for (size_t i = 0; i < filters_.size(); ++i) {
        if (filters_[i].Evaluate(item.Request.Header, application, secure, item.IpAddr) == FilterRuleResult::Match)
            return filterIds_[i];
    }
    return std::nullopt;
}

// Chooses among the enabled rules of the kind the notification names, by `pick` modulo their
// count. For example, with 3 enabled rules and pick 7, index 1 is returned. Other notification
// types, or no enabled rules, give no id.
std::optional<int32_t> EngineRules::RuleForHit(SourceNotification type, uint64_t pick) const {
    std::lock_guard lock(lock_);
    std::vector<int32_t> enabled;
    if (type == SourceNotification::AutoResponderHit) {
        for (const UrlRule& rule : store_.AutoResponderRules)
            if (rule.Enabled) enabled.push_back(rule.Id);
    } else if (type == SourceNotification::ModifierHit) {
        for (const ModifierRule& rule : store_.HttpModifierRules)
            if (rule.Enabled) enabled.push_back(rule.Id);
    }
    if (enabled.empty()) return std::nullopt;
    return enabled[pick % enabled.size()];
}

}  // namespace velmora::sim
