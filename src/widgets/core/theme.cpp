/*
 * Reads the theme integer from the profile once through ThemeCache and keeps it cached. One
 * registered instance serves the free GetTheme. The colour services choose dark values only for
 * exactly Dark. The themed dialog colours choose light only for exactly Light.
 */
#include "widgets/core/theme.h"

#include "platform/profile.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

ThemeCache* g_currentThemeCache = nullptr;

}  // namespace

ThemeCache::ThemeCache(velmora::platform::Profile& profile) : profile_(profile) {}

ThemeId ThemeCache::GetTheme() {
    // NotLoaded doubles as the "not read" sentinel, so the profile is read on the first call only.
    if (cached_ == ThemeId::NotLoaded) {
        // A value beyond the range of int reads as the nearest end of it: it
        // stays "some other value" instead of wrapping onto 0, 2 or 9.
        const auto stored = static_cast<ThemeId>(profile_.GetIntClamped(
            "", kThemeProfileValue, static_cast<int>(ThemeId::NotLoaded), ProfileIntRange::Of<int>()));
        // A missing value defaults to NotLoaded, and it becomes Light along with a stored 9. The
        // cache therefore never keeps the sentinel after a read.
        cached_ = stored == ThemeId::NotLoaded ? ThemeId::Light : stored;
    }
    return cached_;
}

bool ThemeCache::StoreTheme(ThemeId theme) {
    // The cache takes the theme before the write, so a failed write still changes what GetTheme
    // answers for this run.
    cached_ = theme;
    return profile_.WriteInt("", kThemeProfileValue, static_cast<int>(theme));
}

void SetCurrentThemeCache(ThemeCache* cache) { g_currentThemeCache = cache; }

ThemeCache* CurrentThemeCache() { return g_currentThemeCache; }

ThemeId GetTheme() {
    // With no cache registered, the answer is Light and the profile is not touched.
    return g_currentThemeCache ? g_currentThemeCache->GetTheme() : ThemeId::Light;
}

COLORREF GetThemeTextColor(ThemeId theme) {
    // Only Dark takes the dark colour; any other stored value, such as 5, gets the light one.
    return theme == ThemeId::Dark ? 0xE1E1E1 : 0x0C0C0C;
}

COLORREF GetThemeMutedTextColor(ThemeId theme) {
    return theme == ThemeId::Dark ? 0x555555 : 0x0C0C0C;
}

COLORREF GetThemeBackColor(ThemeId theme) {
    return theme == ThemeId::Dark ? 0x252525 : 0xFFFFFF;
}

COLORREF GetThemeTextColor() { return GetThemeTextColor(GetTheme()); }
COLORREF GetThemeMutedTextColor() { return GetThemeMutedTextColor(GetTheme()); }
COLORREF GetThemeBackColor() { return GetThemeBackColor(GetTheme()); }

COLORREF ThemedDialogTextColor(ThemeId theme) {
    // This is the opposite reading from the colour services. A stored 5 gives a dark dialog, while
    // GetThemeTextColor(5) stays light.
    return ParseHexColor(theme == ThemeId::Light ? "0C0C0C" : "D0D0D0");
}

COLORREF ThemedDialogBackColor(ThemeId theme) {
    return ParseHexColor(theme == ThemeId::Light ? "FFFFFF" : "252525");
}

}  // namespace velmora::ui
