#include <gtest/gtest.h>

#include "views/core/image_view_logic.h"

using namespace velmora::ui;

namespace {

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
