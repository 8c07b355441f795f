/*
 * Checks the helpers that read raw HTTP head text. GetHeaderValue finds one header's value,
 * PopHeaderLine takes lines off the front of a buffer, and SplitHeaderLine breaks a line at its
 * colon. SplitRequestLine and SplitStatusLine read the first word of the head, and
 * GetResponseMediaType pulls the bare media type from a transaction's response head. Each test
 * feeds a table of texts through one helper and compares every output. That includes what happens
 * to the output arguments when a call fails.
 */
#include "session/head_text.h"

#include <gtest/gtest.h>

using namespace velmora::session;
using namespace velmora::link;

namespace {

// The rows show that the name matches only at the start of a line, ignoring case and an optional
// trailing colon. The value is trimmed of blanks and tabs and lower-cased. A header line counts
// only when an LF ends it, so a head cut off mid-line gives an empty value.
TEST(HeadTextTest, GetHeaderValue) {
    struct Case {
        const char* head;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // case of name and value, with and without the colon, CR before LF
        {"HTTP/1.1 200 OK\r\nContent-Type: Application/JSON; charset=UTF-8\r\n\r\n", "content-type",
         "application/json; charset=utf-8"},
        {"HTTP/1.1 200 OK\r\nContent-Type: Application/JSON; charset=UTF-8\r\n\r\n", "Content-Type:",
         "application/json; charset=utf-8"},
        {"HTTP/1.1 200 OK\r\ncontent-type:text/html\r\n", "CONTENT-TYPE", "text/html"},
        {"HTTP/1.1 200 OK\nX-Y: \t v w \t\n", "x-y", "v w"},
        {"HTTP/1.1 200 OK\r\nX-Empty:\r\n\r\n", "x-empty", ""},
        // the last line counts only with its line break
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html", "content-type", ""},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r", "content-type", ""},
        // a name inside a longer header name or an earlier header's value does not match
        {"HTTP/1.1 200 OK\r\nX-Alt-Content-Type: evil/one\r\nContent-Type: text/plain\r\n\r\n", "content-type",
         "text/plain"},
        {"GET / HTTP/1.1\r\nCookie: a=content-type: evil/two\r\nContent-Type: text/css\r\n\r\n", "content-type",
         "text/css"},
        {"HTTP/1.1 200 OK\r\nX-Alt-Content-Type: evil/one\r\n\r\n", "content-type", ""},
        {"GET /content-type:/x HTTP/1.1\r\n\r\n", "content-type", ""},
        // at the head's start; the first of two wins
        {"Content-Type: a/b\r\n", "content-type", "a/b"},
        {"HTTP/1.1 200 OK\r\nContent-Type: first/one\r\nContent-Type: second/two\r\n\r\n", "content-type",
         "first/one"},
        // bytes of 0x80 and above pass unchanged
        {"HTTP/1.1 200 OK\r\nX-Name: \xC3\x84" "Bc\r\n\r\n", "x-name", "\xC3\x84" "bc"},
        {"", "content-type", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " in " << ::testing::PrintToString(std::string(c.head)));
        EXPECT_EQ(GetHeaderValue(c.head, c.name), c.expected);
    }
}

// In the first case the popped line is trimmed, the empty lines after it are dropped along with
// it, and a last line without a break is still returned. Only empty or all-blank text gives false,
// and it leaves both the line and the text empty.
TEST(HeadTextTest, PopHeaderLineTakesLinesInTurn) {
    struct Pop {
        bool result;
        const char* line;
        const char* rest;
    };
    struct Case {
        const char* text;
        std::vector<Pop> pops;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1 \r\n\r\n\r\n Host: a \r\nlast",
         {{true, "GET / HTTP/1.1", " Host: a \r\nlast"}, {true, "Host: a", "last"}, {true, "last", ""},
          {false, "", ""}}},
        {"a\nb\n", {{true, "a", "b\n"}, {true, "b", ""}, {false, "", ""}}},
        // CR LF is looked for first, so a bare LF before it stays in the line
        {"a\nb\r\nc", {{true, "a\nb", "c"}}},
        {"  \r\nx", {{true, "", "x"}}},
        {"\r\n", {{true, "", ""}}},
        {" \t ", {{false, "", ""}}},
        {"", {{false, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        // The same text is popped through both overloads, the std::string one and the
        // std::string_view one, to show they agree line by line.
        std::string text = c.text;
        std::string_view view = c.text;
        for (const Pop& pop : c.pops) {
            // Prefilled so the check proves that every pop, even a failing one, overwrites the
            // output line.
            std::string line = "stale";
            EXPECT_EQ(PopHeaderLine(text, line), pop.result);
            EXPECT_EQ(line, pop.line);
            EXPECT_EQ(text, pop.rest);
            std::string viewLine = "stale";
            EXPECT_EQ(PopHeaderLine(view, viewLine), pop.result);
            EXPECT_EQ(viewLine, pop.line);
            EXPECT_EQ(view, pop.rest);
        }
    }
}

// The line is split at its first colon and both halves are trimmed, so a pseudo-header such as
// :authority gets an empty name. With no colon, the call returns false and leaves name and value
// as they were, which the prefilled "old" values detect.
TEST(HeadTextTest, SplitHeaderLine) {
    struct Case {
        const char* line;
        bool result;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {" Host : example.com:8080 ", true, "Host", "example.com:8080"},
        {":authority: x", true, "", "authority: x"},
        {"X-Empty:", true, "X-Empty", ""},
        {"no colon here", false, "old name", "old value"},
        {"", false, "old name", "old value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string name = "old name", value = "old value";
        EXPECT_EQ(SplitHeaderLine(c.line, name, value), c.result);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

// SplitRequestLine returns the first word after leading blanks when a blank or line break follows
// it. SplitStatusLine returns that same word only when it contains a '/'. A lone word with nothing
// after it gives an empty result from both.
TEST(HeadTextTest, SplitRequestAndStatusLines) {
    struct Case {
        const char* text;
        const char* method;
        const char* version;
    };
    const Case cases[] = {
        {"  GET /index.html HTTP/1.1\r\nHost: a\r\n\r\n", "GET", ""},
        {"HTTP/1.1 200 OK", "HTTP/1.1", "HTTP/1.1"},
        {"\tHTTP/2 204\r\n", "HTTP/2", "HTTP/2"},
        {"200 OK", "200", ""},                   // no '/' in the first word
        {"HTTP/1.1", "", ""},                    // one word: no blank follows it
        {"GET\r\nHost: a\r\n", "GET", ""},       // a line break ends the word too
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(SplitRequestLine(c.text), c.method);
        EXPECT_EQ(SplitStatusLine(c.text), c.version);
    }
}

// Only the response head is read. The media type is trimmed, lower-cased and cut at ';', and a
// Content-Type in the request head is ignored. A null item or an empty response head gives an
// empty string.
TEST(HeadTextTest, GetResponseMediaTypeDropsParameters) {
    SessionItem t;
    EXPECT_EQ(GetResponseMediaType(&t), "");
    t.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type:  Text/HTML ; Charset=UTF-8\r\n\r\n";
    EXPECT_EQ(GetResponseMediaType(&t), "text/html");
    t.Request.Header = "POST / HTTP/1.1\r\nContent-Type: application/json\r\n\r\n";
    t.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n";
    EXPECT_EQ(GetResponseMediaType(&t), "image/png");
    EXPECT_EQ(GetResponseMediaType(nullptr), "");
}

}  // namespace
