/*
 * Decides the base address of the online services from the profile and checks it with
 * AcceptWebBase. A missing value gives kDefaultWebBase. A value that is present but refused, or is
 * not a string, gives an empty address, and WebPageAddress then stays empty too.
 */
#include "widgets/core/web_base.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "platform/url_split.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// The profile's value: the user's first, then the machine-wide one.
std::optional<ProfileValue> ConfiguredWebBase() {
    // The first profile that holds the value wins, even if AcceptWebBase later refuses it; the
    // machine-wide value is then not consulted.
    for (const std::string& path : {Profile::UserProfilePath(), Profile::MachineProfilePath()}) {
        Profile profile;
        profile.LoadReadOnly(path);
        if (auto value = profile.Get(kWebBaseSection, kWebBaseValue)) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> AcceptWebBase(std::string_view text) {
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // Spaces, control bytes, DEL and '@' are refused before parsing, which keeps user names and
    // embedded whitespace out of the base.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || c == '@';
    });
    const auto parts = plain ? SplitUrl(text) : std::nullopt;
    if (!parts || !(EqualsNoCase(parts->scheme, "http") || EqualsNoCase(parts->scheme, "https")) ||
        !parts->path.empty() || !parts->extra.empty())
        return std::nullopt;
    return std::string(text);
}

std::string WebBaseAddress() {
    const auto configured = ConfiguredWebBase();
    if (!configured) return kDefaultWebBase;
    // A value of any type other than a string is treated as refused, not as absent.
    const auto* text = std::get_if<std::string>(&*configured);
    if (auto base = text != nullptr ? AcceptWebBase(*text) : std::nullopt) return *base;
    LogDiagnostic("The profile value %s\\%s is not an http or https address of a host and port alone; "
                  "the online services are off",
                  kWebBaseSection, kWebBaseValue);
    return {};
}

std::string WebPageAddress(std::string_view pathAndQuery) {
    std::string address = WebBaseAddress();
    // An empty base stays empty rather than becoming a bare path.
    if (!address.empty()) address.append(pathAndQuery);
    return address;
}

}  // namespace velmora::ui
