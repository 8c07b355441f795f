#pragma once
// The pieces of a transaction's JSON export that hold lists: body blocks,
// gRPC messages and Server-Sent Events. HttpTransaction::WriteExportJson and
// WriteExportXml (http_transaction.h) build the rest.
//
// Every string these write is valid UTF-8: a byte that is not part of a
// well-formed sequence becomes the code point of its value (U+0080..U+00FF),
// since the JSON writer would otherwise read it as the start of a sequence
// and swallow the bytes behind it.
#include <json/forwards.h>

#include <vector>

#include "session/message_part.h"
#include "session/session_item.h"

namespace velmora::formats {

// Makes `array` an empty array and appends one object per block of `part`.
// A block is written as text only when it is a body chunk that passes
// IsTextPayload and is valid UTF-8 throughout; every other block, and every
// WebSocket frame, goes in Base64. False when a payload cannot be encoded;
// the array then holds the blocks before it.
bool WriteContentBlocksJson(Json::Value& array, const session::MessagePart& part);

// Makes `array` an empty array and appends one object per message, its
// payload in Base64. False when a payload cannot be encoded; the array then
// holds the messages before it.
bool WriteGrpcMessagesJson(Json::Value& array, const std::vector<session::GrpcMessageRecord>& messages);

// Makes `array` an empty array and appends one object per event.
void WriteSseEventsJson(Json::Value& array, const std::vector<session::SseEventRecord>& events);

}  // namespace velmora::formats
