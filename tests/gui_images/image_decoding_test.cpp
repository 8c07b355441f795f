/*
 * Tests the image decoding functions on message parts built from a body and a content-type header.
 * DecodeAs passes each body to DecodeImage, while the WebP functions and the GIF header walk are
 * called directly. Bodies come from encoding a small pattern, from the test builders for GIF and
 * WebP, or from bytes written out by hand, and are then cut, garbled or patched in their headers.
 * A RecordingLog around a decode counts log records. An AllocationProbe records the largest
 * allocation, showing that refused bodies took no memory for what their headers claim.
 */
#include <gtest/gtest.h>
#include <wx/gifdecod.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstring>

#include "image_test_support.h"
#include "support/allocation_probe.h"
#include "support/gui/gui_test.h"
#include "views/core/image_header.h"
#include "views/image_decoding.h"

using namespace velmora::ui;
using namespace imagetest;
using testsupport::AllocationProbe;

namespace {

// 1u << 20 is 1,048,576 bytes. A refused body must never request an allocation of that size.
constexpr size_t kSmallAllocation = 1u << 20;

// Counts what reaches the log while it is the active target.
class RecordingLog : public wxLog {
public:
    // The constructor installs this log as the active target and keeps the one it replaced. The
    // destructor puts that one back, so instances must be destroyed in reverse order of creation.
    RecordingLog() : previous_(wxLog::SetActiveTarget(this)) {}
    ~RecordingLog() override { wxLog::SetActiveTarget(previous_); }
    int Records() const { return records_; }

protected:
    // Every record is counted whatever its level, so any message at all fails the tests that
    // expect none.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++records_; }

private:
    wxLog* previous_;
    int records_ = 0;
};

class ImageDecoding : public ::testing::Test {
protected:
    // The image handlers are registered once, before the first test of this suite.
    static void SetUpTestSuite() { AddImageHandlers(); }
};

// The content type alone goes into the header. Each case's expected result depends on that header
// as much as on the body.
ImageFrame DecodeAs(const std::string& contentType, const Bytes& body) {
    const velmora::session::MessagePart part = Part(body);
    return DecodeImage(Head(contentType), part);
}

// The body with every byte from `from` on replaced.
Bytes Garbled(Bytes bytes, size_t from) {
    // A `from` at or past the end leaves the body unchanged.
    for (size_t i = from; i < bytes.size(); ++i) bytes[i] = 0xEE;
    return bytes;
}

// Finds the first 0xFF 0xC0 marker pair and skips it together with the segment after it. The
// segment's length is read from the two big-endian bytes that follow the marker. For example, a
// marker at 100 with length bytes 0x00 0x11 returns 100 + 2 + 17 = 119. If no marker is found it
// returns the size, so Garbled then changes nothing.
size_t JpegDataStart(const Bytes& jpeg) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    return jpeg.size();
}

TEST_F(ImageDecoding, EachTypeAndEachDamage) {
    const wxImage pattern = Pattern(6, 4);
    const Bytes png = Encode(pattern, wxBITMAP_TYPE_PNG);
    const Bytes jpeg = Encode(pattern, wxBITMAP_TYPE_JPEG);
    const Bytes gif = Encode(pattern, wxBITMAP_TYPE_GIF);
    const Bytes bmp = Encode(pattern, wxBITMAP_TYPE_BMP);
    const Bytes ico = Encode(pattern, wxBITMAP_TYPE_ICO);
    const Bytes tiff = Encode(pattern, wxBITMAP_TYPE_TIFF);
    const Bytes webp = testsupport::EncodeWebPStill(6, 4);
    ASSERT_FALSE(png.empty() || jpeg.empty() || gif.empty() || bmp.empty() || ico.empty() || tiff.empty());

    const struct {
        const char* name;
        std::string contentType;
        Bytes body;
        const char* type;  // nullptr: empty result
    } cases[] = {
        {"png", "image/png", png, "png"},
        {"jpeg", "image/jpeg", jpeg, "jpg"},
        {"gif", "image/gif", gif, "gif"},
        {"bmp", "image/bmp", bmp, "bmp"},
        {"ico", "image/x-icon", ico, "ico"},
        {"tiff", "image/tiff", tiff, "tiff"},
        {"webp", "image/webp", webp, "webp"},
        {"webp body under a png type", "image/png", webp, nullptr},
        {"unknown extension", "image/svg+xml", png, nullptr},
        {"png with damaged chunks", "image/png", Garbled(png, 33), nullptr},
        {"png cut in its header", "image/png", Bytes(png.begin(), png.begin() + 20), nullptr},
        {"jpeg with no scan", "image/jpeg", Garbled(jpeg, JpegDataStart(jpeg)), nullptr},
        {"gif cut before its image", "image/gif", Bytes(gif.begin(), gif.begin() + 20), nullptr},
        {"bmp with its pixels cut", "image/bmp", Bytes(bmp.begin(), bmp.begin() + 60), nullptr},
        {"ico with its entry cut", "image/x-icon", Bytes(ico.begin(), ico.begin() + 40), nullptr},
        {"tiff with its directory cut", "image/tiff", Bytes(tiff.begin(), tiff.begin() + 12), nullptr},
        {"tiff with damaged data", "image/tiff", Garbled(tiff, 8), nullptr},
        {"webp cut in half", "image/webp", Bytes(webp.begin(), webp.begin() + long(webp.size() / 2)), nullptr},
    };
    // A fresh RecordingLog per case keeps each count separate. Decoding, damaged input included,
    // must log nothing.
    for (const auto& c : cases) {
        RecordingLog log;
        const ImageFrame frame = DecodeAs(c.contentType, c.body);
        EXPECT_EQ(log.Records(), 0) << c.name;
        // Cases with a null type must give an empty frame. The others must give one 6 x 4 frame
        // named by the expected type, for example "jpg" for image/jpeg.
        if (!c.type) {
            EXPECT_TRUE(frame.IsEmpty()) << c.name;
            continue;
        }
        ASSERT_FALSE(frame.IsEmpty()) << c.name;
        EXPECT_EQ(frame.Type(), c.type) << c.name;
        EXPECT_EQ(frame.Image().GetSize(), wxSize(6, 4)) << c.name;
        EXPECT_EQ(frame.GetNumFrames(), 1) << c.name;
    }
}

TEST_F(ImageDecoding, ContentTypesAndEmptyBodies) {
    const Bytes png = Encode(Pattern(2, 2), wxBITMAP_TYPE_PNG);
    // The header text is what gets checked. A status line with no content type counts as not an
    // image.
    EXPECT_TRUE(IsImageContentType(Head("image/png")));
    EXPECT_TRUE(DecodeAs("image/png", {}).IsEmpty());
    EXPECT_TRUE(IsImageContentType(Head("image/webp")));
    EXPECT_TRUE(IsImageContentType(Head("image/tiff")));
    EXPECT_FALSE(IsImageContentType(Head("image/svg+xml")));
    EXPECT_FALSE(IsImageContentType(Head("text/html")));
    EXPECT_FALSE(IsImageContentType("HTTP/1.1 200 OK\r\n\r\n"));
    EXPECT_EQ(ImageTypeIdFromName("jpeg"), wxBITMAP_TYPE_JPEG);
    // WebP gets no id from this lookup even though its content type is accepted. It is decoded by
    // the WebP functions tested below.
    EXPECT_EQ(ImageTypeIdFromName("webp"), wxBITMAP_TYPE_INVALID);
}

TEST_F(ImageDecoding, WebPStillAndAnimation) {
    const Bytes still = testsupport::EncodeWebPStill(5, 3);
    const Bytes animated = testsupport::EncodeWebPAnimation(4, 3, {100, 250, 400});
    const velmora::session::MessagePart stillPart = Part(still), animatedPart = Part(animated);

    const ImageFrame stillFrame = DecodeWebP(stillPart);
    EXPECT_EQ(stillFrame.Type(), "webp");
    EXPECT_EQ(stillFrame.Image().GetSize(), wxSize(5, 3));
    // Animation decoding yields no frames for a still body.
    EXPECT_TRUE(DecodeWebPAnimation(stillPart, Head("image/webp")).frames.empty());

    const AnimationFrames frames = DecodeWebPAnimation(animatedPart, Head("image/webp"));
    ASSERT_EQ(frames.frames.size(), 3u);
    // The test expects per-frame delays from the listed values: the first frame keeps 100, and the
    // next ones get 250 - 100 = 150 and 400 - 250 = 150.
    EXPECT_EQ(frames.delays, (std::vector<int>{100, 150, 150}));
    EXPECT_EQ(frames.frames[2].Image().GetSize(), wxSize(4, 3));
    // Animation frames carry an empty type name, unlike a frame from DecodeWebP.
    EXPECT_EQ(frames.frames[0].Type(), "");
    EXPECT_TRUE(DecodeWebPAnimation(animatedPart, Head("image/png")).frames.empty());

    // The count 3 is expected in the low 32 bits and the first delay, 100, in the high 32 bits. A
    // non-WebP content type or an empty body gives 0.
    EXPECT_EQ(GetPartWebPAnimationInfo(Head("image/webp"), animatedPart), 3u | uint64_t(100) << 32);
    EXPECT_EQ(GetPartWebPAnimationInfo(Head("image/png"), animatedPart), 0u);
    EXPECT_EQ(GetPartWebPAnimationInfo(Head("image/webp"), Part({})), 0u);
}

TEST_F(ImageDecoding, MovingLeavesTheSourceEmpty) {
    ImageFrame source = DecodeAs("image/png", Encode(Pattern(2, 2), wxBITMAP_TYPE_PNG));
    ASSERT_FALSE(source.IsEmpty());
    ImageFrame target = std::move(source);
    // A moved-from frame reports empty and has an empty type, while the target keeps "png".
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(source.Type().empty());
    EXPECT_EQ(target.Type(), "png");
}

// Palette: 0 black, 1 red, 2 green, 3 blue.
const std::vector<uint32_t> kPalette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Packs the pixel at (x, 0) as alpha, red, green, blue from the top byte down. An image without
// alpha counts as opaque, with alpha 255.
uint32_t Pixel(const wxImage& image, int x) {
    const uint32_t alpha = image.HasAlpha() ? image.GetAlpha(x, 0) : 255;
    return alpha << 24 | uint32_t(image.GetRed(x, 0)) << 16 | uint32_t(image.GetGreen(x, 0)) << 8 |
           image.GetBlue(x, 0);
}

// A 3x1 canvas: frame 0 paints it red, frame 1 paints green at x = 1, frame 2
// blue at x = 2; the canvases after each frame as a browser shows them.
TEST_F(ImageDecoding, GifFramesCompositedByDisposal) {
    // The expected colours are opaque values in Pixel's packing. T stands for a fully transparent
    // black pixel.
    constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, T = 0;
    const struct {
        const char* name;
        int disposal0, disposal1, transparent1;
        std::vector<uint32_t> second, third;
    } cases[] = {
        {"unspecified keeps", 0, 0, -1, {R, G, R}, {R, G, B}},
        {"do not dispose keeps", 1, 1, -1, {R, G, R}, {R, G, B}},
        {"restore to background clears to transparent", 2, 1, -1, {T, G, T}, {T, G, B}},
        {"restore to previous undoes the frame", 1, 3, -1, {R, G, R}, {R, R, B}},
        {"transparent index leaves the canvas", 1, 1, 2, {R, R, R}, {R, R, B}},
    };
    for (const auto& c : cases) {
        std::vector<testsupport::GifFrameSpec> frames(3);
        // Frame 0 covers the whole 3 x 1 canvas with palette index 1 (red). Frames 1 and 2 each
        // paint a single pixel, at x = 1 and x = 2.
        frames[0] = {0, 0, 3, 1, {1, 1, 1}, c.disposal0, -1, 0};
        // The last two fields are the transparent index and a delay in hundredths of a second. The
        // decoder reports the delay in milliseconds: 7 gives 70 below and 3 gives 30.
        frames[1] = {1, 0, 1, 1, {2}, c.disposal1, c.transparent1, 7};
        frames[2] = {2, 0, 1, 1, {3}, 1, -1, 3};
        const Bytes gif = testsupport::BuildGif(3, 1, kPalette, frames);
        ImageFrame frame = DecodeAs("image/gif", gif);
        ASSERT_EQ(frame.GetNumFrames(), 3) << c.name;
        EXPECT_EQ(frame.GetFrameDelay(), 0) << c.name;
        ASSERT_TRUE(frame.SetFrame(1));
        EXPECT_EQ(frame.GetFrameDelay(), 70) << c.name;
        // In the "transparent index" case, frame 1's only pixel uses index 2, which is
        // transparent. The canvas therefore stays all red.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(frame.Image(), x), c.second[size_t(x)]) << c.name << " x=" << x;
        ASSERT_TRUE(frame.SetFrame(2));
        EXPECT_EQ(frame.GetFrameDelay(), 30) << c.name;
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(frame.Image(), x), c.third[size_t(x)]) << c.name << " x=" << x;
        // Only indices 0 to 2 exist, so selecting frame 3 fails.
        EXPECT_FALSE(frame.SetFrame(3));
    }
}

TEST_F(ImageDecoding, GifHeaderWalkAndDecoderAgreeOnFrames) {
    const Bytes written = EncodeGifAnimation(5, 4, 4, 120);
    const Bytes built = testsupport::BuildGif(4, 4, kPalette, std::vector<testsupport::GifFrameSpec>(
                                                                    6, {0, 0, 2, 2, {1, 2, 3, 1}, 1, -1, 2}));
    // Dropping the last 5 bytes cuts off the end of the built GIF. The header walk and the decoder
    // must still agree on how many frames are there.
    Bytes cut = built;
    cut.resize(cut.size() - 5);
    for (const Bytes* gif : std::initializer_list<const Bytes*>{&written, &built, &cut}) {
        const ImageHeader header = ReadImageHeader(ImageFormat::Gif, gif->data(), gif->size());
        // Logging is silenced so that the decoder's complaints about the cut body do not reach the
        // output.
        wxLogNull quiet;
        wxMemoryInputStream stream(gif->data(), gif->size());
        wxGIFDecoder decoder;
        decoder.LoadGIF(stream);
        EXPECT_EQ(header.frames, decoder.GetFrameCount());
    }
    const ImageFrame frame = DecodeAs("image/gif", written);
    ASSERT_EQ(frame.GetNumFrames(), 4);
    EXPECT_EQ(frame.GetFrameDelay(), 120);  // milliseconds, as written
}

// Damaged GIF data that made the toolkit's GIF decoder run past its buffers:
// the frames decode to what their data holds.
// Image data that ends one byte short of its last sub-block (the decoder
// took the stream's end, met where it read the next sub-block's length, for
// a length of 4 GiB and overran its 256-byte buffer).
TEST_F(ImageDecoding, GifDataEndingInItsLastSubBlockDecodes) {
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 67, 0, 0, 0, 0,  // screen 3 x 67, no palette
                       0x2C, 0, 0, 0, 0, 3, 0, 67, 0, 0,                     // one image over all of it
                       2,                                                    // LZW code size
                       2, 2, 2, 2, 3, 2, 2, 2, 3, 3, 3, 3};                  // four sub-blocks, the last cut
    const ImageHeader header = ReadImageHeader(ImageFormat::Gif, gif.data(), gif.size());
    ASSERT_TRUE(header.readable);
    ASSERT_EQ(header.gifFrames.size(), 1u);
    // The header walk ends the single frame at the body's end even though its last sub-block is
    // short.
    EXPECT_EQ(header.gifFrames[0].endOffset, gif.size());
    const ImageFrame frame = DecodeAs("image/gif", gif);
    ASSERT_FALSE(frame.IsEmpty());
    EXPECT_EQ(frame.Image().GetSize(), wxSize(3, 67));
}

// A frame whose codes name entries its table does not hold yet (the decoder
// followed the unmade entries' links into memory not its own); the frame
// lies below the 3 x 3 screen, so the canvas stays transparent.
TEST_F(ImageDecoding, GifCodesNamingUnmadeEntriesDecode) {
    const Bytes gif = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x03, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x21, 0xf9, 0x04, 0xfe, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41,
        0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x30, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x03,
        0x00, 0x00, 0x02, 0x03, 0x84, 0x7f, 0x05, 0x38, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c,
        0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xfb, 0xff, 0xff,
        0xff, 0x02, 0x03, 0x84, 0x7f, 0x05, 0x00, 0x00};
    const ImageFrame frame = DecodeAs("image/gif", gif);
    ASSERT_FALSE(frame.IsEmpty());
    EXPECT_EQ(frame.Image().GetSize(), wxSize(3, 3));
    EXPECT_EQ(frame.GetNumFrames(), 1);
    ASSERT_TRUE(frame.Image().HasAlpha());
    // The centre pixel is fully transparent, since the damaged frame paints nothing on the canvas.
    EXPECT_EQ(frame.Image().GetAlpha(1, 1), 0);
}

// A PNG chunk whose declared length runs past the body, in a PNG and in an
// icon's PNG entry: refused before the image library takes memory for that
// length.
TEST_F(ImageDecoding, PngChunkLongerThanTheBodyTakesNoMemoryForIt) {
    const Bytes png = Encode(Pattern(2, 2), wxBITMAP_TYPE_PNG);
    ASSERT_FALSE(png.empty());
    // A text chunk declaring 1 GiB, put before IEND (the last 12 bytes).
    const Bytes chunk = {0x40, 0, 0, 0, 't', 'E', 'X', 't', 'k', 0, 'v'};
    // The new chunk goes before the final 12 bytes, so the body still ends as the encoder wrote
    // it.
    Bytes damaged(png.begin(), png.end() - 12);
    damaged.insert(damaged.end(), chunk.begin(), chunk.end());
    damaged.insert(damaged.end(), png.end() - 12, png.end());
    // One 2 x 2 entry of 32 bits, its PNG right after the directory.
    const auto icon = [](const Bytes& entry) {
        Bytes ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0};
        for (const uint32_t value : {uint32_t(entry.size()), uint32_t(22)}) {
            for (int i = 0; i < 4; ++i) ico.push_back(uint8_t(value >> (8 * i)));
        }
        ico.insert(ico.end(), entry.begin(), entry.end());
        return ico;
    };
    const struct {
        const char* contentType;
        Bytes whole, damaged;
    } cases[] = {{"image/png", png, damaged}, {"image/x-icon", icon(png), icon(damaged)}};
    for (const auto& c : cases) {
        // The undamaged body must decode, so an empty result from the damaged one shows a refusal
        // and not a faulty fixture.
        EXPECT_FALSE(DecodeAs(c.contentType, c.whole).IsEmpty()) << c.contentType;
        AllocationProbe probe;
        EXPECT_TRUE(DecodeAs(c.contentType, c.damaged).IsEmpty()) << c.contentType;
        // The oversized chunk length must be refused before memory is taken for it. The largest
        // allocation during the damaged decode stays under 1 MiB.
        EXPECT_LT(probe.Largest(), kSmallAllocation) << c.contentType;
    }
}

// Caps by header, frames and total bytes: refused before allocation, the
// frames so far kept for animations.
TEST_F(ImageDecoding, LimitsJustUnderAndOverEachCap) {
    Bytes pngAtCap = Encode(Pattern(2, 2), wxBITMAP_TYPE_PNG);
    // 8192 * 8192 = 67,108,864 pixels, which is the 64 Mpx cap. The over case adds one column,
    // making it 8193 * 8192.
    testsupport::PatchPngSize(pngAtCap, 8192, 8192);
    Bytes pngOver = pngAtCap;
    testsupport::PatchPngSize(pngOver, 8193, 8192);
    Bytes gifAtCap = testsupport::BuildGif(1, 1, kPalette, {{0, 0, 1, 1, {1}, 1, -1, 0}});
    testsupport::PatchGifScreen(gifAtCap, 8192, 8192);
    Bytes gifOver = gifAtCap;
    testsupport::PatchGifScreen(gifOver, 8193, 8192);
    const struct {
        const char* name;
        const char* contentType;
        const Bytes& body;
        bool allowed;
    } byHeader[] = {
        {"png at 64 Mpx", "image/png", pngAtCap, true},
        {"png over", "image/png", pngOver, false},
        {"gif canvas at 64 Mpx", "image/gif", gifAtCap, true},
        {"gif canvas over", "image/gif", gifOver, false},
    };
    for (const auto& c : byHeader) {
        AllocationProbe probe;
        const ImageFrame frame = DecodeAs(c.contentType, c.body);
        // Allowed bodies are judged only by what was allocated: at least 8192 * 8192 * 3 bytes for
        // the RGB data. Their pixel data still describes a tiny image, so the decode result itself
        // is not checked.
        if (c.allowed) {
            EXPECT_GE(probe.Largest(), size_t(8192) * 8192 * 3) << c.name;
        } else {
            // Refused bodies must give an empty frame without any large allocation.
            EXPECT_TRUE(frame.IsEmpty()) << c.name;
            EXPECT_LT(probe.Largest(), kSmallAllocation) << c.name;
        }
    }
    auto tinyFrames = [](int count) {
        return std::vector<testsupport::GifFrameSpec>(size_t(count), {0, 0, 1, 1, {1}, 1, -1, 0});
    };
    Bytes fourAt256MiB = testsupport::BuildGif(1, 1, kPalette, tinyFrames(4));
    // A 4096 * 4096 canvas at 4 bytes per pixel is 64 MiB, so four canvases come to 256 MiB. The
    // fifth frame is expected to be dropped while the first four are kept.
    testsupport::PatchGifScreen(fourAt256MiB, 4096, 4096);
    Bytes fiveAt256MiB = testsupport::BuildGif(1, 1, kPalette, tinyFrames(5));
    testsupport::PatchGifScreen(fiveAt256MiB, 4096, 4096);
    const struct {
        const char* name;
        Bytes body;
        int kept;
    } byFrames[] = {
        {"2000 frames", testsupport::BuildGif(1, 1, kPalette, tinyFrames(2000)), 2000},
        {"2001 frames", testsupport::BuildGif(1, 1, kPalette, tinyFrames(2001)), 2000},
        {"4 canvases of 64 MiB", fourAt256MiB, 4},
        {"5 canvases of 64 MiB", fiveAt256MiB, 4},
    };
    // Past a cap, the frames decoded so far are kept rather than discarded: 2001 frames give 2000
    // and five large canvases give 4.
    for (const auto& c : byFrames) EXPECT_EQ(DecodeAs("image/gif", c.body).GetNumFrames(), c.kept) << c.name;
}

}  // namespace
