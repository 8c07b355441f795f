#pragma once
// Real permessage-deflate frames for the decoder's tests: a sender that
// compresses messages with zlib's raw deflate the way the protocol does, and
// transactions that hold the frames.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "session/http_transaction.h"

using namespace velmora::session;

namespace deflate_test {

inline const std::string kSwitchingHead =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";

// A response head that agrees on permessage-deflate with `params` (each
// beginning with "; ").
inline std::string DeflateHead(const std::string& params = "") {
    return kSwitchingHead + "Sec-WebSocket-Extensions: permessage-deflate" + params + "\r\n\r\n";
}

// One side's compressor. Each message is deflated with a sync flush and the
// trailing 00 00 FF FF removed; without context takeover the stream starts
// afresh for every message.
class DeflateSender {
public:
    explicit DeflateSender(int windowBits = 15, bool contextTakeover = true)
        : contextTakeover_(contextTakeover) {
        EXPECT_EQ(deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -windowBits, 8, Z_DEFAULT_STRATEGY),
                  Z_OK);
    }
    ~DeflateSender() { deflateEnd(&stream_); }
    DeflateSender(const DeflateSender&) = delete;
    DeflateSender& operator=(const DeflateSender&) = delete;

    std::string Compress(std::string_view message) {
        std::string out = Run(message, Z_SYNC_FLUSH);
        EXPECT_GE(out.size(), 4u);
        EXPECT_EQ(out.substr(out.size() - 4), std::string("\x00\x00\xFF\xFF", 4));
        out.resize(out.size() - 4);
        if (!contextTakeover_) deflateReset(&stream_);
        return out;
    }

    // Ends the message with a final block, closing the deflate stream; the
    // next message starts a new stream that may still refer back into this
    // one's text.
    std::string CompressClosingStream(std::string_view message) {
        std::string out = Run(message, Z_FINISH);
        deflateReset(&stream_);
        history_ += message;
        const std::string_view window =
            std::string_view(history_).substr(history_.size() > 32768 ? history_.size() - 32768 : 0);
        deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(window.data()),
                             static_cast<uInt>(window.size()));
        return out;
    }

private:
    std::string Run(std::string_view message, int flush) {
        std::string out;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.data()));
        stream_.avail_in = static_cast<uInt>(message.size());
        int status = Z_OK;
        do {
            char buffer[16384];
            stream_.next_out = reinterpret_cast<Bytef*>(buffer);
            stream_.avail_out = sizeof(buffer);
            status = deflate(&stream_, flush);
            EXPECT_TRUE(status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) << status;
            out.append(buffer, sizeof(buffer) - stream_.avail_out);
        } while (stream_.avail_out == 0);
        return out;
    }

    z_stream stream_{};
    bool contextTakeover_;
    std::string history_;
};

// Text of `length` bytes made of varied words, so that it compresses but not
// to nothing.
inline std::string WordText(size_t length, uint32_t seed) {
    static const char* const kWords[] = {"frame ", "socket ", "deflate ", "window ", "message ", "inflate ",
                                         "stream ", "packet ", "{\"id\":", "42, ", "\"text\": ", "}\n"};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < length) text += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
    text.resize(length);
    return text;
}

// Printable bytes with no structure at all.
inline std::string NoiseText(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) c = static_cast<char>('!' + random() % 90);
    return text;
}

struct FrameSpec {
    int32_t OpCode = kWebSocketTextOpCode;
    bool Final = true;
    bool Compress = false;
    bool PayloadDecoded = false;
};

// Appends a frame to `part` with a packet id derived from its index; returns
// the index.
inline uint32_t AddFrame(MessagePart& part, std::string_view payload, FrameSpec spec) {
    const int32_t packetId = 1000 + static_cast<int32_t>(part.Blocks.size());
    const int index = part.AppendWebSocketFrame(packetId, spec.OpCode, spec.Final, spec.Compress, 0,
                                                spec.PayloadDecoded, payload.data(),
                                                static_cast<uint32_t>(payload.size()), 0, 0);
    EXPECT_GE(index, 0);
    return static_cast<uint32_t>(index);
}

// A compressed single-frame text message.
inline uint32_t AddCompressed(MessagePart& part, std::string_view deflated) {
    return AddFrame(part, deflated, {kWebSocketTextOpCode, true, true, false});
}

}  // namespace deflate_test
