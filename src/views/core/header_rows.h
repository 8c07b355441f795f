#pragma once
// What the headers tab and the response view's trailers tab list: the side's
// first line as a section row, then its header fields. HTTP/1.x heads are
// sorted by name; HTTP/2-style sessions show the engine's metadata block as
// it stands when it holds anything besides the engine's own "x-exhdr-"
// lines, else their head with its pseudo-headers (":name") first. The key
// keeps the headers tab from being filled again with the same texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/session_item.h"
#include "views/core/view_side.h"

namespace velmora::ui {

// The section captions of the headers and trailers tabs.
inline constexpr std::string_view kRequestSectionCaption = "[Request]";
inline constexpr std::string_view kResponseSectionCaption = "[Response]";
inline constexpr std::string_view kTrailersSectionCaption = "[Trailers]";

// One row of a header grid: a bold section row or a field.
struct HeaderRow {
    bool section = false;
    std::string name;
    std::string value;

    bool operator==(const HeaderRow&) const = default;
};
using HeaderRows = std::vector<HeaderRow>;

// A field's name and value.
using HeaderPair = std::pair<std::string, std::string>;

// Pseudo-headers (a non-empty name beginning with ':') before all others,
// then by name, ASCII letters folded and other bytes as unsigned values.
// Values take no part: equal names keep no defined order.
bool HeaderRowLess(const HeaderPair& a, const HeaderPair& b);

// A line ":name:value" (at least two characters, another ':' after the
// first) splits at that second ':', name and value without leading blanks;
// any other line splits as SplitHeaderLine does. False when it does not split.
bool SplitPseudoHeaderLine(std::string_view line, std::string& name, std::string& value);

// Whether the line, without leading blanks and lower-cased, begins with
// "x-exhdr-" (the engine's own annotations).
bool IsExtraHeaderLine(std::string_view line);
// The lines of `text` that are not extra header lines, joined with CR LF.
std::string StripExtraHeaderLines(std::string_view text);

// The lines of `text` (leading blanks removed; nothing for a blank text) as
// rows under a section row `caption` (none when empty): the pseudo-headers
// in text order, then the other lines in text order. A line that does not
// split is a name with an empty value; an empty line gives no row.
void AddHeaderBlockRows(HeaderRows& rows, std::string_view text, std::string_view caption);

// Whether a session's heads are HTTP/2-style: protocol version 2 or later,
// or a stream id.
bool IsHttp2Style(const session::SessionItem& transaction);

// The headers tab's rows for the side of `transaction` (none without one).
HeaderRows BuildHeaderRows(const session::SessionItem* transaction, ViewSide side);
// The trailers tab's rows: the response's trailers under "[Trailers]"; none
// in the request view, without a transaction or for a WebSocket session.
HeaderRows BuildTrailerRows(const session::SessionItem* transaction, ViewSide side);

// What the headers tab shows: compared as whole texts, since heads are small.
class HeaderViewKey {
public:
    // Whether the tab must be filled for `transaction` (always without one);
    // remembers what it will show then.
    bool NeedsFill(const session::SessionItem* transaction, ViewSide side);
    void Invalidate() { valid_ = false; }
    bool IsValid() const { return valid_; }

private:
    uint32_t transactionId_ = 0;
    bool http2Style_ = false;
    std::string head_;
    std::string metadata_;
    bool valid_ = false;
};

}  // namespace velmora::ui
