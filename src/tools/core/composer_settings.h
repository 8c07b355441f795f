#pragma once
// The composer's settings dialog without its window: the dialog's fields as
// they are shown, read from and written to the composer's profile section
// (kSubmitterSection), which the transport reads at every send.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {
class Profile;
}

namespace velmora::tools {

// What the dialog shows.
struct SubmitterSettingsForm {
    // The checked radio button: 0 automatic proxy, 1 no proxy, 2 the named
    // proxy; nothing when none is checked (a stored mode the dialog does not
    // know).
    std::optional<int> proxyMode;
    std::string proxyServer;  // as stored and typed
    std::string proxyPort;    // the text of the port field
    bool redirect = false;
    bool cookies = false;
    bool auth = false;

    bool operator==(const SubmitterSettingsForm&) const = default;
};

// The stored values as the dialog shows them (the port as a signed decimal).
SubmitterSettingsForm LoadSubmitterSettings(const platform::Profile& profile);

// Writes the form: the mode only when a radio button is checked, the server
// only when its text is not empty (an emptied field keeps the stored one),
// the port as ProxyPortFromText reads it, and the three switches as 1 or 0.
void SaveSubmitterSettings(const SubmitterSettingsForm& form, platform::Profile& profile);

// The port field's text as one whole signed decimal number in the range of a
// 32-bit int, read without the locale; any other text gives 0.
int64_t ProxyPortFromText(std::string_view text);

// Whether the proxy server and port (and their labels) take input: only when
// the stored mode (not the radio buttons) is the named proxy.
bool ProxyFieldsEnabled(const platform::Profile& profile);

// The radio button that gets the focus when the dialog opens: the named
// proxy when checked, else no proxy when checked, else automatic.
int FocusedProxyMode(const SubmitterSettingsForm& form);

}  // namespace velmora::tools
