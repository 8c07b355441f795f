/*
 * Keeps the layout preset in a cache filled lazily from the profile. Free functions register one
 * cache for the whole process, and GetLayoutPreset reads through whichever cache was registered
 * last.
 */
#include "shell/core/layout_preset.h"

#include <cstdint>

#include "platform/profile.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Not owned; whoever registers a cache must clear it before that cache is destroyed.
LayoutPresetCache* g_currentLayoutPresetCache = nullptr;

}  // namespace

LayoutPresetCache::LayoutPresetCache(velmora::platform::Profile& profile) : profile_(profile) {}

int LayoutPresetCache::Get() {
    if (cached_ == kLayoutPresetNotLoaded) {
        // A value beyond the range of int reads as absent.
        const int64_t stored = profile_.GetIntInRange("", kLayoutPresetProfileValue, kLayoutPresetNotLoaded,
                                                      ProfileIntRange::Of<int>());
        cached_ = stored == kLayoutPresetNotLoaded ? 0 : static_cast<int>(stored);
    }
    return cached_;
}

bool LayoutPresetCache::Store(int preset) {
    // The cache changes before the write, so even after a failed write Get answers the new preset.
    cached_ = preset;
    return profile_.WriteInt("", kLayoutPresetProfileValue, preset);
}

void SetCurrentLayoutPresetCache(LayoutPresetCache* cache) { g_currentLayoutPresetCache = cache; }

LayoutPresetCache* CurrentLayoutPresetCache() { return g_currentLayoutPresetCache; }

int GetLayoutPreset() { return g_currentLayoutPresetCache ? g_currentLayoutPresetCache->Get() : 0; }

}  // namespace velmora::ui
