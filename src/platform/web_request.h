#pragma once
// The program's one blocking request to a web site (the online services):
// a verb, a URL, an optional body and header text, the response body out.
// Only the statuses 200 and 204 count, and only with a non-empty body.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

struct WebRequestOptions {
    static constexpr size_t kNoBodyLimit = std::numeric_limits<size_t>::max();

    std::chrono::milliseconds connectTimeout{15'000};
    // The whole request, redirects included.
    std::chrono::milliseconds totalTimeout{60'000};
    // When set, the transfer ends soon after it turns true, within
    // milliseconds when raised by CancelTransfer (transfer_cancel.h), and
    // does not begin when it already is.
    const std::atomic<bool>* cancel = nullptr;
    // Reading stops after this many body bytes; the response says the body
    // was cut (the bytes read still count).
    size_t maxBodyBytes = kNoBodyLimit;
    // Certificates to trust instead of the system's (tests); empty: the system's.
    std::string caFile;
};

struct WebResponse {
    std::string body;
    bool bodyCut = false;
    long status = 0;    // the last response's status; 0 when none arrived
    std::string error;  // why the request failed; empty when it succeeded
};

// How one request is carried out, derived from its URL and options alone.
struct WebTransferSettings {
    // scheme://host:port/path?query: no user part, no fragment; the scheme is
    // https also for an http URL on port 443.
    std::string url;
    bool secure = false;
    // libcurl's protocol lists for the request and for the redirects it follows.
    std::string protocols;
    std::string redirectProtocols;
    long maxRedirects = 5;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    size_t maxBodyBytes = WebRequestOptions::kNoBodyLimit;

    bool operator==(const WebTransferSettings&) const = default;
};

// The longest host, path and query text a request accepts, in bytes.
inline constexpr size_t kWebUrlPartLimit = 1023;
inline constexpr long kWebMaxRedirects = 5;

// Whether `host` is a reserved name that never leaves the machine: "invalid"
// or a name ending in ".invalid", in any case, with or without a final dot.
bool IsReservedHostName(std::string_view host);

// The settings for `url`; nothing when the URL cannot be split, its scheme is
// not http or https, a part is longer than kWebUrlPartLimit, it holds a
// control byte or a space, or its host is reserved.
std::optional<WebTransferSettings> WebTransferSettingsFor(std::string_view url, const WebRequestOptions& options);

// The header text split into lines at CR LF (any CR or LF ends a line); empty
// lines are dropped.
std::vector<std::string> SplitHeaderText(std::string_view headers);

// Sends the request and waits for its answer. An empty verb means GET; no
// body sends none; empty header text adds none. Besides the caller's lines it
// sends "Pragma: no-cache", "Cache-Control: no-cache" and "Accept: */*", and
// no User-Agent, cookie, Expect or default Content-Type. Proxies come from the
// environment (http_proxy, https_proxy, all_proxy, no_proxy); certificates are
// checked; up to five redirects are followed, never from https to http. True
// only for a final status 200 or 204 with a non-empty body. `out` (may be
// null) receives the body, the status and the failure. Never throws.
bool WebRequest(std::string_view verb, std::string_view url, std::optional<std::string_view> body,
                std::string_view headers, WebResponse* out, const WebRequestOptions& options = {});

}  // namespace velmora::platform
