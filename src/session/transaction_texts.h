#pragma once
// Display texts and facts derived from one transaction: duration, the gRPC
// test, protocol and status texts, captions and the metadata tests. Every
// function that takes a transaction accepts none and then gives 0, false or
// an empty text.
#include <cstdint>
#include <string>
#include <string_view>

#include "session/http_transaction.h"
#include "session/session_item.h"

namespace velmora::session {

// Seconds from one engine time (milliseconds) to another: the difference is
// taken in 64 bits, or in doubles where it would overflow.
double SecondsBetween(int64_t from, int64_t to);

// Seconds from send start to receive end; 0 while the receive end is 0.
double GetDurationSeconds(const SessionItem* transaction);

// Bytes per second: the total size of both sides over the duration; 0 while
// the duration is 0.
double GetThroughput(const HttpTransaction* transaction);

// Whether the transaction is a gRPC call: the engine said so or gave gRPC
// fields or messages; failing that, a gRPC sign in the heads, metadata or
// trailers together with gRPC data (an encoding or a message count).
bool IsGrpcTransaction(const SessionItem* transaction);

// "HTTP/1.0", "HTTP/1.1", "HTTP/2" or "HTTP/3" for ProtocolVersion; else empty.
std::string GetProtocolVersionText(const SessionItem* transaction);

// The ALPN text trimmed and lower-cased, with "h2", "http/2.0" as "http/2"
// and "h3", "http/3.0" as "http/3".
std::string NormalizeAlpn(std::string_view alpn);
bool AlpnEquals(std::string_view a, std::string_view b);

// The version column's text: the status line's version word (else the
// protocol version), with the negotiated ALPN in brackets when it names
// another protocol; the ALPN alone when there is no version.
std::string GetProtocolText(const HttpTransaction* transaction);
// The same text without a copy: a view of the transaction's own texts or of a
// constant, or of `buffer` when the text is put together there.
std::string_view GetProtocolTextView(const HttpTransaction* transaction, std::string& buffer);

// "service/method" of a gRPC call (or whichever of the two is present);
// empty when the transaction is not gRPC.
std::string GetGrpcCallName(const SessionItem* transaction);

// The canonical name of a gRPC status code ("OK", "CANCELLED" ...
// "UNAUTHENTICATED" for 0 to 16); empty for any other code.
std::string_view GetGrpcStatusName(int64_t code);

// A gRPC status code as text: "OK" for 0, the code's name and number in
// brackets for 1 to 16, "STATUS_" and the number above that. A text that is
// not a plain decimal number comes back trimmed.
std::string GetGrpcStatusText(std::string_view status);

// The status column's text: the status line, the gRPC status, or both as
// "<status line> / gRPC <status>".
std::string GetStatusText(const SessionItem* transaction);

// The method and the path with its query ("GET /a?b"); the URL when the
// path is empty.
std::string GetRequestSummary(const HttpTransaction* transaction);

// "<summary>  ->  <status>", each part cut by Ellipsize; "Request" stands for
// an empty summary, and the arrow part is left out without a status.
std::string GetTransactionCaption(const HttpTransaction* transaction);

// "Connection #<id>  [<protocol>[, <alpn>]]  <server>" for the connection
// rows of the grids; the server part is left out when neither the server
// name nor the IP address is known.
std::string GetConnectionCaption(const HttpTransaction* transaction);

// Whether the request or response metadata holds a header line that is not a
// pseudo-header (its first non-blank character is not ':').
bool HasRequestMetadata(const SessionItem* transaction);
bool HasResponseMetadata(const SessionItem* transaction);

// Captions longer than this are cut to kEllipsizeKept characters and "...".
constexpr size_t kEllipsizeLength = 96;
constexpr size_t kEllipsizeKept = 93;
std::string Ellipsize(std::string_view text);

}  // namespace velmora::session
