#pragma once
// The address check of the filter and TCP redirector rule editors: an IPv4
// or IPv6 address text, with the port and scope forms the engine accepts.
#include <string_view>

namespace velmora::ui {

// True for a dotted quad ("127.0.0.1") or an IPv6 address ("::1", also with an
// embedded quad), optionally with
//   ":port" after a dotted quad,
//   "%scope" after an IPv6 address,
//   "[address]" or "[address%scope]" around an IPv6 address, then optionally ":port";
// a port is decimal up to 65535, a scope decimal. False for the empty text,
// host names, blanks anywhere, zero bytes, and shortened, octal or hexadecimal
// IPv4 forms ("127.1", "010.0.0.1", "0x7f.0.0.1").
bool IsValidIpAddress(std::string_view text);

}  // namespace velmora::ui
