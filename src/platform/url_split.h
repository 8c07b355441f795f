#pragma once
// Splits an absolute URL of the form
//   scheme://[user[:password]@]host[:port][path][?query][#fragment]
// into its parts. Nothing is unescaped.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

struct UrlParts {
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;      // an IPv6 literal keeps its brackets
    uint16_t port = 0;     // the explicit port, else 80 (http, ws), 443 (https, wss) or 0
    std::string path;      // from the first '/' after the host; empty when there is none
    std::string extra;     // query and fragment, beginning with '?' or '#'; may be empty

    bool operator==(const UrlParts&) const = default;
};

// The longest text, in bytes, that the caller accepts for each part; a longer
// part fails the split. Parts a caller does not use keep kNoLimit.
struct UrlPartLimits {
    static constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();
    size_t scheme = kNoLimit;
    size_t user = kNoLimit;
    size_t password = kNoLimit;
    size_t host = kNoLimit;
    size_t path = kNoLimit;
    size_t extra = kNoLimit;
};

// The parts of `url`, or nothing when it has no scheme (letters, digits, '+',
// '-' and '.', beginning with a letter, then "://"), an empty host, a port that
// is not a decimal number from 0 to 65535, a malformed IPv6 literal, or a part
// longer than its limit. An empty port (a ':' with no digits) means the default.
std::optional<UrlParts> SplitUrl(std::string_view url, const UrlPartLimits& limits = {});

// The port used when a URL names none: 80 for http and ws, 443 for https and
// wss (ignoring case), else 0.
uint16_t DefaultPortForScheme(std::string_view scheme);

}  // namespace velmora::platform
