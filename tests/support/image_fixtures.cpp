/*
 * Builds image files in memory for tests, using libwebp's encoder, animation encoder and muxer for
 * WebP and plain byte writing for GIF. The Encode, Mux and Build functions each return a complete
 * file, while the Patch functions edit the header of a file already made, so a small body can
 * declare another size. Take and TakeData copy what libwebp allocated into a Bytes and free
 * libwebp's buffer. Fill gives the one-colour RGBA canvas that both WebP encoders start from.
 */
#include "support/image_fixtures.h"

#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cstring>

namespace testsupport {

namespace {

// Copies the encoder's output and then frees it with WebPFree, so callers only ever own a Bytes.
Bytes Take(uint8_t* data, size_t size) {
    Bytes bytes(data, data + size);
    WebPFree(data);
    return bytes;
}

// The four bytes of `rgba` are copied in host memory order, so on a little-endian host 0xFF2040C0
// becomes the bytes C0 40 20 FF, read as R, G, B, A.
std::vector<uint8_t> Fill(int width, int height, uint32_t rgba) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], &rgba, 4);
    return pixels;
}

// The assembled bytes; frees the libwebp buffer.
Bytes TakeData(WebPData& data) {
    Bytes bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

void PutLe16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

}  // namespace

Bytes EncodeWebPStill(int width, int height, uint32_t rgba) {
    const std::vector<uint8_t> pixels = Fill(width, height, rgba);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &out);
    return Take(out, size);
}

Bytes EncodeWebPAnimation(int width, int height, const std::vector<int>& endTimesMs, const FramePainter& paint) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    // With no painter, each frame is a single flat colour, which lossless encoding keeps exactly.
    config.lossless = paint ? 0 : 1;
    int start = 0;
    for (size_t i = 0; i < endTimesMs.size(); ++i) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        // A distinct colour per frame: R = 0x30*(i+1) and G = 0xFF-0x20*i, with blue 0 and alpha
        // 0xFF. For example, frame 0 gets R 0x30, G 0xFF, and frame 1 gets R 0x60, G 0xDF.
        const uint32_t colour = 0xFF000000u | uint32_t(0x30 * (i + 1) & 0xFF) | uint32_t(0xFF - 0x20 * i) << 8;
        std::vector<uint8_t> pixels = Fill(width, height, colour);
        if (paint) paint(i, pixels);
        WebPPictureImportRGBA(&picture, pixels.data(), width * 4);
        // Each frame is added at the time the previous one ended. With endTimesMs {100, 250},
        // frame 0 is added at 0 and frame 1 at 100.
        WebPAnimEncoderAdd(encoder, &picture, start, &config);
        WebPPictureFree(&picture);
        start = endTimesMs[i];
    }
    // The closing null frame at the last end time sets the last frame's length. In the example
    // above it is added at 250, so the durations are 100 and 150 ms.
    WebPAnimEncoderAdd(encoder, nullptr, start, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    WebPAnimEncoderDelete(encoder);
    return TakeData(data);
}

Bytes MuxWebPAnimation(int canvasWidth, int canvasHeight, int frames, int durationMs) {
    const Bytes red = EncodeWebPStill(1, 1, 0xFF0000FFu), green = EncodeWebPStill(1, 1, 0xFF00FF00u);
    WebPMux* mux = WebPMuxNew();
    // Frames alternate between red on even indices and green on odd ones. Every frame is
    // zero-initialised, so it sits at offset 0,0 of the canvas.
    for (int i = 0; i < frames; ++i) {
        const Bytes& still = i % 2 ? green : red;
        WebPMuxFrameInfo frame{};
        frame.bitstream = {still.data(), still.size()};
        frame.duration = durationMs;
        frame.id = WEBP_CHUNK_ANMF;
        frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
        frame.blend_method = WEBP_MUX_NO_BLEND;
        WebPMuxPushFrame(mux, &frame, 1);
    }
    // Background colour 0 and loop count 0; in WebP, a loop count of 0 means the animation loops
    // forever.
    WebPMuxAnimParams params{0, 0};
    WebPMuxSetAnimationParams(mux, &params);
    WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight);
    WebPData data;
    WebPDataInit(&data);
    WebPMuxAssemble(mux, &data);
    WebPMuxDelete(mux);
    return TakeData(data);
}

void PatchWebPLosslessSize(Bytes& webp, int width, int height) {
    // "RIFF" size "WEBP" "VP8L" size, then 0x2F and 14 + 14 bits of size - 1.
    uint32_t bits = 0;
    // The 28 size bits start at byte 21, after the 20 bytes of RIFF and VP8L chunk headers and the
    // signature byte. The word is read and written in host byte order.
    std::memcpy(&bits, &webp[21], 4);
    // Only the low 28 bits are cleared, so the top 4 bits of the word stay as they were. A width
    // of 16384, for example, becomes 0x3FFF and fills its 14 bits.
    bits &= ~0x0FFFFFFFu;
    bits |= uint32_t(width - 1) | uint32_t(height - 1) << 14;
    std::memcpy(&webp[21], &bits, 4);
}

void PatchPngSize(Bytes& png, uint32_t width, uint32_t height) {
    // Width and height are the big-endian words at bytes 16 and 20, inside IHDR.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The CRC covers the 17 bytes at 12..28, the chunk type plus IHDR's 13 data bytes, and is
    // stored big-endian at 29.
    const uint32_t crc = uint32_t(crc32(0, &png[12], 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
}

// The logical screen size follows the 6-byte signature, as two little-endian words.
void PatchGifScreen(Bytes& gif, uint16_t width, uint16_t height) {
    gif[6] = uint8_t(width);
    gif[7] = uint8_t(width >> 8);
    gif[8] = uint8_t(height);
    gif[9] = uint8_t(height >> 8);
}

Bytes BuildGif(uint16_t screenWidth, uint16_t screenHeight, const std::vector<uint32_t>& paletteRgb,
               const std::vector<GifFrameSpec>& frames) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(out, screenWidth);
    PutLe16(out, screenHeight);
    out.push_back(0xF7);  // a global table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        // Palette entries past the end of `paletteRgb` are written as black.
        const uint32_t rgb = size_t(i) < paletteRgb.size() ? paletteRgb[size_t(i)] : 0;
        out.push_back(uint8_t(rgb >> 16));
        out.push_back(uint8_t(rgb >> 8));
        out.push_back(uint8_t(rgb));
    }
    for (const GifFrameSpec& frame : frames) {
        if (frame.withControl) {
            out.insert(out.end(), {0x21, 0xF9, 0x04});
            // The packed byte holds the disposal in bits 2-4 and the transparency flag in bit 0.
            out.push_back(uint8_t((frame.disposal & 7) << 2 | (frame.transparentIndex >= 0 ? 1 : 0)));
            PutLe16(out, uint16_t(frame.delayHundredths));
            out.push_back(uint8_t(frame.transparentIndex >= 0 ? frame.transparentIndex : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        PutLe16(out, frame.left);
        PutLe16(out, frame.top);
        PutLe16(out, frame.width);
        PutLe16(out, frame.height);
        out.push_back(0);
        // A code size of 8 makes 256 the clear code and 257 the end code, and the first codes 9
        // bits wide.
        out.push_back(8);  // LZW code size
        // 9-bit codes: a clear code, literals with a clear every 250 so the
        // code width never grows, the end code.
        Bytes packed;
        uint32_t accumulator = 0;
        int bits = 0;
        // Codes are packed least-significant bit first, as GIF's LZW expects. Whole bytes leave
        // the accumulator as soon as 8 bits are ready.
        auto put = [&](uint32_t code) {
            accumulator |= code << bits;
            bits += 9;
            while (bits >= 8) {
                packed.push_back(uint8_t(accumulator));
                accumulator >>= 8;
                bits -= 8;
            }
        };
        put(256);
        for (size_t i = 0; i < frame.indices.size(); ++i) {
            // After a clear the decoder's table fills from 258, one entry per literal. A clear
            // every 250 codes keeps the table under 512, so every code stays 9 bits.
            if (i > 0 && i % 250 == 0) put(256);
            put(frame.indices[i]);
        }
        put(257);
        // Any bits left over are flushed as a final, partly filled byte.
        if (bits > 0) packed.push_back(uint8_t(accumulator));
        // The data is cut into sub-blocks of at most 255 bytes, each preceded by its length. For
        // example, 600 bytes become blocks of 255, 255 and 90.
        for (size_t at = 0; at < packed.size(); at += 255) {
            const size_t length = std::min<size_t>(255, packed.size() - at);
            out.push_back(uint8_t(length));
            out.insert(out.end(), packed.begin() + long(at), packed.begin() + long(at + length));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace testsupport
