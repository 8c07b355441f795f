/*
 * Checks that MimeToExtension turns a Content-Type value into a file extension, and that
 * GetContentFileExtension does the same starting from a whole HTTP head. Check runs a list of
 * content-type and expected-extension pairs against one default extension. Each failure is tagged
 * with its input, so a single wrong row is easy to find. The first test walks the mapping rules in
 * their numbered order. The second shows that each rule sees the subtype as an earlier rule
 * rewrote it. The rest cover trimming, cutting off parameters, the fallback to the default, and
 * the character and length limits on the result.
 */
#include "session/content_extension.h"

#include <gtest/gtest.h>

using namespace velmora::session;

namespace {

// One row: a raw Content-Type string and the extension expected for it. Both are C strings, so
// rows can be brace-initialized in the lists below.
struct Case {
    const char* contentType;
    const char* expected;
};

// Calls MimeToExtension(defaultExtension, contentType) for every row. defaultExtension is what a
// row expects when nothing usable comes out.
void Check(const char* defaultExtension, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // Prints the input quoted and escaped, so rows with blanks, tabs or bytes above 0x7F show
        // plainly in a failure.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.contentType)));
        EXPECT_EQ(MimeToExtension(defaultExtension, c.contentType), c.expected);
    }
}

// The trailing numbers name the rule each row aims at, and rule 54 has two input texts. The marked
// rows show that the subtype is taken after the first '/' and cut at a '+' before any rule runs.
// So x/video/flash is tested as video/flash, and rss+xml as rss, which then falls through to xml.
TEST(ContentExtensionTest, OneRowPerRuleInOrder) {
    // With an empty default, a row that misses every rule would be compared against an empty
    // string, so each row here proves a rule fired.
    Check("", {
        {"application/", "txt"},                        // 1 (empty subtype)
        {"text/css", "css"},                            // 2
        {"application/x-json-stream-v2", "json"},       // 3 (contains)
        {"application/java-archive", "jar"},            // 4
        {"application/java-serialized-object", "ser"},  // 5
        {"application/java-vm", "class"},               // 6
        {"application/msword", "doc"},                  // 7
        {"application/postscript", "ps"},               // 8
        {"application/vnd.ms-excel", "xls"},            // 9
        {"application/vnd.ms-powerpoint", "ppt"},       // 10
        {"application/vnd.ms-project", "mpp"},          // 11
        {"application/winhlp", "hlp"},                  // 12
        {"application/x-javascript", "js"},             // 13
        {"text/javascript", "js"},                      // 14
        {"application/x-java-jnlp-file", "jnlp"},       // 15
        {"text/x-vbscript", "vbs"},                     // 16
        {"text/vbscript", "vbs"},                       // 17
        {"application/x-asap", "asp"},                  // 18
        {"application/x-gtar", "gtar"},                 // 19
        {"application/x-javascript-config", "jsc"},     // 20
        {"application/x-msaccess", "mdb"},              // 21
        {"application/x-msmetafile", "wmf"},            // 22
        {"application/x-mspublisher", "pub"},           // 23
        {"application/x-mswrite", "wri"},               // 24
        {"application/x-net-install", "ins"},           // 25
        {"application/x-ns-proxy-autoconfig", "proxy"}, // 26
        {"application/x-tar", "tar"},                   // 27
        {"application/x-tex", "tex"},                   // 28
        {"application/x-perl", "pl"},                   // 29
        {"application/x-texinfo", "texinfo"},           // 30
        {"application/xml-dtd", "dtd"},                 // 31
        {"application/rss+xml", "xml"},                 // 32 (the '+' cut leaves rss)
        {"audio/basic", "au"},                          // 33
        {"audio/x-aiff", "aif"},                        // 34
        {"audio/x-wav", "wav"},                         // 35
        {"image/x-icon", "ico"},                        // 36
        {"image/x-rgb", "rgb"},                         // 37
        {"image/x-xbitmap", "xbm"},                     // 38
        {"text/plain", "txt"},                          // 39
        {"text/richtext", "rtx"},                       // 40
        {"text/tab-separated-values", "tsv"},           // 41
        {"video/x-mpeg2", "mpv2"},                      // 42
        {"video/msvideo", "avi"},                       // 43
        {"video/quicktime", "mov"},                     // 44
        {"application/x-gzip", "gz"},                   // 45
        {"audio/x-mpeg", "mp2"},                        // 46
        {"application/x-mpeg3", "mp3"},                 // 47
        {"application/x-shockwave-flash", "swf"},       // 48
        {"x/video/flash", "swf"},                       // 49 (a later '/' stays in the subtype)
        {"image/jpeg", "jpg"},                          // 50
        {"application/x-pdf-doc", "pdf"},               // 51
        {"application/octet-stream", "bin"},            // 52
        {"font/woff2", "woff"},                         // 53
        {"font/sfnt", "ttf"},                           // 54
        {"application/x-font-truetype", "ttf"},         // 54, its second text
        {"font/opentype", "otf"},                       // 55
        {"image/svg+xml", "svg"},                       // 56
        {"application/vnd.ms-fontobject", "eot"},       // 57
        {"application/x-www-form-urlencoded", "txt"},   // 58
        {"application/x-telemetrydata", "dat"},         // 59
    });
}

// Each row would land on a later rule if that rule still saw the original subtype. For example,
// x-json-stream-pdf becomes json at rule 3, and rule 51 then finds no pdf in json. Likewise, jpeg
// becomes jpg at rule 50 and no later rule touches it.
TEST(ContentExtensionTest, LaterRulesTestTheReplacedValue) {
    Check("", {
        {"application/x-json-stream-pdf", "json"},   // 51 would match the original subtype
        {"application/octet-stream-svg", "bin"},     // 56 likewise
        {"application/jpeg", "jpg"},                 // nothing after 50 matches "jpg"
    });
}

// With a non-empty default, an empty or all-blank value, or one with nothing before its '+', gives
// the default. An empty subtype, whether from a cut or from having no '/', hits rule 1 and gives
// txt. Parameters after ';' or a blank are dropped, case is folded, and unknown subtypes such as
// webp and zip pass through unchanged.
TEST(ContentExtensionTest, CutsAndDefaults) {
    Check("data", {
        {"", "data"},
        {" \t ", "data"},
        {"+json", "data"},                  // nothing left before the '+'
        {"application/+json", "txt"},       // the cut leaves an empty subtype
        {"text", "txt"},                    // no '/': an empty subtype
        {"image/png; q=1", "png"},
        {"image/png;q=1", "png"},
        {"image/png q", "png"},
        {"  IMAGE/PNG  ", "png"},
        {"text/html; charset=utf-8", "html"},
        {"image/webp", "webp"},
        {"application/zip", "zip"},
    });
}

// A result that contains '/', a backslash, '%', ':', '..', a leading dot or bytes above 0x7F gives
// the default, as does one longer than 16 characters. Letters, digits, '.', '_' and '-' within 16
// characters are kept.
TEST(ContentExtensionTest, UnsafeResultsGiveTheDefault) {
    Check("data", {
        {"application/a/b", "data"},                    // a path
        {"application/../../etc/passwd", "data"},
        {"application/a..b", "data"},
        {"application/.hidden", "data"},
        {"application/abcdefghijklmnopq", "data"},      // 17 characters
        {"application/abcdefghijklmnop", "abcdefghijklmnop"},  // 16 are fine
        {"application/v1.0_x-y", "v1.0_x-y"},
        {"application/a\\b", "data"},
        {"application/a%2fb", "data"},
        {"application/caf\xC3\xA9", "data"},
        {"application/a:b", "data"},
    });
}

// Only a header named exactly Content-Type, matched without regard to case, is read. A head
// without one, including one whose only match is X-Content-Type, gives the default passed in, even
// when that default is empty.
TEST(ContentExtensionTest, GetContentFileExtensionReadsTheHead) {
    EXPECT_EQ(GetContentFileExtension("HTTP/1.1 200 OK\r\nContent-Type: IMAGE/JPEG\r\n\r\n", "data"), "jpg");
    EXPECT_EQ(GetContentFileExtension("HTTP/1.1 200 OK\r\nX-Content-Type: image/png\r\n\r\n", "log"), "log");
    EXPECT_EQ(GetContentFileExtension("HTTP/1.1 200 OK\r\n\r\n", ""), "");
}

}  // namespace
