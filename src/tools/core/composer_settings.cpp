/*
 * Turns the composer's stored settings into the dialog's form and writes an edited form back to
 * the same profile section. It also parses the port text and decides which proxy controls take
 * input and which radio button gets the focus.
 */
#include "tools/core/composer_settings.h"

#include <charconv>
#include <limits>

#include "platform/profile.h"
#include "tools/core/submit_settings.h"

namespace velmora::tools {

SubmitterSettingsForm LoadSubmitterSettings(const platform::Profile& profile) {
    const SubmitterSettings stored = ReadSubmitterSettings(profile);
    SubmitterSettingsForm form;
    // A stored mode outside 0 to 2 leaves proxyMode empty, so no radio button is checked and
    // SaveSubmitterSettings then leaves the stored mode untouched.
    if (stored.proxyMode >= 0 && stored.proxyMode <= 2) form.proxyMode = static_cast<int>(stored.proxyMode);
    form.proxyServer = stored.proxyServer;
    form.proxyPort = std::to_string(stored.proxyPort);
    form.redirect = stored.redirect != 0;
    form.cookies = stored.cookies != 0;
    form.auth = stored.auth != 0;
    return form;
}

void SaveSubmitterSettings(const SubmitterSettingsForm& form, platform::Profile& profile) {
    platform::ProfileWriteBatch batch(profile);
    if (form.proxyMode) profile.WriteInt(kSubmitterSection, "ProxyMode", *form.proxyMode);
    if (!form.proxyServer.empty()) profile.WriteString(kSubmitterSection, "ProxyServer", form.proxyServer);
    profile.WriteInt(kSubmitterSection, "ProxyPort", ProxyPortFromText(form.proxyPort));
    profile.WriteInt(kSubmitterSection, "Redirect", form.redirect ? 1 : 0);
    profile.WriteInt(kSubmitterSection, "Cookies", form.cookies ? 1 : 0);
    profile.WriteInt(kSubmitterSection, "Auth", form.auth ? 1 : 0);
}

int64_t ProxyPortFromText(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // The whole text must parse as an int32_t. "8080" gives 8080, "8080x" stops early and gives 0,
    // "+80" gives 0 because from_chars takes no plus sign, and text beyond the int range reports
    // an error and gives 0.
    if (text.empty() || error != std::errc() || stop != end) return 0;
    return value;
}

bool ProxyFieldsEnabled(const platform::Profile& profile) { return ReadSubmitterSettings(profile).proxyMode == 2; }

// Only one radio button can be checked, so the checked mode is the answer; with none checked this
// gives 0, automatic.
int FocusedProxyMode(const SubmitterSettingsForm& form) { return form.proxyMode.value_or(0); }

}  // namespace velmora::tools
