/*
 * Builds the name/value rows of the cookies, URL-parameters and form-data tabs. For cookies,
 * ForEachCookieField walks the side's head and picks out the cookie fields, ParseCookieValue
 * splits each value into pieces, and AddCookieRow turns each piece into a row. For parameters, the
 * query text or the request body goes through AddParamRows, which splits it at '&' and hands each
 * piece to AddParamRow, and that in turn decodes the value with UrlDecodeValue. Every row goes
 * through AddRow, whose returned index lets a response cookie's attribute rows point at their
 * cookie row.
 */
#include "views/core/cookie_param_rows.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "session/body_text.h"
#include "session/head_text.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// Both characters split cookie values, so a Cookie field "a=1&b=2" gives two rows, just as "a=1;
// b=2" does.
constexpr std::string_view kCookieSeparators = ";&";

std::string_view WithoutLeadingBlanks(std::string_view text) {
    // An all-blank text yields an empty view, because substr(npos) would throw.
    const size_t first = text.find_first_not_of(kCWhiteSpace);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

int AddRow(NameValueRows& rows, std::string_view name, std::string_view value, int parent) {
    rows.push_back({BytesToUtf8(name), BytesToUtf8(value), parent});
    // Rows are only ever appended, so this index stays valid as a parent for the rows added after
    // it.
    return static_cast<int>(rows.size()) - 1;
}

// The -1 for a non-hex character is what makes UrlDecodeValue give up and return its input
// unchanged.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Calls `take` with each piece of `text` before a separator, then with the
// text after the last separator when it is not empty.
template <typename Take>
void ForEachPiece(std::string_view text, std::string_view separators, Take take) {
    while (true) {
        const size_t separator = text.find_first_of(separators);
        if (separator == std::string_view::npos) break;
        take(text.substr(0, separator));
        // Dropping the separator along with the piece means consecutive separators yield empty
        // pieces: "a;;b" calls take with "a", "" and "b". A trailing separator gives no empty last
        // piece, so "a;" calls take with "a" only.
        text.remove_prefix(separator + 1);
    }
    if (!text.empty()) take(text);
}

}  // namespace

std::string UrlDecodeValue(std::string_view text) {
    std::string decoded;
    // The reserve is capped because decoding gives up once the output would pass the limit.
    decoded.reserve(std::min(text.size(), kMaxDecodedValueBytes));
    for (size_t i = 0; i < text.size(); ++i) {
        // The check runs before each input byte. A text that decodes to exactly 4095 bytes is
        // still returned decoded, but 5000 plain bytes hit this line at i = 4095 and come back
        // unchanged.
        if (decoded.size() == kMaxDecodedValueBytes) return std::string(text);
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Each digit is bounds-checked on its own, so "a%4" at the end of the text gets low = -1
        // and fails. "a%41" decodes to "aA".
        const int high = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
        // Because "%00" is rejected, no escape ever puts a zero byte into the decoded text.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::string(text);
        decoded += static_cast<char>(high * 16 + low);
        // This skips the two digits, and the loop's ++i then moves past the second one.
        i += 2;
    }
    return decoded;
}

// --- Cookies -----------------------------------------------------------

bool IsCookieFieldName(std::string_view name, ViewSide side) {
    if (side == ViewSide::Request) return EqualsNoCase(name, "Cookie") || EqualsNoCase(name, "Cookie2");
    return EqualsNoCase(name, "Set-Cookie") || EqualsNoCase(name, "Set-Cookie2");
}

namespace {

// Calls `take` with the value of every cookie field of the side's head, in
// head order; stops early when `take` returns false.
template <typename Take>
void ForEachCookieField(const SessionItem& transaction, ViewSide side, Take take) {
    // Lines are taken from this view of the side's head until PopHeaderLine reports none are left.
    // A line that SplitHeaderLine cannot split is skipped, not treated as the end.
    std::string_view head = SidePart(transaction, side).Header;
    std::string line, name, value;
    while (PopHeaderLine(head, line)) {
        if (!SplitHeaderLine(line, name, value) || !IsCookieFieldName(name, side)) continue;
        if (!take(value)) return;
    }
}

}  // namespace

bool HasCookies(const SessionItem* transaction, ViewSide side) {
    if (transaction == nullptr) return false;
    bool found = false;
    // Returning false stops at the first cookie field, because only its presence matters.
    ForEachCookieField(*transaction, side, [&found](const std::string&) {
        found = true;
        return false;
    });
    return found;
}

int AddCookieRow(NameValueRows& rows, std::string_view text, int parent) {
    // Callers use this kNoParentRow return as a parent, which places any following attribute rows
    // at the top level.
    if (text.empty()) return kNoParentRow;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return AddRow(rows, text, {}, parent);
    // Only leading blanks are dropped, so " a = b" gives the name "a " and the value "b".
    return AddRow(rows, WithoutLeadingBlanks(text.substr(0, equals)), WithoutLeadingBlanks(text.substr(equals + 1)),
                  parent);
}

void ParseCookieValue(NameValueRows& rows, std::string_view value, bool request) {
    if (value.empty()) return;
    if (request) {
        // Here the pieces are independent cookies, so each one is a top-level row.
        ForEachPiece(value, kCookieSeparators, [&rows](std::string_view piece) { AddCookieRow(rows, piece, kNoParentRow); });
        return;
    }
    const size_t separator = value.find_first_of(kCookieSeparators);
    if (separator == std::string_view::npos) {
        AddCookieRow(rows, value, kNoParentRow);
        return;
    }
    // For "id=5; Path=/; Secure", this adds the row "id"/"5" at index k, and the loop below adds
    // "Path"/"/" and " Secure" as children of k. The blank before Secure stays, because that piece
    // has no '='. When the first piece is empty, as in ";Path=/", cookie is kNoParentRow and the
    // attributes become top-level rows.
    const int cookie = AddCookieRow(rows, value.substr(0, separator), kNoParentRow);
    ForEachPiece(value.substr(separator + 1), kCookieSeparators,
                 [&rows, cookie](std::string_view piece) { AddCookieRow(rows, piece, cookie); });
}

NameValueRows BuildCookieRows(const SessionItem* transaction, ViewSide side) {
    NameValueRows rows;
    if (transaction == nullptr || transaction->IsWebsocket != 0) return rows;
    // Rows from each field are appended to the same list in head order. Parent indices refer to
    // positions in that shared list, so they stay correct across fields.
    ForEachCookieField(*transaction, side, [&rows, side](const std::string& value) {
        ParseCookieValue(rows, value, side == ViewSide::Request);
        return true;
    });
    return rows;
}

// --- URL and form parameters -----------------------------------------------

bool HasQueryText(std::string_view text) {
    if (!text.empty() && text.front() == '?') text.remove_prefix(1);
    return !text.empty();
}

std::string_view QueryTextOf(const HttpTransaction& transaction) {
    std::string_view text = transaction.ExtraInfo;
    if (!text.empty() && text.front() == '?') text.remove_prefix(1);
    return text;
}

void AddParamRow(NameValueRows& rows, std::string_view piece) {
    // Empty pieces, such as the one "a&&b" yields, add no row.
    if (piece.empty()) return;
    const size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
        AddRow(rows, piece, {}, kNoParentRow);
        return;
    }
    // Only the value is decoded: "a%20b=c%20d" gives the name "a%20b" and the value "c d".
    AddRow(rows, WithoutLeadingBlanks(piece.substr(0, equals)),
           UrlDecodeValue(WithoutLeadingBlanks(piece.substr(equals + 1))), kNoParentRow);
}

void AddParamRows(NameValueRows& rows, std::string_view text) {
    // No '?' is stripped here. QueryTextOf strips it for the URL, but a form body "?a=1" gives the
    // name "?a".
    if (!HasQueryText(text)) return;
    ForEachPiece(text, "&", [&rows](std::string_view piece) { AddParamRow(rows, piece); });
}

bool HasQueryParams(const HttpTransaction* transaction) {
    return transaction != nullptr && HasQueryText(transaction->ExtraInfo);
}

bool HasFormParams(const HttpTransaction* transaction) {
    return transaction != nullptr && ContainsNoCase(transaction->Method, "post") &&
           ContainsNoCase(transaction->RequestContentType, "application/x-www-form-urlencoded") &&
           transaction->Request.IsText();
}

NameValueRows BuildQueryParamRows(const HttpTransaction* transaction) {
    NameValueRows rows;
    if (transaction == nullptr || transaction->IsWebsocket != 0) return rows;
    AddParamRows(rows, QueryTextOf(*transaction));
    return rows;
}

FormParamRows BuildFormParamRows(const HttpTransaction* transaction) {
    FormParamRows form;
    if (transaction == nullptr || transaction->IsWebsocket != 0) return form;
    // Set before the early returns below, so a body that is still arriving or is truncated also
    // keeps the key.
    form.StoreKey = true;
    if (IsContentIncomplete(transaction, ViewSide::Request)) return form;
    int truncated = 0;
    const std::string text = GetContentTextLimited(transaction->Request, &truncated);
    if (truncated != 0) {
        // The note replaces the rows entirely, so no part of a truncated body is parsed.
        AddRow(form.Rows, kFormattedViewerNote, {}, kNoParentRow);
        return form;
    }
    AddParamRows(form.Rows, text);
    return form;
}

}  // namespace velmora::ui
