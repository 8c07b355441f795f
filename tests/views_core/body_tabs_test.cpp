// The body tabs of the request and response views: the pretty-printing of
// JSON and XML bodies, and what the content, "Raw", HTML and tree tabs are
// given for a session's side and the tab keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/body_text.h"
#include "session/http_transaction.h"
#include "views/core/body_tabs.h"

using namespace velmora::ui;
using velmora::session::GetContentHexDump;
using velmora::session::HttpTransaction;
using velmora::session::kFormattedViewerNote;
using velmora::session::kTextViewerLimit;
using velmora::session::kTextViewerNote;
using velmora::session::LexerKind;
using velmora::session::MessagePart;
namespace tab = http_view_tab;
using Action = TextTabFill::Action;

namespace {

// Builds `depth` opening characters followed by as many closing ones, e.g. Nested('[', ']', 3)
// gives "[[[]]]". The 5000-deep array below must come back unformatted.
std::string Nested(char open, char close, size_t depth) { return std::string(depth, open) + std::string(depth, close); }

// NestedXml(2) gives "<a><a></a></a>". The 1000-deep case below must be left as it is.
std::string NestedXml(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "<a>";
    for (size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// Each case passes its text and lexer kind to FormatForDisplay. Only complete, valid JSON under
// LexerKind::Json and XML with an element under LexerKind::Xml are reindented. JSON gets
// three-space indents and XML four, each ending in a newline. Broken, too deep or NUL-bearing
// input, input with no element, and any other kind all come back byte for byte.
TEST(FormatForDisplay, PrettyPrintsCompleteJsonAndXmlAndLeavesEverythingElseAsItIs) {
    struct Case {
        const char* name;
        std::string text;
        LexerKind kind;
        std::string expected;  // empty: the text unchanged
    };
    const Case cases[] = {
        {"object", R"({"a":1,"b":[true,null]})", LexerKind::Json, "{\n   \"a\" : 1,\n   \"b\" : [ true, null ]\n}\n"},
        {"array of objects", R"([{"k":"v"}])", LexerKind::Json, "[\n   {\n      \"k\" : \"v\"\n   }\n]\n"},
        {"number", "42", LexerKind::Json, "42\n"},
        {"string", "\"x\"", LexerKind::Json, "\"x\"\n"},
        {"non-ASCII text kept", "{\"k\":\"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC \xF0\x9F\x98\x80\"}", LexerKind::Json,
         "{\n   \"k\" : \"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC \xF0\x9F\x98\x80\"\n}\n"},
        {"invalid JSON", R"({"a":)", LexerKind::Json, ""},
        {"invalid UTF-8", "{\"a\":\"\xFF\xFE\"}", LexerKind::Json, ""},
        {"nesting past the reader's limit", Nested('[', ']', 5000), LexerKind::Json, ""},
        {"XML element", "<a><b>x</b><c/></a>", LexerKind::Xml, "<a>\n    <b>x</b>\n    <c/>\n</a>\n"},
        {"XML declaration only", "<?xml version=\"1.0\"?>", LexerKind::Xml, ""},
        {"XML comments only", "<!-- one --><!-- two -->", LexerKind::Xml, ""},
        {"XML parse error", "<a><b></a>", LexerKind::Xml, ""},
        {"XML nested past the depth limit", NestedXml(1000), LexerKind::Xml, ""},
        {"XML with a NUL byte", std::string("<a>x</a>\0<b/>", 13), LexerKind::Xml, ""},
        {"JSON text of another kind", R"({"a":1})", LexerKind::JavaScript, ""},
        {"XML text of another kind", "<a><b/></a>", LexerKind::Html, ""},
        {"no kind", R"({"a":1})", LexerKind::None, ""},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case name, so the failing row of the table can be found.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatForDisplay(c.text, c.kind), c.expected.empty() ? c.text : c.expected);
    }
}

// Response heads that end in the blank line, so the body follows them directly, as the raw tab
// test checks by plain concatenation.
constexpr std::string_view kJsonHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
constexpr std::string_view kBinaryHead = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
constexpr std::string_view kHtmlHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
// Built with an explicit length of 8 so that the NUL byte and the 0x7F after it stay in the
// string; the const char* constructor would stop at the NUL.
const std::string kBinary("\x01\x02\x03PNG\x00\x7F", 8);

// A response with `body` in one block; `expected` more bytes make it incomplete.
struct Session {
    // Fixes the id at 7 and gives a JSON POST request head. The body goes in as one response
    // chunk. Both declared sizes become the bytes received plus `expected`. Example: body
    // "{\"a\":" (5 bytes) with expected 2 declares 7, so the body counts as still arriving until 2
    // more bytes are appended.
    Session(std::string_view head, std::string_view body, uint32_t expected = 0) {
        t.Id = 7;
        t.Request.Header = "POST /x HTTP/1.1\r\nContent-Type: application/json\r\n\r\n";
        t.Response.Header = head;
        Append(body);
        t.Response.ContentSizeRaw = t.Response.ContentSizeUnzip = t.Response.ContentBytes + expected;
    }
    // An empty body adds no chunk. Calls after construction add bytes without touching the
    // declared sizes, which is how the tests complete a short body.
    void Append(std::string_view body) {
        if (!body.empty()) t.Response.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
    }
    HttpTransaction t;
};

// The expected dump of kBinary, made by GetContentHexDump itself on a standalone part. The tabs
// are compared against the library's own dump in hex (true) or line (false) layout.
std::string BinaryDump(bool withHex) {
    MessagePart part;
    part.AppendChunk(1, kBinary.data(), static_cast<uint32_t>(kBinary.size()), 0);
    return GetContentHexDump(part, withHex);
}

// PaddedJson is valid JSON followed by 1.5 × kTextViewerLimit blanks, so it is longer than the
// limit. CutText is how such a body is expected to show: its first kTextViewerLimit bytes, then
// kTextViewerNote.
std::string PaddedJson() { return "{\"a\":1}" + std::string(3 * kTextViewerLimit / 2, ' '); }
std::string CutText(const std::string& body) { return body.substr(0, kTextViewerLimit) + std::string(kTextViewerNote); }

// Each row gets a fresh session and cache, expects one Set with the listed text, lexer, wrap and
// hex-toggle state, then Keep for an identical second call. Incomplete JSON shows as received. An
// over-limit body is cut and never formatted. Binary bodies show the dump without wrapping and
// with the hex toggle visible.
TEST(BodyTabs, TheContentTabShowsTextFormattedOnlyWhenCompleteAndBinaryAsADump) {
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        uint32_t missing;
        bool hexView;
        std::string text;
        LexerKind kind;
        bool noWrap;
        bool hideHexToggle;
    };
    const Case cases[] = {
        {"complete JSON", std::string(kJsonHead), R"({"a":1})", 0, true, "{\n   \"a\" : 1\n}\n", LexerKind::Json,
         false, true},
        {"JSON still arriving", std::string(kJsonHead), R"({"a":1})", 10, true, R"({"a":1})", LexerKind::Json, false,
         true},
        {"cut at 2 MiB, never parsed", std::string(kJsonHead), PaddedJson(), 0, true, CutText(PaddedJson()),
         LexerKind::Json, false, true},
        {"binary as hex", std::string(kBinaryHead), kBinary, 0, true, BinaryDump(true), LexerKind::None,
         true, false},
        {"binary as lines", std::string(kBinaryHead), kBinary, 0, false, BinaryDump(false),
         LexerKind::None, true, false},
        {"HTML kept as it is", std::string(kHtmlHead), "<p>x</p>", 0, true, "<p>x</p>", LexerKind::Html, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.head, c.body, c.missing);
        // A fresh cache per case, so a key stored by one row cannot turn the next row's first fill
        // into Keep.
        TabCache cache(ViewSide::Response);
        const TextTabFill fill = FillContentTab(&s.t, ViewSide::Response, c.hexView, cache);
        ASSERT_EQ(fill.action, Action::Set);
        EXPECT_EQ(fill.text, c.text);
        EXPECT_EQ(fill.kind, c.kind);
        EXPECT_EQ(fill.noWrap, c.noWrap);
        EXPECT_EQ(fill.hideHexToggle, c.hideHexToggle);
        // The key is stored: the same pass again keeps the text.
        EXPECT_EQ(FillContentTab(&s.t, ViewSide::Response, c.hexView, cache).action, Action::Keep);
    }
}

TEST(BodyTabs, TheContentTabRefillsForAnotherHexOptionMoreBodyAndEveryPassOfAnSseResponse) {
    Session s(kBinaryHead, kBinary);
    TabCache cache(ViewSide::Response);
    ASSERT_EQ(FillContentTab(&s.t, ViewSide::Response, true, cache).action, Action::Set);
    // The same session and cache, with only hexView flipped to false: a Set here shows the option
    // is part of the stored key.
    const TextTabFill lines = FillContentTab(&s.t, ViewSide::Response, false, cache);
    ASSERT_EQ(lines.action, Action::Set) << "the option is part of the key";
    EXPECT_EQ(lines.text, GetContentHexDump(s.t.Response, false));
    EXPECT_EQ(FillContentTab(&s.t, ViewSide::Response, false, cache).action, Action::Keep);

    // A body that completes later is filled again, now formatted.
    Session growing(kJsonHead, "{\"a\":", 2);
    TabCache growingCache(ViewSide::Response);
    // 5 of the 7 declared bytes have arrived, so the text is shown as received, not formatted.
    ASSERT_EQ(FillContentTab(&growing.t, ViewSide::Response, true, growingCache).text, "{\"a\":");
    growing.Append("1}");
    // After "1}" all 7 bytes are there; the changed body gives a new key, so the same cache sets
    // the formatted text.
    EXPECT_EQ(FillContentTab(&growing.t, ViewSide::Response, true, growingCache).text, "{\n   \"a\" : 1\n}\n");

    // The request side of the same session keys its own body.
    Session sse("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n", "data: 1\n\n");
    // Marks the session as an event stream. The request gets its own "{}" body, so the request
    // side has something to key.
    sse.t.IsSse = 1;
    sse.t.Request.AppendChunk(1, "{}", 2, 0);
    TabCache responseCache(ViewSide::Response);
    TabCache requestCache(ViewSide::Request);
    // Two identical passes. The response side is Set both times; the request side of the same
    // session is Set, then Keep, so the SSE rule applies only to the response.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const TextTabFill fill = FillContentTab(&sse.t, ViewSide::Response, true, responseCache);
        EXPECT_EQ(fill.action, Action::Set) << "an SSE response is filled on every pass";
        EXPECT_EQ(fill.text, "data: 1\n\n");
        const TextTabFill request = FillContentTab(&sse.t, ViewSide::Request, true, requestCache);
        EXPECT_EQ(request.action, pass == 0 ? Action::Set : Action::Keep);
    }
    // No key was ever stored for the SSE response.
    EXPECT_TRUE(responseCache.Empty());
}

// A WebSocket session sets an empty, unwrapped content tab with no lexer and no hex toggle, then
// keeps it. Raw and both trees clear, and no image is decoded. A null transaction clears every
// tab.
TEST(BodyTabs, AWebSocketSessionShowsEmptyTabsAndNoSessionClears) {
    Session ws("HTTP/1.1 101 Switching Protocols\r\nContent-Type: application/json\r\n\r\n", R"({"a":1})");
    ws.t.IsWebsocket = 1;
    TabCache cache(ViewSide::Response);
    const TextTabFill content = FillContentTab(&ws.t, ViewSide::Response, true, cache);
    ASSERT_EQ(content.action, Action::Set);
    EXPECT_EQ(content.text, "");
    EXPECT_EQ(content.kind, LexerKind::None);
    EXPECT_TRUE(content.noWrap);
    EXPECT_TRUE(content.hideHexToggle);
    EXPECT_EQ(FillContentTab(&ws.t, ViewSide::Response, true, cache).action, Action::Keep);
    EXPECT_EQ(FillRawTab(&ws.t, ViewSide::Response, true).action, Action::Clear);
    for (int tree : {tab::kXml, tab::kJson})
        EXPECT_EQ(FillTreeTab(tree, &ws.t, ViewSide::Response, cache).action, TreeTabFill::Action::Clear);
    EXPECT_FALSE(ShouldDecodeImage(&ws.t));

    // The cache already holds the WebSocket key, yet a null session still clears rather than
    // keeps.
    EXPECT_EQ(FillContentTab(nullptr, ViewSide::Response, true, cache).action, Action::Clear);
    EXPECT_EQ(FillRawTab(nullptr, ViewSide::Response, true).action, Action::Clear);
    EXPECT_EQ(FillHtmlTab(nullptr, ViewSide::Response, cache).action, HtmlTabFill::Action::Clear);
    EXPECT_EQ(FillTreeTab(tab::kJson, nullptr, ViewSide::Response, cache).action, TreeTabFill::Action::Clear);
    EXPECT_FALSE(ShouldDecodeImage(nullptr));
}

// The raw tab takes no cache, so it is Set on every pass. Its text is the head followed directly
// by the body text, never reformatted and never given a lexer. Over-limit text is cut as in the
// content tab. Binary bodies give the dump, unwrapped and with the hex toggle shown; text bodies
// wrap and hide the toggle.
TEST(BodyTabs, RawIsTheHeadFollowedDirectlyByTheBodyOnEveryPass) {
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        uint32_t missing;
        bool hexView;
        std::string bodyText;
        bool binary;
    };
    // Longer than kTextViewerLimit, since its expected text is CutText(big), the first
    // kTextViewerLimit bytes plus the note.
    const std::string big(3 * 1024 * 1024, 'x');
    const Case cases[] = {
        {"JSON, not formatted", std::string(kJsonHead), R"({"a":1})", 0, true, R"({"a":1})", false},
        {"incomplete", std::string(kJsonHead), R"({"a")", 5, true, R"({"a")", false},
        {"3 MiB text", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", big, 0, true, CutText(big), false},
        {"binary as hex", std::string(kBinaryHead), kBinary, 0, true, BinaryDump(true), true},
        {"binary as lines", std::string(kBinaryHead), kBinary, 0, false, BinaryDump(false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.head, c.body, c.missing);
        for (int pass = 0; pass < 2; ++pass) {
            const TextTabFill fill = FillRawTab(&s.t, ViewSide::Response, c.hexView);
            ASSERT_EQ(fill.action, Action::Set);
            EXPECT_EQ(fill.text, c.head + c.bodyText);
            EXPECT_EQ(fill.kind, LexerKind::None);
            EXPECT_EQ(fill.noWrap, c.binary);
            EXPECT_EQ(fill.hideHexToggle, !c.binary);
        }
    }
    // The response body is empty and the request gets "{}". The request side's raw text is the
    // request head plus those two bytes.
    Session request(kJsonHead, "");
    request.t.Request.AppendChunk(1, "{}", 2, 0);
    EXPECT_EQ(FillRawTab(&request.t, ViewSide::Request, true).text, request.t.Request.Header + "{}");
}

TEST(BodyTabs, TheHtmlTabShowsCompleteTextTheNoteForACutBodyAndNothingForBinaryOrIncompleteBodies) {
    using Html = HtmlTabFill::Action;
    // Cut as the content tab would be, but the HTML tab shows kFormattedViewerNote alone instead
    // of a partial page.
    const std::string big(3 * 1024 * 1024, 'h');
    struct Case {
        const char* name;
        std::string body;
        uint32_t missing;
        Html action;
        std::string html;
    };
    const Case cases[] = {
        {"complete", "<p>hi</p>", 0, Html::Set, "<p>hi</p>"},
        {"cut", big, 0, Html::Set, std::string(kFormattedViewerNote)},
        {"binary", kBinary, 0, Html::Clear, ""},
        {"incomplete", "<p>h", 5, Html::Clear, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(kHtmlHead, c.body, c.missing);
        TabCache cache(ViewSide::Response);
        const HtmlTabFill fill = FillHtmlTab(&s.t, ViewSide::Response, cache);
        EXPECT_EQ(fill.action, c.action);
        EXPECT_EQ(fill.html, c.html);
        // Even a Clear result stores its key, so an unchanged binary or incomplete body is not
        // looked at again.
        EXPECT_EQ(FillHtmlTab(&s.t, ViewSide::Response, cache).action, Html::Keep) << "key stored";
    }

    // A body that completes later changes the key and shows on the next pass.
    Session later(kHtmlHead, "<p>h", 4);
    // "<p>h" is 4 bytes with 4 more expected, so 8 are declared. Appending "i</p>" brings 9, at
    // least the declared size, so the body is complete, its key changes, and the page is set.
    TabCache cache(ViewSide::Response);
    ASSERT_EQ(FillHtmlTab(&later.t, ViewSide::Response, cache).action, Html::Clear);
    later.Append("i</p>");
    const HtmlTabFill complete = FillHtmlTab(&later.t, ViewSide::Response, cache);
    EXPECT_EQ(complete.action, Html::Set);
    EXPECT_EQ(complete.html, "<p>hi</p>");
}

// Trees report Load rather than text, with an incomplete flag. An unchanged body keeps its tree.
// The XML tree keys itself apart in the same cache, and body growth reloads the JSON tree with the
// flag cleared. ShouldDecodeImage is true for this ordinary session, unlike the WebSocket and null
// cases.
TEST(BodyTabs, TheTreesLoadOnceForAnUnchangedBodyAndTellWhetherItIsComplete) {
    // 5 of 7 declared bytes.
    Session s(kJsonHead, "{\"a\":", 2);
    TabCache cache(ViewSide::Response);
    const TreeTabFill first = FillTreeTab(tab::kJson, &s.t, ViewSide::Response, cache);
    EXPECT_EQ(first.action, TreeTabFill::Action::Load);
    EXPECT_TRUE(first.incomplete);
    EXPECT_EQ(FillTreeTab(tab::kJson, &s.t, ViewSide::Response, cache).action, TreeTabFill::Action::Keep);
    EXPECT_EQ(FillTreeTab(tab::kXml, &s.t, ViewSide::Response, cache).action, TreeTabFill::Action::Load)
        << "each tree keys itself";
    // Now 7 of 7, so the next load is complete.
    s.Append("1}");
    const TreeTabFill grown = FillTreeTab(tab::kJson, &s.t, ViewSide::Response, cache);
    EXPECT_EQ(grown.action, TreeTabFill::Action::Load);
    EXPECT_FALSE(grown.incomplete);
    EXPECT_TRUE(ShouldDecodeImage(&s.t));
}

}  // namespace
