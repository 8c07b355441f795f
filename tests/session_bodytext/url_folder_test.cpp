/*
 * Checks that GetUrlOrigin and GetUrlFolder reduce the URL held by a SessionItem to its origin and
 * folder, using a table of URLs with their expected results, and that a null item gives an empty
 * string from both.
 */
#include "formats/url_folder.h"

#include <gtest/gtest.h>

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

TEST(UrlFolderTest, OriginAndFolder) {
    struct Case {
        std::string url;
        std::string origin;
        std::string folder;
    };
    // A 5,001-byte path; the case that uses it expects the folder to fall back to the bare origin
    // rather than to a shortened path.
    const std::string longPath = "/" + std::string(5000, 'p');
    // A 101-character scheme; the case that uses it expects both functions to return the input
    // unchanged, as for text that is not a URL.
    const std::string longScheme = std::string(101, 's');
    // Port, user info, query and fragment never reach the origin, and the scheme and host keep
    // their case. A last path segment is cut off only when it contains a dot, so "/a/b/c.html"
    // gives "/a/b/" but "/a.b/c" stays whole.
    const Case cases[] = {
        {"https://example.com:8443/a/b/c.html?x=1.2#f", "https://example.com", "https://example.com/a/b/"},
        {"http://h/a/b", "http://h", "http://h/a/b"},
        {"http://h/a/", "http://h", "http://h/a/"},
        {"http://h/a.b/c", "http://h", "http://h/a.b/c"},
        {"http://h", "http://h", "http://h/"},
        {"http://h?q=a/b.c", "http://h", "http://h/"},
        {"HTTP://User:pw@H:80/x.y", "HTTP://H", "HTTP://H/"},
        {"http://[::1]:8080/x", "http://[::1]", "http://[::1]/x"},
        {"not a url", "not a url", "not a url"},
        {longScheme + "://h/a", longScheme + "://h/a", longScheme + "://h/a"},
        {"http://h" + longPath + "/f.txt", "http://h", "http://h"},  // the path does not fit
        {"http://h/a.b?" + std::string(5000, 'q'), "http://h", "http://h"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Only the first 80 characters are traced, so the 5,000-byte cases stay readable in
        // failure output.
        SCOPED_TRACE(c.url.substr(0, 80));
        SessionItem t;
        t.Url = c.url;
        EXPECT_EQ(GetUrlOrigin(&t), c.origin);
        EXPECT_EQ(GetUrlFolder(&t), c.folder);
    }
    EXPECT_EQ(GetUrlOrigin(nullptr), "");
    EXPECT_EQ(GetUrlFolder(nullptr), "");
}

}  // namespace
