#pragma once
// The request composer without its windows: the four texts the user edits
// (method, URL, head, body) as byte strings, and what the composer's commands
// do with them. The window copies these texts into and out of its editors.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url_split.h"
#include "rules/rule_records.h"
#include "rules/settings_packet.h"
#include "session/content_type_mappings.h"
#include "tools/core/submit_settings.h"

namespace velmora::rules {
class RulesStore;
}
namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::tools {

// The longest body the composer remembers in the rules store (as the last
// sent request or as a saved one); a longer body is still sent.
inline constexpr std::size_t kMaxRememberedBodyBytes = 4096;

struct ComposerTexts {
    std::string method;
    std::string url;
    std::string head;
    std::string body;

    bool operator==(const ComposerTexts&) const = default;
};

// A fresh request: GET, "http://", the User-Agent line with `userAgent` and an
// Accept line (CR LF between them, none after the last), an empty body.
ComposerTexts NewComposerRequest(std::string_view userAgent);

// The texts of a stored request, with Content-Length brought in line with its
// body. The request's File is not used.
ComposerTexts LoadComposerRequest(const rules::ComposerRequest& request);

// A stored request named `name` from the texts as typed (nothing trimmed).
rules::ComposerRequest BuildComposerRequest(const ComposerTexts& texts, std::string_view name);

// The syntax kind of the body, from the head's Content-Type.
session::LexerKind GetBodyLexerKind(const ComposerTexts& texts);

// The URL split as the transport splits it (the host at most its buffer's
// 4,097 bytes); nothing without a scheme, a host, or with a host too long.
std::optional<platform::UrlParts> SplitComposerUrl(std::string_view url);

// The Host value the URL names: the host alone for port 80 or 443 (whatever
// the scheme), else "host:port"; an IPv6 literal keeps its brackets. Nothing
// when the URL does not split (no scheme, no host, a host too long) or its host
// holds a control byte.
std::optional<std::string> ComposerHostValue(std::string_view url);

// The texts with the Host header set from the URL; unchanged when the URL
// names no host.
ComposerTexts UpdateHostHeader(ComposerTexts texts);

// The texts with Content-Length set to the body's length, or removed for an
// empty body (the composer has no body file).
ComposerTexts UpdateComposerContentLength(ComposerTexts texts);

// The texts a captured transaction gives: its method and URL, its request head
// without the request line (a head without a line feed gives none), its body
// when it reads as text (else none); then the Host and Content-Length updates.
ComposerTexts ComposerTextsFromTransaction(const session::HttpTransaction& transaction);

// The protocol list's items; the selected index is the ProtocolMode.
inline constexpr const char* kComposerProtocolNames[] = {"Automatic", "HTTP/1.1", "HTTP/2"};
// The method list's items; the user may type any other.
inline constexpr const char* kComposerMethodNames[] = {"GET", "POST", "PUT", "HEAD", "DELETE", "OPTIONS"};

// The ProtocolMode of a protocol list selection and back: 1 and 2 stand for
// themselves, anything else is automatic (0).
int ComposerProtocolMode(int value);

// What one Send does with the typed texts.
struct ComposerSend {
    // The texts after the Host and Content-Length updates, shown in the editors.
    ComposerTexts shown;
    // The request the store is to remember (the shown texts as typed, nothing
    // trimmed); nothing when its body is longer than kMaxRememberedBodyBytes.
    std::optional<rules::ComposerRequest> remembered;
    // The transport's copy: URL and head trimmed of white space at both ends,
    // the method trimmed and in upper case, the body as it is.
    SubmitJob job;
};
ComposerSend PrepareComposerSend(const ComposerTexts& typed, int protocolMode);

// Told after the final status text when the remembered request was given
// back because the rules no longer fit one packet.
inline constexpr char kComposerNotRememberedNote[] =
    "The request was sent but not remembered: the rules are too large to hand to the capture engine.";

// Makes `request` the store's current request and publishes the store with
// `publish`. When the rules are then too large for one packet the previous
// request comes back and the note to show is returned; else empty.
std::string RememberComposerRequest(rules::RulesStore& store, const rules::ComposerRequest& request,
                                    const std::function<rules::SettingsSendResult()>& publish);

}  // namespace velmora::tools
