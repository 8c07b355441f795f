// WebSocket frames assembled from the engine's chunks into a transaction,
// then decoded with permessage-deflate over the response head the input
// gives. The input: a head, a count of frames, each frame (control byte,
// opcode, payload and how to cut it into chunks), then the frames to show in
// the order asked. A frame's payload may be deflated here first, so that
// decoding gets past the first bytes of a stream.
//
// Beyond surviving: a frame is appended exactly when its chunks make one, as
// long as they said, with their bytes where they put them and zeros where
// none did; a payload is given only decoded, a decoded message stays within
// 8 MiB and the decoded cache within 64 MiB; every frame of a side has an
// answer.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "session/http_transaction.h"
#include "session/message_part.h"
#include "session/websocket_decoder.h"

using namespace velmora::fuzz;
using namespace velmora::session;

namespace {

// One side's raw-deflate compressor with context takeover, as a sender
// compresses its messages (sync flush, the trailing 00 00 FF FF removed).
class Deflater {
public:
    Deflater() { deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::string Compress(std::string_view message) {
        std::string out(deflateBound(&stream_, message.size()) + 16, '\0');
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.data()));
        stream_.avail_in = static_cast<uInt>(message.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        deflate(&stream_, Z_SYNC_FLUSH);
        out.resize(out.size() - stream_.avail_out);
        if (out.size() >= 4) out.resize(out.size() - 4);
        return out;
    }

private:
    z_stream stream_{};
};

void FeedFrame(FuzzInput& in, HttpTransaction& t, Deflater (&deflaters)[2], int32_t packetId) {
    const uint8_t control = in.U8();
    const bool server = control & 1;
    const int32_t opCode = in.U8() & 0x0F;
    const uint8_t final = (control >> 3) & 1, compress = (control >> 4) & 1, masked = (control >> 5) & 1,
                  decoded = (control >> 6) & 1;
    MessagePart& part = server ? t.Response : t.Request;
    std::string payload(in.PieceText(16384));
    if (control & 2) payload = deflaters[server].Compress(payload);
    const size_t blocksBefore = part.Blocks.size();

    if (control & 4) {  // one chunk with whatever offset and length the input says
        const uint32_t offset = in.U32() & 0xFFFFF, frameLength = in.U32() & 0xFFFFF;
        const bool last = in.Flag();
        const int index = part.AddWebSocketFrameChunk(packetId, opCode, final, compress, masked, decoded, offset,
                                                      frameLength, last, payload.data(),
                                                      static_cast<uint32_t>(payload.size()), 0, 0);
        // The packet id is new: an empty frame is appended at once; otherwise
        // only a chunk that starts the frame, fits it and is its last makes
        // one, the chunk's bytes at its start and zeros after them.
        const bool starts = offset == 0 && payload.size() <= frameLength;
        FUZZ_CHECK((index >= 0) == (frameLength == 0 || (starts && last)));
        FUZZ_CHECK(part.Blocks.size() == blocksBefore + (index >= 0 ? 1 : 0));
        if (frameLength != 0) FUZZ_CHECK((part.PendingFrame().Buffer != nullptr) == (starts && !last));
        if (index < 0 || frameLength == 0) return;
        const ContentBlock& block = part.Blocks[index];
        FUZZ_CHECK(block.Length == frameLength && block.PacketId == packetId && block.IsWebSocket == 1);
        const char* bytes = reinterpret_cast<const char*>(block.Payload.get());
        FUZZ_CHECK(payload.empty() || std::memcmp(bytes, payload.data(), payload.size()) == 0);
        FUZZ_CHECK(std::all_of(bytes + payload.size(), bytes + frameLength, [](char c) { return c == 0; }));
        return;
    }
    const size_t chunks = 1 + in.U8() % 4;
    const size_t step = payload.size() / chunks + 1;
    int index = -1;
    for (size_t at = 0; at < payload.size() || at == 0; at += step) {
        const size_t length = std::min(step, payload.size() - at);
        const bool last = at + length >= payload.size();
        index = part.AddWebSocketFrameChunk(packetId, opCode, final, compress, masked, decoded,
                                            static_cast<uint32_t>(at), static_cast<uint32_t>(payload.size()), last,
                                            payload.data() + at, static_cast<uint32_t>(length), 0, 0);
        FUZZ_CHECK(last || index < 0);
        if (last) break;
    }
    // A frame fed in order arrives whole, byte for byte.
    FUZZ_CHECK(index >= 0 && part.Blocks.size() == blocksBefore + 1);
    const ContentBlock& block = part.Blocks[index];
    FUZZ_CHECK(block.Length == payload.size() && block.IsWebSocket == 1 && block.PacketId == packetId);
    FUZZ_CHECK(payload.empty() || std::memcmp(block.Payload.get(), payload.data(), payload.size()) == 0);
}

void CheckAnswer(WebSocketDecoderState& state, const HttpTransaction& t, bool isSent, uint32_t index) {
    const MessagePart& part = isSent ? t.Request : t.Response;
    if (index >= part.Blocks.size()) return;
    const ContentBlock& block = part.Blocks[index];
    const WebSocketDecodeResult* result = state.GetDecodedFrame(&t, {index, block.PacketId, isSent});
    if (!block.IsWebSocket) {
        FUZZ_CHECK(result == nullptr);
        return;
    }
    FUZZ_CHECK(result != nullptr);
    FUZZ_CHECK(result->Payload.size() <= kMaxDecodedMessageBytes);
    FUZZ_CHECK(result->Payload.empty() || result->Decoded);
    FUZZ_CHECK(!result->Decoded || result->WasCompressed);
    FUZZ_CHECK(!(result->Decoded && result->Incomplete));
    FUZZ_CHECK(state.DecodedBytesTotal <= kMaxDecodedCacheBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    HttpTransaction t;
    t.IsWebsocket = 1;
    t.Response.Header = in.PieceText(4096);
    Deflater deflaters[2];
    const int frames = in.U8() % 24;
    for (int i = 0; i < frames; ++i) FeedFrame(in, t, deflaters, 1000 + i);

    WebSocketDecoderState state;
    while (!in.Empty()) {
        const uint8_t ask = in.U8();
        CheckAnswer(state, t, ask & 1, ask >> 1);
        if (ask == 0xFF) t.Response.Header = in.PieceText(4096);  // a head that changes: start afresh
    }
    for (uint32_t i = 0; i < t.Request.Blocks.size(); ++i) CheckAnswer(state, t, true, i);
    for (uint32_t i = 0; i < t.Response.Blocks.size(); ++i) CheckAnswer(state, t, false, i);
    return 0;
}
