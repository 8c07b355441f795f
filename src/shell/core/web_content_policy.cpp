/*
 * Inserts a Content-Security-Policy meta element carrying kCapturedPagePolicy into a captured HTML
 * page, right after a leading doctype or else at the very start.
 */
#include "shell/core/web_content_policy.h"

#include <strings.h>

std::string WithCapturedPagePolicy(std::string_view html) {
    const std::string meta = std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                             kCapturedPagePolicy + "\">";
    size_t at = 0;
    size_t pos = 0;
    // A leading UTF-8 byte order mark and whitespace are skipped only to find the doctype; they
    // stay in the output.
    if (html.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < html.size() && (html[pos] == ' ' || html[pos] == '\t' || html[pos] == '\r' ||
                                 html[pos] == '\n' || html[pos] == '\f')) {
        ++pos;
    }
    constexpr std::string_view kDoctype = "<!doctype";
    if (html.size() - pos >= kDoctype.size() &&
        strncasecmp(html.data() + pos, kDoctype.data(), kDoctype.size()) == 0) {
        const size_t end = html.find('>', pos);
        // Example: for <!DOCTYPE html><p> the meta goes at offset 15; a doctype with no '>' leaves
        // it at offset 0.
        if (end != std::string_view::npos) at = end + 1;
    }
    std::string out;
    out.reserve(html.size() + meta.size());
    out.append(html.substr(0, at));
    out.append(meta);
    out.append(html.substr(at));
    return out;
}
