#pragma once
// The web base: scheme, host and optional port of the maker's web site, under
// which every online service and web link of the program lies.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::ui {

// The reserved name keeps an unconfigured program from contacting any host.
inline constexpr const char* kDefaultWebBase = "https://www.velmora.invalid";
inline constexpr const char* kWebBaseSection = "Settings";
inline constexpr const char* kWebBaseValue = "WebBase";

// `text` as a web base: http or https (any case), "://", a host and an
// optional port, with no user, path, query or fragment; one trailing '/' is
// dropped. Nothing when it is anything else.
std::optional<std::string> AcceptWebBase(std::string_view text);

// The web base: the profile value Settings\WebBase (a string; the user's
// profile, else the machine-wide one), else kDefaultWebBase. Empty when the
// profile's value is not accepted: every online service is then off, and one
// diagnostics line says so (without the value, which may hold a password).
std::string WebBaseAddress();

// The page `pathAndQuery` (starting with '/') under the web base; empty when
// the web base is refused.
std::string WebPageAddress(std::string_view pathAndQuery);

}  // namespace velmora::ui
