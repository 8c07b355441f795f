#pragma once
// What the cookies tab of a view and the request view's URL-parameter and
// form-data tabs list: rows of names and values read from the side's head,
// the URL's query or an urlencoded request body. Names are shown as they
// stand; parameter values are URL-decoded. Every name and value is display
// text: bytes that are not UTF-8 show as the Latin-1 characters of the same
// values, so no row is ever blank for want of a valid encoding.
#include <string>
#include <string_view>
#include <vector>

#include "session/http_transaction.h"
#include "session/session_item.h"
#include "views/core/view_side.h"

namespace velmora::ui {

// One row of a name/value grid; `Parent` is the index of its parent row in
// the same list, or kNoParentRow for a top-level row. A parent always comes
// before its children.
inline constexpr int kNoParentRow = -1;
struct NameValueRow {
    std::string Name;
    std::string Value;
    int Parent = kNoParentRow;

    bool operator==(const NameValueRow&) const = default;
};
using NameValueRows = std::vector<NameValueRow>;

// The decoded text of a parameter value: every '%' and two hexadecimal
// digits (either case) become the byte of that value, every other byte,
// '+' included, stays. Decoding fails, and the text comes back unchanged,
// on a '%' without two hexadecimal digits after it, on "%00", and when the
// decoded text is longer than kMaxDecodedValueBytes.
inline constexpr size_t kMaxDecodedValueBytes = 4095;
std::string UrlDecodeValue(std::string_view text);

// --- Cookies -----------------------------------------------------------

// Whether `name` is a cookie field of the side: "Cookie" or "Cookie2" of a
// request, "Set-Cookie" or "Set-Cookie2" of a response, in any case.
bool IsCookieFieldName(std::string_view name, ViewSide side);

// Whether the side's head holds a cookie field. False without a transaction.
bool HasCookies(const session::SessionItem* transaction, ViewSide side);

// One cookie row for `text`, a child of `parent` (kNoParentRow: top level):
// the text before the first '=' as the name and the text after it as the
// value, each without its leading blanks; a text without '=' is the name
// (leading blanks kept) with an empty value. No row for an empty text.
// Returns the new row's index, or kNoParentRow when none was added.
int AddCookieRow(NameValueRows& rows, std::string_view text, int parent);

// The rows of one cookie field's value, split at every ';' and '&'. A request
// cookie gives one top-level row per piece; a response cookie gives its
// first piece as a row with every further piece (its attributes) as a child,
// or one top-level row when the value holds no separator. Empty pieces add
// nothing.
void ParseCookieValue(NameValueRows& rows, std::string_view value, bool request);

// The cookies tab: every cookie field of the side's head in head order.
// Empty without a transaction and for a WebSocket session.
NameValueRows BuildCookieRows(const session::SessionItem* transaction, ViewSide side);

// Whether the cookies grid shows its name column as a tree (a response
// cookie's attributes fold under it): in the response view only.
constexpr bool CookieNameIsTreeColumn(ViewSide side) { return side == ViewSide::Response; }

// --- URL and form parameters -----------------------------------------------

// Whether `text` holds anything once one leading '?' is left out.
bool HasQueryText(std::string_view text);

// The query text the URL-parameters tab parses: the URL's query and
// fragment (ExtraInfo) without one leading '?'.
std::string_view QueryTextOf(const session::HttpTransaction& transaction);

// One parameter row: with a '=', the text before the first one as the name
// and the decoded text after it as the value, each without leading blanks;
// without, the whole piece as the name and an empty value. Names are never
// decoded. No row for an empty piece.
void AddParamRow(NameValueRows& rows, std::string_view piece);

// One row per '&'-separated piece of `text`, taken as it stands (a leading
// '?' is a piece's first character); nothing when HasQueryText is false.
void AddParamRows(NameValueRows& rows, std::string_view text);

// Whether the request view shows the URL-parameters tab.
bool HasQueryParams(const session::HttpTransaction* transaction);

// Whether the request view shows the form-data tab: a method holding
// "post" and a request content type holding
// "application/x-www-form-urlencoded" (both in any case), and a request body
// that reads as text.
bool HasFormParams(const session::HttpTransaction* transaction);

// The URL-parameters tab. Empty without a transaction and for a WebSocket
// session.
NameValueRows BuildQueryParamRows(const session::HttpTransaction* transaction);

// The form-data tab for the request body. `StoreKey` tells whether what it
// shows follows from the request part, so that the pane keeps the tab's key
// and refills only when the part changes; it stays false without a
// transaction and for a WebSocket session, whose empty tab is shown anew on
// every pass. A body still arriving shows nothing; a body longer than the
// text viewers' limit shows one row holding kFormattedViewerNote and is not
// parsed.
struct FormParamRows {
    NameValueRows Rows;
    bool StoreKey = false;
};
FormParamRows BuildFormParamRows(const session::HttpTransaction* transaction);

}  // namespace velmora::ui
