#pragma once
// One side of a captured transaction (the request or the response): its head,
// its sizes and its body as an ordered list of content blocks, which are
// either the body chunks as the engine delivered them or, on a WebSocket
// connection, one block per complete frame of that direction. A frame that
// arrives in several chunks is assembled in the part's pending frame.
//
// Pure data of the UI thread: no locks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/owned_bytes.h"
#include "session/body_heap.h"
#include "session/compact_vector.h"

namespace velmora::session {

// The op code of a body chunk, and of a pending frame when none is pending;
// WebSocket op codes are 0 to 15.
constexpr int32_t kBodyChunkOpCode = 16;
// WebSocket op codes that the records tell apart: a continuation frame, a
// text frame, and the first control op code (close, ping, pong and the
// reserved ones from there on).
constexpr int32_t kWebSocketContinuationOpCode = 0;
constexpr int32_t kWebSocketTextOpCode = 1;
constexpr int32_t kWebSocketFirstControlOpCode = 8;

// The longest WebSocket frame assembled from chunks (64 MiB): the buffer is
// taken at the first chunk from the length it declares, and a damaged
// message of a few bytes must not make it take gigabytes.
constexpr uint32_t kMaxWebSocketFrameBytes = 64u << 20;

// How many leading bytes of a block the text test looks at, and how many
// bytes of a part's blocks it walks before it stops.
constexpr uint32_t kTextTestBytes = 1024;

// Body chunk or complete WebSocket frame. Owns its payload; copy it with
// CopyFrom, move it freely.
struct ContentBlock {
    int32_t PacketId = 0;           // the engine's packet number
    uint8_t IsWebSocket = 0;        // 1 frame, 0 body chunk
    int32_t OpCode = kBodyChunkOpCode;
    uint8_t Final = 0;              // FIN bit
    uint8_t Compress = 0;           // RSV1 bit: permessage-deflate
    uint8_t Masked = 0;             // mask bit
    uint8_t PayloadDecoded = 0;     // the engine already decoded the payload
    int64_t Timing = 0;             // milliseconds, the engine message's time
    uint32_t Length = 0;            // payload bytes
    BodyBytes Payload;              // Length bytes, null when Length is 0

    ContentBlock() = default;
    ContentBlock(ContentBlock&&) noexcept = default;
    ContentBlock& operator=(ContentBlock&&) noexcept = default;
    ContentBlock(const ContentBlock&) = delete;
    ContentBlock& operator=(const ContentBlock&) = delete;

    // Copies every field and duplicates the payload. False, leaving this
    // block unchanged, when the payload cannot be duplicated.
    bool CopyFrom(const ContentBlock& other);
    // Frees the payload; the block then holds no bytes (Length 0).
    void FreePayload();

    // Whether the first min(Length, 1024) bytes hold no control character
    // (0x01-0x08, 0x0E-0x1F, 0x7F). White space, NUL and bytes 0x80-0xFF are
    // text. A block without bytes passes.
    bool IsTextPayload() const;
    // The whole payload as a string when IsTextPayload holds, else empty.
    std::string GetText() const;
    // The block's content for the JSON export: GetText when `isText`, else
    // the payload in Base64 (empty for no bytes). False only when the Base64
    // text cannot be made.
    bool GetJsonContent(bool isText, std::string& out) const;
    // A text dump of the payload; empty for no bytes.
    // With hex: 68-character lines "XX XX ... XX | cccccccccccccccc\r\n",
    // sixteen bytes each (non-printable bytes as blanks); the last line
    // holds the bytes after the last full line, so a length that is a
    // multiple of 16 ends with a blank line.
    // Without hex: the printable bytes themselves (others as blanks) in lines
    // of 64 characters, each followed by CR LF, the last padded with blanks.
    std::string HexDump(bool withHex) const;
    // The same dump cut after whole rows: the rows from the first on until
    // the text holds at least `characters` characters, or the whole dump
    // when it is shorter; always a prefix of HexDump(withHex). For viewers
    // that show only the start of a large block.
    std::string HexDumpPrefix(bool withHex, size_t characters) const;
};

// A part's blocks, oldest first.
using ContentBlockList = CompactVector<ContentBlock>;

// A WebSocket frame being assembled from chunks.
struct PendingWebSocketFrame {
    BodyBytes Buffer;                     // FrameLength bytes; null when no frame is pending
    uint32_t FrameLength = 0;
    int32_t PacketId = 0;
    int32_t OpCode = kBodyChunkOpCode;
    uint8_t Final = 0;
    uint8_t Compress = 0;
    uint8_t Masked = 0;
    uint8_t PayloadDecoded = 0;
    int64_t Timing = 0;
};

struct MessagePart {
    std::string Header;               // request or status line, then header lines, CR LF separated
    uint32_t ContentSizeRaw = 0;      // body bytes as transferred (engine's figure)
    uint32_t ContentSizeUnzip = 0;    // body bytes after content decoding (engine's figure)
    uint32_t WebSocketBytesOnWire = 0;  // never above 2,147,483,647
    uint32_t ContentBytes = 0;        // sum of the blocks' Length
    ContentBlockList Blocks;          // oldest first
    uint64_t ChangeCount = 0;         // raised by every append and every clear

    MessagePart() = default;
    MessagePart(MessagePart&&) noexcept = default;
    MessagePart& operator=(MessagePart&&) noexcept = default;
    MessagePart(const MessagePart&) = delete;
    MessagePart& operator=(const MessagePart&) = delete;

    // Every append returns the new block's index, adds its Length to
    // ContentBytes and raises ChangeCount; -1 when nothing was appended
    // (missing data for a non-zero length, or no memory for the block).

    // A body chunk with a copy of the caller's bytes.
    int AppendChunk(int32_t packetId, const void* data, uint32_t length, int64_t time);
    // A body chunk that takes the caller's buffer. On -1 nothing is taken.
    int AppendChunkOwned(int32_t packetId, link::OwnedBytes&& data, int64_t time);
    // The same for `length` bytes of the body heap (a null buffer for 0).
    int AppendChunkOwned(int32_t packetId, BodyBytes&& data, uint32_t length, int64_t time);
    // A copy of a whole block (replay of a saved session).
    int AppendBlock(const ContentBlock& block);
    // A complete WebSocket frame with a copy of the bytes; then counts
    // wireBytes (negative counts as 2,147,483,647) into WebSocketBytesOnWire,
    // which stops at 2,147,483,647. `grown` receives what was actually added
    // (0 when nothing was appended).
    int AppendWebSocketFrame(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                             uint8_t masked, uint8_t payloadDecoded, const void* data, uint32_t length,
                             int64_t time, int32_t wireBytes, int32_t* grown = nullptr);
    // The same, taking the caller's `length` bytes (a null buffer for 0). On
    // -1 nothing is taken.
    int AppendWebSocketFrameOwned(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                                  uint8_t masked, uint8_t payloadDecoded, BodyBytes&& data, uint32_t length,
                                  int64_t time, int32_t wireBytes, int32_t* grown = nullptr);
    // The WebSocket frame being assembled; one with a null Buffer and the
    // body-chunk op code when none is pending.
    const PendingWebSocketFrame& PendingFrame() const;

    // Feeds one chunk of a frame into the pending frame. A frameLength of 0 appends
    // an empty frame at once. A chunk at offset 0 starts a new frame (a
    // zero-filled buffer, discarding an unfinished one; a frameLength above
    // kMaxWebSocketFrameBytes is refused like a buffer that cannot be
    // allocated, leaving nothing pending); a chunk of another
    // packet id, at an offset with no frame pending, or ending past the
    // frame's length discards the pending frame. The chunk with `last`
    // appends the frame and returns its index; every other call returns -1.
    // A frame buffer that cannot be allocated is refused (-1, nothing
    // pending) with one diagnostics line. `owned`, when given, holds the
    // chunk's bytes (`data` points into it): a frame that is all in this one
    // chunk takes that buffer over instead of a copy.
    int AddWebSocketFrameChunk(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                               uint8_t masked, uint8_t payloadDecoded, uint32_t offset,
                               uint32_t frameLength, bool last, const void* data, uint32_t chunkLength,
                               int64_t time, int32_t wireBytes, int32_t* grown = nullptr,
                               BodyBytes* owned = nullptr);

    // Frees every block and empties the list; keeps the head, the sizes and
    // the pending frame. Raises ChangeCount.
    void ClearBlocks();
    // Frees the pending buffer: no frame is pending.
    void ClearPendingFrame();

    // Whether the body reads as text: some bytes, and every block walked
    // passes IsTextPayload; the walk stops once the blocks tested add up to
    // 1,024 bytes (each counting at most 1,024).
    bool IsText() const;

private:
    int AppendOwnedBlock(ContentBlock&& block);
    int AppendFrameBlock(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress, uint8_t masked,
                         uint8_t payloadDecoded, BodyBytes& payload, uint32_t length, int64_t time,
                         int32_t wireBytes, int32_t* grown);
    void CountWireBytes(int32_t wireBytes, int32_t* grown);

    // Made with a frame's first chunk, so a part without one pays a pointer.
    std::unique_ptr<PendingWebSocketFrame> pendingFrame_;
};

}  // namespace velmora::session
