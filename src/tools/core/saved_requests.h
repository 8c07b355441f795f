#pragma once
// The composer's named requests without their windows: the name the save
// popup proposes, and the save, load and delete of the requests kept in the
// rules store's saved-request list, each published to the engine.
#include <optional>
#include <string>
#include <string_view>

#include "tools/core/composer_model.h"
#include "widgets/core/rules_publish.h"

namespace velmora::link {
class IPCControllerClient;
}
namespace velmora::rules {
class RulesStore;
}

namespace velmora::tools {

// The status-line texts of a save that keeps nothing.
inline constexpr std::string_view kSavedRequestBodyTooLarge =
    "The request body is too large to be saved: at most 4 KB (4096 bytes) can be kept.";
inline constexpr std::string_view kSavedRequestsTooLarge =
    "The request was not saved: with it the rules would be too large to send to the capture engine.";

// The host of `url` without its port; empty when the URL does not split
// (one without a scheme, for instance).
std::string ProposedRequestName(std::string_view url);

struct SaveRequestOutcome {
    bool saved = false;
    std::string status;  // for the status line; empty: nothing to tell
};

// Saves `texts` under `typedName` (trimmed of white space): appended to the
// saved requests and published with the save flag. A blank name saves
// nothing and says nothing; a body over kMaxRememberedBodyBytes, or a store
// that would no longer fit one settings packet, saves nothing (the request
// is taken out again, no packet sent) and says why.
SaveRequestOutcome SaveNamedRequest(rules::RulesStore& store, link::IPCControllerClient& client,
                                    const ComposerTexts& texts, std::string_view typedName);

// The texts of saved request `index`, Content-Length brought in line with its
// body; nothing when the index is outside the list.
std::optional<ComposerTexts> LoadSavedRequest(const rules::RulesStore& store, int index);

// Erases saved request `index` (the later ones move up) and publishes the
// store with the save flag; nothing happens, and nothing comes back, when the
// index is outside the list.
std::optional<ui::RulesPublishOutcome> DeleteSavedRequest(rules::RulesStore& store, link::IPCControllerClient& client,
                                                          int index);

}  // namespace velmora::tools
