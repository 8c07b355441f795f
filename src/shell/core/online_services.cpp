/*
 * Builds and checks what the online services send and receive: the feedback form body, the
 * log-sharing addresses and share ids, and the two log-sharing requests. SendFeedback hands
 * FeedbackThread to OnlineServiceThreads and puts the thread's cancel flag into the request
 * options, so cancelling the threads also stops the web request. Log sharing first gets the web
 * base from LogSharingBase, which passes only https or http to a loopback host. The answer size is
 * capped before each request: 99 bytes for an upload's share id, kMaxSharedLogDownloadBytes for a
 * download. Each request writes one diagnostics line with sizes and status, never the address or
 * the content.
 */
#include "shell/core/online_services.h"

#include <arpa/inet.h>

#include <algorithm>

#include "formats/xml_escaping.h"
#include "platform/ascii_case.h"
#include "platform/diag_log.h"
#include "platform/url_split.h"
#include "shell/core/app_version.h"
#include "widgets/core/web_base.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

bool IsLoopbackHost(std::string_view host) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (EqualsNoCase(host, "localhost")) return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        const std::string inner(host.substr(1, host.size() - 2));
        in6_addr address{};
        return inet_pton(AF_INET6, inner.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
    }
    const std::string text(host);
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The unreserved URL characters, so an accepted id can go into the query string unescaped.
bool IsShareIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '~' || c == '-';
}

// The six blanks of the C locale, tested directly so the result does not depend on the current
// locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The web base when log sharing may use it; empty otherwise (one
// diagnostics line says why, without the address).
std::string LogSharingBase() {
    std::string base = WebBaseAddress();
    if (base.empty()) return {};
    if (!AcceptsLogSharingBase(base)) {
        LogDiagnostic("Log sharing needs an https web base (or http to a loopback host); nothing is sent");
        return {};
    }
    return base;
}

}  // namespace

// Form bodies reuse the session file's attribute escaping rather than a separate percent-encoder.
std::string UrlEncode(std::string_view text) { return formats::EscapeAttributeText(text); }

// Only the e-mail and the description are escaped; the version string is appended as given.
std::string FeedbackBody(std::string_view description, std::string_view email, std::string_view version) {
    std::string body = "email=";
    body += UrlEncode(email);
    body += "&ver=";
    body += version;
    body += "&description=";
    body += UrlEncode(description);
    return body;
}

bool FeedbackDescriptionEnablesOk(std::string_view description) {
    // Every byte but a continuation byte starts a character.
    const size_t characters = static_cast<size_t>(std::count_if(description.begin(), description.end(), [](char c) {
        // A UTF-8 continuation byte is 10xxxxxx. For example, "é" is 0xC3 0xA9, and only 0xA9
        // masks to 0x80, so "héllo" counts 5 characters from 6 bytes.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    // The count must reach kFeedbackDescriptionMinChars (10) for OK to be enabled.
    return characters >= kFeedbackDescriptionMinChars;
}

void FeedbackThread(FeedbackArgs args) {
    const std::string base = WebBaseAddress();
    // An empty web base means the online services are off, so nothing is sent or logged.
    if (base.empty()) return;
    const std::string body = FeedbackBody(args.description, args.email, GetFileVersionString());
    WebResponse response;
    const bool sent = WebRequest("POST", base + kFeedbackPath, body, kFeedbackContentType, &response, args.request);
    // The status is logged whether the send succeeded or failed; nothing else reads the result.
    LogDiagnostic("Feedback of %zu bytes: %s (status %ld)", body.size(), sent ? "sent" : "failed", response.status);
}

bool SendFeedback(OnlineServiceThreads& threads, FeedbackArgs args) {
    return threads.Start([args = std::move(args)](const std::atomic<bool>& cancel) mutable {
        // Points the request options at the flag handed to this service, so CancelAndJoin's flag
        // also reaches the web request.
        args.request.cancel = &cancel;
        FeedbackThread(std::move(args));
    });
}

bool AcceptsLogSharingBase(std::string_view base) {
    const std::optional<UrlParts> parts = SplitUrl(base);
    if (!parts) return false;
    if (EqualsNoCase(parts->scheme, "https")) return true;
    return EqualsNoCase(parts->scheme, "http") && IsLoopbackHost(parts->host);
}

std::string SharedLogsUrl(std::string_view base, std::string_view version, std::string_view id) {
    std::string url(base);
    url += kShareLogsPath;
    url += "?ver=";
    url += version;
    url += "&id=";
    url += id;
    return url;
}

std::string ShareIdFromAnswer(std::string_view answer) {
    // The answer is first cut to 99 bytes, then at the first NUL. For example, "abc\0xyz" gives
    // "abc". Without a NUL, find returns npos and the whole 99-byte prefix is kept.
    answer = answer.substr(0, kMaxShareIdBytes);
    return std::string(answer.substr(0, answer.find('\0')));
}

std::optional<std::string> AcceptShareId(std::string_view typed) {
    while (!typed.empty() && IsBlank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && IsBlank(typed.back())) typed.remove_suffix(1);
    // The blanks are trimmed before the length is checked, so " abc " passes as "abc". All blanks
    // or 100 or more bytes give nothing.
    if (typed.empty() || typed.size() > kMaxShareIdBytes) return std::nullopt;
    if (!std::all_of(typed.begin(), typed.end(), IsShareIdChar)) return std::nullopt;
    return std::string(typed);
}

std::string UploadSharedLogs(const std::string& xmlText, const WebRequestOptions& options) {
    const std::string base = LogSharingBase();
    if (base.empty()) return {};
    WebRequestOptions limited = options;
    // Caps the answer at a share id's size, so a large answer cannot grow the buffer.
    limited.maxBodyBytes = std::min(limited.maxBodyBytes, kMaxShareIdBytes);
    WebResponse response;
    // The upload address carries an empty id: "…?ver=V&id=".
    const bool ok = WebRequest("POST", SharedLogsUrl(base, GetFileVersionString(), ""), xmlText,
                               kSharedLogsContentType, &response, limited);
    // A failed request yields an empty id, and so does an answer that starts with NUL.
    const std::string id = ok ? ShareIdFromAnswer(response.body) : std::string();
    LogDiagnostic("Log sharing: %zu bytes uploaded, %s (status %ld)", xmlText.size(),
                  id.empty() ? "no share id" : "share id received", response.status);
    return id;
}

std::string OpenSharedLogs(const std::string& id, const WebRequestOptions& options) {
    // An id that AcceptShareId refuses ends the call before the web base is read, so nothing is
    // sent or logged.
    if (!AcceptShareId(id)) return {};
    const std::string base = LogSharingBase();
    if (base.empty()) return {};
    WebRequestOptions limited = options;
    limited.maxBodyBytes = std::min(limited.maxBodyBytes, kMaxSharedLogDownloadBytes);
    WebResponse response;
    const bool ok = WebRequest("GET", SharedLogsUrl(base, GetFileVersionString(), id), std::nullopt, "",
                               &response, limited);
    // bodyCut means the answer was cut at the cap. A partial document is refused rather than
    // opened.
    const bool whole = ok && !response.bodyCut;
    LogDiagnostic("Opening shared logs: %zu bytes received, %s (status %ld)", response.body.size(),
                  whole ? "complete" : (response.bodyCut ? "too large" : "failed"), response.status);
    if (!whole) return {};
    // find returns npos when there is no NUL, so min keeps the whole body. With a NUL at 40, the
    // body shrinks to 40 bytes.
    response.body.resize(std::min(response.body.size(), response.body.find('\0')));
    return std::move(response.body);
}

}  // namespace velmora::ui
