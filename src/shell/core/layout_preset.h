#pragma once

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {
// The layout preset (0 or 1): one integer in the root section of the user's
// profile, read once and cached beside the theme.

// The profile value that holds the preset (root section; a section "Layout"
// lives apart from it).
inline constexpr const char* kLayoutPresetProfileValue = "Layout";
// The cache's "not read yet"; a stored 9 reads as 0.
inline constexpr int kLayoutPresetNotLoaded = 9;

class LayoutPresetCache {
public:
    explicit LayoutPresetCache(velmora::platform::Profile& profile);

    // The cached preset; the first call reads the profile (absent reads as 9,
    // and 9 becomes 0) and every later call answers from the cache.
    int Get();
    // Writes the profile value and the cache together; the profile's result.
    bool Store(int preset);
    // The raw cache: kLayoutPresetNotLoaded until the first Get.
    int Cached() const { return cached_; }

private:
    velmora::platform::Profile& profile_;
    int cached_ = kLayoutPresetNotLoaded;
};

// The process's cache (not owned); null unregisters it.
void SetCurrentLayoutPresetCache(LayoutPresetCache* cache);
LayoutPresetCache* CurrentLayoutPresetCache();
// The preset through the registered cache; 0 when none is registered.
int GetLayoutPreset();

}  // namespace velmora::ui
