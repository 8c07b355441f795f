/*
 * Decodes one GIF frame's LZW-coded image data into palette indices, and composites frames onto an
 * RGBA canvas. DecodeGifFrameIndices reads the code stream through GifSubBlockBytes, which skips
 * the sub-block length bytes. It places the pixels in the row order that GifRowOrder gives for
 * plain or interlaced frames. GifCompositor keeps its canvas between calls, so frames must be
 * added in display order. Each AddFrame first undoes the previous frame by that frame's disposal,
 * then draws the new one.
 */
#include "views/core/image_gif_frames.h"

#include <algorithm>

namespace velmora::ui {

namespace {

// The bytes of a GIF's data sub-blocks in order, then nothing.
class GifSubBlockBytes {
public:
    GifSubBlockBytes(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}
    // The next byte; false once the data has ended.
    bool Next(uint8_t& byte) {
        if (left_ == 0) {
            if (ended_ || at_ >= size_ || data_[at_] == 0) {
                ended_ = true;
                return false;
            }
            // The length byte of a new sub-block is consumed; a zero length is the terminator and
            // ends the data for good.
            left_ = data_[at_++];
        }
        // Data that stops inside a sub-block also ends the stream.
        if (at_ >= size_) {
            ended_ = true;
            return false;
        }
        --left_;
        byte = data_[at_++];
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_;
    size_t left_ = 0;
    bool ended_ = false;
};

// The rows of a frame in the order its data gives them: top down, or the
// four passes of an interlaced frame.
class GifRowOrder {
public:
    GifRowOrder(uint32_t height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    uint32_t Row() const { return row_; }
    bool Done() const { return row_ >= height_; }
    void Advance() {
        if (!interlaced_) {
            ++row_;
            return;
        }
        static constexpr uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        // For height 5 the rows come as 0, 4, 2, 1, 3: each pass that runs past the end moves to
        // the next pass's start, and the last pass simply stops.
        row_ += kStep[pass_];
        while (row_ >= height_ && pass_ < 3) row_ = kStart[++pass_];
    }

private:
    uint32_t height_;
    bool interlaced_;
    uint32_t row_ = 0;
    unsigned pass_ = 0;
};

}  // namespace

std::vector<uint8_t> DecodeGifFrameIndices(const uint8_t* data, size_t size, const GifFrameRecord& frame) {
    if (frame.width == 0 || frame.height == 0) return {};
    // The first data byte is the minimum code size, which must lie between 1 and 8.
    if (frame.dataOffset >= size || data[frame.dataOffset] < 1 || data[frame.dataOffset] > 8) return {};
    std::vector<uint8_t> indices;
    try {
        // The size is computed in size_t, and a failed allocation gives an empty result rather
        // than an exception.
        indices.assign(size_t(frame.width) * frame.height, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    constexpr int kMaxCodes = 4096;
    const int rootBits = data[frame.dataOffset];
    // For a code size of 2, clear is 4, end is 5, the first table entry is 6 and codes start 3
    // bits wide.
    const int clear = 1 << rootBits, end = clear + 1;
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes), string(kMaxCodes + 1);
    for (int code = 0; code < clear; ++code) suffix[size_t(code)] = uint8_t(code);
    int bits = rootBits + 1, next = clear + 2, previous = -1;
    uint8_t first = 0;

    GifSubBlockBytes bytes(data, size, frame.dataOffset + 1);
    GifRowOrder rows(frame.height, frame.interlaced);
    uint32_t column = 0;
    uint32_t buffer = 0;
    int buffered = 0;
    while (!rows.Done()) {
        while (buffered < bits) {
            uint8_t byte;
            // When the data runs out, the pixels decoded so far are returned and the rest stay
            // index 0.
            if (!bytes.Next(byte)) return indices;
            // Codes are packed least significant bit first; with at most 11 bits pending before a
            // byte, the buffer never exceeds 19 bits.
            buffer |= uint32_t(byte) << buffered;
            buffered += 8;
        }
        const int code = int(buffer & ((1u << bits) - 1));
        buffer >>= bits;
        buffered -= bits;
        if (code == clear) {
            bits = rootBits + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        // End, a code past the next free entry, or the next entry with no previous code stops
        // decoding, keeping what was already written.
        if (code == end || code > next || (code == next && previous < 0)) break;
        // The code's string, last byte first.
        size_t length = 0;
        int walk = code;
        // The code being defined right now stands for the previous string plus its own first byte,
        // which is last in this reversed buffer.
        if (code == next) {
            string[length++] = first;
            walk = previous;
        }
        // Only table entries lie above end; the chain stops at a root code, whose byte is the
        // string's first.
        while (walk > end) {
            string[length++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        string[length++] = uint8_t(walk);
        first = uint8_t(walk);
        for (size_t i = length; i-- > 0 && !rows.Done();) {
            indices[size_t(rows.Row()) * frame.width + column] = string[i];
            if (++column == frame.width) {
                column = 0;
                rows.Advance();
            }
        }
        // There is no new entry right after a clear; once 4096 entries exist the table stays full
        // until the next clear.
        if (previous >= 0 && next < kMaxCodes) {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = first;
            // The width grows when the next code no longer fits, capped at 12 bits.
            if (++next == (1 << bits) && bits < 12) ++bits;
        }
        previous = code;
    }
    return indices;
}

GifCompositor::GifCompositor(uint32_t canvasWidth, uint32_t canvasHeight)
    : width_(canvasWidth), height_(canvasHeight), canvas_(size_t(canvasWidth) * canvasHeight * 4, 0) {}

void GifCompositor::DisposePrevious() {
    if (!hasPrevious_) return;
    if (previous_.disposal == GifDisposal::RestorePrevious) {
        // The swap restores the copy taken before the previous frame was drawn; saved_ then holds
        // the old canvas and is dropped below.
        canvas_.swap(saved_);
    } else if (previous_.disposal == GifDisposal::RestoreBackground) {
        // The background is cleared to transparent zeros, clipped to the canvas; any other
        // disposal leaves the canvas as drawn.
        const uint32_t right = std::min(width_, previous_.left + previous_.width);
        const uint32_t bottom = std::min(height_, previous_.top + previous_.height);
        for (uint32_t y = previous_.top; y < bottom; ++y)
            for (uint32_t x = previous_.left; x < right; ++x)
                std::fill_n(canvas_.begin() + (size_t(y) * width_ + x) * 4, 4, uint8_t(0));
    }
    saved_.clear();
}

PixelPlanes GifCompositor::AddFrame(const GifFrameRecord& frame, const uint8_t* indices,
                                    const uint8_t* palette, unsigned colours) {
    DisposePrevious();
    // Saved before drawing, so that the next call can bring back the canvas as it was without this
    // frame.
    if (frame.disposal == GifDisposal::RestorePrevious) saved_ = canvas_;
    const uint32_t right = std::min(width_, frame.left + frame.width);
    const uint32_t bottom = std::min(height_, frame.top + frame.height);
    for (uint32_t y = frame.top; y < bottom; ++y) {
        const uint8_t* row = indices + size_t(y - frame.top) * frame.width;
        for (uint32_t x = frame.left; x < right; ++x) {
            const unsigned index = row[x - frame.left];
            // Transparent pixels and indices past the palette leave the canvas pixel as it was.
            if (int(index) == frame.transparentIndex || index >= colours) continue;
            uint8_t* pixel = &canvas_[(size_t(y) * width_ + x) * 4];
            pixel[0] = palette[3 * index];
            pixel[1] = palette[3 * index + 1];
            pixel[2] = palette[3 * index + 2];
            pixel[3] = 0xFF;
        }
    }
    previous_ = frame;
    hasPrevious_ = true;
    // The whole canvas is handed on, with a row stride of width times 4 bytes, not just the
    // frame's rectangle.
    return PlanesFromRgba(canvas_.data(), width_, height_, size_t(width_) * 4);
}

}  // namespace velmora::ui
