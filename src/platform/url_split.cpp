/*
 * Splits a URL into views: the scheme up to the first ':', the authority up to the first '/', '?'
 * or '#', the path up to '?' or '#', and the rest as query and fragment. User info and port are
 * then cut from the authority. Part lengths are checked against the limits only after the whole
 * split has succeeded, and only then are the parts copied.
 */
#include "platform/url_split.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace velmora::platform {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsValidScheme(std::string_view scheme) {
    if (scheme.empty() || !IsAsciiLetter(scheme[0])) return false;
    for (char c : scheme) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Empty text is the default port; otherwise only decimal digits up to 65535.
std::optional<uint16_t> ParsePort(std::string_view text, std::string_view scheme) {
    if (text.empty()) return DefaultPortForScheme(scheme);
    uint32_t value = 0;
    for (char c : text) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        // Checking after each digit keeps the value below 655360, so it cannot overflow. For
        // example, "65536" fails at its last digit, while leading zeros pass ("0080" gives 80).
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

uint16_t DefaultPortForScheme(std::string_view scheme) {
    if (EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "ws")) return 80;
    if (EqualsNoCase(scheme, "https") || EqualsNoCase(scheme, "wss")) return 443;
    return 0;
}

std::optional<UrlParts> SplitUrl(std::string_view url, const UrlPartLimits& limits) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view scheme = url.substr(0, colon);
    // At the end of the text, substr yields fewer than two bytes, so "http:" fails here, and rest
    // below always starts past "://".
    if (!IsValidScheme(scheme) || url.substr(colon + 1, 2) != "//") return std::nullopt;

    const std::string_view rest = url.substr(colon + 3);
    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view afterAuthority = rest.substr(authorityEnd);
    const size_t extraStart = std::min(afterAuthority.find_first_of("?#"), afterAuthority.size());
    const std::string_view path = afterAuthority.substr(0, extraStart);
    const std::string_view extra = afterAuthority.substr(extraStart);

    std::string_view user, password;
    // The last '@' ends the user info, so an '@' inside it stays there. Within the user info, the
    // first ':' splits user from password.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const size_t userEnd = userInfo.find(':');
        user = userInfo.substr(0, userEnd);
        if (userEnd != std::string_view::npos) password = userInfo.substr(userEnd + 1);
        authority.remove_prefix(at + 1);
    }

    std::string_view host, portText;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        // "[]" with nothing inside is refused. The host keeps its brackets, and anything after ']'
        // must be ':' followed by the port.
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view tail = authority.substr(close + 1);
        if (!tail.empty()) {
            if (tail[0] != ':') return std::nullopt;
            portText = tail.substr(1);
        }
    } else {
        // Outside brackets the first ':' starts the port, so "h:1:2" yields the port text "1:2",
        // which ParsePort refuses.
        const size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) portText = authority.substr(portColon + 1);
    }
    if (host.empty()) return std::nullopt;
    const std::optional<uint16_t> port = ParsePort(portText, scheme);
    if (!port) return std::nullopt;

    if (scheme.size() > limits.scheme || user.size() > limits.user ||
        password.size() > limits.password || host.size() > limits.host ||
        path.size() > limits.path || extra.size() > limits.extra) {
        return std::nullopt;
    }
    return UrlParts{std::string(scheme), std::string(user), std::string(password), std::string(host),
                    *port,                std::string(path), std::string(extra)};
}

}  // namespace velmora::platform
