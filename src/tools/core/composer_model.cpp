/*
 * Produces and converts the composer's four texts: a fresh request, texts from a stored request,
 * texts from a captured transaction, and the texts for a send. Captured texts and every send get
 * the Host update first and the Content-Length update second. PrepareComposerSend derives both the
 * copy to remember and the trimmed transport job from those updated texts. RememberComposerRequest
 * swaps the store's current request and puts the previous one back when publishing reports the
 * rules too large.
 */
#include "tools/core/composer_model.h"

#include <algorithm>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/white_space.h"
#include "rules/rules_store.h"
#include "session/body_text.h"
#include "session/http_transaction.h"
#include "tools/core/http_message_edit.h"

namespace velmora::tools {

ComposerTexts NewComposerRequest(std::string_view userAgent) {
    ComposerTexts texts;
    texts.method = "GET";
    texts.url = "http://";
    texts.head = "User-Agent: ";
    texts.head += userAgent;
    texts.head += "\r\nAccept: */*";
    return texts;
}

ComposerTexts LoadComposerRequest(const rules::ComposerRequest& request) {
    ComposerTexts texts;
    texts.method = request.Method;
    texts.url = request.Url;
    texts.body = request.Content;
    // The stored head's Content-Length is recomputed against the stored body.
    texts.head = UpdateContentLength(request.Headers, texts.body, nullptr).head;
    return texts;
}

rules::ComposerRequest BuildComposerRequest(const ComposerTexts& texts, std::string_view name) {
    rules::ComposerRequest request;
    request.Name = std::string(name);
    request.Method = texts.method;
    request.Url = texts.url;
    request.Headers = texts.head;
    request.Content = texts.body;
    return request;
}

session::LexerKind GetBodyLexerKind(const ComposerTexts& texts) {
    return session::LexerKindFromHeaders(texts.head);
}

std::optional<platform::UrlParts> SplitComposerUrl(std::string_view url) {
    platform::UrlPartLimits limits;
    limits.host = kSubmitUrlPartBuffer - 1;
    return platform::SplitUrl(url, limits);
}

std::optional<std::string> ComposerHostValue(std::string_view url) {
    const std::optional<platform::UrlParts> parts = SplitComposerUrl(url);
    if (!parts) return std::nullopt;
    // A control byte (a line break taken from a captured URL) would end the
    // Host line early and add a header line of its own.
    if (std::any_of(parts->host.begin(), parts->host.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return std::nullopt;
    if (parts->port == 80 || parts->port == 443) return parts->host;
    return parts->host + ":" + std::to_string(parts->port);
}

ComposerTexts UpdateHostHeader(ComposerTexts texts) {
    if (const std::optional<std::string> host = ComposerHostValue(texts.url))
        texts.head = MergeHeaderLines(texts.head, "Host", *host);
    return texts;
}

ComposerTexts UpdateComposerContentLength(ComposerTexts texts) {
    texts.head = UpdateContentLength(texts.head, texts.body, nullptr).head;
    return texts;
}

ComposerTexts ComposerTextsFromTransaction(const session::HttpTransaction& transaction) {
    ComposerTexts texts;
    texts.method = transaction.Method;
    texts.url = transaction.Url;
    const std::string& head = transaction.Request.Header;
    const size_t lineEnd = head.find('\n');
    // Everything up to and including the first line feed is dropped; for example, "GET /
    // HTTP/1.1\r\nHost: a" leaves "Host: a". A head without a line feed leaves the head empty.
    if (lineEnd != std::string::npos) texts.head = head.substr(lineEnd + 1);
    texts.body = session::GetContentText(transaction.Request);
    return UpdateComposerContentLength(UpdateHostHeader(std::move(texts)));
}

int ComposerProtocolMode(int value) { return value == 1 || value == 2 ? value : 0; }

ComposerSend PrepareComposerSend(const ComposerTexts& typed, int protocolMode) {
    ComposerSend send;
    send.shown = UpdateComposerContentLength(UpdateHostHeader(typed));
    // The remembered copy carries the untrimmed shown texts and an empty name. When the body is
    // over 4096 bytes, nothing is remembered, but the job below is still filled.
    if (send.shown.body.size() <= kMaxRememberedBodyBytes) send.remembered = BuildComposerRequest(send.shown, {});
    send.job.Url = platform::TrimCopy(send.shown.url);
    // The method is trimmed, then upper-cased: " post " becomes "POST".
    send.job.Method = platform::AsciiUpperCopy(platform::TrimWhiteSpace(send.shown.method));
    send.job.Headers = platform::TrimCopy(send.shown.head);
    send.job.Body = send.shown.body;
    send.job.ProtocolMode = ComposerProtocolMode(protocolMode);
    return send;
}

std::string RememberComposerRequest(rules::RulesStore& store, const rules::ComposerRequest& request,
                                    const std::function<rules::SettingsSendResult()>& publish) {
    // The previous request is kept so it can be restored, and publish runs after the swap so it
    // sends the store holding the new request.
    rules::ComposerRequest previous = std::exchange(store.CurrentRequest, request);
    // Only a too-large result puts the previous request back. Any other result keeps the new
    // request and returns an empty note.
    if (!publish().TooLarge()) return {};
    store.CurrentRequest = std::move(previous);
    return kComposerNotRememberedNote;
}

}  // namespace velmora::tools
