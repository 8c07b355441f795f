// SVG icons without a display: the injected style, the colour rules, and the
// rendering through librsvg down to our RGBA image.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>

#include "platform/resources.h"
#include "shell/core/ribbon_images.h"
#include "shell/core/svg_icons.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"

using namespace velmora::ui;

namespace {

// The fixed end of every injected style block, shared by the expected strings.
constexpr char kStyleTail[] = "; stroke-linecap: round; stroke-linejoin: round }</style>";

// 0x102030 is written #302010 because the low byte is red. The width takes two decimals, 1.40, and
// the one opacity goes into both fill-opacity and stroke-opacity. The block goes right after the
// first '>' of the svg tag, and the XML prolog before it stays untouched.
TEST(InjectSvgStyle, PutsTheStyleRightAfterTheRootElementsOpeningTag) {
    std::string text = "<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 4 4\"><g/></svg>";
    InjectSvgStyle(text, SvgIconStyle{0x102030, 1.4f, 0.25f, 32});
    EXPECT_EQ(text, std::string("<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 4 4\"><style>* { color: #302010; "
                                "stroke-width: 1.40; fill-opacity: 0.25; stroke-opacity: 0.25") +
                        kStyleTail + "<g/></svg>");
}

// Cases: empty text, no svg element, an upper-case SVG tag (the match is case-sensitive), an svg
// tag never closed by '>', and "<svg" at the very end. None of them changes.
TEST(InjectSvgStyle, LeavesTheTextAloneWithoutSvgOrWithoutAClosingBracket) {
    for (const std::string original : {"", "<html><body/></html>", "<SVG viewBox='0 0 1 1'/>", "<x/><svg viewBox",
                                       "<g>\n</g><svg"}) {
        std::string text = original;
        InjectSvgStyle(text, SvgIconStyle{0x606060, 1.4f, 1.0f, 32});
        EXPECT_EQ(text, original);
    }
}

// The expected text is made before the locale switch, so it holds the C-locale output. The probe
// then proves that snprintf really writes a comma, so an equal result shows that InjectSvgStyle's
// numbers do not follow the process locale.
TEST(InjectSvgStyle, WritesDecimalPointsUnderADecimalCommaLocale) {
    testsupport::TestEnvironment env;
    std::string expected = "<svg>";
    InjectSvgStyle(expected, SvgIconStyle{0xC6C6C6, 2.5f, 0.5f, 16});
    testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale installed and localedef could not make one";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 2.5);
    ASSERT_STREQ(probe, "2,50");  // the locale really writes a comma

    std::string text = "<svg>";
    InjectSvgStyle(text, SvgIconStyle{0xC6C6C6, 2.5f, 0.5f, 16});
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("stroke-width: 2.50; fill-opacity: 0.50; stroke-opacity: 0.50;"), std::string::npos);
}

// ColorToHtml reads COLORREF as 0x00BBGGRR. Traced: 0x70635C has red 0x5C, green 0x63 and blue
// 0x70, so it becomes #5C6370.
TEST(ColorToHtml, WritesRedGreenBlueFromTheLowByteUp) {
    const std::map<COLORREF, std::string> cases = {
        {0x000000, "#000000"}, {0x0000FF, "#FF0000"}, {0x00FF00, "#00FF00"}, {0xFF0000, "#0000FF"},
        {0x70635C, "#5C6370"}, {0xABCDEF, "#EFCDAB"}, {0x0A0B0C, "#0C0B0A"},
    };
    for (const auto& [colour, html] : cases) EXPECT_EQ(ColorToHtml(colour), html) << std::hex << colour;
}

// The colour table computed here from its rules: the normal colour is the
// icon colour moved 16 % toward the back colour (truncated toward zero), the
// hot grey g + (255 - g) * 42 / 100.
TEST(SvgIconColors, FollowTheThemeTable) {
    // Integer division truncates toward zero. Traced: 0xC6 = 198 toward 0x25 = 37 gives 198 +
    // (-161 * 16) / 100 = 198 - 25 = 173 = 0xAD, and 0x60 = 96 toward 255 gives 96 + 2544 / 100 =
    // 121. Hot traced: 198 + 57 * 42 / 100 = 198 + 23 = 221 = 0xDD, and 96 + 159 * 42 / 100 = 96 +
    // 66 = 162 = 0xA2.
    const auto moved = [](int icon, int back) { return icon + (back - icon) * 16 / 100; };
    const auto grey = [](int g) { return MakeColorRef(g, g, g); };
    const int darkNormal = moved(0xC6, 0x25);       // 0xC6 toward 0x252525
    const int otherNormal = moved(0x60, 0xFF);      // 0x60 toward white
    const int darkHot = 198 + (255 - 198) * 42 / 100;
    const int otherHot = 96 + (255 - 96) * 42 / 100;
    ASSERT_EQ(darkNormal, 0xAD);
    ASSERT_EQ(darkHot, 0xDD);
    ASSERT_EQ(otherHot, 0xA2);

    struct Case {
        int theme;
        COLORREF icon;
        SvgButtonColors button;
    };
    // Themes 0 and 9 give the same fixed colours. Themes 1 and 5 give the greys computed from
    // 0x606060 with disabled 0x0C0C0C. Theme 2 gives the greys from 0xC6C6C6 with disabled
    // 0x555555.
    const Case cases[] = {
        {0, 0x70635C, {0x70635C, 0x38302C, 0x0C0C0C}},
        {9, 0x70635C, {0x70635C, 0x38302C, 0x0C0C0C}},
        {2, 0xC6C6C6, {grey(darkNormal), grey(darkHot), 0x555555}},
        {5, 0x606060, {grey(otherNormal), grey(otherHot), 0x0C0C0C}},
        {1, 0x606060, {grey(otherNormal), grey(otherHot), 0x0C0C0C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        const auto theme = static_cast<ThemeId>(c.theme);
        EXPECT_EQ(GetSvgIconColor(theme), c.icon);
        const SvgButtonColors colors = GetSvgButtonColors(theme);
        EXPECT_EQ(colors.normal, c.button.normal);
        EXPECT_EQ(colors.hot, c.button.hot);
        EXPECT_EQ(colors.disabled, c.button.disabled);
    }
}

// Passes documents to the real renderer and remembers the sizes asked for.
class SpyRenderer : public SvgRenderer {
public:
    // Each requested size is recorded before the call is passed on, so the test sees exactly which
    // render sizes RasterizeSvg asked for and how often.
    std::optional<PremultipliedPixels> Render(std::string_view document, int pixels) const override {
        asked.push_back(pixels);
        return DefaultSvgRenderer().Render(document, pixels);
    }
    // Mutable because Render is const.
    mutable std::vector<int> asked;
};

constexpr char kSquare[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                           "<rect width=\"8\" height=\"8\" fill=\"#FF8000\"/></svg>";

TEST(RasterizeSvg, RendersAtFourTimesUpTo16PixelsAndAtTwiceAbove) {
    // Sizes up to 16 render at four times (15 becomes 60) and larger ones at twice (17 becomes
    // 34); the result is then brought down to the requested size. The centre stays the square's
    // colour, FF 80 00, fully opaque.
    const std::pair<int, int> cases[] = {{1, 4}, {8, 32}, {15, 60}, {16, 64}, {17, 34}, {24, 48}, {32, 64}};
    for (const auto& [size, rendered] : cases) {
        SpyRenderer spy;
        const auto image = RasterizeSvg(kSquare, size, spy);
        ASSERT_TRUE(image) << size;
        EXPECT_EQ(spy.asked, std::vector<int>{rendered}) << size;
        EXPECT_EQ(image->width, size);
        EXPECT_EQ(image->height, size);
        const std::uint8_t* p = image->Pixel(size / 2, size / 2);
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 128, 0, 255})) << size;
    }
    SpyRenderer spy;
    EXPECT_FALSE(RasterizeSvg(kSquare, 0, spy));
    EXPECT_FALSE(RasterizeSvg(kSquare, -4, spy));
    EXPECT_TRUE(spy.asked.empty());
}

// Left half covered by an orange shape, the right half empty; the edge at
// 4.5 units leaves column 4 of an 8-pixel icon half covered.
TEST(RasterizeSvg, KeepsTheBackgroundTransparentAndTheEdgeFreeOfDarkFringes) {
    // The rectangle covers units 0 to 4.5 of 8. Columns 0 to 3 are fully inside, column 4 (units 4
    // to 5) is half covered, giving alpha near 128, and columns 5 to 7 are empty.
    const auto image = RasterizeSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                                    "<rect width=\"4.5\" height=\"8\" fill=\"#FF8000\"/></svg>",
                                    8);
    ASSERT_TRUE(image);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* p = image->Pixel(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            if (x < 4) {
                EXPECT_EQ(p[3], 255);
            } else if (x == 4) {
                EXPECT_NEAR(p[3], 128, 2);
            } else {
                EXPECT_EQ(p[3], 0);
                continue;
            }
            // Straight colour: the edge is as orange as the inside.
            EXPECT_NEAR(p[0], 255, 1);
            EXPECT_NEAR(p[1], 128, 1);
            EXPECT_NEAR(p[2], 0, 1);
        }
    }
}

// fill-opacity 0.5 must give alpha near 128 while the colour bytes stay 0x20, 0x40 and 0x80, so
// the result holds straight colour.
TEST(RasterizeSvg, FillOpacityScalesAlphaNotColour) {
    const auto image = RasterizeSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                                    "<rect width=\"4\" height=\"4\" fill=\"#204080\" fill-opacity=\"0.5\"/></svg>",
                                    4);
    ASSERT_TRUE(image);
    const std::uint8_t* p = image->Pixel(1, 2);
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_NEAR(p[0], 0x20, 1);
    EXPECT_NEAR(p[1], 0x40, 1);
    EXPECT_NEAR(p[2], 0x80, 1);
}

// An icon drawn with currentColor takes the injected colour and opacity, also
// when the process writes numbers with a decimal comma.
TEST(RasterizeSvg, TheInjectedStyleReachesAnIconDrawnWithCurrentColor) {
    testsupport::TestEnvironment env;
    testsupport::DecimalCommaLocale locale(env);  // inactive: the check still runs in the C locale
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                       "<rect width=\"4\" height=\"4\" fill=\"currentColor\"/></svg>";
    InjectSvgStyle(text, SvgIconStyle{0xC04020, 1.4f, 0.5f, 4});
    const auto image = RasterizeSvg(text, 4);
    ASSERT_TRUE(image);
    const std::uint8_t* p = image->Pixel(2, 2);
    EXPECT_NEAR(p[0], 0x20, 1);
    EXPECT_NEAR(p[1], 0x40, 1);
    EXPECT_NEAR(p[2], 0xC0, 1);
    EXPECT_NEAR(p[3], 128, 1);
}

TEST(RasterizeSvg, NothingForADocumentThatDoesNotParse) {
    // Empty text, plain text, a truncated element and mismatched tags: none of them renders.
    for (const char* text : {"", "plain text", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", "<svg><g></svg>"})
        EXPECT_FALSE(RasterizeSvg(text, 16)) << text;
}

TEST(LoadSvgIcon, NothingForAMissingOrEmptyResourceAndTheIconOtherwise) {
    const std::string svg = kSquare;
    const std::map<std::string, std::string, std::less<>> files = {{"svg/FULL.svg", svg}, {"svg/EMPTY.svg", ""}};
    // The lookup serves the map's strings as byte spans; the map outlives every call below.
    const ResourceLookup lookup = [&](std::string_view name) -> std::optional<std::span<const std::uint8_t>> {
        const auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(it->second.data()),
                                             it->second.size());
    };
    // A missing or empty resource fails and leaves the text as it was. Names are looked up as
    // "svg/" + name + ".svg", so "FULL" finds "svg/FULL.svg".
    std::string text = "unchanged";
    EXPECT_FALSE(LoadRcDataResource("MISSING", text, lookup));
    EXPECT_FALSE(LoadRcDataResource("EMPTY", text, lookup));
    EXPECT_EQ(text, "unchanged");
    ASSERT_TRUE(LoadRcDataResource("FULL", text, lookup));
    EXPECT_EQ(text, svg);

    const SvgIconStyle style{0x606060, 1.4f, 1.0f, 16};
    EXPECT_FALSE(LoadSvgIcon("MISSING", style, lookup));
    EXPECT_FALSE(LoadSvgIcon("EMPTY", style, lookup));
    const auto icon = LoadSvgIcon("FULL", style, lookup);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 16);
}

// Every icon the program names is compiled in, parses and draws something in
// the style's colour.
TEST(LoadSvgIcon, EveryCompiledIconOfTheProgramDrawsInTheStylesColour) {
    // The table's resources plus every compiled document starting with "svg/". substr(4, size - 8)
    // strips the four-character prefix and the four-character ".svg", so "svg/COPY.svg" gives
    // "COPY". A name found in both places is rendered twice.
    std::vector<std::string> names;
    for (const SvgCommandIcon& row : SvgCommandIcons()) names.emplace_back(row.resource);
    for (std::string_view name : velmora::platform::ResourceNames())
        if (name.starts_with("svg/")) names.emplace_back(name.substr(4, name.size() - 8));
    ASSERT_GE(names.size(), SvgCommandIcons().size() + 16);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto icon = LoadSvgIcon(name, SvgIconStyle{0x2040C0, 1.4f, 1.0f, 32});
        ASSERT_TRUE(icon);
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t* p = icon->Pixel(x, y);
                // Pixels under half coverage are skipped. 0x2040C0 is red 0xC0 and blue 0x20, so
                // p[0] is checked against 0xC0; green is not checked. More than 20 such pixels
                // must remain.
                if (p[3] < 128) continue;
                ++inked;
                // Partly covered pixels carry the rounding of premultiplied bytes.
                const int tolerance = p[3] == 255 ? 1 : 3;
                EXPECT_NEAR(p[0], 0xC0, tolerance);
                EXPECT_NEAR(p[2], 0x20, tolerance);
            }
        EXPECT_GT(inked, 20);
    }
}

}  // namespace
