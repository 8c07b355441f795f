/*
 * Turns a Content-Type value into a file name extension. MimeToExtension lower-cases and trims the
 * value, drops everything from the first '+', and keeps the subtype. It then runs the subtype
 * through the ordered rule table, where each matching rule replaces the value with its extension.
 * The result is used only when IsPlainExtension accepts it; otherwise the caller's default comes
 * back.
 */
#include "session/content_extension.h"

#include <algorithm>
#include <array>

#include "session/head_text.h"
#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;


namespace {

struct ExtensionRule {
    bool contains;           // else the whole value must equal `text`
    std::string_view text;
    std::string_view extension;
    std::string_view alsoContains = {};  // a second text a "contains" rule looks for

    // An exact rule with an empty text matches only an empty subtype. The table's first row uses
    // this to give "txt" to a type with no slash or with nothing after the slash.
    bool Matches(std::string_view value) const {
        if (!contains) return value == text;
        return value.find(text) != std::string_view::npos ||
               (!alsoContains.empty() && value.find(alsoContains) != std::string_view::npos);
    }
};

// Applied in order; each rule tests the value the earlier ones left.
constexpr std::array<ExtensionRule, 59> kExtensionRules{{
    {false, "", "txt"},
    {false, "css", "css"},
    {true, "x-json-stream", "json"},
    {false, "java-archive", "jar"},
    {false, "java-serialized-object", "ser"},
    {false, "java-vm", "class"},
    {false, "msword", "doc"},
    {false, "postscript", "ps"},
    {false, "vnd.ms-excel", "xls"},
    {false, "vnd.ms-powerpoint", "ppt"},
    {false, "vnd.ms-project", "mpp"},
    {false, "winhlp", "hlp"},
    {false, "x-javascript", "js"},
    {false, "javascript", "js"},
    {false, "x-java-jnlp-file", "jnlp"},
    {false, "x-vbscript", "vbs"},
    {false, "vbscript", "vbs"},
    {false, "x-asap", "asp"},
    {false, "x-gtar", "gtar"},
    {false, "x-javascript-config", "jsc"},
    {false, "x-msaccess", "mdb"},
    {false, "x-msmetafile", "wmf"},
    {false, "x-mspublisher", "pub"},
    {false, "x-mswrite", "wri"},
    {false, "x-net-install", "ins"},
    {false, "x-ns-proxy-autoconfig", "proxy"},
    {false, "x-tar", "tar"},
    {false, "x-tex", "tex"},
    {false, "x-perl", "pl"},
    {false, "x-texinfo", "texinfo"},
    {false, "xml-dtd", "dtd"},
    {false, "rss", "xml"},
    {false, "basic", "au"},
    {false, "x-aiff", "aif"},
    {false, "x-wav", "wav"},
    {false, "x-icon", "ico"},
    {false, "x-rgb", "rgb"},
    {false, "x-xbitmap", "xbm"},
    {false, "plain", "txt"},
    {false, "richtext", "rtx"},
    {false, "tab-separated-values", "tsv"},
    {false, "x-mpeg2", "mpv2"},
    {false, "msvideo", "avi"},
    {false, "quicktime", "mov"},
    {false, "x-gzip", "gz"},
    {false, "x-mpeg", "mp2"},
    {false, "x-mpeg3", "mp3"},
    {false, "x-shockwave-flash", "swf"},
    {false, "video/flash", "swf"},
    {false, "jpeg", "jpg"},
    {true, "pdf", "pdf"},
    {true, "octet-stream", "bin"},
    {true, "woff", "woff"},
    {true, "sfnt", "ttf", "truetype"},
    {true, "opentype", "otf"},
    {true, "svg", "svg"},
    {true, "ms-fontobject", "eot"},
    {true, "x-www-form-urlencoded", "txt"},
    {true, "telemetrydata", "dat"},
}};

// The longest extension in the table, "texinfo", has 7 characters.
constexpr size_t kMaxExtensionLength = 16;

// A result that is safe as the end of a file name.
bool IsPlainExtension(std::string_view extension) {
    if (extension.empty() || extension.size() > kMaxExtensionLength) return false;
    // A leading dot or a double dot is refused, and the allowed characters leave out slashes and
    // capitals. For example, "x.y..z" fails.
    if (extension.front() == '.' || extension.find("..") != std::string_view::npos) return false;
    return std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

}  // namespace

std::string MimeToExtension(std::string_view defaultExtension, std::string_view contentType) {
    std::string type = AsciiLowerCopy(TrimWhiteSpace(contentType));
    // Cutting at '+' before the split turns "image/svg+xml" into "image/svg". std::min keeps erase
    // in range when there is no '+'.
    type.erase(std::min(type.find('+'), type.size()));
    if (type.empty()) return std::string(defaultExtension);

    std::string value;
    const size_t slash = type.find('/');
    if (slash != std::string::npos) {
        const std::string_view rest = std::string_view(type).substr(slash + 1);
        // The subtype ends at the first ';' or white-space character, so "text/plain;
        // charset=utf-8" gives "plain".
        value = rest.substr(0, std::min(rest.find(';'), rest.find_first_of(kCWhiteSpace)));
    }
    for (const ExtensionRule& rule : kExtensionRules) {
        // Each rule sees the value the earlier rules left. For example, "x-json-stream" becomes
        // "json", which no later rule changes, while an unmatched subtype such as "zip" passes
        // through as it is.
        if (rule.Matches(value)) value = rule.extension;
    }
    return IsPlainExtension(value) ? value : std::string(defaultExtension);
}

std::string GetContentFileExtension(std::string_view head, std::string_view defaultExtension) {
    return MimeToExtension(defaultExtension, GetHeaderValue(head, "content-type:"));
}

}  // namespace velmora::session
