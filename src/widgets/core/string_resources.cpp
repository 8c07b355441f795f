#include "widgets/core/string_resources.h"

#include <algorithm>
#include <iterator>

namespace velmora::ui {

namespace {

struct StringResource {
    unsigned id;
    std::string_view text;
};

// Sorted by id.
constexpr StringResource kStringResources[] = {
    {IDS_APP_TITLE, "Velmora"},
    {IDS_TEXT_NOT_FOUND, "The text was not found."},
    {IDS_SESSION_SAVE_FAILED, "The session file could not be saved."},
    {IDS_SESSION_LOAD_FAILED, "The sessions could not be opened."},
    {IDS_DISCARD_SESSIONS_QUESTION,
     "The captured sessions will be discarded. Do you want to continue?"},
    {IDS_CAPTURE_SERVICE_NOT_STARTED,
     "The capture service has not been started. Start the capture service, then start Velmora again."},
    {IDS_ALREADY_RUNNING, "Velmora is already running."},
};

constexpr bool IdsStrictlyIncrease() {
    for (size_t i = 1; i < std::size(kStringResources); ++i) {
        if (kStringResources[i - 1].id >= kStringResources[i].id) return false;
    }
    return true;
}
static_assert(IdsStrictlyIncrease(), "string resources must stay sorted by id, each id once");

const StringResource* Find(unsigned id) {
    const auto it = std::lower_bound(std::begin(kStringResources), std::end(kStringResources), id,
                                     [](const StringResource& r, unsigned value) { return r.id < value; });
    return it != std::end(kStringResources) && it->id == id ? &*it : nullptr;
}

}  // namespace

std::string_view LoadStringResource(unsigned id) {
    const StringResource* r = Find(id);
    return r ? r->text : std::string_view();
}

bool HasStringResource(unsigned id) { return Find(id) != nullptr; }

}  // namespace velmora::ui
