#pragma once
// The records of the rules the user keeps. Texts are byte strings, integers are
// signed 32-bit, colours are COLORREF values (0x00BBGGRR, red in the low byte).
// Every record owns its texts and lists by value, so copies are deep.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::rules {

// How a rule's Url is compared with a session's URL. Any other value never matches.
enum class MatchMode : int32_t {
    Exact = 0,
    Contains = 1,
    StartsWith = 2,
    EndsWith = 3,
    Regex = 4,
};

// How a highlighting rule compares one cell when it uses no regular expression.
// Text comparisons ignore case; numbers are compared after rounding both sides to
// three decimals.
enum class HighlightOperator : int32_t {
    Equal = 0,
    StartsWith = 1,
    EndsWith = 2,
    Contains = 3,
    NumberEqual = 4,
    NumberAtMost = 5,   // cell value at most Val1
    NumberAtLeast = 6,  // cell value at least Val1
    NumberBetween = 7,  // Val1 <= cell value <= Val2
};

// Which head a highlighting rule with a regular expression searches.
enum class HeaderSide : int32_t {
    Request = 0,
    Response = 1,
};

// The result of evaluating one HTTP filter rule against a session.
enum class FilterRuleResult : int32_t {
    NotApplicable = 0,  // the rule is disabled or sets no condition
    Match = 1,
    NoMatch = 2,
};

// One change to a request or response head.
struct HeaderEdit {
    std::string Regex;   // header-name pattern
    std::string Value;   // header value
    std::string Action;  // "APPEND", "REPLACE" or "REMOVE"

    bool operator==(const HeaderEdit&) const = default;
};

// A rule of the HTTP filter list or of the auto-responder list; the last three
// texts mean different things in the two lists.
struct UrlRule {
    std::string Name;
    int32_t Enabled = 1;
    int32_t Id = 0;  // 0: not numbered yet
    int32_t UrlMatch = static_cast<int32_t>(MatchMode::Exact);
    std::string Url;
    std::string App;     // filter: process name; auto-responder: response head (ResponseHeader)
    std::string Method;  // filter: request method; auto-responder: response body (ResponseContent)
    std::string IpAddr;  // filter: remote address; auto-responder: body file (ResponseFile)

    bool operator==(const UrlRule&) const = default;
};

// A host-redirector rule; only read from the rules file, kept and forwarded.
struct HostRedirectRule {
    std::string Name;
    int32_t Enabled = 1;
    std::string FromAddr;
    std::string FromHost;
    std::string ToAddr;
    std::string ToHost;
    std::vector<HeaderEdit> MatchRequest;
    std::vector<HeaderEdit> ModifyHeaders;

    bool operator==(const HostRedirectRule&) const = default;
};

// An HTTP modifier rule: head changes for the requests and responses whose URL matches.
struct ModifierRule {
    std::string Name;
    int32_t Enabled = 1;
    int32_t Id = 0;
    int32_t UrlMatch = static_cast<int32_t>(MatchMode::Exact);
    std::string Url;
    std::vector<HeaderEdit> RequestHeaders;
    std::vector<HeaderEdit> ResponseHeaders;

    bool operator==(const ModifierRule&) const = default;
};

// A TCP redirector rule; the addresses are IPv4 or IPv6 address texts.
struct TcpRedirectRule {
    std::string Name;
    int32_t Enabled = 1;
    std::string FromAddr;
    std::string ToAddr;

    bool operator==(const TcpRedirectRule&) const = default;
};

// The sessions grids' column whose cell a highlighting rule compares (the values
// the default rules use; the grids define the rest).
namespace HighlightColumn {
constexpr int32_t Duration = 4;
constexpr int32_t Size = 5;
constexpr int32_t User = 6;
constexpr int32_t Application = 7;
constexpr int32_t Method = 8;
constexpr int32_t Url = 9;
constexpr int32_t Status = 13;
constexpr int32_t Speed = 14;
constexpr int32_t ProtocolVersion = 15;
}  // namespace HighlightColumn

// A highlighting rule of the sessions grids.
struct HighlightRule {
    std::string Name;
    int32_t Enabled = 1;
    int32_t UseRegex = 0;  // 0: compare one cell by Expression; else search a head text
    uint32_t DarkThemeColor = 0xD0A969;
    uint32_t WhiteThemeColor = 0x915F23;
    int32_t Bold = 0;       // the grids test for exactly 1
    int32_t EntireRow = 0;  // non-zero: colour the whole row
    int32_t Column = HighlightColumn::Status;
    // A HighlightOperator when UseRegex is 0, a HeaderSide otherwise.
    int32_t Expression = static_cast<int32_t>(HighlightOperator::StartsWith);
    std::string Val1;
    std::string Val2;  // upper bound of NumberBetween

    bool operator==(const HighlightRule&) const = default;
};

// A request of the composer: the one being edited or a saved one.
struct ComposerRequest {
    std::string Name;
    int32_t Enabled = 1;
    std::string Method;
    std::string Url;
    std::string Headers;  // the request head lines
    std::string Content;  // the request body
    std::string File;     // a file whose content is the body

    bool operator==(const ComposerRequest&) const = default;
};

}  // namespace velmora::rules
