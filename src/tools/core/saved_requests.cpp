/*
 * Works on the saved-request list inside the rules store. Each save or delete is pushed to the
 * engine through PublishRulesOutcome with the save flag. A save that the engine cannot take in one
 * packet is taken back out of the store, so the store and the engine keep the same list.
 */
#include "tools/core/saved_requests.h"

#include "platform/white_space.h"
#include "rules/rules_store.h"

namespace velmora::tools {

namespace {

// The sign is tested before the cast, so -1 fails here instead of wrapping to a huge size_t.
bool InList(const rules::RulesStore& store, int index) {
    return index >= 0 && static_cast<size_t>(index) < store.SavedRequests.size();
}

}  // namespace

std::string ProposedRequestName(std::string_view url) {
    const std::optional<platform::UrlParts> parts = SplitComposerUrl(url);
    // A URL that SplitComposerUrl cannot split proposes an empty name.
    return parts ? parts->host : std::string();
}

SaveRequestOutcome SaveNamedRequest(rules::RulesStore& store, link::IPCControllerClient& client,
                                    const ComposerTexts& texts, std::string_view typedName) {
    SaveRequestOutcome outcome;
    // A name of "  api " is saved as "api". A name made only of white space returns the default
    // outcome, with saved false and an empty status.
    const std::string_view name = platform::TrimWhiteSpace(typedName);
    if (name.empty()) return outcome;
    // The size is checked before the store is touched, so nothing needs to be undone.
    if (texts.body.size() > kMaxRememberedBodyBytes) {
        outcome.status = std::string(kSavedRequestBodyTooLarge);
        return outcome;
    }
    // The request is appended at the end, so pop_back below removes exactly this one.
    store.SavedRequests.push_back(BuildComposerRequest(texts, name));
    const ui::RulesPublishOutcome published = ui::PublishRulesOutcome(store, 1, client);
    // Only a send that is too large is undone here. Any other publish result counts as saved.
    if (published.sent.TooLarge()) {
        // The engine kept the rules it had; the store goes back to them.
        store.SavedRequests.pop_back();
        outcome.status = std::string(kSavedRequestsTooLarge);
        return outcome;
    }
    outcome.saved = true;
    return outcome;
}

std::optional<ComposerTexts> LoadSavedRequest(const rules::RulesStore& store, int index) {
    if (!InList(store, index)) return std::nullopt;
    return LoadComposerRequest(store.SavedRequests[static_cast<size_t>(index)]);
}

std::optional<ui::RulesPublishOutcome> DeleteSavedRequest(rules::RulesStore& store, link::IPCControllerClient& client,
                                                          int index) {
    if (!InList(store, index)) return std::nullopt;
    // The list is erased first and then published, and the publish outcome goes back to the caller
    // unexamined.
    store.SavedRequests.erase(store.SavedRequests.begin() + index);
    return ui::PublishRulesOutcome(store, 1, client);
}

}  // namespace velmora::tools
