// Request heads and URLs as captured traffic brings them: the request line,
// the Host header, the request's URL, the head splitters of the rule editor,
// and the URL splitter behind every transaction's display strings.
//
// Beyond surviving: each splitter's pieces hold none of the bytes it splits
// at (and the delimiter splitter's pieces are the text without them); a
// match found ignoring case is a match; a head's URL is made exactly when its
// request line splits; a URL split keeps its parts within their limits,
// printed again with its parts and split again gives the same parts, and a
// transaction shows the same parts whether it reads them in its Url or holds
// copies.
#include <algorithm>
#include <string>

#include "fuzz_input.h"
#include "platform/url_split.h"
#include "rules/head_split.h"
#include "rules/request_head.h"
#include "session/http_transaction.h"

using namespace velmora::fuzz;
using namespace velmora::platform;
using namespace velmora::rules;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void CheckHead(std::string_view head, std::string_view pattern, size_t start, size_t end, bool secure) {
    std::string method, path, version;
    const bool split = SplitRequestHead(head, method, path, version);
    if (split) {
        for (const std::string* word : {&method, &version}) {
            FUZZ_CHECK(!word->empty() && word->find_first_of(" \n") == std::string::npos);
        }
        FUZZ_CHECK(!path.empty() && path.front() != ' ' && path.back() != ' ');
        FUZZ_CHECK(path.find("  ") == std::string::npos && path.find('\n') == std::string::npos);
    }
    const std::string host = FindHostHeader(head);
    FUZZ_CHECK(host.find('\n') == std::string::npos && !host.starts_with(' '));
    for (unsigned char c : host) FUZZ_CHECK(c < 0x80);

    bool allAscii = true;
    const std::ptrdiff_t found = FindLowerAscii(head, pattern, start, end, allAscii);
    if (found >= 0) {
        const size_t at = static_cast<size_t>(found);
        FUZZ_CHECK(at >= start && at + pattern.size() <= end);
        for (size_t i = 0; i < pattern.size(); ++i) FUZZ_CHECK(Lower(head[at + i]) == pattern[i]);
    }

    // A URL exactly for a head whose request line splits, ending with its path.
    const std::string url = BuildRequestUrl(head, secure);
    FUZZ_CHECK(url.empty() == !split);
    if (split) {
        std::string start8(url.substr(0, 8));
        for (char& c : start8) c = Lower(c);
        FUZZ_CHECK(start8.starts_with("http://") || start8.starts_with("https://"));
        FUZZ_CHECK(url.ends_with(path));
    }

    // The pieces are the text without its delimiters.
    std::string joined, undelimited;
    for (const std::string& piece : SplitByDelimiters(pattern, head)) {
        FUZZ_CHECK(!piece.empty() && piece.find_first_of(pattern) == std::string::npos);
        joined += piece;
    }
    for (char c : head) {
        if (pattern.find(c) == std::string_view::npos) undelimited += c;
    }
    FUZZ_CHECK(joined == undelimited);
    std::string trimmed(head);
    TrimTrailingSpace(trimmed);
    FUZZ_CHECK(head.starts_with(trimmed));
    FUZZ_CHECK(trimmed.empty() || std::string_view(" \t\n\v\f\r").find(trimmed.back()) == std::string_view::npos);

    const auto [firstLine, rest] = SplitFirstLine(head);
    FUZZ_CHECK(firstLine.find('\n') == std::string::npos && firstLine.size() + rest.size() <= head.size());
    const auto [word, afterWord] = SplitFirstWord(firstLine);
    FUZZ_CHECK(word.find(' ') == std::string::npos && !afterWord.starts_with(' '));
    SplitStatusCodeAndReason(firstLine);
    JoinWithSpace(word, afterWord);
}

// A transaction's display strings from `url`, given as its Url (places in
// it) or as another text (copies): the parts the URL splits into, the host
// with any port other than 80 and 443.
void CheckDisplayStrings(std::string_view url) {
    const std::optional<UrlParts> whole = SplitUrl(url);
    velmora::session::HttpTransaction placed, copied;
    const bool set = placed.SetUrl(url);
    FUZZ_CHECK(copied.SetUrlDisplayStrings(url) == set);
    if (!set) return;
    FUZZ_CHECK(whole.has_value());
    const std::string server =
        whole->host + (whole->port == 0 || whole->port == 80 || whole->port == 443 ? std::string()
                                                                                  : ":" + std::to_string(whole->port));
    for (const velmora::session::HttpTransaction* t : {&placed, &copied}) {
        FUZZ_CHECK(static_cast<const std::string&>(t->Scheme) == whole->scheme);
        FUZZ_CHECK(static_cast<const std::string&>(t->ServerName) == server);
        FUZZ_CHECK(t->UrlPath.View() == whole->path && t->ExtraInfo.View() == whole->extra);
    }
    FUZZ_CHECK(placed.UrlPath.IsPlaceIn(placed.Url) && placed.ExtraInfo.IsPlaceIn(placed.Url));
}

bool IsSchemeByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

void CheckUrl(std::string_view url, const UrlPartLimits& limits) {
    CheckDisplayStrings(url);
    const std::optional<UrlParts> parts = SplitUrl(url, limits);
    if (!parts) return;
    FUZZ_CHECK(!parts->scheme.empty() && !parts->host.empty());
    const char first = Lower(parts->scheme[0]);
    FUZZ_CHECK(first >= 'a' && first <= 'z');
    FUZZ_CHECK(std::all_of(parts->scheme.begin(), parts->scheme.end(), IsSchemeByte));
    FUZZ_CHECK(url.starts_with(parts->scheme + "://"));
    FUZZ_CHECK(parts->path.empty() || parts->path[0] == '/');
    FUZZ_CHECK(parts->extra.empty() || parts->extra[0] == '?' || parts->extra[0] == '#');
    FUZZ_CHECK(url.ends_with(parts->path + parts->extra));
    FUZZ_CHECK(parts->scheme.size() <= limits.scheme && parts->user.size() <= limits.user &&
               parts->password.size() <= limits.password && parts->host.size() <= limits.host &&
               parts->path.size() <= limits.path && parts->extra.size() <= limits.extra);

    std::string printed = parts->scheme + "://";
    if (!parts->user.empty() || !parts->password.empty()) {
        printed += parts->user + (parts->password.empty() ? "" : ":" + parts->password) + "@";
    }
    printed += parts->host + ":" + std::to_string(parts->port) + parts->path + parts->extra;
    const std::optional<UrlParts> again = SplitUrl(printed);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *parts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    const std::string_view pattern = in.PieceText(32);
    std::string lowerPattern(pattern);
    for (char& c : lowerPattern) c = Lower(c);
    const size_t start = in.U16(), end = in.U16();
    UrlPartLimits limits;
    if (control & 2) limits = {in.U8(), in.U8(), in.U8(), in.U16(), in.U16(), in.U16()};
    const std::string_view text = in.RestText();
    CheckHead(text, lowerPattern, start, std::min<size_t>(end, text.size()), control & 1);
    CheckUrl(text, limits);
    return 0;
}
