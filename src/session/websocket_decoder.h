#pragma once
// The permessage-deflate decoding state of one transaction's WebSocket
// messages. The transaction creates it when it first decodes a message and
// destroys it with itself. Decoding is lazy: when the stream display shows a
// frame, the state negotiates the extension from the response head, decodes
// that side's frames strictly in order up to the frame asked for, and keeps
// every result by block index, so that a frame shown again is never decoded
// twice. A changed response head starts all of it afresh.
//
// UI thread only; nothing here throws.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "session/http_transaction.h"
#include "session/permessage_deflate.h"

namespace velmora::session {

// The display's details of one frame; made and read by the stream display,
// only held here.
struct StreamDisplayItemDetails;

// What the decoder reads of a row of the stream display.
struct WebSocketFrameRef {
    uint32_t BlockIndex = 0;  // the frame's index in its side's blocks
    int32_t PacketId = 0;     // the frame block's packet id
    bool IsSent = false;      // the client sent it: its block is in the request part
};

// The decoded form of one block and what the display built for it.
struct WebSocketCacheEntry {
    int32_t PacketId = 0;
    WebSocketDecodeResult Result;
    std::shared_ptr<StreamDisplayItemDetails> Details;  // empty until the display stores one
};

// The decoded blocks of one side.
struct WebSocketSideCache {
    uint32_t NextIndex = 0;  // the first block not decoded yet
    std::map<uint32_t, WebSocketCacheEntry> Entries;
};

// The frame block that `item` shows: from the request part's blocks when the
// client sent it, else from the response part's, at its block index. Null
// when there is no transaction, the index is out of range, the block is not
// a WebSocket frame or its packet id differs.
const ContentBlock* FindWebSocketFrameBlock(const HttpTransaction* transaction, const WebSocketFrameRef& item);

struct WebSocketDecoderState {
    WebSocketNegotiation Negotiation;
    WebSocketInflater ClientInflater;   // frames sent by the client
    WebSocketInflater ServerInflater;   // frames sent by the server
    WebSocketSideCache ClientCache;     // the request part's blocks
    WebSocketSideCache ServerCache;     // the response part's blocks
    std::string NegotiatedHead;         // the response head the negotiation was made from
    bool HeadValid = false;
    uint32_t DecodedBytesTotal = 0;     // decoded payload bytes the caches hold, at most 64 MiB
    WebSocketDecodeResult WaitingSlot;  // answer for frames that wait for the response head
    WebSocketDecodeResult OversizeSlot; // full answer for the frame asked for past the cache limit

    WebSocketDecoderState() = default;
    WebSocketDecoderState(const WebSocketDecoderState&) = delete;
    WebSocketDecoderState& operator=(const WebSocketDecoderState&) = delete;

    // The decoded form of the frame that `item` shows, decoding that side's
    // frames up to it first; null when there is no such frame. The result is
    // owned by the state and valid until the next call or a changed response
    // head.
    const WebSocketDecodeResult* GetDecodedFrame(const HttpTransaction* transaction, const WebSocketFrameRef& item);

    // The cache entry of a side and block index, created when missing, where
    // the display stores the frame's packet id and details. Null when memory
    // is refused.
    WebSocketCacheEntry* CacheEntry(bool isSent, uint32_t blockIndex);

private:
    const WebSocketDecodeResult* DecodeUpTo(const HttpTransaction& transaction, const WebSocketFrameRef& item);
    // Starts afresh when the response head differs from the one negotiated.
    void Renegotiate(const HttpTransaction& transaction);
    // A compressed frame, or a continuation of an open compressed message.
    WebSocketDecodeResult DecodeFrame(const ContentBlock& block, bool isSent);
    // Moves the in-message state past a frame the engine already decoded.
    static void FollowEngineDecodedFrame(const ContentBlock& block, WebSocketInflater& inflater);
    // Takes the result's payload out of the caches' budget, or keeps it out
    // of the caches when the budget is spent.
    void ChargeToCaches(WebSocketDecodeResult& result, bool isAskedFrame);
    bool WaitsForHead(const ContentBlock& block) const;
    const WebSocketDecodeResult* WaitingResult();
};

}  // namespace velmora::session
