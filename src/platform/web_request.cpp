/*
 * Runs a request in three stages. WebTransferSettingsFor checks the URL and rebuilds it.
 * RunRequest sets one libcurl handle's headers, method and TakeBody sink and performs the
 * transfer. WebRequest clears the response and turns any exception into a failure. Success needs a
 * transfer that finished, or that stopped only at the body limit, followed by an accepted status
 * and a non-empty body.
 */
#include "platform/web_request.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/curl_transfer.h"
#include "platform/url_split.h"

namespace velmora::platform {

namespace {

bool HoldsControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Where the body goes: at most `limit` bytes are kept; reading stops at a
// status other than 200 and 204 and after the limit.
struct BodySink {
    // Each chunk uses the handle to check the status of the response it belongs to.
    CURL* handle = nullptr;
    std::string* body = nullptr;
    size_t limit = 0;
    // Set when bytes were dropped at the limit; the transfer then ends in a write error that
    // RunRequest still accepts.
    bool cut = false;
};

bool IsAcceptedStatus(long status) { return status == 200 || status == 204; }

size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t total = size * count;
    long status = 0;
    Curl().easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    // Returning a count other than the chunk's size makes libcurl end the transfer with a write
    // error; for an empty chunk, 1 is that other count.
    if (!IsAcceptedStatus(status)) return total == 0 ? 1 : 0;  // any short count ends the transfer
    // The min keeps the subtraction from wrapping once the body is at the limit. For example, with
    // limit 10, 8 bytes kept and a 5-byte chunk, room is 2 and take is 2, cut is set, and
    // returning 2 ends the transfer.
    const size_t room = sink->limit - std::min(sink->limit, sink->body->size());
    const size_t take = std::min(room, total);
    sink->body->append(data, take);
    if (take < total) sink->cut = true;
    return take;
}

bool Fail(WebResponse& response, std::string error) {
    response.error = std::move(error);
    return false;
}

bool RunRequest(std::string_view verb, std::string_view url, std::optional<std::string_view> body,
                std::string_view headers, WebResponse& response, const WebRequestOptions& options) {
    const auto settings = WebTransferSettingsFor(url, options);
    if (!settings) return Fail(response, "the address is not accepted");
    // Checked before any handle is made, so a cancel that is already raised starts nothing.
    if (options.cancel != nullptr && options.cancel->load()) return Fail(response, "cancelled");

    const CurlEasy easy = MakeCurlEasy();
    if (!easy) return Fail(response, "no transfer handle");
    CURL* h = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CurlHeaderList lines;
    // With &&, the first failed Append skips all later ones and fails the request.
    bool listed = true;
    bool callerContentType = false;
    for (const std::string& line : SplitHeaderText(headers)) {
        callerContentType = callerContentType || StartsWithNoCase(line, "content-type:");
        listed = listed && lines.Append(line);
    }
    // A line with nothing after the colon keeps libcurl from sending its own header of that name;
    // this is how Expect, and the default Content-Type when there is a body, are left out.
    for (const char* line : {"Pragma: no-cache", "Cache-Control: no-cache", "Accept: */*", "Expect:"})
        listed = listed && lines.Append(line);
    if (body && !callerContentType) listed = listed && lines.Append("Content-Type:");
    if (!listed) return Fail(response, "out of memory");

    BodySink sink{h, &response.body, settings->maxBodyBytes};
    Curl().easy_setopt(h, CURLOPT_URL, settings->url.c_str());
    Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, settings->protocols.c_str());
    // A secure request allows only https for its redirects, so a redirect cannot step down to
    // http.
    Curl().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, settings->redirectProtocols.c_str());
    Curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(h, CURLOPT_MAXREDIRS, settings->maxRedirects);
    Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, settings->connectTimeoutMs);
    Curl().easy_setopt(h, CURLOPT_TIMEOUT_MS, settings->totalTimeoutMs);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) Curl().easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(h, CURLOPT_HTTPHEADER, lines.Get());
    Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &TakeBody);
    Curl().easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    // A body makes the request a POST unless the verb names another method.
    const std::string method = verb.empty() ? std::string("GET") : std::string(verb);
    if (method == "HEAD") {
        Curl().easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (body || method == "POST") {
        // An empty body is still passed as a non-null empty text with size 0.
        const std::string_view sent = body.value_or(std::string_view());
        Curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
        Curl().easy_setopt(h, CURLOPT_POSTFIELDS, sent.empty() ? "" : sent.data());
    }
    // For example, "DELETE" without a body sets only the custom method, "PUT" with a body sends
    // the body under PUT, and a plain GET with no body sets nothing.
    if (method != "HEAD" && method != "POST" && (body || method != "GET"))
        Curl().easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());

    const CURLcode result = PerformTransfer(h, options.cancel);
    Curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.bodyCut = sink.cut;
    // The status is read even when the transfer failed. A refused status that carried a body also
    // ends as a write error without cut, so its failure text comes from libcurl while status keeps
    // the code.
    const bool transferred = result == CURLE_OK || (result == CURLE_WRITE_ERROR && sink.cut);
    if (!transferred) return Fail(response, CurlErrorText(result, errorBuffer));
    if (!IsAcceptedStatus(response.status))
        return Fail(response, "status " + std::to_string(response.status));
    if (response.body.empty()) return Fail(response, "empty body");
    return true;
}

}  // namespace

bool IsReservedHostName(std::string_view host) {
    // Only one final dot is dropped: "x.INVALID." matches, and "invalid.com" does not.
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    return EqualsNoCase(host, "invalid") || EndsWithNoCase(host, ".invalid");
}

std::optional<WebTransferSettings> WebTransferSettingsFor(std::string_view url, const WebRequestOptions& options) {
    if (HoldsControlOrSpace(url)) return std::nullopt;
    UrlPartLimits limits;
    limits.host = limits.path = limits.extra = kWebUrlPartLimit;
    const auto parts = SplitUrl(url, limits);
    if (!parts || IsReservedHostName(parts->host)) return std::nullopt;
    const bool https = EqualsNoCase(parts->scheme, "https");
    if (!https && !EqualsNoCase(parts->scheme, "http")) return std::nullopt;

    WebTransferSettings settings;
    settings.secure = https || parts->port == 443;
    const std::string_view query = std::string_view(parts->extra).substr(0, parts->extra.find('#'));
    settings.url = std::string(settings.secure ? "https" : "http") + "://" + parts->host + ":" +
                   std::to_string(parts->port) + (parts->path.empty() ? "/" : parts->path) + std::string(query);
    settings.protocols = "http,https";
    settings.redirectProtocols = settings.secure ? "https" : "http,https";
    settings.maxRedirects = kWebMaxRedirects;
    settings.connectTimeoutMs = static_cast<long>(options.connectTimeout.count());
    settings.totalTimeoutMs = static_cast<long>(options.totalTimeout.count());
    settings.maxBodyBytes = options.maxBodyBytes;
    return settings;
}

std::vector<std::string> SplitHeaderText(std::string_view headers) {
    std::vector<std::string> lines;
    while (!headers.empty()) {
        // A CR LF pair leaves an empty line between its two bytes, which is dropped; for example,
        // "A\r\nB" gives "A" and "B".
        const size_t end = std::min(headers.find_first_of("\r\n"), headers.size());
        if (end > 0) lines.emplace_back(headers.substr(0, end));
        headers.remove_prefix(std::min(end + 1, headers.size()));
    }
    return lines;
}

bool WebRequest(std::string_view verb, std::string_view url, std::optional<std::string_view> body,
                std::string_view headers, WebResponse* out, const WebRequestOptions& options) {
    WebResponse local;  // when the caller wants nothing back
    WebResponse& response = out != nullptr ? *out : local;
    try {
        // Cleared first, so nothing from an earlier use of out survives an early failure.
        response = {};
        return RunRequest(verb, url, body, headers, response, options);
    } catch (...) {
        response.error = "unexpected failure";
        return false;
    }
}

}  // namespace velmora::platform
