/*
 * Turns one composed job plus the composer's profile values into the settings of a single
 * transfer, or into a refusal text, without touching the network. ReadSubmitterSettings reads the
 * profile, and SubmitTransferSettingsFor adds a scheme when none occurs, splits and rebuilds the
 * URL, checks the method, reshapes the headers, checks a named proxy and picks the HTTP version.
 * The first failed check returns a plan holding only its refusal, so settings is set only when
 * every check passed.
 */
#include "tools/core/submit_settings.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/profile.h"
#include "platform/url_split.h"
#include "platform/web_request.h"
#include "tools/core/composer_model.h"
#include "widgets/core/find_text.h"

namespace velmora::tools {

namespace {

using platform::EqualsNoCase;

// True for any byte from 0x00 to 0x20 or DEL; the cast keeps bytes above 0x7F from comparing as
// negative chars, so UTF-8 text does not count.
bool HoldsControlOrBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

bool Contains(std::string_view text, const char* pattern) {
    const auto length = static_cast<uint64_t>(text.size());
    return ui::FindTextInBuffer(text.data(), pattern, 0, length, length, false) >= 0;
}

// A line without a colon gives the whole line, since find returns npos and substr then takes
// everything.
std::string_view HeaderName(std::string_view line) { return line.substr(0, line.find(':')); }

}  // namespace

SubmitterSettings ReadSubmitterSettings(const platform::Profile& profile) {
    SubmitterSettings s;
    s.proxyMode = profile.GetInt(kSubmitterSection, "ProxyMode", s.proxyMode);
    s.proxyServer = profile.GetString(kSubmitterSection, "ProxyServer", s.proxyServer);
    s.proxyPort = profile.GetInt(kSubmitterSection, "ProxyPort", s.proxyPort);
    s.redirect = profile.GetInt(kSubmitterSection, "Redirect", s.redirect);
    s.cookies = profile.GetInt(kSubmitterSection, "Cookies", s.cookies);
    s.auth = profile.GetInt(kSubmitterSection, "Auth", s.auth);
    return s;
}

int ReadComposerProtocolMode(const platform::Profile& profile) {
    return ComposerProtocolMode(static_cast<int>(profile.GetIntInRange(
        kSubmitterSection, kComposerProtocolModeName, 0, platform::ProfileIntRange::Of<int>())));
}

std::string GetProxyServerPort(const SubmitterSettings& settings) {
    return settings.proxyServer + ":" + std::to_string(settings.proxyPort);
}

std::string SubmitUrlWithScheme(std::string_view url) {
    if (Contains(url, "http://") || Contains(url, "https://")) return std::string(url);
    return "http://" + std::string(url);
}

std::optional<SubmitTarget> SubmitTargetFor(std::string_view absoluteUrl) {
    platform::UrlPartLimits limits;
    limits.host = limits.path = limits.extra = kSubmitUrlPartBuffer - 1;
    const auto parts = platform::SplitUrl(absoluteUrl, limits);
    if (!parts) return std::nullopt;
    const bool https = EqualsNoCase(parts->scheme, "https");
    if (!https && !EqualsNoCase(parts->scheme, "http")) return std::nullopt;
    SubmitTarget target;
    target.host = parts->host;
    target.port = parts->port;
    target.secure = https || parts->port == 443;
    // Only scheme, host, port, path and extra are copied, the port always written out and an empty
    // path sent as "/".
    target.url = std::string(target.secure ? "https" : "http") + "://" + parts->host + ":" +
                 std::to_string(parts->port) + (parts->path.empty() ? "/" : parts->path) + parts->extra;
    return target;
}

std::vector<std::string> SubmitHeaderLines(std::string_view headers) {
    std::vector<std::string> lines;
    for (std::string& line : platform::SplitHeaderText(headers)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // A value that is empty or only blanks turns the line into "Name;", so "X-A:  " becomes
        // "X-A;".
        if (line.find_first_not_of(" \t", colon + 1) == std::string::npos) line = line.substr(0, colon) + ";";
        lines.push_back(std::move(line));
    }
    // The search below covers only the job's own lines, never the suppressing lines appended after
    // it.
    const size_t given = lines.size();
    for (const char* own : {"Accept", "Content-Type", "Expect"}) {
        const bool named = std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(given),
                                       [own](const std::string& line) {
                                           const std::string_view name = HeaderName(line);
                                           // A name matches in any case, with or without a
                                           // trailing ';', so "content-type;" counts as
                                           // Content-Type and no empty "Content-Type:" line is
                                           // added.
                                           return EqualsNoCase(name.substr(0, name.find(';')), own);
                                       });
        if (!named) lines.push_back(std::string(own) + ":");
    }
    return lines;
}

bool IsPlainProxyHost(std::string_view server) {
    return !server.empty() && !HoldsControlOrBlank(server) && server.find_first_of("@/") == std::string_view::npos;
}

SubmitHttpVersion SubmitHttpVersionFor(int protocolMode, bool secure) {
    if (protocolMode == 1) return SubmitHttpVersion::Http11Only;
    if (protocolMode == 2) return secure ? SubmitHttpVersion::RequireHttp2 : SubmitHttpVersion::Http2PriorKnowledge;
    return SubmitHttpVersion::OfferHttp2;
}

SubmitPlan SubmitTransferSettingsFor(const SubmitJob& job, const SubmitterSettings& settings) {
    SubmitPlan plan;
    const auto target = SubmitTargetFor(SubmitUrlWithScheme(job.Url));
    if (!target) {
        plan.refusal = "The URL is not a valid http or https address.";
        return plan;
    }
    const std::string method = job.Method.empty() ? std::string("GET") : job.Method;
    if (HoldsControlOrBlank(method)) {
        plan.refusal = "The request method must not hold a blank or a control character.";
        return plan;
    }

    SubmitTransferSettings s;
    s.url = target->url;
    s.host = target->host;
    s.port = target->port;
    s.secure = target->secure;
    s.method = method;
    s.headerLines = SubmitHeaderLines(job.Headers);
    // Only 0 and 1 are special; any other stored number, negative included, selects the named
    // proxy, whose host text and port must both pass before it is used.
    if (settings.proxyMode == 0) {
        s.proxy = SubmitProxy::Environment;
    } else if (settings.proxyMode == 1) {
        s.proxy = SubmitProxy::Direct;
    } else {
        if (!IsPlainProxyHost(settings.proxyServer)) {
            plan.refusal = "The proxy server must be a host name or address only.";
            return plan;
        }
        if (settings.proxyPort < 1 || settings.proxyPort > 65535) {
            plan.refusal = "The proxy port must be a number from 1 to 65535.";
            return plan;
        }
        s.proxy = SubmitProxy::Named;
        s.proxyHostPort = GetProxyServerPort(settings);
    }
    // Each switch is on for any nonzero stored value, 2 or -1 as much as 1.
    s.followRedirects = settings.redirect != 0;
    s.cookies = settings.cookies != 0;
    s.negotiate = settings.auth != 0;
    s.httpVersion = SubmitHttpVersionFor(job.ProtocolMode, s.secure);
    plan.settings = std::move(s);
    return plan;
}

}  // namespace velmora::tools
