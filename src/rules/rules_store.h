#pragma once
// The store of every rule the user keeps and its one external form, an XML
// document with the root "Corvantis": the engine's rules file, the payload of the
// settings packet (rules/settings_packet.h) and the exported file.
// Only the UI thread touches the process-wide store; there is no locking.
#include <cstdint>
#include <string>
#include <vector>

#include "rules/rule_records.h"
#include "rules/settings_packet.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace velmora::link {
class IPCControllerClient;
}

namespace velmora::rules {

class RulesStore {
public:
    RulesStore();

    // The process-wide store, built on first use with the defaults below.
    // Other stores (the import reads into a fresh one) are plain values.
    static RulesStore& Instance();

    std::vector<UrlRule> HttpFilterRules;
    int32_t NextHttpFilterId = 1;
    std::vector<UrlRule> AutoResponderRules;
    int32_t NextAutoResponderId = 1;
    std::vector<HostRedirectRule> HostRedirectRules;
    std::vector<ModifierRule> HttpModifierRules;
    int32_t NextHttpModifierId = 1;
    std::vector<TcpRedirectRule> TcpRedirectRules;
    std::vector<HighlightRule> HighlightRules;  // applied in list order
    ComposerRequest CurrentRequest;              // Method "GET", Url "http://"
    std::vector<ComposerRequest> SavedRequests;
    int32_t IsAskedForChat = 0;
    int32_t EnableAnalytics = 1;

    bool operator==(const RulesStore&) const = default;

    // Appends the root element with its eight sections, built from the store,
    // to `document` (which should be empty).
    void WriteXml(tinyxml2::XMLDocument& document) const;

    // Reads the store from a parsed document: 1 when read, 0 when the document
    // has no "Corvantis" root or, with `check` non-zero, lacks one of the eight
    // sections; nothing changes then. Lists whose section is missing keep their
    // content.
    int ReadXml(const tinyxml2::XMLDocument& document, int check);

    // The printed document; empty when it could not be built or printed.
    std::string ToXmlString() const;

    // Parses the file at `path` and reads it with ReadXml; 0 when the file
    // cannot be opened or parsed, or ReadXml refuses it; `problem` then says
    // why (the XML library's error text names the line).
    int LoadFromFile(const std::string& path, int check, std::string* problem = nullptr);

    // Publishes the whole store to the engine as one settings packet through
    // `client` (by default the process's); a save flag of 1 asks the engine to
    // keep the rules in its rules file, and first sets aside a rules file
    // that could not be read at start-up (rules/rules_file.h). Not handed
    // over when the document could not be printed, or the client refused the
    // message (an XML text longer than kMaxSettingsXmlBytes is too large for
    // the engine: the result says so, and the store stays as it is). From the
    // UI thread the write happens later on the client's sender thread, from a
    // copy, so the store may change again at once.
    SettingsSendResult SendToEngine(uint32_t saveFlag) const;
    SettingsSendResult SendToEngine(uint32_t saveFlag, link::IPCControllerClient& client) const;
};

// Writes `store` (by default the process-wide one) as a rules file at `path`,
// through a temporary file and a rename. True only when the whole file was
// written; on failure a previous file at `path` stays as it was.
bool ExportRulesFile(const std::string& path, const RulesStore& store = RulesStore::Instance());

}  // namespace velmora::rules
