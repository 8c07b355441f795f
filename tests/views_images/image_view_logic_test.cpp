#include <gtest/gtest.h>

#include <vector>

#include "support/image_fixtures.h"
#include "views/core/image_limits.h"
#include "views/core/image_view_logic.h"

using namespace velmora::ui;
using testsupport::Bytes;

namespace {

// A PNG's signature and image header declaring width x height.
Bytes PngHead(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    png.resize(33, 0);
    png[24] = 8;
    png[25] = 2;
    testsupport::PatchPngSize(png, width, height);
    return png;
}

// A JPEG start with a frame header of width x height.
Bytes JpegHead(uint16_t width, uint16_t height) {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, uint8_t(height >> 8), uint8_t(height),
            uint8_t(width >> 8), uint8_t(width), 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// A GIF of `frames` frames of 1024 x 1024 whose image data is one short
// sub-block (the header read does not decode it).
Bytes GifOfFrames(int frames) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x04, 0x00, 0x04, 0, 0, 0};
    for (int i = 0; i < frames; ++i)
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x04, 0, 8, 2, 0x4C, 0x01, 0});
    gif.push_back(0x3B);
    return gif;
}

// The UI thread decodes what it can within its budget; a PNG, dearer a
// pixel, goes to the worker from fewer pixels than a JPEG; a large body goes
// there unread; the pixels of a GIF count over all its frames.
TEST(ImageViewLogic, WhichBodiesDecodeOnTheWorker) {
    const struct {
        const char* name;
        ImageFormat format;
        Bytes body;
        bool onWorker;
    } cases[] = {
        {"PNG 2 Mpx", ImageFormat::Png, PngHead(2048, 1024), false},
        {"PNG just over 2 Mpx", ImageFormat::Png, PngHead(2048, 1025), true},
        {"PNG 4 Mpx", ImageFormat::Png, PngHead(2048, 2048), true},
        {"JPEG 4 Mpx", ImageFormat::Jpeg, JpegHead(2048, 2048), false},
        {"JPEG just over 4 Mpx", ImageFormat::Jpeg, JpegHead(2048, 2049), true},
        {"GIF of four 1 Mpx frames", ImageFormat::Gif, GifOfFrames(4), false},
        {"GIF of five 1 Mpx frames", ImageFormat::Gif, GifOfFrames(5), true},
        {"unreadable PNG", ImageFormat::Png, Bytes{0x89, 'P'}, false},
        {"over 1 MiB, header unread", ImageFormat::Png, Bytes(kWorkerBodyBytes + 1, 0), true},
        {"1 MiB of a small PNG", ImageFormat::Png, [] {
             Bytes png = PngHead(10, 10);
             png.resize(kWorkerBodyBytes, 0);
             return png;
         }(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodesOnWorker(c.format, c.body.data(), c.body.size()), c.onWorker) << c.name;
}

TEST(ImageViewLogic, TypeNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"jpg", "JPEG"}, {"png", "PNG"}, {"gif", "GIF"}, {"bmp", "BMP"}, {"ico", "ICO"},
        {"webp", "WEBP"}, {"jpeg", ""}, {"tiff", ""}, {"PNG", ""}, {"", ""},
    };
    for (const auto& [type, name] : cases) EXPECT_EQ(ImageTypeName(type), name) << type;
}

TEST(ImageViewLogic, SaveOffers) {
    const struct {
        const char* type;
        bool animation;
        const char* extension;
        const char* wildcard;
        bool receivedBytes;
    } cases[] = {
        {"jpg", false, "jpeg", "JPEG files (*.jpeg)|*.jpeg", false},
        {"png", false, "png", "PNG files (*.png)|*.png", false},
        {"webp", false, "webp", "WEBP files (*.webp)|*.webp", true},
        {"", true, "webp", "WEBP files (*.webp)|*.webp", true},
        {"tiff", false, "tiff", "TIFF files (*.tiff)|*.tiff", false},  // mended: its own type text
        {"tif", false, "tif", "TIF files (*.tif)|*.tif", false},
    };
    for (const auto& c : cases) {
        const ImageSaveOffer offer = ChooseImageSaveOffer(c.type, c.animation);
        EXPECT_EQ(offer.extension, c.extension) << c.type;
        EXPECT_EQ(offer.wildcard, c.wildcard) << c.type;
        EXPECT_EQ(offer.fileName, std::string("image.") + c.extension) << c.type;
        EXPECT_EQ(offer.writeReceivedBytes, c.receivedBytes) << c.type;
    }
}

TEST(ImageViewLogic, TimerIntervals) {
    EXPECT_EQ(GifTimerInterval(0), 10);
    EXPECT_EQ(GifTimerInterval(70), 70);
    const std::vector<int> delays{40, 5, 100, 0};
    const std::pair<size_t, int> cases[] = {{0, 40}, {1, 10}, {2, 100}, {3, 10}, {4, 10}};
    for (const auto& [index, interval] : cases) EXPECT_EQ(AnimationTimerInterval(delays, index), interval) << index;
}

}  // namespace
