// The command bars' images for a theme, and the greyed disabled copy.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "platform/resources.h"
#include "shell/core/ribbon_images.h"
#include "shell/core/ribbon_layout.h"

using namespace velmora::ui;

namespace {

// Only the size and the pixel bytes are compared; hasAlpha is not.
bool SamePixels(const RgbaImage& a, const RgbaImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The alpha is alpha * 45 / 100 rounded half up. For example 254 gives 114.3, which becomes 114,
// and the 255 that stands in for a missing alpha channel gives 114.75, which becomes 115.
TEST(MakeDisabledCopy, GreysAndScalesAlphaBy45PercentRoundedHalfUp) {
    struct Case {
        bool hasAlpha;
        int alpha;
        int expected;
    };
    // 0.45 -> 0, 0.9 -> 1, 4.5 -> 5, 13.5 -> 14, 45, 114.75 -> 115; no alpha counts as 255.
    const Case cases[] = {{false, 255, 115}, {true, 0, 0},    {true, 1, 0},    {true, 2, 1},     {true, 10, 5},
                          {true, 30, 14},    {true, 100, 45}, {true, 254, 114}, {true, 255, 115}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << (c.hasAlpha ? "" : " (no alpha)"));
        // Two pixels, a saturated colour and white, both with the case's alpha byte. With hasAlpha
        // false the byte is still written, but the copy must read it as 255.
        RgbaImage image(2, 1);
        image.hasAlpha = c.hasAlpha;
        const std::uint8_t colours[2][3] = {{200, 30, 90}, {255, 255, 255}};
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = image.Pixel(x, 0);
            std::copy(colours[x], colours[x] + 3, p);
            p[3] = static_cast<std::uint8_t>(c.alpha);
        }
        const RgbaImage copy = MakeDisabledCopy(image);
        EXPECT_TRUE(copy.hasAlpha);
        for (int x = 0; x < 2; ++x) {
            const std::uint8_t* p = copy.Pixel(x, 0);
            EXPECT_EQ(p[3], c.expected);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
        }
        // White must map to 255. The coloured pixel's grey must fall strictly between its channels
        // 30 and 200, so it is a mix of them and not one channel copied through.
        EXPECT_EQ(copy.Pixel(1, 0)[0], 255);  // white stays white
        EXPECT_LT(copy.Pixel(0, 0)[0], 200);
        EXPECT_GT(copy.Pixel(0, 0)[0], 30);
    }
}

// The compiled resources, less the SVG documents named in `missing` and with
// those in `empty` cut to no bytes.
ResourceLookup LookupWithout(std::set<std::string> missing, std::set<std::string> empty) {
    // The sets are captured by value, so the lookup stays usable after LookupWithout returns. An
    // "empty" entry keeps the found span but cuts it to length 0 with first(0).
    return [missing, empty](std::string_view name) -> std::optional<std::span<const std::uint8_t>> {
        const std::string key(name);
        if (missing.contains(key)) return std::nullopt;
        auto bytes = velmora::platform::FindResource(name);
        if (bytes && empty.contains(key)) return bytes->first(0);
        return bytes;
    };
}

// An absent resource or one that does not decode gives an empty image, so the width ASSERTs below
// report the problem.
RgbaImage Png(int id) {
    const auto bytes = velmora::platform::FindResource(velmora::platform::PngResourceName(id));
    if (!bytes) return {};
    return DecodePng(*bytes).value_or(RgbaImage{});
}

// One theme's expectations: the ids of its 32-pixel and 16-pixel strip PNGs, the colour its SVG
// icons are drawn in, and the PNG ids expected for commands 302, 303 and 304 in that order.
struct ThemeCase {
    ThemeId theme;
    int largeStrip, smallStrip;
    COLORREF svgColour;
    int captureResources[3];
};

class RibbonImagesPerTheme : public testing::TestWithParam<ThemeCase> {};

TEST_P(RibbonImagesPerTheme, StripsOfTheThemeWithItsSvgIconsOverThemAndTheCaptureIcons) {
    const ThemeCase& c = GetParam();
    const std::set<std::string> missing = {"svg/RIBBON_SVG_COPY.svg"};
    const std::set<std::string> empty = {"svg/RIBBON_SVG_SIZES.svg"};
    CommandImageList list;
    list.Set(12345, 32, RgbaImage(32, 32));  // emptied first
    const int svgIcons = FillRibbonImages(list, c.theme, LookupWithout(missing, empty));
    // COPY is absent and SIZES is empty, so the returned count is two fewer than the SVG table's
    // rows.
    EXPECT_EQ(svgIcons, static_cast<int>(SvgCommandIcons().size()) - 2);
    EXPECT_EQ(list.Find(12345, 32), nullptr);

    std::map<int, std::string> svgOf;
    for (const SvgCommandIcon& row : SvgCommandIcons()) svgOf[row.command] = row.resource;
    // The style the fill is expected to render with: the theme's colour, stroke width 1.4, full
    // opacity, 32 pixels.
    const SvgIconStyle style{c.svgColour, 1.4f, 1.0f, 32};

    const RgbaImage large = Png(c.largeStrip);
    ASSERT_EQ(large.width, 32 * static_cast<int>(LargeStripCommands().size()));
    for (size_t i = 0; i < LargeStripCommands().size(); ++i) {
        const int command = LargeStripCommands()[i];
        SCOPED_TRACE(command);
        const CommandImage* image = list.Find(command, 32);
        ASSERT_NE(image, nullptr);
        // Icon i of the strip starts at x = i * 32; the third command, for example, is cut from x
        // = 64.
        const RgbaImage fromStrip = large.Crop(static_cast<int>(i) * 32, 0, 32, 32);
        const auto svg = svgOf.find(command);
        const bool svgReplaces = svg != svgOf.end() && !missing.contains("svg/" + svg->second + ".svg") &&
                                 !empty.contains("svg/" + svg->second + ".svg");
        if (svgReplaces) {
            const auto rendered = LoadSvgIcon(svg->second, style);
            ASSERT_TRUE(rendered);
            EXPECT_TRUE(SamePixels(image->normal, *rendered));
            EXPECT_FALSE(SamePixels(image->normal, fromStrip));
        } else {
            EXPECT_TRUE(SamePixels(image->normal, fromStrip));
        }
    }
    // The SVG icons whose commands have no strip icon are there too.
    for (const auto& [command, name] : svgOf) {
        // Every SVG row whose document loads has a 32-pixel image, also for commands that have no
        // place on the large strip.
        if (!missing.contains("svg/" + name + ".svg") && !empty.contains("svg/" + name + ".svg")) {
            EXPECT_NE(list.Find(command, 32), nullptr) << command;
        }
    }

    const RgbaImage small = Png(c.smallStrip);
    ASSERT_EQ(small.width, 16 * static_cast<int>(SmallStripCommands().size()));
    for (size_t i = 0; i < SmallStripCommands().size(); ++i) {
        const CommandImage* image = list.Find(SmallStripCommands()[i], 16);
        ASSERT_NE(image, nullptr) << SmallStripCommands()[i];
        EXPECT_TRUE(SamePixels(image->normal, small.Crop(static_cast<int>(i) * 16, 0, 16, 16)));
        // The 16-pixel strip images get no disabled copy.
        EXPECT_TRUE(image->disabled.IsEmpty());
    }

    // Image 300 is added at its own width, whatever that is, and not at 16 or 32.
    const RgbaImage logo = Png(300);
    ASSERT_FALSE(logo.IsEmpty());
    ASSERT_NE(list.Find(300, logo.width), nullptr);
    EXPECT_TRUE(SamePixels(list.Find(300, logo.width)->normal, logo));

    // Commands 302 to 304 take the theme's three PNGs in order, each with a greyed copy equal to
    // MakeDisabledCopy of the source.
    const int ids[3] = {302, 303, 304};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(ids[k]);
        const CommandImage* image = list.Find(ids[k], 16);
        ASSERT_NE(image, nullptr);
        const RgbaImage source = Png(c.captureResources[k]);
        EXPECT_TRUE(SamePixels(image->normal, source));
        EXPECT_TRUE(SamePixels(image->disabled, MakeDisabledCopy(source)));
    }
}

// The third case casts 5 to ThemeId, a value without a name, and expects exactly the Light theme's
// resources.
INSTANTIATE_TEST_SUITE_P(Themes, RibbonImagesPerTheme,
                         testing::Values(ThemeCase{ThemeId::Light, 98, 99, 0x606060, {302, 303, 304}},
                                         ThemeCase{ThemeId::Dark, 307, 306, 0xC6C6C6, {308, 309, 310}},
                                         ThemeCase{static_cast<ThemeId>(5), 98, 99, 0x606060, {302, 303, 304}}));

// The strip for four commands is only one icon wide. AddPngStrip still returns true and gives
// command 1 its image, while 2 to 4 get none.
TEST(RibbonImages, AStripTooShortLeavesTheLastCommandsWithoutAndAMissingOneAddsNothing) {
    CommandImageList list;
    const int commands[] = {1, 2, 3, 4};
    // Image 302 is one 16-pixel icon wide.
    EXPECT_TRUE(AddPngStrip(list, 302, 16, commands));
    EXPECT_NE(list.Find(1, 16), nullptr);
    EXPECT_EQ(list.Find(2, 16), nullptr);
    EXPECT_FALSE(AddPngStrip(list, 99999, 16, commands));
    EXPECT_FALSE(AddPngIconWithDisabled(list, 305, 99999));
    EXPECT_FALSE(AddPngIconWithDisabled(list, 305, 98));  // not a 16-pixel icon
    EXPECT_EQ(list.Count(), 1u);
}

TEST(DecodePng, NothingForBytesThatAreNotAPng) {
    // A short run of bytes that fails to decode and an empty span both give an empty optional.
    const std::uint8_t noise[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(DecodePng(noise));
    EXPECT_FALSE(DecodePng({}));
}

}  // namespace

namespace {

// Walks every page, panel, button and menu item. A small button needs its 16-pixel image, every
// other kind its 32-pixel one, and each menu item a 16-pixel one. The set catches a command that
// appears twice.
TEST(RibbonLayout, EveryButtonHasAnImageAndEveryCommandIsOnTheRibbonOnce) {
    CommandImageList list;
    FillRibbonImages(list, ThemeId::Light);
    std::set<int> seen;
    for (const RibbonPageSpec& page : RibbonPages())
        for (const RibbonPanelSpec& panel : page.panels)
            for (const RibbonButtonSpec& button : panel.buttons) {
                // A small button shows its 16-pixel image, every other one its 32-pixel image.
                const int size = button.kind == RibbonButtonKind::Small ? 16 : 32;
                EXPECT_NE(list.Find(button.command, size), nullptr) << button.label;
                EXPECT_TRUE(seen.insert(button.command).second) << button.label;
                for (const RibbonMenuItemSpec& item : button.menu) {
                    EXPECT_NE(list.Find(item.command, 16), nullptr) << item.label;
                    EXPECT_TRUE(seen.insert(item.command).second) << item.label;
                }
            }
    EXPECT_EQ(RibbonPages()[0].id, 130);
    const std::vector<int> ids = RibbonCommandIds();
    // RibbonCommandIds holds every button and item command plus two more, with no duplicates; its
    // first two entries are fixed.
    EXPECT_EQ(ids.size(), seen.size() + 2);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(ids[0], 32833);
    EXPECT_EQ(ids[1], 32783);
}

// The menu is not in numeric order (32786 comes before 32785). A button without a menu, and a
// command that is only a menu item, both give an empty list.
TEST(RibbonLayout, TheExportButtonsMenuHoldsTheFourFileExportsInOrder) {
    std::vector<int> items;
    for (const RibbonMenuItemSpec& item : RibbonMenuOf(cmd::ExportMenu)) items.push_back(item.command);
    EXPECT_EQ(items, (std::vector<int>{32784, 32786, 32785, 32787}));
    EXPECT_TRUE(RibbonMenuOf(cmd::Find).empty());
    EXPECT_TRUE(RibbonMenuOf(32784).empty()) << "an item is no button";
}

}  // namespace
