/*
 * Sends the rules store and fills the notice only when the send reports it too large and the
 * client is started; otherwise the notice stays empty.
 */
#include "widgets/core/rules_publish.h"

#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "widgets/core/data_file_notices.h"

namespace velmora::ui {

RulesPublishOutcome PublishRulesOutcome(const rules::RulesStore& store, uint32_t saveFlag,
                                        link::IPCControllerClient& client) {
    RulesPublishOutcome outcome;
    outcome.sent = store.SendToEngine(saveFlag, client);
    if (outcome.sent.TooLarge() && client.IsStarted()) outcome.notice = RulesTooLargeNotice(outcome.sent.xmlBytes);
    return outcome;
}

}  // namespace velmora::ui
