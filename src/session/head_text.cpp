/*
 * Parses raw head text by scanning string views. It finds a header by matching at line starts,
 * pops lines, splits a line into name and value, and takes the first word of a line as the method
 * or version. Case folding and trimming use the platform's ASCII helpers.
 */
#include "session/head_text.h"

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;


namespace {

// The trimmed text's first word when a blank follows it; else empty.
std::string_view FirstWordBeforeBlank(std::string_view text) {
    // Example: "GET /a HTTP/1.1" gives "GET", while "GET" alone has no blank and gives empty.
    const std::string_view trimmed = TrimWhiteSpace(text);
    const size_t blank = trimmed.find_first_of(kCWhiteSpace);
    if (blank == std::string_view::npos) return {};
    return trimmed.substr(0, blank);
}

}  // namespace

std::string GetHeaderValue(std::string_view head, std::string_view name) {
    std::string key(name);
    // The colon makes the match exact: the key "content-type:" cannot match a line such as
    // "Content-Types: x".
    if (!key.empty() && key.back() != ':') key += ':';

    // Line starts only; the head is matched in place, never lower-cased whole.
    size_t lineStart = 0;
    // Testing before the first search covers a header on the head's first line; each later try
    // starts just after an LF.
    while (!StartsWithNoCase(head.substr(lineStart), key)) {
        const size_t lineFeed = head.find('\n', lineStart);
        if (lineFeed == std::string_view::npos) return {};
        lineStart = lineFeed + 1;
    }
    const size_t valueStart = lineStart + key.size();
    const size_t lineFeed = head.find('\n', valueStart);
    if (lineFeed == std::string_view::npos) return {};
    return AsciiLowerCopy(TrimWhiteSpace(head.substr(valueStart, lineFeed - valueStart)));
}

std::string GetResponseMediaType(const SessionItem* transaction) {
    if (!transaction) return {};
    const std::string value = GetHeaderValue(transaction->Response.Header, "content-type:");
    // Example: "text/html; charset=utf-8" gives "text/html"; without a ';', find returns npos and
    // substr keeps the whole value.
    return TrimCopy(std::string_view(value).substr(0, value.find(';')));
}

bool PopHeaderLine(std::string_view& text, std::string& line) {
    size_t lineBreak = text.find("\r\n");
    if (lineBreak == std::string_view::npos) lineBreak = text.find('\n');
    if (lineBreak == std::string_view::npos) {
        line = TrimCopy(text);
        text = {};
        return !line.empty();
    }
    line = TrimCopy(text.substr(0, lineBreak));
    // Example: "a\r\n\r\nb" gives the line "a" and leaves "b", because the blank line's CR LF is
    // skipped along with the break.
    const size_t next = text.find_first_not_of("\r\n", lineBreak);
    text.remove_prefix(next == std::string_view::npos ? text.size() : next);
    return true;
}

bool PopHeaderLine(std::string& text, std::string& line) {
    std::string_view rest(text);
    const bool popped = PopHeaderLine(rest, line);
    // rest is a suffix of text, so erasing the length difference removes exactly the consumed
    // prefix.
    text.erase(0, text.size() - rest.size());
    return popped;
}

bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    name = TrimCopy(line.substr(0, colon));
    value = TrimCopy(line.substr(colon + 1));
    return true;
}

std::string SplitRequestLine(std::string_view text) { return std::string(FirstWordBeforeBlank(text)); }

std::string SplitStatusLine(std::string_view statusLine) {
    const std::string_view word = FirstWordBeforeBlank(statusLine);
    // Example: "HTTP/1.1 200 OK" gives "HTTP/1.1", while "200 OK" gives "200", which has no '/',
    // so the result is empty.
    if (word.find('/') == std::string_view::npos) return {};
    return std::string(word);
}

}  // namespace velmora::session
