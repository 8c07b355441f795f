#pragma once
// What the engine's messages put into a transaction's record, in one place
// for every receiver of the engine reader's slots (the main window's store,
// the stand-in's checks). Each function copies what the message says; the
// receiver keeps what it decides itself: the record's numbers, its times,
// the application label and the URL's parts, and what gets counted.
#include <cstdint>

#include "link/engine_messages.h"
#include "session/http_transaction.h"

namespace velmora::session {

// The request head's fields: the head text and its content type and method,
// both body sizes, the process, peer, connection, protocol, WebSocket and gRPC
// facts, the modified flag and the request's metadata and message count.
// Leaves App, Url and its parts, Timings, ClientId and ServerId alone.
void TakeRequestHeadFields(HttpTransaction& transaction, const link::RequestHeadersRecord& record);

// The response head's fields: the status line and the version word, the head
// text and its content type, both body sizes, the modified, WebSocket and
// gRPC facts, the response's metadata, trailers and message count. Leaves
// Timings alone; the record's stream id is not used.
void TakeResponseHeadFields(HttpTransaction& transaction, const link::ResponseHeadersRecord& record);

// The other way: the heads' records an engine sends for a saved item. The
// request head's Head carries the item's id, modified flag and times (Time
// 0) and its ProcessName the item's App; both carry every field the take
// functions above read.
// An item's event-stream state beyond its events (counts, numbers, ending).
void TakeSseSummaryFields(HttpTransaction& transaction, const SessionItem& item);

link::RequestHeadersRecord RequestHeadRecordOf(const SessionItem& item);
link::ResponseHeadersRecord ResponseHeadRecordOf(const SessionItem& item);

// One chunk of a gRPC message: the message of its direction and number (added
// when new) takes the chunk's direction, number, size, flags and encoding,
// and the chunk's bytes at their offset. False when the payload write is
// refused (the message's payload is then unchanged).
bool TakeGrpcMessageChunk(SessionItem& item, const link::GrpcMessageChunkRecord& chunk);
// The same, the message taking over a whole payload the chunk carries in
// Payload (the chunk's Payload is then left empty).
bool TakeGrpcMessageChunkOwned(SessionItem& item, link::GrpcMessageChunkRecord& chunk);

// One chunk of a WebSocket frame into `part` (MessagePart::AddWebSocketFrameChunk
// with the chunk's fields and its message time): the new block's index once
// the chunk completes its frame, else -1. `grown` receives what the part's
// wire count grew by.
int AddWebSocketFrameChunk(MessagePart& part, const link::WebSocketFrameChunkRecord& chunk, int32_t* grown);
// The same, the part taking over the chunk's buffer when the chunk is the
// whole frame (the chunk's data is then left empty).
int AddWebSocketFrameChunkOwned(MessagePart& part, link::WebSocketFrameChunkRecord& chunk, int32_t* grown);

}  // namespace velmora::session
