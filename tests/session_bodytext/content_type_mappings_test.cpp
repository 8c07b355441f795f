/*
 * Checks the two lookups: MimeTypeFromExtension turns a file extension into a MIME type, and
 * LexerKindFromHeaders picks a lexer kind from a head's Content-Type header. Each test is a table
 * of inputs run in a loop under a trace of the input. The tables show that both lookups compare
 * whole values without regard to case. Anything else falls back to a fixed answer: text/text for
 * the first and LexerKind::None for the second.
 */
#include "session/content_type_mappings.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora::session;

namespace {

// Only an exact extension, with no leading dot and no blanks, matches. Near misses such as jpeg,
// htm, pngx and x.png, and the empty string, all fall back to text/text.
TEST(ContentTypeMappingsTest, MimeTypeFromExtension) {
    const struct {
        const char* extension;
        const char* expected;
    } cases[] = {
        // Every row of the table.
        {"jpg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"xml", "application/xml"},
        {"html", "text/html"},
        {"js", "application/javascript"},
        {"css", "text/css"},
        {"pdf", "application/pdf"},
        {"exe", "application/octet-stream"},
        {"msi", "application/octet-stream"},
        // Upper and mixed case.
        {"JPG", "image/jpeg"},
        {"MSI", "application/octet-stream"},
        {"Html", "text/html"},
        {"jS", "application/javascript"},
        // Near misses and extensions the table does not know.
        {"jpeg", "text/text"},
        {"htm", "text/text"},
        {"txt", "text/text"},
        {"json", "text/text"},
        {"svg", "text/text"},
        {".jpg", "text/text"},
        {"jpg ", "text/text"},
        {"jp", "text/text"},
        {"pngx", "text/text"},
        {"x.png", "text/text"},
        {"", "text/text"},
    };
    // Traces the extension quoted, so rows that differ only by a trailing blank or by being empty
    // can be told apart in a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.extension)));
        EXPECT_EQ(MimeTypeFromExtension(c.extension), c.expected);
    }
}

// The rows show that case and parameters after ';' are ignored. application/x-json-stream maps to
// Json, and both +xml types map to Xml. Near names such as text/htm, application/jsonp, text/xhtml
// and application/problem+json give None.
TEST(ContentTypeMappingsTest, LexerKindFromHeaders) {
    const struct {
        const char* contentType;  // null: the head has no Content-Type
        LexerKind expected;
    } cases[] = {
        {"text/html", LexerKind::Html},
        {"text/html; charset=UTF-8", LexerKind::Html},
        {"TEXT/HTML", LexerKind::Html},
        {"text/css", LexerKind::Css},
        {"application/javascript", LexerKind::JavaScript},
        {"text/javascript;charset=utf-8", LexerKind::JavaScript},
        {"application/x-javascript", LexerKind::JavaScript},
        {"application/json", LexerKind::Json},
        {"application/json; charset=utf-8", LexerKind::Json},
        {"application/x-json-stream", LexerKind::Json},
        {"application/xml", LexerKind::Xml},
        {"text/xml; charset=iso-8859-1", LexerKind::Xml},
        {"application/rss+xml", LexerKind::Xml},
        {"image/svg+xml", LexerKind::Xml},
        // The extension is compared whole: near misses give none.
        {"text/htm", LexerKind::None},
        {"application/jsonp", LexerKind::None},
        {"text/xhtml", LexerKind::None},
        {"application/problem+json", LexerKind::None},
        {"text/plain", LexerKind::None},
        {"image/png", LexerKind::None},
        {"application/x-unknown-type", LexerKind::None},
        {"", LexerKind::None},
        {nullptr, LexerKind::None},
    };
    // Each row builds a full response head with other headers around the Content-Type line, or
    // with no such line for a null entry. This tests the lookup inside a realistic head rather
    // than on the bare value.
    for (const auto& c : cases) {
        std::string head = "HTTP/1.1 200 OK\r\nServer: test\r\n";
        if (c.contentType) head += std::string("Content-Type: ") + c.contentType + "\r\n";
        head += "Content-Length: 0\r\n\r\n";
        SCOPED_TRACE(head);
        EXPECT_EQ(LexerKindFromHeaders(head), c.expected);
    }
}

TEST(ContentTypeMappingsTest, LexerKindReadsOnlyTheContentTypeHeader) {
    // A Content-Type named elsewhere in the head does not count.
    EXPECT_EQ(LexerKindFromHeaders("HTTP/1.1 200 OK\r\nX-Content-Type: text/html\r\n"
                                   "X-Note: content-type: text/css\r\n\r\n"),
              LexerKind::None);
    // An empty head has no header to read and gives None.
    EXPECT_EQ(LexerKindFromHeaders(""), LexerKind::None);
}

}  // namespace
