/*
 * Sends the rules store to the engine. The window overloads take PublishRulesOutcome and show any
 * notice as an error box over the parent, while the silent ones call SendToEngine and show
 * nothing. The overloads without a client use the process's client instance.
 */
#include "widgets/rules_publish.h"

#include <wx/string.h>

#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "widgets/core/rules_publish.h"
#include "widgets/message_box.h"

namespace velmora::ui {

rules::SettingsSendResult PublishRules(uint32_t saveFlag, wxWindow* parent) {
    return PublishRules(saveFlag, parent, link::IPCControllerClient::Instance());
}

rules::SettingsSendResult PublishRules(uint32_t saveFlag, wxWindow* parent, link::IPCControllerClient& client) {
    RulesPublishOutcome outcome = PublishRulesOutcome(rules::RulesStore::Instance(), saveFlag, client);
    // The send result is returned whether or not a notice was shown.
    if (!outcome.notice.empty()) ShowMessageBox(wxString::FromUTF8(outcome.notice), parent, false, MB_ICONERROR);
    return outcome.sent;
}

rules::SettingsSendResult PublishRulesSilently(uint32_t saveFlag) {
    return PublishRulesSilently(saveFlag, link::IPCControllerClient::Instance());
}

rules::SettingsSendResult PublishRulesSilently(uint32_t saveFlag, link::IPCControllerClient& client) {
    return rules::RulesStore::Instance().SendToEngine(saveFlag, client);
}

}  // namespace velmora::ui
