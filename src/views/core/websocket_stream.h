#pragma once
// The list of a WebSocket connection: the frames of both sides merged into
// one time-ordered StreamView ("WebSocket"), extended cheaply while the
// connection runs. Items carry only what the raw frame shows; a frame is
// decoded when it is selected (views/core/websocket_details.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/http_transaction.h"
#include "session/message_part.h"
#include "session/websocket_decoder.h"
#include "views/core/stream_display.h"

namespace velmora::ui {

inline constexpr std::string_view kWebSocketProtocol = "WebSocket";

// WebSocket op codes the views name.
constexpr int32_t kWebSocketBinaryOpCode = 2;
constexpr int32_t kWebSocketCloseOpCode = 8;
constexpr int32_t kWebSocketPingOpCode = 9;
constexpr int32_t kWebSocketPongOpCode = 10;

// The type of a frame, by op code; the pane's type filter offers the same
// texts.
inline constexpr std::string_view kWebSocketContinuationCaption = "Continuation";
inline constexpr std::string_view kWebSocketTextCaption = "Text";
inline constexpr std::string_view kWebSocketBinaryCaption = "Binary";
inline constexpr std::string_view kWebSocketCloseCaption = "Close";
inline constexpr std::string_view kWebSocketPingCaption = "Ping";
inline constexpr std::string_view kWebSocketPongCaption = "Pong";
inline constexpr std::string_view kWebSocketUnknownCaption = "Unknown";

// What a frame's payload is, when it is not shown as text (or that it is).
inline constexpr std::string_view kPayloadStateNone = "No payload";
inline constexpr std::string_view kPayloadStateNoText = "No text payload";
inline constexpr std::string_view kPayloadStateCompressed = "Compressed payload, not decoded";
inline constexpr std::string_view kPayloadStateInvalidUtf8 = "Invalid UTF-8 text";
inline constexpr std::string_view kPayloadStateBinary = "Binary payload";
inline constexpr std::string_view kPayloadStateAvailable = "Available";

// The caption of the row that shows a frame's op code.
inline constexpr std::string_view kOpcodeRowCaption = "Opcode";

// A frame found in one side's blocks: the block (owned by the transaction)
// and what the decoder looks it up by.
struct CollectedWebSocketFrame {
    const session::ContentBlock* Block = nullptr;
    session::WebSocketFrameRef Ref;
};

// Where a frame stands in the merged list: earlier time first, then the
// smaller packet id, then the sent frame before the received one.
struct WebSocketFrameOrder {
    int64_t Timing = 0;
    int32_t PacketId = 0;
    bool IsSent = false;
};

bool WebSocketFrameComesFirst(const WebSocketFrameOrder& a, const WebSocketFrameOrder& b);
WebSocketFrameOrder FrameOrderOf(const CollectedWebSocketFrame& frame);
WebSocketFrameOrder FrameOrderOf(const StreamDisplayItem& item);

// Appends every WebSocket frame of `blocks` from `firstIndex` on.
void CollectWebSocketFrames(const session::ContentBlockList& blocks, bool isSent, size_t firstIndex,
                            std::vector<CollectedWebSocketFrame>& frames);

// The type caption of an op code, "Unknown" for one without a name.
std::string_view GetWebSocketOpcodeName(int32_t opCode);
// "<name> (<op code>)".
std::string FormatWebSocketOpcode(int32_t opCode);

// Whether a compressed frame's bytes are still the sender's deflate data:
// compressed, and not decoded by the engine.
bool IsCompressedUndecoded(const session::ContentBlock& block);

// Tests the payload `bytes` of a frame like `block` (its own bytes or its
// decoded message) for text. Only continuation, text, binary and close
// frames are examined; a close frame's two-byte code is skipped. Text is
// valid UTF-8 whose bytes are TAB, LF, CR or 0x20 and above other than DEL.
// True with the text in `text` and kPayloadStateAvailable in `state`;
// otherwise false with `text` empty and `state` the reason (empty for the
// op codes not examined): no payload, binary, no text after the close code,
// or, for bytes that are not text, the undecoded-compressed state when
// `compressedUndecoded` is set, else invalid UTF-8.
bool GetWebSocketTextPayload(const session::ContentBlock& block, std::string_view bytes, bool compressedUndecoded,
                             std::string& text, std::string& state);

// A frame's bytes as a string view (empty for none).
std::string_view PayloadBytes(const session::ContentBlock& block);

// The one-line preview of a frame's own payload: the text's preview, else the
// payload state (empty for ping, pong and unknown op codes).
PreviewString MakeWebSocketPreview(const session::ContentBlock& block);

// Appends the rows every frame shows first: direction, type, offset (when
// the item has one), bytes and op code.
void AddWebSocketFrameRows(std::vector<StreamDetailRow>& rows, const StreamDisplayItem& item, int32_t opCode);

// The undecoded item of `frame`, numbered `number`: the list's texts and
// the preview; its rows and Pretty text are made when shown (ShownRows,
// ShownPrettyText).
StreamDisplayItem BuildWebSocketItem(const CollectedWebSocketFrame& frame, int number,
                                     const session::HttpTransaction* transaction);

// The view of all frames of `transaction` (protocol only for none), with the
// parts' block counts and response head it was built from.
StreamView BuildWebSocketStreamView(const session::HttpTransaction* transaction);

// What UpdateWebSocketStreamView did.
enum class StreamUpdate : int {
    Unchanged = 0,  // nothing new to list
    Appended = 1,   // items were appended
    Rebuild = 2,    // the view no longer fits the transaction; it is left as it was
};

// Appends the frames that arrived since the view was built or last extended,
// touching only the new blocks. Asks for a rebuild when there is no
// transaction, the view is not a WebSocket view, the response head changed,
// a part lost blocks, or a new frame does not come strictly after the last
// item.
StreamUpdate UpdateWebSocketStreamView(const session::HttpTransaction* transaction, StreamView& view);

}  // namespace velmora::ui
