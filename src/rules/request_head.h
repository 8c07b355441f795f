#pragma once
// Text functions over a raw HTTP request head: the request line and the
// header lines as captured, each line ended by CR LF or LF. All work on byte
// strings; none fails loudly.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::rules {

// Removes C white space (space, tab, LF, VT, FF, CR) from the end of `text`, in
// place, and returns it.
std::string& TrimTrailingSpace(std::string& text);

// The pieces of `text` between any of the characters in `delimiters`, in order,
// leaving out empty pieces (a run of delimiters separates once).
std::vector<std::string> SplitByDelimiters(std::string_view delimiters, std::string_view text);

// Splits the request line of `head` into method, path and version. The path is
// every piece between the first and the last, joined with single spaces. Fails
// when the head holds no LF, begins with LF, or the line has fewer than three
// space-separated pieces; the out-strings are then left as they were.
bool SplitRequestHead(std::string_view head, std::string& method, std::string& path,
                      std::string& version);

// The value of the Host header of `head` (name matched without case at the
// start of any line but the first, blanks after the colon skipped, one CR
// before the LF removed). Empty when there is none, when the Host line has no
// line end, or when its value holds a byte of 0x80 or above.
std::string FindHostHeader(std::string_view head);

// The first position in [start, end) of `text` where `lowerPattern` occurs,
// comparing each text byte folded to lower case (ASCII letters only) with the
// pattern byte; -1 when there is none. A byte of 0x80 or above never matches;
// `allAscii` is set on entry and cleared whenever such a byte is compared.
std::ptrdiff_t FindLowerAscii(std::string_view text, std::string_view lowerPattern, size_t start,
                              size_t end, bool& allAscii);

// The absolute URL of the request in `head`: the Host header's value followed
// by the path for an origin-form path ("/..."), else the path itself; prefixed
// with "https://" (secure) or "http://" unless it already begins with one of
// them (ignoring case). Empty when the request line cannot be split.
std::string BuildRequestUrl(std::string_view head, bool secure);
// The same URL written into `url` (emptied first), whose storage is reused:
// for matching many sessions in a row without an allocation each.
void BuildRequestUrlInto(std::string_view head, bool secure, std::string& url);

// Whether the method of the request line of `head` (as SplitRequestHead cuts
// it) equals `method` without case; false for an unsplittable head.
bool RequestMethodIs(std::string_view head, std::string_view method);

}  // namespace velmora::rules
