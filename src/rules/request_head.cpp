#include "rules/request_head.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::rules {
using namespace velmora::platform;

namespace {


bool IsHighByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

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
    const size_t lineFeed = head.find('\n');
    if (lineFeed == std::string_view::npos || lineFeed == 0) return false;
    std::string_view line = head.substr(0, lineFeed);
    if (line.back() == '\r') line.remove_suffix(1);

    const std::vector<std::string> pieces = SplitByDelimiters(" ", TrimWhiteSpace(line));
    if (pieces.size() < 3) return false;

    method = pieces.front();
    version = pieces.back();
    path = pieces[1];
    for (size_t i = 2; i + 1 < pieces.size(); ++i) {
        path += ' ';
        path += pieces[i];
    }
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

// The Host header's value as FindHostHeader finds it, without a copy.
std::string_view HostHeaderValue(std::string_view head) {
    constexpr std::string_view kHostLine = "\nhost:";
    bool allAscii = true;
    // High bytes in earlier header values (UTF-8 is common there) do not end
    // the search; only the Host value itself has to be plain ASCII.
    const std::ptrdiff_t hostLine = FindLowerAscii(head, kHostLine, 0, head.size(), allAscii);
    if (hostLine < 0) return {};

    size_t valueStart = static_cast<size_t>(hostLine) + kHostLine.size();
    while (valueStart < head.size() && head[valueStart] == ' ') ++valueStart;

    const std::ptrdiff_t lineEnd = FindLowerAscii(head, "\n", valueStart, head.size(), allAscii);
    if (lineEnd < 0 || !allAscii) return {};
    std::string_view value = head.substr(valueStart, static_cast<size_t>(lineEnd) - valueStart);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    return value;
}

// Calls `piece` with each blank-separated piece of the request line (the
// first line, one CR cut, trimmed), as SplitRequestHead cuts it; returns
// their number, or -1 when the head has no first line.
template <class Piece>
int ForEachRequestLinePiece(std::string_view head, Piece&& piece) {
    const size_t lineFeed = head.find('\n');
    if (lineFeed == std::string_view::npos || lineFeed == 0) return -1;
    std::string_view line = head.substr(0, lineFeed);
    if (line.back() == '\r') line.remove_suffix(1);
    line = TrimWhiteSpace(line);
    int count = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t next = std::min(line.find(' ', pos), line.size());
        if (next > pos) piece(count++, line.substr(pos, next - pos));
        pos = next + 1;
    }
    return count;
}

}  // namespace

std::string FindHostHeader(std::string_view head) { return std::string(HostHeaderValue(head)); }

// One allocation: many sessions are matched in a row when a filter rule is saved.
std::string BuildRequestUrl(std::string_view head, bool secure) {
    const int pieces = ForEachRequestLinePiece(head, [](int, std::string_view) {});
    if (pieces < 3) return {};
    // The path: the pieces between the method and the version, one blank apart.
    size_t pathLength = 0;
    bool originForm = false;
    ForEachRequestLinePiece(head, [&](int index, std::string_view piece) {
        if (index == 0 || index == pieces - 1) return;
        if (index == 1) originForm = piece.starts_with('/');
        pathLength += piece.size() + (index > 1 ? 1 : 0);
    });
    const std::string_view host = originForm ? HostHeaderValue(head) : std::string_view();

    std::string url;
    url.reserve(8 + host.size() + pathLength);
    url.append(host);
    ForEachRequestLinePiece(head, [&](int index, std::string_view piece) {
        if (index == 0 || index == pieces - 1) return;
        if (index > 1) url += ' ';
        url.append(piece);
    });
    if (!velmora::platform::StartsWithNoCase(url, "https://") &&
        !velmora::platform::StartsWithNoCase(url, "http://")) {
        url.insert(0, secure ? "https://" : "http://");
    }
    return url;
}

}  // namespace velmora::rules
