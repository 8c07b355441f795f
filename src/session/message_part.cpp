/*
 * Keeps one side of a message as a list of content blocks, either body chunks or WebSocket frames,
 * and answers questions about it as text, Base64 or a dump. Every append goes through
 * AppendOwnedBlock, which grows Blocks by its own policy and updates ContentBytes and ChangeCount
 * only when the append succeeds. The Owned variants take over the caller's buffer and hand it back
 * when nothing was appended, so the caller still owns it on -1. A WebSocket frame split across
 * chunks is assembled in pendingFrame_ between calls: the chunk at offset 0 must come first and
 * later chunks must follow it.
 */
#include "session/message_part.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/base64.h"
#include "platform/diag_log.h"
#include "session/hex_rows.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;

namespace {

// Set once the wire-byte counter's clamp has been logged in this process.
std::atomic<int> g_wireCounterClampLogged{0};

// Bytes 0x01–0x08, 0x0E–0x1F and 0x7F count as control; NUL and 0x09–0x0D (tab, line breaks,
// vertical tab, form feed) pass as text.
bool IsControlByte(uint8_t b) {
    return (b >= 0x01 && b <= 0x08) || (b >= 0x0E && b <= 0x1F) || b == 0x7F;
}

// Only ASCII 0x20–0x7E is shown in the text dump; every other byte becomes a space.
bool IsPrintableByte(uint8_t b) { return b >= 0x20 && b <= 0x7E; }

}  // namespace

// ---------------------------------------------------------------------------
// ContentBlock

bool ContentBlock::CopyFrom(const ContentBlock& other) {
    // The copy is made before any field changes, so a failed allocation leaves this block as it
    // was and returns false.
    if (this == &other) return true;
    BodyBytes copy;
    if (other.Length != 0 && other.Payload) {
        copy = CopyBodyBytes(other.Payload.get(), other.Length);
        if (!copy) return false;
    }
    PacketId = other.PacketId;
    IsWebSocket = other.IsWebSocket;
    OpCode = other.OpCode;
    Final = other.Final;
    Compress = other.Compress;
    Masked = other.Masked;
    PayloadDecoded = other.PayloadDecoded;
    Timing = other.Timing;
    // When no bytes were copied (other had a Length but no Payload), Length becomes 0 so that it
    // matches the null Payload.
    Length = copy ? other.Length : 0;
    Payload = std::move(copy);
    return true;
}

void ContentBlock::FreePayload() {
    Payload.reset();
    Length = 0;
}

bool ContentBlock::IsTextPayload() const {
    // A block with no payload counts as text, and only the first kTextTestBytes bytes are tested.
    if (!Payload) return true;
    const uint32_t tested = std::min(Length, kTextTestBytes);
    // Through a lambda, so that the test is inlined rather than called per byte.
    return std::none_of(Payload.get(), Payload.get() + tested, [](uint8_t b) { return IsControlByte(b); });
}

std::string ContentBlock::GetText() const {
    // An empty payload and a payload that fails the text test both give an empty string.
    if (!Payload || Length == 0 || !IsTextPayload()) return {};
    return std::string(reinterpret_cast<const char*>(Payload.get()), Length);
}

bool ContentBlock::GetJsonContent(bool isText, std::string& out) const {
    if (isText) {
        out = GetText();
        return true;
    }
    // Base64Encode gives an empty string only for no input or a failure, so an empty result with a
    // non-zero length is reported as false.
    const size_t length = Payload ? Length : 0;
    out = Base64Encode(Payload.get(), length);
    return !out.empty() || length == 0;
}

std::string ContentBlock::HexDump(bool withHex) const { return HexDumpPrefix(withHex, SIZE_MAX); }

std::string ContentBlock::HexDumpPrefix(bool withHex, size_t characters) const {
    std::string out;
    if (!Payload || Length == 0) return out;
    const uint8_t* bytes = Payload.get();

    // The hex form has a row for the bytes after the last full row even when
    // there are none (a blank row); the text form pads its last row.
    constexpr size_t kTextRowBytes = 64;
    // In text mode a row holds 64 bytes and "\r\n", so it is 66 characters long. For example,
    // Length 130 gives (130+63)/64 = 3 rows, and characters 100 gives 100/66 + 1 = 2 rows, so two
    // rows are written. Whole rows are written, so the result may be longer than `characters`;
    // HexDump passes SIZE_MAX to get every row.
    const size_t rowBytes = withHex ? kHexRowBytes : kTextRowBytes;
    const size_t rowChars = withHex ? kHexRowBytes * 4 + 4 : kTextRowBytes + 2;
    // In hex mode a Length of exactly one full row gives two rows, and the second row is passed a
    // count of 0.
    const size_t allRows = withHex ? Length / kHexRowBytes + 1 : (Length + kTextRowBytes - 1) / kTextRowBytes;
    const size_t rowsToReach = characters / rowChars + (characters % rowChars != 0 ? 1 : 0);
    const size_t rows = std::min(allRows, rowsToReach);
    out.reserve(rows * rowChars);
    for (size_t row = 0; row < rows; ++row) {
        const size_t offset = row * rowBytes;
        const size_t count = std::min<size_t>(rowBytes, Length - offset);
        if (withHex) {
            AppendHexRow(out, bytes + offset, count, ' ', true);
            continue;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t b = bytes[offset + i];
            out += IsPrintableByte(b) ? static_cast<char>(b) : ' ';
        }
        // Pads the short last row out to 64 columns so that every text row has the same width.
        out.append(kTextRowBytes - count, ' ');
        out += "\r\n";
    }
    return out;
}

// ---------------------------------------------------------------------------
// MessagePart

namespace {

// The room a side's full block list grows to. The list is held for every
// session, and most bodies arrive in a few chunks: up to eight blocks it
// grows by one, so that a side of three blocks holds room for three, not
// four; beyond that it doubles as std::vector does (growing by half saved a
// few bytes more a session but slowed the appends of long streams).
size_t GrownBlockRoom(size_t blocks) {
    // For example, a full list of 3 blocks reserves room for 4, and a full list of 8 reserves room
    // for 16; the room never goes beyond the uint32_t range.
    constexpr size_t kGrownOneByOne = 8;
    const size_t grown = blocks < kGrownOneByOne ? blocks + 1 : 2 * blocks;
    return std::min<size_t>(grown, std::numeric_limits<uint32_t>::max());
}

}  // namespace

int MessagePart::AppendOwnedBlock(ContentBlock&& block) {
    int index;
    try {
        // Room is reserved only when the list is full, so this growth policy replaces the vector's
        // own. A throw is caught and turned into -1, and callers then take the payload back from
        // `block`.
        if (Blocks.size() == Blocks.capacity()) Blocks.reserve(GrownBlockRoom(Blocks.size()));
        Blocks.push_back(std::move(block));
        index = static_cast<int>(Blocks.size() - 1);
    } catch (const std::exception&) {
        LogDiagnostic("MessagePart: no memory to append a block of %u bytes", block.Length);
        return -1;
    }
    // The byte total and the change count move only after the block is in the list.
    ContentBytes += Blocks.back().Length;
    ++ChangeCount;
    return index;
}

int MessagePart::AppendChunk(int32_t packetId, const void* data, uint32_t length, int64_t time) {
    // A null pointer with a non-zero length is refused. The bytes are copied before the append, so
    // the caller's buffer is never kept.
    if (length != 0 && data == nullptr) return -1;
    BodyBytes copy = CopyBodyBytes(data, length);
    if (length != 0 && !copy) {
        LogDiagnostic("MessagePart: no memory to copy a body chunk of %u bytes", length);
        return -1;
    }
    return AppendChunkOwned(packetId, std::move(copy), length, time);
}

int MessagePart::AppendChunkOwned(int32_t packetId, OwnedBytes&& data, int64_t time) {
    if (data.Length != 0 && !data.Data) return -1;
    // The malloc'd buffer moves into a BodyBytes for the append. On failure it is put back into
    // `data`, and on success `data` is reset, so exactly one side owns it.
    BodyBytes bytes(data.Data.release());
    const int index = AppendChunkOwned(packetId, std::move(bytes), data.Length, time);
    if (index < 0) {
        data.Data.reset(bytes.release());  // nothing taken: the caller's malloc'd buffer goes back
        return -1;
    }
    data.Reset();
    return index;
}

int MessagePart::AppendChunkOwned(int32_t packetId, BodyBytes&& data, uint32_t length, int64_t time) {
    if (length != 0 && !data) return -1;
    ContentBlock block;
    block.PacketId = packetId;
    block.IsWebSocket = 0;
    block.OpCode = kBodyChunkOpCode;
    block.Timing = time;
    // A zero-length chunk is stored without a payload.
    if (length != 0) {
        block.Length = length;
        block.Payload = std::move(data);
    }
    const int index = AppendOwnedBlock(std::move(block));
    if (index < 0) {
        if (block.Payload) data = std::move(block.Payload);  // nothing taken
        return -1;
    }
    data.reset();
    return index;
}

int MessagePart::AppendBlock(const ContentBlock& block) {
    ContentBlock copy;
    if (!copy.CopyFrom(block)) {
        LogDiagnostic("MessagePart: no memory to copy a block of %u bytes", block.Length);
        return -1;
    }
    return AppendOwnedBlock(std::move(copy));
}

// A negative wireBytes counts as INT_MAX, and the counter stops at INT_MAX. `grown` receives what
// was actually added: a counter at INT_MAX-10 that is given 100 ends at INT_MAX with grown 10. The
// clamp is logged once per process.
void MessagePart::CountWireBytes(int32_t wireBytes, int32_t* grown) {
    if (grown) *grown = 0;
    if (wireBytes == 0) return;
    const uint32_t added = wireBytes < 0 ? INT_MAX : static_cast<uint32_t>(wireBytes);
    const uint64_t sum = uint64_t{WebSocketBytesOnWire} + added;
    if (sum <= INT_MAX) {
        WebSocketBytesOnWire = static_cast<uint32_t>(sum);
        if (grown) *grown = static_cast<int32_t>(added);
        return;
    }
    const uint32_t room = WebSocketBytesOnWire < INT_MAX ? INT_MAX - WebSocketBytesOnWire : 0;
    WebSocketBytesOnWire = INT_MAX;
    if (grown) *grown = static_cast<int32_t>(room);
    int expected = 0;
    if (g_wireCounterClampLogged.compare_exchange_strong(expected, 1)) {
        LogDiagnostic("WebSocket byte counter reached INT_MAX; the data was truncated");
    }
}

int MessagePart::AppendFrameBlock(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                                  uint8_t masked, uint8_t payloadDecoded, BodyBytes& payload, uint32_t length,
                                  int64_t time, int32_t wireBytes, int32_t* grown) {
    ContentBlock block;
    block.PacketId = packetId;
    block.IsWebSocket = 1;
    block.OpCode = opCode;
    block.Final = final;
    block.Compress = compress;
    block.Masked = masked;
    block.PayloadDecoded = payloadDecoded;
    block.Timing = time;
    block.Length = payload ? length : 0;
    block.Payload = std::move(payload);
    const int index = AppendOwnedBlock(std::move(block));
    if (index < 0) {
        payload = std::move(block.Payload);  // nothing taken
        return -1;
    }
    // Wire bytes are counted only after the frame's block was appended, so a failed append leaves
    // the counter as it was.
    CountWireBytes(wireBytes, grown);
    return index;
}

int MessagePart::AppendWebSocketFrame(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                                      uint8_t masked, uint8_t payloadDecoded, const void* data,
                                      uint32_t length, int64_t time, int32_t wireBytes, int32_t* grown) {
    if (grown) *grown = 0;
    if (length != 0 && data == nullptr) return -1;
    BodyBytes copy = CopyBodyBytes(data, length);
    if (length != 0 && !copy) {
        LogDiagnostic("MessagePart: no memory to copy a WebSocket frame of %u bytes", length);
        return -1;
    }
    return AppendFrameBlock(packetId, opCode, final, compress, masked, payloadDecoded, copy, length, time,
                            wireBytes, grown);
}

int MessagePart::AppendWebSocketFrameOwned(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                                           uint8_t masked, uint8_t payloadDecoded, BodyBytes&& data,
                                           uint32_t length, int64_t time, int32_t wireBytes, int32_t* grown) {
    if (grown) *grown = 0;
    if (length != 0 && !data) return -1;
    // A zero-length frame drops any buffer it was given, so the block holds no payload.
    if (length == 0) data.reset();
    return AppendFrameBlock(packetId, opCode, final, compress, masked, payloadDecoded, data, length, time,
                            wireBytes, grown);
}

int MessagePart::AddWebSocketFrameChunk(int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                                        uint8_t masked, uint8_t payloadDecoded, uint32_t offset,
                                        uint32_t frameLength, bool last, const void* data,
                                        uint32_t chunkLength, int64_t time, int32_t wireBytes,
                                        int32_t* grown, BodyBytes* owned) {
    // An empty frame is appended at once and leaves any pending frame in place.
    if (frameLength == 0) {
        return AppendWebSocketFrame(packetId, opCode, final, compress, masked, payloadDecoded, nullptr, 0,
                                    time, wireBytes, grown);
    }
    if (grown) *grown = 0;

    // A chunk at offset 0 starts a new frame and discards whatever frame was pending. Frames
    // longer than kMaxWebSocketFrameBytes are refused before any memory is allocated.
    if (offset == 0) {
        ClearPendingFrame();
        if (frameLength > kMaxWebSocketFrameBytes) {
            LogDiagnostic("MessagePart: a WebSocket frame of %u bytes is longer than %u; frame dropped",
                          frameLength, kMaxWebSocketFrameBytes);
            return -1;
        }
        const bool whole = chunkLength == frameLength && data != nullptr;
        // When the whole frame arrives in one last chunk and `owned` holds that very buffer, the
        // buffer is taken over without a copy.
        if (whole && last && owned != nullptr && owned->get() == data) {
            BodyBytes payload = std::move(*owned);
            return AppendFrameBlock(packetId, opCode, final, compress, masked, payloadDecoded, payload, frameLength,
                                    time, wireBytes, grown);
        }
        // From the body heap, where the frame stays; zero-filled, so bytes
        // that no chunk covers read as 0; a frame in one chunk is written
        // whole at once.
        BodyBytes buffer = whole ? AllocateBodyBytes(frameLength) : AllocateZeroedBodyBytes(frameLength);
        if (!buffer) {
            LogDiagnostic("MessagePart: no memory for a WebSocket frame of %u bytes; frame dropped",
                          frameLength);
            return -1;
        }
        pendingFrame_ = std::make_unique<PendingWebSocketFrame>(PendingWebSocketFrame{
            std::move(buffer), frameLength, packetId, opCode, final, compress, masked, payloadDecoded, time});
    }

    // A later chunk must have a pending frame, the same packet id and a range inside the frame;
    // adding in 64 bits keeps offset + chunkLength from wrapping. Any mismatch, including a
    // non-zero offset with nothing pending, discards the pending frame.
    const bool accepted = pendingFrame_ && pendingFrame_->Buffer && packetId == pendingFrame_->PacketId &&
                          uint64_t{offset} + chunkLength <= pendingFrame_->FrameLength;
    if (!accepted) {
        ClearPendingFrame();
        return -1;
    }
    if (chunkLength != 0 && data != nullptr) {
        std::memcpy(pendingFrame_->Buffer.get() + offset, data, chunkLength);
    }
    // A chunk that is not the last also returns -1, so -1 means no block was appended, not only a
    // failure.
    if (!last) return -1;

    // The assembled frame moves into the block.
    const std::unique_ptr<PendingWebSocketFrame> frame = std::move(pendingFrame_);
    // The frame leaves pendingFrame_ before the append, so nothing is pending afterwards whether
    // the append succeeds or not. The time comes from the first chunk; only the last chunk's
    // wireBytes are counted.
    BodyBytes payload = std::move(frame->Buffer);
    return AppendFrameBlock(frame->PacketId, frame->OpCode, frame->Final, frame->Compress, frame->Masked,
                            frame->PayloadDecoded, payload, frame->FrameLength, frame->Timing, wireBytes, grown);
}

// Assigning a new list releases the room reserved for it, which clear() would keep.
void MessagePart::ClearBlocks() {
    Blocks = ContentBlockList();
    ContentBytes = 0;
    ++ChangeCount;
}

void MessagePart::ClearPendingFrame() { pendingFrame_.reset(); }

// With no frame pending, this returns a shared default-constructed frame.
const PendingWebSocketFrame& MessagePart::PendingFrame() const {
    static const PendingWebSocketFrame none;
    return pendingFrame_ ? *pendingFrame_ : none;
}

bool MessagePart::IsText() const {
    // A side with no bytes is not text, unlike a single block without payload, which is.
    if (ContentBytes == 0) return false;
    uint64_t tested = 0;
    // Blocks are tested until kTextTestBytes bytes have been counted in total. Each block still
    // tests up to kTextTestBytes of its own bytes, so the last block may be tested beyond that
    // total.
    for (const ContentBlock& block : Blocks) {
        if (!block.IsTextPayload()) return false;
        tested += std::min(block.Length, kTextTestBytes);
        if (tested >= kTextTestBytes) break;
    }
    return true;
}

}  // namespace velmora::session
