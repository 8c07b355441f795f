#pragma once
// The list of a gRPC call: one item per captured message, the request
// messages first, then the response messages, and the rows of the whole call
// (protocol, ids, RPC, message counts, metadata, status and trailers).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/http_transaction.h"
#include "session/session_item.h"
#include "views/core/stream_display.h"

namespace velmora::ui {

inline constexpr std::string_view kGrpcProtocol = "gRPC";

// Type texts of the items, and the categories the pane's type filter tests.
inline constexpr std::string_view kGrpcRequestType = "Request";
inline constexpr std::string_view kGrpcResponseType = "Response";
inline constexpr std::string_view kGrpcRequestCategory = "Request message";
inline constexpr std::string_view kGrpcResponseCategory = "Response message";

// Captions of the rows only gRPC messages have.
inline constexpr std::string_view kGrpcEncodingRowCaption = "Encoding";
inline constexpr std::string_view kGrpcMessageIndexRowCaption = "Message index";

// The payload placeholders.
inline constexpr std::string_view kGrpcEmptyPayloadText = "(empty)";

// Only the first this many bytes of a payload decide whether it is binary.
inline constexpr size_t kGrpcBinaryTestBytes = 1024;

// The item of a request (response) message, numbered `number`: its type,
// size, the offset of its side's start, payload texts and rows.
StreamDisplayItem BuildGrpcRequestItem(const session::GrpcMessageRecord& message, int number,
                                       const session::HttpTransaction* transaction);
StreamDisplayItem BuildGrpcResponseItem(const session::GrpcMessageRecord& message, int number,
                                        const session::HttpTransaction* transaction);

// Fills the item's preview, payload texts and preferred tab from the
// message: a placeholder with the declared size for a compressed message
// the engine could not parse (opening on Hex) and for a binary one; for
// text, Raw up to the first zero byte and Pretty formatted when it is a JSON
// object or array.
void FormatGrpcPayload(StreamDisplayItem& item, const session::GrpcMessageRecord& message);

// The numeric status of the call: the GrpcStatus text when it is a plain
// decimal number, else the number after the first "grpc-status:" (any case)
// in the trailers up to the end of that line; -1 when neither gives one.
int GetGrpcStatusCode(const session::HttpTransaction* transaction);
// "<code> <name>" ("STATUS_<code>" as the name above 16); empty without a
// status code.
std::string FormatGrpcStatus(const session::HttpTransaction* transaction);

// Appends the rows of a metadata text, one per "name: value" line (a line
// without a colon is "Metadata <n>", n counted from 1 in this call), in
// `group`. Pseudo-header lines (first character ':') are dropped; the
// engine's "x-exhdr-method", "-authority" and "-path" lines show as ":method",
// ":authority" and ":path" in the request group and nowhere else, other
// "x-exhdr-" lines never. With `skipStatusLines`, "grpc-status:" and
// "grpc-message:" lines are left out. With `collectDeclaredTrailers`,
// "Trailer" and "Trailers" lines add no row of their own: their values,
// lower-cased, are listed in one "Declared Trailers" row of the trailers
// group after the others.
void AddMetadataRows(std::vector<StreamDetailRow>& rows, std::string_view metadata, StreamRowGroup group,
                     bool skipStatusLines, bool collectDeclaredTrailers);

// The rows of the whole call (none without a transaction).
std::vector<StreamDetailRow> BuildGrpcCallSummary(const session::HttpTransaction* transaction);

// The view of the call ("gRPC"; protocol only without a transaction).
StreamView BuildGrpcStreamView(const session::HttpTransaction* transaction);
// The same view, built with the help of the view on display of the same
// transaction: its items whose message, side start, offset base and side's
// metadata presence did not change are taken over, up to the first that
// did. `shown` is consumed.
StreamView BuildGrpcStreamView(const session::HttpTransaction* transaction, StreamView&& shown);

}  // namespace velmora::ui
