#pragma once
// Publishing the rules store from a window: the process's store through the
// process's client, with the program's error box when the store is too large
// to send (widgets/core/rules_publish.h).
#include <cstdint>

#include "rules/settings_packet.h"

class wxWindow;

namespace velmora::link {
class IPCControllerClient;
}

namespace velmora::ui {

// Sends RulesStore::Instance() with `saveFlag` (1: the engine keeps the rules
// in its rules file); a too-large store shows the error box over `parent`.
rules::SettingsSendResult PublishRules(uint32_t saveFlag = 1, wxWindow* parent = nullptr);
// The same through `client` (a window that was handed its client).
rules::SettingsSendResult PublishRules(uint32_t saveFlag, wxWindow* parent, link::IPCControllerClient& client);

// The same without the box, for callers that show their own note.
rules::SettingsSendResult PublishRulesSilently(uint32_t saveFlag = 1);
rules::SettingsSendResult PublishRulesSilently(uint32_t saveFlag, link::IPCControllerClient& client);

}  // namespace velmora::ui
