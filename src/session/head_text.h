#pragma once
// Values and lines of raw head texts: lines separated by CR LF (a bare LF is
// accepted), as the engine delivers them. Case folding and white space are
// ASCII only; bytes of 0x80 and above pass unchanged.
#include <string>
#include <string_view>

#include "session/session_item.h"

namespace velmora::session {

// The value of the header `name` (with or without its colon, any case),
// lower-cased and trimmed; empty when not found. The name counts only at the
// start of the head or of a line, so a longer header name ending in it or an
// earlier header's value holding it does not match. The value runs to the
// line's LF; a line without a line break (the head's last, when the head does
// not end in one) gives empty.
std::string GetHeaderValue(std::string_view head, std::string_view name);

// The response's Content-Type value without its parameters (cut before the
// first ';'), trimmed and lower-cased; empty for no transaction.
std::string GetResponseMediaType(const SessionItem* transaction);

// Takes the first line off `text`: the text before the first CR LF (else LF),
// trimmed, goes to `line`; `text` loses it, the break and any CR and LF
// characters that follow (so empty lines in between are skipped). True when a
// break was found, even for an empty line. Without a break the whole text,
// trimmed, is the line, `text` becomes empty, and the result is whether the
// line is non-empty.
bool PopHeaderLine(std::string& text, std::string& line);
// The same on a view, which only moves forward: walking a long head line by
// line costs the head's length once, not once per line.
bool PopHeaderLine(std::string_view& text, std::string& line);

// Splits at the first ':' into a trimmed name and a trimmed value. False, with
// name and value untouched, when the line holds no ':'.
bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value);

// The first word of the trimmed text (the method of a request head); empty
// when the trimmed text has no blank.
std::string SplitRequestLine(std::string_view text);

// The first word of the trimmed status line (its version, such as
// "HTTP/1.1") when a blank follows it and it holds a '/'; else empty.
std::string SplitStatusLine(std::string_view statusLine);

}  // namespace velmora::session
