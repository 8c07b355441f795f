// The rules document as the settings channel and the rules file carry it:
// either a settings packet (length word, XML text, save flag) or the XML
// text alone, read into a rules store with or without the section check.
//
// Beyond surviving: a packet that parses names exactly its own bytes and is
// built again byte for byte; a refused document changes nothing; a read
// numbers every filter, auto-responder and modifier rule and keeps the next
// Id free; a store that was read, printed and read again is the same store,
// and prints the same.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "link/message_buffer.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"

using namespace velmora::fuzz;
using namespace velmora::link;
using namespace velmora::rules;

namespace {

std::string_view TakeSettingsPacket(std::span<const uint8_t> bytes) {
    const std::span<const std::byte> message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    std::string_view xml;
    uint32_t saveFlag = 0;
    if (!ParseSettingsPacket(message, xml, saveFlag)) return {};
    FUZZ_CHECK(xml.size() + 8 == bytes.size());
    FUZZ_CHECK(xml.data() == reinterpret_cast<const char*>(bytes.data()) + 4);
    MessageBuffer rebuilt;
    if (BuildSettingsPacket(xml, saveFlag, rebuilt)) {
        FUZZ_CHECK(static_cast<size_t>(rebuilt.Size()) == bytes.size());
        FUZZ_CHECK(std::memcmp(rebuilt.Data(), bytes.data(), bytes.size()) == 0);
    } else {
        FUZZ_CHECK(xml.empty());
    }
    return xml;
}

// A read numbers every rule that came without an Id, and the next Id is free.
template <class Rule>
void CheckNumbered(const std::vector<Rule>& rules, int32_t nextId) {
    FUZZ_CHECK(nextId > 0);
    for (const Rule& rule : rules) FUZZ_CHECK(rule.Id != 0 && rule.Id != nextId);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    const int check = (control >> 1) & 1;
    const std::span<const uint8_t> rest = in.Rest();
    const std::string_view xml = control & 1 ? TakeSettingsPacket(rest) : FuzzInput::Text(rest);

    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return 0;
    RulesStore store;
    if (store.ReadXml(document, check) == 0) {
        FUZZ_CHECK(store == RulesStore());
        return 0;
    }
    CheckNumbered(store.HttpFilterRules, store.NextHttpFilterId);
    CheckNumbered(store.AutoResponderRules, store.NextAutoResponderId);
    CheckNumbered(store.HttpModifierRules, store.NextHttpModifierId);
    const std::string printed = store.ToXmlString();
    FUZZ_CHECK(!printed.empty());
    tinyxml2::XMLDocument again;
    FUZZ_CHECK(again.Parse(printed.data(), printed.size()) == tinyxml2::XML_SUCCESS);
    RulesStore reread;
    FUZZ_CHECK(reread.ReadXml(again, /*check=*/1) == 1);
    FUZZ_CHECK(reread == store);
    FUZZ_CHECK(reread.ToXmlString() == printed);
    return 0;
}
