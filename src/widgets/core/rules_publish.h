#pragma once
// The one publish of the rules store to the engine. A store too large for one
// settings packet is not sent: the engine keeps the rules it had, the change
// stays in the store, and the user is told (the box is the window half's,
// widgets/rules_publish.h).
#include <cstdint>
#include <string>

#include "rules/settings_packet.h"

namespace velmora::link {
class IPCControllerClient;
}
namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

struct RulesPublishOutcome {
    rules::SettingsSendResult sent;
    // What to tell the user, empty when nothing: the store was too large for
    // a running client (a stopped client sends nothing and says nothing).
    std::string notice;
};

// Sends `store` with `saveFlag` through `client` and says what the user must
// be told of it.
RulesPublishOutcome PublishRulesOutcome(const rules::RulesStore& store, uint32_t saveFlag,
                                        link::IPCControllerClient& client);

}  // namespace velmora::ui
