/*
 * Sends a composed HTTP request through libcurl, follows redirects hop by hop in its own loop, and
 * throws away the response body while reporting each stage to a status sink. SubmitRequest clears
 * the thread's last error and calls Send. Send turns the profile's settings into a plan, sets up
 * one easy handle whose callbacks share an Exchange, and then runs one transfer per hop under a
 * single deadline. Failures are stored in a thread-local record, and GetSubmitErrorText reads that
 * record once.
 */
#include "tools/core/submit_request.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/curl_transfer.h"
#include "platform/profile.h"
#include "widgets/core/user_agent.h"

namespace velmora::tools {

namespace {

using platform::EqualsNoCase;

// `code` holds a CURLcode or -1 for this file's own refusals, and 0 with empty text means no
// error.
struct SubmitError {
    long code = 0;
    std::string text;
};
// Each thread keeps its own last error, so GetSubmitErrorText must run on the thread that sent.
thread_local SubmitError tLastError;

// Fail returns false so that Send can end with `return Fail(...)`.
bool Fail(long code, std::string text) {
    tLastError = {code, std::move(text)};
    return false;
}

// Consecutive equal texts are shown once: the status line would not change.
class StatusLine {
public:
    explicit StatusLine(SubmitStatusSink* sink) : sink_(sink) {}
    void Show(const std::string& text) {
        // ReadBody calls Show for every chunk, but only the first call reaches the sink.
        if (sink_ == nullptr || text == last_) return;
        last_ = text;
        sink_->ShowSubmitStatus(text);
    }

private:
    SubmitStatusSink* sink_;
    std::string last_;
};

// One request and its response, one per hop.
struct Exchange {
    CURL* handle = nullptr;
    StatusLine* status = nullptr;
    const std::string* body = nullptr;  // null: none is sent
    size_t sent = 0;
    bool requireHttp2 = false;
    bool http2Refused = false;
    bool requestSent = false;  // the request left: what fails now fails in the response
    // Every "HTTP/" status line resets this flag, so an interim response's head, such as a 100
    // Continue, does not count as the final head's end.
    bool headEnded = false;  // the last response's head arrived up to its empty line
};

// The OpenSSL session comes from libcurl's TLS info. Another backend, missing info or a plain
// connection all count as not HTTP/2. The ALPN result must be exactly the two bytes "h2".
bool NegotiatedHttp2(CURL* handle) {
    curl_tlssessioninfo* info = nullptr;
    if (platform::Curl().easy_getinfo(handle, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || info == nullptr ||
        info->backend != CURLSSLBACKEND_OPENSSL || info->internals == nullptr)
        return false;
    const unsigned char* protocol = nullptr;
    unsigned int length = 0;
    SSL_get0_alpn_selected(static_cast<SSL*>(info->internals), &protocol, &length);
    return length == 2 && std::memcmp(protocol, "h2", 2) == 0;
}

// The connection stands (and TLS has picked its protocol); the request has
// not left yet.
int BeforeRequest(void* user, char*, char*, int, int) {
    auto* x = static_cast<Exchange*>(user);
    if (x->requireHttp2 && !NegotiatedHttp2(x->handle)) {
        x->http2Refused = true;
        // Setting the flag lets Send report the refusal instead of the generic cancellation text
        // that this abort would otherwise produce.
        return CURL_PREREQFUNC_ABORT;
    }
    x->requestSent = true;
    x->status->Show("Sending request headers...");
    // Without a body ReadBody never runs, so the content stage is shown here to keep the sequence
    // of messages.
    if (x->body == nullptr || x->body->empty()) x->status->Show("Sending request content...");
    return CURL_PREREQFUNC_OK;
}

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    x->status->Show("Sending request content...");
    // The read takes what is left, capped by the buffer: a 10-byte body with 8 bytes already sent
    // and a 16-byte buffer gives 2. At the end it returns 0, which tells libcurl the body is
    // complete.
    const size_t take = std::min(size * count, x->body->size() - x->sent);
    std::memcpy(buffer, x->body->data() + x->sent, take);
    x->sent += take;
    return take;
}

// libcurl seeks when it must send the body again. Only absolute offsets inside the body are
// accepted.
int SeekBody(void* user, curl_off_t offset, int origin) {
    auto* x = static_cast<Exchange*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > x->body->size()) return CURL_SEEKFUNC_FAIL;
    x->sent = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// libcurl passes one header line per call, including each status line and the blank line that ends
// each head. A bare "\n" is also taken as that blank line. Returning the full size keeps the
// transfer going.
size_t TakeHeader(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const size_t total = size * count;
    if (total >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        x->headEnded = false;
        x->status->Show("Receiving response headers...");
    } else if ((total == 2 && std::memcmp(data, "\r\n", 2) == 0) || (total == 1 && data[0] == '\n')) {
        x->headEnded = true;
    }
    return total;
}

size_t DiscardBody(char*, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    if (size * count > 0) x->status->Show("Receiving response content...");
    // The content is discarded, but returning the full count keeps libcurl from treating the write
    // as failed.
    return size * count;
}

long CurlHttpVersion(SubmitHttpVersion version) {
    switch (version) {
        case SubmitHttpVersion::Http11Only: return CURL_HTTP_VERSION_1_1;
        case SubmitHttpVersion::Http2PriorKnowledge: return CURL_HTTP_VERSION_2_PRIOR_KNOWLEDGE;
        case SubmitHttpVersion::OfferHttp2:
        case SubmitHttpVersion::RequireHttp2: break;
    }
    // OfferHttp2 and RequireHttp2 both offer HTTP/2 only over TLS. The requirement itself is
    // enforced in BeforeRequest.
    return CURL_HTTP_VERSION_2TLS;
}

bool IsFollowedRedirect(long status) {
    // Other 3xx codes, such as 300 or 304, end the loop as the final response.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool NamesHeader(const std::string& line, std::initializer_list<const char*> names) {
    // The name runs up to the first ':' or ';', so a line like "Cookie;" also matches. A line with
    // neither character is compared whole, and names are compared case-insensitively.
    const std::string_view name = std::string_view(line).substr(0, line.find_first_of(":;"));
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return EqualsNoCase(name, n); });
}

void DropHeaders(std::vector<std::string>& lines, std::initializer_list<const char*> names) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [names](const std::string& line) { return NamesHeader(line, names); }),
                lines.end());
}

// The method and body of one hop. A HEAD sends no body and waits for none;
// any other method sends the body when there is one (a POST also an empty one).
void SetMethod(CURL* h, const std::string& method, const std::string& body, Exchange& x) {
    // The handle is reused across hops, so every hop first returns it to a plain GET with no
    // custom verb, which clears the previous hop's POST, NOBODY or verb.
    platform::Curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
    platform::Curl().easy_setopt(h, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    x.body = nullptr;
    if (method == "HEAD") {
        platform::Curl().easy_setopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    // A POST with an empty body still gets a body size of 0, so it sends Content-Length: 0.
    if (!body.empty() || method == "POST") {
        x.body = &body;
        platform::Curl().easy_setopt(h, CURLOPT_POST, 1L);
        platform::Curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    // Other verbs such as PUT ride on the GET or POST setup under their own name. A GET that
    // carries a body is sent as a POST and then renamed back to GET.
    if (method != "GET" && method != "POST") platform::Curl().easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    else if (method == "GET" && x.body != nullptr) platform::Curl().easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
}

struct Hop {
    SubmitTarget target;
    std::string method;
    std::string body;
    std::vector<std::string> headerLines;
};

// libcurl takes no header line longer than CURL_MAX_HTTP_HEADER and reports
// a longer one as running out of memory.
std::string HeaderTooLargeText() {
    // Integer division: a limit of 102400 bytes reads as 100 KiB.
    return "The response header is larger than " + std::to_string(CURL_MAX_HTTP_HEADER / 1024) +
           " KiB, the most a header line may hold.";
}

std::string TookTooLongText(std::chrono::seconds limit) {
    return "The send took longer than " + std::to_string(limit.count()) + " seconds and was stopped.";
}

bool Send(const SubmitJob& job, const platform::Profile& profile, const SubmitOptions& options) {
    using Clock = std::chrono::steady_clock;
    // The deadline is taken once here and bounds every hop.
    const std::chrono::seconds maxDuration = SubmitMaxDuration(profile);
    const Clock::time_point deadline = Clock::now() + maxDuration;
    const SubmitPlan plan = SubmitTransferSettingsFor(job, ReadSubmitterSettings(profile));
    // A refused plan fails with code -1 and the plan's own text.
    if (!plan.settings) return Fail(-1, plan.refusal);
    const SubmitTransferSettings& s = *plan.settings;
    // A cancellation before the start is honoured before any handle is made.
    if (options.abort != nullptr && options.abort->load())
        return Fail(CURLE_ABORTED_BY_CALLBACK, "The send was cancelled.");

    const platform::CurlEasy easy = platform::MakeCurlEasy();
    if (!easy) return Fail(CURLE_FAILED_INIT, "No transfer could be started.");
    CURL* h = easy.get();
    // libcurl writes its detail text into this buffer, which is cleared before each hop.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    StatusLine status(options.status);
    Exchange x;
    x.handle = h;
    x.status = &status;

    const std::string userAgent = ui::GetUserAgent();
    platform::Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl never follows redirects on its own; the loop below does it with its own rules for
    // methods and headers.
    platform::Curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    platform::Curl().easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
    platform::Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    // A transfer that moves less than 1 byte per second for stallTimeout seconds is stopped. The
    // max(1) keeps a zero value from turning this check off.
    platform::Curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    platform::Curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(options.stallTimeout.count())));
    platform::Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    platform::Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) platform::Curl().easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    // libcurl uses no signals here, which lets the send run off the main thread.
    platform::Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    platform::Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    platform::Curl().easy_setopt(h, CURLOPT_PREREQFUNCTION, &BeforeRequest);
    platform::Curl().easy_setopt(h, CURLOPT_PREREQDATA, &x);
    platform::Curl().easy_setopt(h, CURLOPT_READFUNCTION, &ReadBody);
    platform::Curl().easy_setopt(h, CURLOPT_READDATA, &x);
    platform::Curl().easy_setopt(h, CURLOPT_SEEKFUNCTION, &SeekBody);
    platform::Curl().easy_setopt(h, CURLOPT_SEEKDATA, &x);
    platform::Curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, &TakeHeader);
    platform::Curl().easy_setopt(h, CURLOPT_HEADERDATA, &x);
    platform::Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);
    platform::Curl().easy_setopt(h, CURLOPT_WRITEDATA, &x);

    // Environment leaves the proxy variables to libcurl. Direct's empty proxy turns every proxy
    // off, including those from the environment.
    switch (s.proxy) {
        case SubmitProxy::Environment: break;
        case SubmitProxy::Direct: platform::Curl().easy_setopt(h, CURLOPT_PROXY, ""); break;
        case SubmitProxy::Named:
            platform::Curl().easy_setopt(h, CURLOPT_PROXY, s.proxyHostPort.c_str());
            platform::Curl().easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            platform::Curl().easy_setopt(h, CURLOPT_NOPROXY, "");  // also for hosts the environment exempts
            break;
    }
    if (s.cookies) platform::Curl().easy_setopt(h, CURLOPT_COOKIEFILE, "");  // an engine in memory, for this handle only
    if (s.negotiate) {
        // Negotiate alone, from the user's existing ticket: the empty name and
        // password are never sent.
        platform::Curl().easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NEGOTIATE));
        platform::Curl().easy_setopt(h, CURLOPT_USERPWD, ":");
        platform::Curl().easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NEGOTIATE));
        platform::Curl().easy_setopt(h, CURLOPT_PROXYUSERPWD, ":");
    }

    // The first hop takes the plan's URL and header lines and the job's body.
    Hop hop{{s.url, s.host, s.port, s.secure}, s.method, job.Body, s.headerLines};
    for (int redirects = 0;; ++redirects) {
        status.Show("Connecting " + hop.target.host + " ...");
        // The header list is rebuilt on each hop, because DropHeaders may have changed the lines.
        platform::CurlHeaderList lines;
        for (const std::string& line : hop.headerLines)
            if (!lines.Append(line)) return Fail(CURLE_OUT_OF_MEMORY, "Out of memory.");
        const SubmitHttpVersion version = SubmitHttpVersionFor(job.ProtocolMode, hop.target.secure);
        // The HTTP version is chosen again on each hop, because a redirect from http to https
        // changes `secure`.
        x.requireHttp2 = version == SubmitHttpVersion::RequireHttp2;
        x.http2Refused = false;
        x.headEnded = false;
        x.requestSent = false;
        x.sent = 0;
        // Clearing the buffer keeps CurlErrorText from showing the previous hop's text.
        errorBuffer[0] = '\0';
        platform::Curl().easy_setopt(h, CURLOPT_URL, hop.target.url.c_str());
        platform::Curl().easy_setopt(h, CURLOPT_HTTPHEADER, lines.Get());
        platform::Curl().easy_setopt(h, CURLOPT_HTTP_VERSION, CurlHttpVersion(version));
        SetMethod(h, hop.method, hop.body, x);

        // The whole send's bound, redirects included.
        const CURLcode result = platform::PerformTransfer(h, options.abort, deadline);
        // This check comes first, because BeforeRequest's abort would otherwise read as a
        // cancellation.
        if (x.http2Refused) return Fail(result, "The server did not agree to HTTP/2.");
        if (result == CURLE_ABORTED_BY_CALLBACK) return Fail(result, "The send was cancelled.");
        // A timeout counts as the whole send's limit only once the deadline has passed. An earlier
        // timeout, such as on connect, gets libcurl's own text.
        if (result == CURLE_OPERATION_TIMEDOUT && Clock::now() >= deadline)
            return Fail(result, TookTooLongText(maxDuration));
        // Running out of memory after the request left and before the head ended is taken to be a
        // header line over the size limit.
        if (result == CURLE_OUT_OF_MEMORY && x.requestSent && !x.headEnded) return Fail(result, HeaderTooLargeText());
        if (result != CURLE_OK) return Fail(result, platform::CurlErrorText(result, errorBuffer));
        // libcurl takes a connection closed inside the head for its end.
        if (!x.headEnded)
            return Fail(CURLE_PARTIAL_FILE, "The server closed the connection inside the response's head.");

        long code = 0;
        platform::Curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        const char* location = nullptr;
        // libcurl fills in the redirect URL even while FOLLOWLOCATION is off.
        platform::Curl().easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        // A 302 with a Location header goes on to the next hop. A 200, or a redirect while
        // following is turned off, ends the loop.
        if (!s.followRedirects || !IsFollowedRedirect(code) || location == nullptr) break;
        // At most kSubmitMaxRedirects redirects are followed, and the next one fails.
        if (redirects == kSubmitMaxRedirects)
            return Fail(-1, "More than " + std::to_string(kSubmitMaxRedirects) + " redirects.");
        const auto next = SubmitTargetFor(location);
        if (!next) return Fail(-1, "A redirect to an address that is not http or https is refused.");
        // A redirect from http to https is allowed, but a redirect from https to http is refused.
        if (hop.target.secure && !next->secure) return Fail(-1, "A redirect from https to http is refused.");

        // Browsers' rules: 303 turns every method but HEAD into GET, 301 and
        // 302 turn POST into GET; 307 and 308 keep method and body.
        if ((code == 303 && hop.method != "HEAD") || ((code == 301 || code == 302) && hop.method == "POST")) {
            hop.method = "GET";
            hop.body.clear();
            // The body was dropped, so the headers that describe it go too.
            DropHeaders(hop.headerLines,
                        {"Content-Type", "Content-Length", "Content-Encoding", "Content-Language", "Content-Location"});
        }
        // The user's credentials and host name stay with the origin they were written for.
        if (!EqualsNoCase(next->host, hop.target.host) || next->port != hop.target.port ||
            next->secure != hop.target.secure)
            DropHeaders(hop.headerLines, {"Authorization", "Cookie", "Host"});
        hop.target = *next;
    }

    long version = 0;
    // The version reported is the one used by the final hop.
    platform::Curl().easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
    status.Show(std::string("Finished receiving response. Sent via ") +
                (version == CURL_HTTP_VERSION_2_0 ? "HTTP/2" : "HTTP/1.1") + ".");
    // A success leaves no error to report.
    tLastError = {};
    return true;
}

}  // namespace

std::chrono::seconds SubmitMaxDuration(const platform::Profile& profile) {
    // The value is clamped to between 1 and kSubmitMaxSecondsLimit seconds, and the default
    // applies when the value is not set.
    return std::chrono::seconds(profile.GetIntClamped(kSubmitterSection, kSubmitMaxSecondsName,
                                                      kSubmitMaxSecondsDefault, {1, kSubmitMaxSecondsLimit}));
}

bool SubmitRequest(const SubmitJob& job, const platform::Profile& profile, const SubmitOptions& options) {
    // The error is cleared first, so an earlier send's error never shows for this one.
    tLastError = {};
    try {
        return Send(job, profile, options);
    } catch (...) {
        // Any exception from the send becomes code -1 with a generic text.
        return Fail(-1, "The send failed unexpectedly.");
    }
}

std::string GetSubmitErrorText() {
    // The error is read only once: it is moved out and the record cleared, so a second call
    // returns empty.
    SubmitError error = std::move(tLastError);
    tLastError = {};
    if (!error.text.empty()) return error.text;
    if (error.code == 0) return {};
    char text[32];
    // With a code but no text, the answer names the code: 28 becomes "Error Code: 28".
    std::snprintf(text, sizeof text, "Error Code: %ld", error.code);
    return text;
}

}  // namespace velmora::tools
