/*
 * Inserts a meta element carrying the content security policy into captured HTML, after a leading
 * doctype when there is one.
 */
#include "widgets/core/web_content_policy.h"

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::platform;

std::string WithCapturedPagePolicy(std::string_view html) {
    const std::string meta = std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                             kCapturedPagePolicy + "\">";
    size_t at = 0;
    size_t pos = 0;
    // The byte order mark and leading whitespace are skipped only to find the doctype. Without a
    // doctype the meta goes at offset 0, before them.
    if (html.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    pos = html.find_first_not_of(velmora::platform::kCWhiteSpace, pos);
    if (pos != std::string_view::npos &&
        velmora::platform::StartsWithNoCase(html.substr(pos), "<!doctype")) {
        const size_t end = html.find('>', pos);
        // A doctype with no closing '>' is ignored, and the meta goes at the start.
        if (end != std::string_view::npos) at = end + 1;
    }
    std::string out;
    out.reserve(html.size() + meta.size());
    out.append(html.substr(0, at));
    out.append(meta);
    out.append(html.substr(at));
    return out;
}

}  // namespace velmora::ui
