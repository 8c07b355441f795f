#pragma once
// The colour theme: one integer in the root section of the user's profile,
// read once and cached, and the colour services that follow it.
//
// Three readings of "dark" exist and stay apart: the colour services below,
// the buttons and the static labels treat exactly Dark (2) as dark; a themed
// dialog treats every value but Light (0) as dark; the tab colours and the
// report text colour change only for 0 and 2 and keep what they had for any
// other value.
#include "widgets/core/color.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

// Stored values other than these are possible (the profile is a user file);
// they travel as they are, as an out-of-range enumeration value.
enum class ThemeId : int {
    Light = 0,
    Dark = 2,
    NotLoaded = 9,  // the cache's "not read yet"; a stored 9 reads as Light
};

// The profile value that holds the theme (root section).
inline constexpr const char* kThemeProfileValue = "Theme";

// The theme as read from the profile and cached. The application object owns
// the process's one instance and registers it with SetCurrentThemeCache.
class ThemeCache {
public:
    explicit ThemeCache(velmora::platform::Profile& profile);

    // The cached theme; the first call reads the profile (absent reads as 9,
    // and 9 becomes Light) and every later call answers from the cache.
    ThemeId GetTheme();
    // Writes the profile value and the cache together. Returns the profile's
    // write result; the cache takes the value either way.
    bool StoreTheme(ThemeId theme);
    // The raw cache: NotLoaded until the first GetTheme.
    ThemeId CachedTheme() const { return cached_; }

private:
    velmora::platform::Profile& profile_;
    ThemeId cached_ = ThemeId::NotLoaded;
};

// The process's theme cache (not owned); null unregisters it.
void SetCurrentThemeCache(ThemeCache* cache);
ThemeCache* CurrentThemeCache();

// The current theme through the registered cache; Light when none is registered.
ThemeId GetTheme();

// Colour services: the dark value for exactly Dark (2), the light one otherwise.
COLORREF GetThemeTextColor(ThemeId theme);       // 0xE1E1E1 / 0x0C0C0C
COLORREF GetThemeMutedTextColor(ThemeId theme);  // 0x555555 / 0x0C0C0C
COLORREF GetThemeBackColor(ThemeId theme);       // 0x252525 / 0xFFFFFF
COLORREF GetThemeTextColor();
COLORREF GetThemeMutedTextColor();
COLORREF GetThemeBackColor();

// The colours of a themed dialog: light for exactly Light (0), dark for every
// other value.
COLORREF ThemedDialogTextColor(ThemeId theme);  // 0x0C0C0C / 0xD0D0D0
COLORREF ThemedDialogBackColor(ThemeId theme);  // 0xFFFFFF / 0x252525

}  // namespace velmora::ui
