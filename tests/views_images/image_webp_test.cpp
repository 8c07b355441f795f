/*
 * Exercises the WebP helpers on fixtures encoded by the test support library: GetWebPAnimationInfo
 * reads the header, DecodeWebPPixels gives one canvas, and DecodeWebPFrames streams an animation's
 * canvases to a callback. DecodeAll collects those callbacks into parallel vectors.
 * AllocationProbe records the largest allocation made while it is in scope, so a test can show
 * that an image over the limits is refused before any full-size pixel buffer is allocated.
 */
#include <gtest/gtest.h>

#include "support/allocation_probe.h"
#include "support/image_fixtures.h"
#include "views/core/image_webp.h"

using namespace velmora::ui;
using testsupport::AllocationProbe;
using testsupport::Bytes;

namespace {

// Ceiling on the largest allocation while refusing an oversized image: 1 MiB, far below the 8193 x
// 8192 x 4 bytes a full canvas would take.
constexpr size_t kSmallAllocation = 1u << 20;

// canvases and delays grow in step, one entry per callback, so the same index in each belongs to
// the same frame.
struct Frames {
    std::vector<PixelPlanes> canvases;
    std::vector<int> delays;
};

// The callback returns true after storing each frame so decoding goes on; accepted, when given,
// receives DecodeWebPFrames's own result.
Frames DecodeAll(const Bytes& webp, bool* accepted = nullptr) {
    Frames frames;
    const bool ok = DecodeWebPFrames(webp.data(), webp.size(), [&](PixelPlanes&& canvas, int delay) {
        frames.canvases.push_back(std::move(canvas));
        frames.delays.push_back(delay);
        return true;
    });
    if (accepted) *accepted = ok;
    return frames;
}

TEST(WebP, AnimationInfoFramesAndDelays) {
    const Bytes animated = testsupport::EncodeWebPAnimation(4, 3, {100, 250, 400});
    // Frame count 3 in the low 32 bits and 100 in the high 32 bits, the same value as the first
    // frame's delay below.
    EXPECT_EQ(GetWebPAnimationInfo(animated.data(), animated.size()), 3u | uint64_t(100) << 32);
    const Frames frames = DecodeAll(animated);
    ASSERT_EQ(frames.canvases.size(), 3u);
    // The fixture is given 100, 250, 400 and the decoder reports the gaps between them: 100, 250 -
    // 100 = 150, 400 - 250 = 150.
    EXPECT_EQ(frames.delays, (std::vector<int>{100, 150, 150}));
    EXPECT_EQ(frames.canvases[0].width, 4u);
    EXPECT_EQ(frames.canvases[0].height, 3u);
    EXPECT_NE(frames.canvases[0].rgb.get()[0], frames.canvases[1].rgb.get()[0]);  // each frame its own colour

    const Bytes still = testsupport::EncodeWebPStill(7, 5, 0xFF2040C0u);
    // A still image reports a count of 1 with nothing in the high bits, and DecodeWebPFrames
    // refuses it without calling back.
    EXPECT_EQ(GetWebPAnimationInfo(still.data(), still.size()), 1u);
    bool accepted = true;
    EXPECT_TRUE(DecodeAll(still, &accepted).canvases.empty());
    EXPECT_FALSE(accepted);

    // Null data, zero length and a 12-byte body each give 0.
    EXPECT_EQ(GetWebPAnimationInfo(nullptr, 10), 0u);
    EXPECT_EQ(GetWebPAnimationInfo(still.data(), 0), 0u);
    EXPECT_EQ(GetWebPAnimationInfo(still.data(), 12), 0u);
}

TEST(WebP, StillDecodesToColourAndOpaqueAlphaIsDropped) {
    const Bytes opaque = testsupport::EncodeWebPStill(7, 5, 0xFF2040C0u);
    const PixelPlanes planes = DecodeWebPPixels(opaque.data(), opaque.size());
    ASSERT_FALSE(planes.IsEmpty());
    EXPECT_EQ(planes.width, 7u);
    EXPECT_EQ(planes.height, 5u);
    // The fixture colour's bytes after 0xFF are 0x20, 0x40, 0xC0, and the first pixel comes out
    // 0xC0, 0x40, 0x20, so rgb stores the lowest byte first.
    EXPECT_EQ(planes.rgb.get()[0], 0xC0);
    EXPECT_EQ(planes.rgb.get()[1], 0x40);
    EXPECT_EQ(planes.rgb.get()[2], 0x20);
    EXPECT_FALSE(planes.alpha);

    const Bytes translucent = testsupport::EncodeWebPStill(2, 2, 0x80FFFFFFu);
    const PixelPlanes withAlpha = DecodeWebPPixels(translucent.data(), translucent.size());
    ASSERT_TRUE(withAlpha.alpha);
    // Index 3 is the last pixel of the 2 x 2 image.
    EXPECT_EQ(withAlpha.alpha.get()[3], 0x80);

    // An animation gives its first canvas.
    const Bytes animated = testsupport::EncodeWebPAnimation(4, 3, {100, 250, 400});
    const PixelPlanes first = DecodeWebPPixels(animated.data(), animated.size());
    EXPECT_EQ(first.width, 4u);

    Bytes damaged = opaque;
    damaged.resize(damaged.size() / 2);
    // Half the body is cut off, and the result is empty planes.
    EXPECT_TRUE(DecodeWebPPixels(damaged.data(), damaged.size()).IsEmpty());
}

// The limits hold from the header: an image over them is refused before its
// pixels are allocated; animations keep the frames that fit.
TEST(WebP, LimitsJustUnderAndOverEachCap) {
    Bytes atCap = testsupport::EncodeWebPStill(1, 1);
    // 8192 x 8192 = 67,108,864 pixels, exactly at the cap, so the decoder must allocate at least
    // 8192 x 8192 x 4 = 268,435,456 bytes.
    testsupport::PatchWebPLosslessSize(atCap, 8192, 8192);  // declares 64 Mpx (one colour, so it decodes)
    Bytes overCap = atCap;
    // One extra column puts the declared size over the cap.
    testsupport::PatchWebPLosslessSize(overCap, 8193, 8192);
    {
        AllocationProbe probe;
        DecodeWebPPixels(atCap.data(), atCap.size());
        EXPECT_GE(probe.Largest(), size_t(8192) * 8192 * 4) << "under the cap the decoder runs";
    }
    {
        AllocationProbe probe;
        EXPECT_TRUE(DecodeWebPPixels(overCap.data(), overCap.size()).IsEmpty());
        EXPECT_LT(probe.Largest(), kSmallAllocation);
    }
    {
        // An animation whose canvas is over the cap yields no frames at all and is reported as
        // refused.
        const Bytes canvasOver = testsupport::MuxWebPAnimation(8193, 8192, 2);
        AllocationProbe probe;
        bool accepted = true;
        EXPECT_TRUE(DecodeAll(canvasOver, &accepted).canvases.empty());
        EXPECT_FALSE(accepted);
        EXPECT_LT(probe.Largest(), kSmallAllocation);
    }
    // Frame count stops at 2000; at 4096 x 4096 each 4-byte canvas is 64 MiB, so four fit within
    // 256 MiB and a fifth is dropped.
    const struct {
        int width, height, frames;
        size_t kept;
    } cases[] = {
        {1, 1, 2000, 2000},
        {1, 1, 2001, 2000},
        {4096, 4096, 4, 4},  // 256 MiB of canvases
        {4096, 4096, 5, 4},
    };
    for (const auto& c : cases) {
        const Bytes webp = testsupport::MuxWebPAnimation(c.width, c.height, c.frames);
        const Frames frames = DecodeAll(webp);
        EXPECT_EQ(frames.canvases.size(), c.kept) << c.width << "x" << c.height << " x" << c.frames;
        EXPECT_EQ(frames.delays.size(), c.kept);
    }
}

}  // namespace
