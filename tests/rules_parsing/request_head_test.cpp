#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "rules/request_head.h"

using namespace velmora::platform;
using namespace velmora::rules;

namespace {

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    using velmora::platform::EqualsNoCase;
    using velmora::platform::StartsWithNoCase;
    EXPECT_TRUE(EqualsNoCase("Host: A-Z", "hOST: a-z"));
    EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));  // Latin-1 Ä and ä stay different
    EXPECT_FALSE(EqualsNoCase("[", "{"));        // 0x5B and 0x7B differ by the case bit only
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(StartsWithNoCase("HTTPS://x", "https://"));
    EXPECT_FALSE(StartsWithNoCase("http", "http://"));
    EXPECT_TRUE(StartsWithNoCase("anything", ""));
}

TEST(RequestHead, TrimTrailingSpace) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"abc \t\r\n\v\f", "abc"}, {"  a b  ", "  a b"}, {" \r\n", ""}, {"", ""}, {"x\xA0", "x\xA0"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.in);
        std::string& result = TrimTrailingSpace(c.in);
        EXPECT_EQ(&result, &c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(RequestHead, SplitByDelimiters) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(SplitByDelimiters(" ,", "a, b,,c "), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(SplitByDelimiters(" ", "   "), Pieces{});
    EXPECT_EQ(SplitByDelimiters(" ", ""), Pieces{});
    EXPECT_EQ(SplitByDelimiters("", "a b"), Pieces{"a b"});
    EXPECT_EQ(SplitByDelimiters(" ", "GET\t/a"), Pieces{"GET\t/a"});
}

TEST(RequestHead, SplitRequestHead) {
    const struct {
        const char* head;
        bool ok;
        const char *method, *path, *version;
    } cases[] = {
        {"GET /a b HTTP/1.1\r\nHost: x\r\n\r\n", true, "GET", "/a b", "HTTP/1.1"},
        {"GET /index.html HTTP/1.1\nHost: x\n\n", true, "GET", "/index.html", "HTTP/1.1"},
        {"  POST   /a  b   c HTTP/2 \t\r\n", true, "POST", "/a b c", "HTTP/2"},
        {"GET / HTTP/1.1\r\r\n", true, "GET", "/", "HTTP/1.1"},  // white space around the line goes
        {"GET /a\r\nHost: x\r\n", false, "", "", ""},
        {"GET\t/a HTTP/1.1\r\n", false, "", "", ""},  // tabs do not separate pieces
        {"GET / HTTP/1.1", false, "", "", ""},        // no line end
        {"\nGET / HTTP/1.1\r\n", false, "", "", ""},  // LF as the first byte
        {"\r\nGET / HTTP/1.1\r\n", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        std::string method = "m", path = "p", version = "v";
        EXPECT_EQ(SplitRequestHead(c.head, method, path, version), c.ok);
        if (c.ok) {
            EXPECT_EQ(method, c.method);
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(version, c.version);
        } else {
            EXPECT_EQ(method + path + version, "mpv");
        }
    }
}

TEST(RequestHead, FindLowerAscii) {
    const struct {
        std::string text, pattern;
        size_t start, end;
        std::ptrdiff_t found;
        bool allAscii;
    } cases[] = {
        {"ab\nHoSt: x", "\nhost:", 0, 100, 2, true},
        {"ab\nHoSt: x", "\nhost:", 3, 100, -1, true},       // the start lies past the match
        {"ab\nHoSt: x", "\nhost:", 0, 7, -1, true},         // the end cuts the match
        {"ab\nHoSt: x", "\nhost:", 0, 8, 2, true},          // ... and exactly fits it
        {"\xC3\xA9\nhost:", "\nhost:", 0, 100, 2, false},   // a compared high byte clears the flag
        {"\nhost:\xC3\xA9", "\nhost:", 0, 100, 0, true},    // bytes after the match are not compared
        {"\xE9", "\xE9", 0, 1, -1, false},                  // a high byte never matches, even exactly
        {"abc", "", 1, 3, 1, true},
        {"abc", "a", 2, 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.pattern);
        bool allAscii = !c.allAscii;
        EXPECT_EQ(FindLowerAscii(c.text, c.pattern, c.start, c.end, allAscii), c.found);
        EXPECT_EQ(allAscii, c.allAscii);
    }
}

TEST(RequestHead, FindHostHeader) {
    const struct {
        const char* head;
        const char* host;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: example.com\r\n\r\n", "example.com"},
        {"GET / HTTP/1.1\r\nHOST:     a.b:8080\r\n", "a.b:8080"},
        {"GET / HTTP/1.1\nhost:x\n", "x"},
        {"GET / HTTP/1.1\r\nHost:\ta\r\n", "\ta"},  // only spaces are skipped
        {"GET / HTTP/1.1\r\nHost: a\r\r\n", "a\r"},  // one CR goes
        {"GET / HTTP/1.1\r\nX-Host: a\r\nHost: b\r\n", "b"},
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n", "a"},
        {"GET / HTTP/1.1\r\nX-Name: M\xC3\xBCller\r\nHost: a.b\r\n", "a.b"},  // high bytes before Host
        {"GET /\xC3\xBC HTTP/1.1\r\nHost: a.b\r\nX: \xC3\xBC\r\n", "a.b"},
        {"GET / HTTP/1.1\r\nHost: b\xC3\xBC" "cher.de\r\n", ""},  // high byte in the value itself
        {"GET / HTTP/1.1\r\nHost: a.b", ""},                         // a Host line without a line end
        {"GET / HTTP/1.1\r\nHost:   ", ""},
        {"Host: a.b\r\nAccept: */*\r\n", ""},  // not on the first line
        {"GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", ""},
        {"GET / HTTP/1.1\r\nHost : a\r\n", ""},
        {"GET / HTTP/1.1\r\n\nHost: a\n", "a"},  // an empty line before it
        {"GET / HTTP/1.1\r\nHost", ""},         // the name cut short by the end
        {"GET / HTTP/1.1\r\nHost:\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(FindHostHeader(c.head), c.host);
    }
}

TEST(RequestHead, BuildRequestUrl) {
    const struct {
        const char* head;
        bool secure;
        const char* url;
    } cases[] = {
        {"GET /x?y=1 HTTP/1.1\r\nHost: a.b\r\n\r\n", false, "http://a.b/x?y=1"},
        {"GET /x HTTP/1.1\r\nHost: a.b:8443\r\n\r\n", true, "https://a.b:8443/x"},
        {"GET /a b HTTP/1.1\r\nHost: a.b\r\n", false, "http://a.b/a b"},
        // Runs of blanks between the pieces count as one; white space around the line goes.
        {"\tGET  /a   b  HTTP/1.1 \r\nHost: a.b\r\n", false, "http://a.b/a b"},
        {"GET /a  b c   d HTTP/1.1\r\nHost: a.b\r\n", false, "http://a.b/a b c d"},
        // Blanks alone between two pieces are no path; a tab does not separate pieces.
        {"GET    HTTP/1.1\r\nHost: a.b\r\n", false, ""},
        {"GET\t/x HTTP/1.1\r\nHost: a.b\r\n", false, ""},
        // An absolute URL in the request line stays, whatever the Host header and the flag say.
        {"GET http://other/p HTTP/1.1\r\nHost: a.b\r\n", true, "http://other/p"},
        {"GET https://other/p HTTP/1.1\r\nHost: a.b\r\n", false, "https://other/p"},
        {"GET HTTPS://Other/p HTTP/1.1\r\nHost: a.b\r\n", false, "HTTPS://Other/p"},
        {"GET Http://Other/p HTTP/1.1\r\n", true, "Http://Other/p"},
        // A target in another form gets the scheme in front.
        {"CONNECT a.b:443 HTTP/1.1\r\nHost: a.b:443\r\n", true, "https://a.b:443"},
        {"OPTIONS * HTTP/1.1\r\nHost: a.b\r\n", false, "http://*"},
        // Without a usable host the URL is the scheme followed by the path.
        {"GET /x HTTP/1.1\r\nAccept: */*\r\n", false, "http:///x"},
        {"GET /x HTTP/1.1\r\nHost: a.b", true, "https:///x"},
        {"GET /x HTTP/1.1\r\nHost: \xC3\xA4.de\r\n", false, "http:///x"},
        // A high byte before the Host line no longer hides the host.
        {"GET /x HTTP/1.1\r\nUser-Agent: caf\xC3\xA9\r\nHost: a.b\r\n", false, "http://a.b/x"},
        // An unsplittable head gives nothing.
        {"GET /x\r\nHost: a.b\r\n", false, ""},
        {"GET /x HTTP/1.1", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(BuildRequestUrl(c.head, c.secure), c.url);
    }
    // The buffer of a longer URL is reused for a shorter one.
    std::string url = "https://left.over/from/a/longer/url";
    BuildRequestUrlInto("GET /x HTTP/1.1\r\nHost: a\r\n", false, url);
    EXPECT_EQ(url, "http://a/x");
    BuildRequestUrlInto("GET /x\r\n", false, url);
    EXPECT_EQ(url, "");
}

TEST(RequestHead, RequestMethodIs) {
    const struct {
        const char* head;
        const char* method;
        bool is;
    } cases[] = {
        {"GET /x HTTP/1.1\r\n", "get", true},
        {" \tpost   /x  y  HTTP/1.1 \r\n", "POST", true},
        {"GETS /x HTTP/1.1\r\n", "GET", false},
        {"GET /x HTTP/1.1\r\n", "GETS", false},
        {"GET /x\r\n", "GET", false},  // two pieces: the line does not split
        {"GET /x HTTP/1.1", "GET", false},  // no line end
        {"\nGET /x HTTP/1.1\n", "GET", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(RequestMethodIs(c.head, c.method), c.is);
    }
}

}  // namespace
