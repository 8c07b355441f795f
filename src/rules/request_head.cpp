#include "rules/request_head.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::rules {
using namespace velmora::platform;

namespace {


bool IsHighByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The request line of a head (the first line, one CR cut, trimmed) cut at
// its blanks: the first and the last piece, and what lies between them (the
// path's pieces, still with their runs of blanks).
struct RequestLine {
    std::string_view method;
    std::string_view middle;
    std::string_view version;
};

// False when the head has no first line or the line has fewer than three pieces.
bool CutRequestLine(std::string_view head, RequestLine& cut) {
    const size_t lineFeed = head.find('\n');
    if (lineFeed == std::string_view::npos || lineFeed == 0) return false;
    std::string_view line = head.substr(0, lineFeed);
    if (line.back() == '\r') line.remove_suffix(1);
    line = TrimWhiteSpace(line);  // neither end is a blank now
    const size_t methodEnd = line.find(' ');
    if (methodEnd == std::string_view::npos) return false;
    const size_t versionStart = line.rfind(' ') + 1;
    std::string_view middle = line.substr(methodEnd, versionStart - methodEnd);
    const size_t first = middle.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    middle = middle.substr(first, middle.find_last_not_of(' ') + 1 - first);
    cut = {line.substr(0, methodEnd), middle, line.substr(versionStart)};
    return true;
}

// Appends the path's pieces in `middle`, one blank apart.
void AppendPath(std::string& url, std::string_view middle) {
    for (size_t pos = 0; pos < middle.size();) {
        const size_t blanks = middle.find("  ", pos);
        if (blanks == std::string_view::npos) {
            url.append(middle.substr(pos));
            return;
        }
        url.append(middle.substr(pos, blanks + 1 - pos));
        pos = middle.find_first_not_of(' ', blanks);
    }
}

}  // namespace

std::string& TrimTrailingSpace(std::string& text) {
    const size_t last = text.find_last_not_of(kCWhiteSpace);
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::vector<std::string> SplitByDelimiters(std::string_view delimiters, std::string_view text) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t next = std::min(text.find_first_of(delimiters, pos), text.size());
        if (next > pos) pieces.emplace_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return pieces;
}

bool SplitRequestHead(std::string_view head, std::string& method, std::string& path,
                      std::string& version) {
    RequestLine line;
    if (!CutRequestLine(head, line)) return false;
    method = line.method;
    version = line.version;
    path.clear();
    AppendPath(path, line.middle);
    return true;
}

std::ptrdiff_t FindLowerAscii(std::string_view text, std::string_view lowerPattern, size_t start,
                              size_t end, bool& allAscii) {
    allAscii = true;
    end = std::min(end, text.size());
    if (start > end || end - start < lowerPattern.size()) return -1;
    for (size_t pos = start; pos + lowerPattern.size() <= end; ++pos) {
        size_t k = 0;
        for (; k < lowerPattern.size(); ++k) {
            const char c = text[pos + k];
            if (IsHighByte(c)) {
                allAscii = false;
                break;
            }
            if (velmora::platform::AsciiToLower(c) != lowerPattern[k]) break;
        }
        if (k == lowerPattern.size()) return static_cast<std::ptrdiff_t>(pos);
    }
    return -1;
}

namespace {

// The Host header's value as FindHostHeader finds it, without a copy: each
// line start is found with memchr and its first five bytes compared.
std::string_view HostHeaderValue(std::string_view head) {
    constexpr std::string_view kHostName = "host:";
    const char* const bytes = head.data();
    const size_t size = head.size();
    size_t valueStart = std::string_view::npos;
    // High bytes in earlier header values (UTF-8 is common there) do not end
    // the search; only the Host value itself has to be plain ASCII.
    for (size_t pos = 0; pos < size;) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(bytes + pos, '\n', size - pos));
        if (lineFeed == nullptr) break;
        const size_t name = static_cast<size_t>(lineFeed - bytes) + 1;
        if (size - name >= kHostName.size() && EqualsNoCase(head.substr(name, kHostName.size()), kHostName)) {
            valueStart = name + kHostName.size();
            break;
        }
        pos = name;
    }
    if (valueStart == std::string_view::npos) return {};

    while (valueStart < size && head[valueStart] == ' ') ++valueStart;
    const auto* lineEnd = static_cast<const char*>(std::memchr(bytes + valueStart, '\n', size - valueStart));
    if (lineEnd == nullptr) return {};
    std::string_view value = head.substr(valueStart, static_cast<size_t>(lineEnd - bytes) - valueStart);
    if (std::any_of(value.begin(), value.end(), IsHighByte)) return {};
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    return value;
}

}  // namespace

std::string FindHostHeader(std::string_view head) { return std::string(HostHeaderValue(head)); }

std::string BuildRequestUrl(std::string_view head, bool secure) {
    std::string url;
    BuildRequestUrlInto(head, secure, url);
    return url;
}

void BuildRequestUrlInto(std::string_view head, bool secure, std::string& url) {
    url.clear();
    RequestLine line;
    if (!CutRequestLine(head, line)) return;
    const bool originForm = line.middle.starts_with('/');
    url.append(originForm ? HostHeaderValue(head) : std::string_view());
    AppendPath(url, line.middle);
    if (!velmora::platform::StartsWithNoCase(url, "https://") &&
        !velmora::platform::StartsWithNoCase(url, "http://")) {
        url.insert(0, secure ? "https://" : "http://");
    }
}

bool RequestMethodIs(std::string_view head, std::string_view method) {
    RequestLine line;
    return CutRequestLine(head, line) && EqualsNoCase(line.method, method);
}

}  // namespace velmora::rules
