// A captured transaction's texts as the views and grids read them: the body
// as text and as a hex dump (both cut for large bodies, which a repeated
// block builds), head values and lines, request and status lines, and the
// content category with the media type it is taken from.
//
// Beyond surviving: a body under the viewer's limit comes out whole, and one
// over it is cut at the limit with the note; a hex dump is the blocks' own
// dumps up to its mark; a header value is trimmed and lower-cased, and the
// same with or without its colon and in any case; both line walks agree; a
// category comes from its media type.
#include <string>

#include "fuzz_input.h"
#include "session/body_text.h"
#include "session/content_category.h"
#include "session/head_text.h"
#include "session/http_transaction.h"

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::session;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool Trimmed(std::string_view text) { return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())); }

bool HasUpper(std::string_view text) {
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper;
}

void CheckBody(const MessagePart& part, const std::string& whole) {
    int truncated = -1;
    const std::string limited = GetContentTextLimited(part, &truncated);
    if (whole.size() <= kTextViewerLimit) {
        FUZZ_CHECK(truncated == 0 && limited == whole);
    } else {
        FUZZ_CHECK(truncated == 1);
        FUZZ_CHECK(limited == whole.substr(0, kTextViewerLimit) + std::string(kTextViewerNote));
    }
    const std::string text = GetContentText(part);
    FUZZ_CHECK(text == (part.IsText() ? whole : std::string()));

    for (const bool withHex : {false, true}) {
        const std::string dump = GetContentHexDump(part, withHex);
        if (!dump.ends_with(kHexViewerNote)) {
            std::string blocks;
            for (const ContentBlock& block : part.Blocks) blocks += block.HexDump(withHex);
            FUZZ_CHECK(dump == blocks);
            continue;
        }
        // Cut: the rows up to the one past the mark, as the blocks' own dumps begin.
        const std::string_view rows = std::string_view(dump).substr(0, dump.size() - kHexViewerNote.size());
        FUZZ_CHECK(rows.size() > kHexViewerLimit && rows.size() < kHexViewerLimit + 512);
        std::string blocks;
        for (const ContentBlock& block : part.Blocks) {
            if (blocks.size() > rows.size()) break;
            blocks += block.HexDumpPrefix(withHex, rows.size() + 1 - blocks.size());
        }
        FUZZ_CHECK(blocks.starts_with(rows));
    }
}

void CheckHead(std::string_view head, std::string_view name) {
    const std::string value = GetHeaderValue(head, name);
    FUZZ_CHECK(Trimmed(value) && !HasUpper(value) && value.find('\n') == std::string::npos);
    if (!name.empty() && name.find(':') == std::string_view::npos) {
        FUZZ_CHECK(GetHeaderValue(head, std::string(name) + ":") == value);
        FUZZ_CHECK(GetHeaderValue(head, Upper(name)) == value);
    }

    std::string text(head);
    std::string_view view = head;
    std::string line, viewLine;
    for (;;) {
        const size_t before = text.size();
        const bool popped = PopHeaderLine(text, line);
        FUZZ_CHECK(PopHeaderLine(view, viewLine) == popped);
        FUZZ_CHECK(line == viewLine && text == view);
        FUZZ_CHECK(Trimmed(line));
        if (!popped) break;
        FUZZ_CHECK(text.size() < before);
        std::string headerName = "unchanged", headerValue = "unchanged";
        if (SplitHeaderLine(line, headerName, headerValue)) {
            FUZZ_CHECK(headerName.find(':') == std::string::npos && Trimmed(headerName) && Trimmed(headerValue));
        } else {
            FUZZ_CHECK(line.find(':') == std::string::npos && headerName == "unchanged");
        }
    }
    FUZZ_CHECK(text.empty());

    const std::string method = SplitRequestLine(head);
    FUZZ_CHECK(method.find_first_of(" \t") == std::string::npos);
    const std::string version = SplitStatusLine(head);
    FUZZ_CHECK(version.empty() || version.find('/') != std::string::npos);
}

void CheckCategory(const HttpTransaction& t) {
    const ContentCategory category = GetContentCategory(&t);
    FUZZ_CHECK(GetContentCategoryInfo(category).category == category);
    const std::string mediaType = GetCategoryMediaType(t);
    FUZZ_CHECK(Trimmed(mediaType) && !HasUpper(mediaType));
    if (t.IsWebsocket) FUZZ_CHECK(category == ContentCategory::WebSocket);
    if (category > ContentCategory::Grpc && category != ContentCategory::NoType) FUZZ_CHECK(!mediaType.empty());
    if (category == ContentCategory::NoType) FUZZ_CHECK(mediaType.empty());
    const auto [type, subtype] = SplitMediaType(mediaType);
    FUZZ_CHECK(mediaType.find('/') == std::string::npos ? type == mediaType && subtype.empty()
                                                       : type + "/" + subtype == mediaType);
    FUZZ_CHECK(GetResponseMediaType(&t).find(';') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    HttpTransaction t;
    t.IsWebsocket = control & 1;
    t.IsSse = (control >> 1) & 1;
    t.IsGrpc = (control >> 2) & 1;
    t.ResponseContentType = in.PieceText(256);
    const std::string_view name = in.PieceText(64);
    t.Request.Header = in.PieceText();
    t.Response.Header = in.PieceText();

    // Body blocks: each a piece, repeated up to 64 Ki times when the control
    // says so, so that both viewers' limits are reached.
    std::string whole;
    const size_t blocks = in.U8() % 8;
    for (size_t i = 0; i < blocks && !in.Empty(); ++i) {
        const std::string_view piece = in.PieceText(4096);
        const size_t repeats = (control & 0x80) ? 1 + in.U16() : 1;
        std::string block;
        for (size_t r = 0; r < repeats && whole.size() + block.size() + piece.size() <= (size_t{3} << 20); ++r) block += piece;
        t.Response.AppendChunk(1, block.data(), static_cast<uint32_t>(block.size()), 0);
        whole += block;
    }

    CheckBody(t.Response, whole);
    CheckHead(t.Request.Header, name);
    CheckHead(t.Response.Header, name);
    CheckCategory(t);
    return 0;
}
