#pragma once
// The request composer's transport, its toolkit-free settings half: one
// composed request, the composer's profile values, and how the two become the
// settings of one libcurl transfer. Pure: no network, no profile writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {
class Profile;
}

namespace velmora::tools {

// One request to send.
struct SubmitJob {
    std::string Url;      // absolute; without "http://" or "https://" anywhere it gets "http://" in front
    std::string Method;   // sent unchanged; empty means GET
    std::string Headers;  // header lines separated by CR LF
    std::string Body;     // sent as its bytes
    int ProtocolMode = 0;  // 0 HTTP/2 offered, 1 HTTP/1.1 only, 2 HTTP/2 required
};

inline constexpr char kSubmitterSection[] = "Settings\\HTTPSubmitter";

// The composer's profile values (Settings\HTTPSubmitter), with their defaults.
struct SubmitterSettings {
    int64_t proxyMode = 0;  // 0 the environment's proxy, 1 none, else ProxyServer:ProxyPort
    std::string proxyServer;
    int64_t proxyPort = 80;
    int64_t redirect = 1;
    int64_t cookies = 0;
    int64_t auth = 0;

    bool operator==(const SubmitterSettings&) const = default;
};

// Reads the values at the moment of the call (each read takes the profile's lock).
// Every stored number has its meaning as it is: the fields are as wide as the
// profile's integers, a mode other than 0 and 1 is the named proxy, a port
// outside 1 to 65535 makes SubmitTransferSettingsFor refuse the send, and the
// three switches are on when not 0.
SubmitterSettings ReadSubmitterSettings(const platform::Profile& profile);

// The composer's protocol choice in the same section, written by its Send and
// shown by its window: a SubmitJob::ProtocolMode; any other stored value reads
// as 0 (automatic).
inline constexpr char kComposerProtocolModeName[] = "ProtocolMode";
int ReadComposerProtocolMode(const platform::Profile& profile);

// ProxyServer ":" ProxyPort in decimal.
std::string GetProxyServerPort(const SubmitterSettings& settings);

// Each of the URL's host, path and extra texts must fit a buffer of this many
// bytes with its terminating NUL.
inline constexpr size_t kSubmitUrlPartBuffer = 4098;
// Redirects followed at most in one send.
inline constexpr int kSubmitMaxRedirects = 10;

enum class SubmitProxy {
    Environment,  // http_proxy, https_proxy, all_proxy, no_proxy
    Direct,
    Named,        // proxyHostPort, for every target
};

enum class SubmitHttpVersion {
    OfferHttp2,           // HTTP/2 by ALPN over TLS, HTTP/1.1 on http://
    Http11Only,
    RequireHttp2,         // https: ALPN must pick h2 before the request leaves
    Http2PriorKnowledge,  // http://: h2c from the first byte, no fallback
};

// How one send is carried out.
struct SubmitTransferSettings {
    // scheme://host:port/path?query#fragment rebuilt from the split URL, so a
    // user part never reaches libcurl; https when secure.
    std::string url;
    std::string host;  // as split (an IPv6 literal keeps its brackets)
    uint16_t port = 0;
    bool secure = false;
    std::string method;
    // The lines handed to libcurl: the job's lines, then empty "Name:" lines
    // that suppress libcurl's own Accept, Content-Type and Expect.
    std::vector<std::string> headerLines;
    SubmitProxy proxy = SubmitProxy::Environment;
    std::string proxyHostPort;  // Named only
    bool followRedirects = true;
    bool cookies = false;
    bool negotiate = false;  // answer server and proxy challenges from an existing ticket
    SubmitHttpVersion httpVersion = SubmitHttpVersion::OfferHttp2;

    bool operator==(const SubmitTransferSettings&) const = default;
};

// The settings, or the reason the send is refused before any connection.
struct SubmitPlan {
    std::optional<SubmitTransferSettings> settings;
    std::string refusal;
};

// The job's URL as it is split: "http://" in front when neither "http://"
// nor "https://" occurs in it (any case).
std::string SubmitUrlWithScheme(std::string_view url);

// The URL rebuilt for libcurl, secure when its own scheme is https (any case)
// or its port 443; nothing when it does not split, a part is too long, or its
// scheme is neither http nor https.
struct SubmitTarget {
    std::string url;
    std::string host;
    uint16_t port = 0;
    bool secure = false;
};
std::optional<SubmitTarget> SubmitTargetFor(std::string_view absoluteUrl);

// The job's header text as libcurl's lines: split at line ends, empty and
// colon-less lines left out, a line with an empty value kept as "Name;" (how
// libcurl sends an empty value), and libcurl's own Accept, Content-Type and
// Expect suppressed unless the text names them.
std::vector<std::string> SubmitHeaderLines(std::string_view headers);

// Whether a named proxy's server text can be handed to libcurl as a host:
// no '@', '/', blank or control byte (a scheme or user information would be
// taken from it), and not empty.
bool IsPlainProxyHost(std::string_view server);

// The protocol choice of a job's ProtocolMode for a plain or a secure target.
SubmitHttpVersion SubmitHttpVersionFor(int protocolMode, bool secure);

SubmitPlan SubmitTransferSettingsFor(const SubmitJob& job, const SubmitterSettings& settings);

}  // namespace velmora::tools
