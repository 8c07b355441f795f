#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/url_split.h"

using namespace velmora::platform;


namespace velmora::platform {
void PrintTo(const UrlParts& p, std::ostream* os) {
    *os << "{scheme=" << p.scheme << " user=" << p.user << " password=" << p.password
        << " host=" << p.host << " port=" << p.port << " path=" << p.path << " extra=" << p.extra << "}";
}
}  // namespace velmora::platform

namespace {

struct SplitCase {
    const char* url;
    UrlPartLimits limits;
    std::optional<UrlParts> expected;  // nothing: the split fails
};

UrlParts Parts(const char* scheme, const char* user, const char* password, const char* host, uint16_t port,
               const char* path, const char* extra) {
    return UrlParts{scheme, user, password, host, port, path, extra};
}

constexpr UrlPartLimits kNone{};

TEST(UrlSplit, Table) {
    const SplitCase cases[] = {
        // Ports: explicit, default by scheme (ignoring case), unknown scheme.
        {"http://example.com:8080/a/b?x=1#f", kNone, Parts("http", "", "", "example.com", 8080, "/a/b", "?x=1#f")},
        {"http://example.com/", kNone, Parts("http", "", "", "example.com", 80, "/", "")},
        {"https://example.com/p", kNone, Parts("https", "", "", "example.com", 443, "/p", "")},
        {"https://example.com:80/", kNone, Parts("https", "", "", "example.com", 80, "/", "")},
        {"HTTPS://Example.COM/Up", kNone, Parts("HTTPS", "", "", "Example.COM", 443, "/Up", "")},
        {"Ws://h/chat", kNone, Parts("Ws", "", "", "h", 80, "/chat", "")},
        {"WSS://h/chat", kNone, Parts("WSS", "", "", "h", 443, "/chat", "")},
        {"ftp://h/file", kNone, Parts("ftp", "", "", "h", 0, "/file", "")},
        {"git+ssh://h/r", kNone, Parts("git+ssh", "", "", "h", 0, "/r", "")},
        {"http://h:/x", kNone, Parts("http", "", "", "h", 80, "/x", "")},
        {"http://h:0/", kNone, Parts("http", "", "", "h", 0, "/", "")},
        {"http://h:65535", kNone, Parts("http", "", "", "h", 65535, "", "")},
        // No path; query and fragment in either order; a fragment alone.
        {"http://h", kNone, Parts("http", "", "", "h", 80, "", "")},
        {"http://h?q=1", kNone, Parts("http", "", "", "h", 80, "", "?q=1")},
        {"http://h#frag", kNone, Parts("http", "", "", "h", 80, "", "#frag")},
        {"http://h/p#f?x", kNone, Parts("http", "", "", "h", 80, "/p", "#f?x")},
        {"http://h:81/p?a/b#c", kNone, Parts("http", "", "", "h", 81, "/p", "?a/b#c")},
        // User information: the password runs from the first ':', the host from the last '@'.
        {"ftp://user:pa:ss@h:21/x", kNone, Parts("ftp", "user", "pa:ss", "h", 21, "/x", "")},
        {"http://user@h/", kNone, Parts("http", "user", "", "h", 80, "/", "")},
        {"http://:secret@h/", kNone, Parts("http", "", "secret", "h", 80, "/", "")},
        {"http://a@b@h/", kNone, Parts("http", "a@b", "", "h", 80, "/", "")},
        // IPv6 literals keep their brackets.
        {"http://[::1]:8443/x", kNone, Parts("http", "", "", "[::1]", 8443, "/x", "")},
        {"https://u@[2001:db8::1]/", kNone, Parts("https", "u", "", "[2001:db8::1]", 443, "/", "")},
        // Nothing is unescaped.
        {"http://h/%41%20b?q=%2F#%23", kNone, Parts("http", "", "", "h", 80, "/%41%20b", "?q=%2F#%23")},
        // Bad ports.
        {"http://h:80a/", kNone, std::nullopt},
        {"http://h:65536/", kNone, std::nullopt},
        {"http://h:99999999999999999999/", kNone, std::nullopt},
        {"http://h:-1/", kNone, std::nullopt},
        {"http://[::1]x/", kNone, std::nullopt},
        // No scheme, or not followed by "//".
        {"example.com/path", kNone, std::nullopt},
        {"example.com/?u=http://x/", kNone, std::nullopt},
        {"://h/", kNone, std::nullopt},
        {"1http://h/", kNone, std::nullopt},
        {"ht tp://h/", kNone, std::nullopt},
        {"http:/h/", kNone, std::nullopt},
        {"mailto:a@b", kNone, std::nullopt},
        {"", kNone, std::nullopt},
        // Empty hosts and broken IPv6 literals.
        {"http://", kNone, std::nullopt},
        {"http:///x", kNone, std::nullopt},
        {"http://user@/x", kNone, std::nullopt},
        {"http://:80/", kNone, std::nullopt},
        {"http://?q", kNone, std::nullopt},
        {"http://[]/", kNone, std::nullopt},
        {"http://[::1/", kNone, std::nullopt},
        // Limits: a part as long as its limit fits, one byte more fails.
        {"http://abc/", {.scheme = 4, .host = 3}, Parts("http", "", "", "abc", 80, "/", "")},
        {"https://abc/", {.scheme = 4}, std::nullopt},
        {"http://abcd/", {.host = 3}, std::nullopt},
        {"http://h/abc?de", {.path = 4, .extra = 3}, Parts("http", "", "", "h", 80, "/abc", "?de")},
        {"http://h/abcd", {.path = 4}, std::nullopt},
        {"http://h/?abc", {.extra = 3}, std::nullopt},
        {"http://usr:pwd@h/", {.user = 3, .password = 3}, Parts("http", "usr", "pwd", "h", 80, "/", "")},
        {"http://user@h/", {.user = 3}, std::nullopt},
        {"http://u:pass@h/", {.password = 3}, std::nullopt},
        {"http://[::1]/", {.host = 4}, std::nullopt},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SplitUrl(c.url, c.limits), c.expected);
    }
}

TEST(UrlSplit, MainWindowLimitsAcceptLongParts) {
    const UrlPartLimits mainWindow{.scheme = 100, .host = 24576, .path = 24576, .extra = 24576};
    const std::string longPath = "/" + std::string(24575, 'p');
    const auto parts = SplitUrl("https://h" + longPath + "?q", mainWindow);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->path, longPath);
    EXPECT_FALSE(SplitUrl("https://h" + longPath + "p", mainWindow).has_value());
}

}  // namespace
