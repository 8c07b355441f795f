// The request composer's texts as a captured session or the user brings
// them: the header merge and the Content-Length update of the message
// editors, the composer's texts composed from a transaction, its Host value
// from the URL, and the send's preparation down to the settings of the one
// transfer (URL rebuilt for libcurl, header lines, method, proxy). Nothing is
// sent and no file is opened.
//
// Beyond surviving: a merged head's lines end in CR LF and name the header
// exactly as set (a name and value of one line), or not at all when it is
// removed; Content-Length follows the body; composed and sent texts name the
// URL's host in their Host lines (a host with a control byte leaves them as
// they were), and composed texts carry the request's body when it reads as
// text; a transfer's header lines hold no line break, its rebuilt URL splits
// again to the same target, and a refused send says why.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/ascii_case.h"
#include "session/body_text.h"
#include "session/http_transaction.h"
#include "tools/core/composer_model.h"
#include "tools/core/http_message_edit.h"
#include "tools/core/submit_settings.h"

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::tools;

namespace {

// The lines of a merged head, each without its CR LF; every line break must be one.
std::vector<std::string_view> MergedLines(std::string_view head) {
    std::vector<std::string_view> lines;
    FUZZ_CHECK(head.empty() || head.ends_with("\r\n"));
    for (size_t start = 0; start < head.size();) {
        const size_t end = head.find('\n', start);
        FUZZ_CHECK(end != std::string_view::npos && end > start && head[end - 1] == '\r');
        lines.push_back(head.substr(start, end - 1 - start));
        start = end + 1;
    }
    return lines;
}

bool NamesHeader(std::string_view line, std::string_view name) {
    const size_t colon = line.find(':');
    return colon != std::string_view::npos && platform::EqualsNoCase(line.substr(0, colon), name);
}

// A name and value the merge can set as one line.
bool OneLine(std::string_view name, std::string_view value) {
    return !name.empty() && name.find_first_of(":\r\n") == std::string_view::npos &&
           value.find_first_of("\r\n") == std::string_view::npos;
}

// The head's `name` lines: each exactly "name: value", and at least one,
// when `value` is set; none when it is empty.
void CheckNamedLines(std::string_view head, std::string_view name, std::string_view value) {
    size_t named = 0;
    for (std::string_view line : MergedLines(head)) {
        if (!NamesHeader(line, name)) continue;
        ++named;
        FUZZ_CHECK(line == std::string(name) + ": " + std::string(value));
    }
    FUZZ_CHECK(value.empty() ? named == 0 : named >= 1);
}

void CheckMerge(std::string_view head, std::string_view name, std::string_view value, std::string_view body) {
    const std::string merged = MergeHeaderLines(head, name, value);
    // A value with a line break of its own is set as it is.
    if (OneLine(name, value)) {
        CheckNamedLines(merged, name, value);
        CheckNamedLines(RemoveHeaderLines(head, name), name, {});
    }
    static const std::string kNoFile;
    for (const std::string* bodyFile : {static_cast<const std::string*>(nullptr), &kNoFile}) {
        const ContentLengthUpdate update = UpdateContentLength(head, body, bodyFile);
        FUZZ_CHECK(update.notice.empty() && !update.emptyBodyFile);
        CheckNamedLines(update.head, "Content-Length", body.empty() ? std::string() : std::to_string(body.size()));
    }
}

void CheckTransfer(const SubmitJob& job, const SubmitterSettings& settings) {
    const SubmitPlan plan = SubmitTransferSettingsFor(job, settings);
    FUZZ_CHECK(plan.settings.has_value() == plan.refusal.empty());
    if (!plan.settings) return;
    const SubmitTransferSettings& s = *plan.settings;
    for (const std::string& line : s.headerLines) {
        FUZZ_CHECK(!line.empty() && line.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(line.find(':') != std::string::npos || line.back() == ';');
    }
    FUZZ_CHECK(!s.method.empty());
    for (char c : s.method) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
    const std::optional<SubmitTarget> again = SubmitTargetFor(s.url);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->url == s.url && again->host == s.host && again->port == s.port && again->secure == s.secure);
    if (s.proxy == SubmitProxy::Named) {
        FUZZ_CHECK(s.proxyHostPort.find_first_of("@/ \t\r\n") == std::string::npos);
    }
}

// Texts after the Host and Content-Length updates: Host lines naming the
// URL's host when it has one (a host with a control byte has no Host value
// and leaves the lines as they were), and Content-Length following the body.
void CheckUpdatedHead(const ComposerTexts& texts) {
    const std::optional<std::string> host = ComposerHostValue(texts.url);
    if (host) {
        FUZZ_CHECK(!host->empty());
        for (char c : *host) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        CheckNamedLines(texts.head, "Host", *host);
    }
    CheckNamedLines(texts.head, "Content-Length", texts.body.empty() ? std::string() : std::to_string(texts.body.size()));
}

void CheckComposed(const session::HttpTransaction& t) {
    const ComposerTexts texts = ComposerTextsFromTransaction(t);
    FUZZ_CHECK(texts.method == std::string_view(t.Method) && texts.url == t.Url);
    FUZZ_CHECK(texts.body == session::GetContentText(t.Request));
    (void)GetBodyLexerKind(texts);
    CheckUpdatedHead(texts);
}

void CheckSend(const ComposerTexts& typed, int protocolMode, const SubmitterSettings& settings) {
    const ComposerSend send = PrepareComposerSend(typed, protocolMode);
    FUZZ_CHECK(send.remembered.has_value() == (send.shown.body.size() <= kMaxRememberedBodyBytes));
    FUZZ_CHECK(send.job.Body == send.shown.body);
    FUZZ_CHECK(send.job.ProtocolMode >= 0 && send.job.ProtocolMode <= 2);
    FUZZ_CHECK(send.shown.method == typed.method && send.shown.url == typed.url && send.shown.body == typed.body);
    CheckUpdatedHead(send.shown);
    if (send.remembered) {
        const ComposerTexts loaded = LoadComposerRequest(*send.remembered);
        FUZZ_CHECK(loaded.method == send.shown.method && loaded.url == send.shown.url &&
                   loaded.body == send.shown.body);
    }
    CheckTransfer(send.job, settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    SubmitterSettings settings;
    settings.proxyMode = control % 3;
    settings.proxyServer = in.PieceText(64);
    settings.proxyPort = static_cast<int32_t>(in.U32());
    settings.redirect = (control >> 2) & 1;
    settings.cookies = (control >> 3) & 1;
    settings.auth = (control >> 4) & 1;
    const int protocolMode = (control >> 5) % 4;

    ComposerTexts typed;
    typed.method = in.PieceText(32);
    typed.url = in.PieceText(512);
    const std::string_view name = in.PieceText(32);
    const std::string_view value = in.PieceText(128);
    typed.head = in.PieceText(4096);
    typed.body = in.RestText();

    CheckMerge(typed.head, name, value, typed.body);
    CheckSend(typed, protocolMode, settings);

    session::HttpTransaction t;
    t.Method = typed.method;
    t.SetUrl(typed.url);
    t.Request.Header = "POST / HTTP/1.1\r\n" + typed.head;
    if (!typed.body.empty()) {
        t.Request.AppendChunk(1, typed.body.data(), static_cast<uint32_t>(typed.body.size()), 0);
    }
    CheckComposed(t);
    return 0;
}
