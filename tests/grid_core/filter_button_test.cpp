/*
 * Checks the geometry and colour rules of a filter button. The geometry covers its measured width
 * and where the caption, icons, clear area and drop arrow sit inside a client rectangle, and how a
 * picture is fitted into its slot. The colour rules cover which colours a strip button and a chip
 * take for each state and theme. The Shape helper builds shapes from a caption width and three
 * flags. Palettes are lookups from a style key to a colour that may miss any key, so the fallback
 * chains can be exercised. Every expectation uses fixed numbers, so the expected widths and
 * rectangles spell out the layout's pixel sizes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "grid/core/filter_button_colors.h"
#include "grid/core/filter_button_layout.h"

namespace {

using namespace velmora::ui;

// hasWindow and the kit icon fields keep their defaults, and the tests rely on a default shape
// having a window, since switching it off zeroes the measure.
FilterButtonShape Shape(int caption, bool icon, bool active, bool arrow) {
    FilterButtonShape shape;
    shape.captionWidth = caption;
    shape.hasIcon = icon;
    shape.active = active;
    shape.dropArrow = arrow;
    return shape;
}

TEST(FilterButtonGeometry, MeasuredWidthForEveryCombination) {
    struct Case {
        bool icon, active, arrow;
        int width;
    };
    // With a 50-pixel caption the base is 74. The arrow adds 12, the active clear area 28 and a
    // picture 22, each on its own: 74 + 22 + 28 + 12 = 136.
    const Case cases[] = {
        {false, false, false, 74},  {false, false, true, 86},  {false, true, false, 102}, {false, true, true, 114},
        {true, false, false, 96},   {true, false, true, 108},  {true, true, false, 124},  {true, true, true, 136},
    };
    for (const Case& c : cases) {
        FilterButtonShape shape = Shape(50, c.icon, c.active, c.arrow);
        EXPECT_EQ(MeasureFilterButton(shape), c.width) << c.icon << c.active << c.arrow;
        shape.hasWindow = false;
        // A shape without a window measures 0 whatever else it holds.
        EXPECT_EQ(MeasureFilterButton(shape), 0);
    }
    // A kit icon adds nothing to the measure; only a picture does.
    FilterButtonShape kit = Shape(50, false, false, true);
    kit.hasKitIcon = true;
    EXPECT_EQ(MeasureFilterButton(kit), 86);
}

TEST(FilterButtonGeometry, CaptionFitsTheRoomBetweenItsSlots) {
    const ViewRect client{10, 0, 200, 24};  // x from 10 to 210
    struct Case {
        const char* name;
        FilterButtonShape shape;
        int room;  // the widest caption that fits
    };
    FilterButtonShape kitSized = Shape(0, false, false, true);
    kitSized.hasKitIcon = true;
    kitSized.kitIconWidth = 16;
    FilterButtonShape kitUnsized = kitSized;
    kitUnsized.kitIconWidth = 0;
    FilterButtonShape iconAndKit = kitSized;
    iconAndKit.hasIcon = true;
    // Trace for client x 10 to 210: an 8-pixel margin on each side leaves 18 to 202. The arrow
    // takes 20 more from the right and the active clear area 28 more. A 16-wide picture or kit
    // icon plus a 6-pixel gap moves the left edge to 40, and an unsized kit icon counts as 12,
    // giving 36.
    const Case cases[] = {
        {"plain", Shape(0, false, false, false), 184},        // 18 ... 202
        {"arrow", Shape(0, false, false, true), 164},         // 18 ... 182
        {"active", Shape(0, false, true, true), 136},         // 18 ... 154
        {"active, no arrow", Shape(0, false, true, false), 136},
        {"picture", Shape(0, true, false, true), 142},        // 40 ... 182
        {"kit icon 16 wide", kitSized, 142},                  // 40 ... 182
        {"kit icon without size", kitUnsized, 146},           // 36 ... 182
        {"picture before kit icon", iconAndKit, 142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterButtonShape shape = c.shape;
        shape.captionWidth = c.room;
        // MeasureCaptionFit turns true only once the caption is a pixel wider than the room, and
        // the laid-out text rectangle is exactly the room wide.
        EXPECT_FALSE(MeasureCaptionFit(shape, client));
        shape.captionWidth = c.room + 1;
        EXPECT_TRUE(MeasureCaptionFit(shape, client));
        EXPECT_EQ(LayoutFilterButton(shape, client).text.width, c.room);
        // Without a window the caption is never reported as exceeding its room.
        shape.hasWindow = false;
        EXPECT_FALSE(MeasureCaptionFit(shape, client));
    }
    // A button too narrow for any caption still gives it 12 pixels.
    const ViewRect narrow{0, 0, 40, 24};
    // With every slot on, the 40-wide client leaves no room, so the caption gets the 12-pixel
    // minimum: 12 reports false, 13 reports true.
    EXPECT_FALSE(MeasureCaptionFit(Shape(12, true, true, true), narrow));
    EXPECT_TRUE(MeasureCaptionFit(Shape(13, true, true, true), narrow));
    // Even a zero rectangle keeps the 12-pixel minimum.
    EXPECT_FALSE(MeasureCaptionFit(Shape(12, false, false, false), ViewRect{0, 0, 0, 0}));
}

TEST(FilterButtonGeometry, SlotsFromTheEdges) {
    const ViewRect client{0, 2, 200, 24};
    // Client x 0 to 200: the arrow is 12 wide at 180, ending 8 from the edge. The clear area is 20
    // wide at 152, 8 before the arrow. The picture sits at the 8-pixel margin, and the text runs
    // from 30 to 144, 8 short of the clear area.
    FilterButtonLayout all = LayoutFilterButton(Shape(10, true, true, true), client);
    EXPECT_EQ(all.arrow, (ViewRect{180, 2, 12, 24}));
    EXPECT_EQ(all.clear, (ViewRect{152, 2, 20, 24}));
    EXPECT_EQ(all.icon, (ViewRect{8, 2, 16, 24}));
    EXPECT_TRUE(all.kitIcon.IsEmpty());
    EXPECT_EQ(all.text, (ViewRect{30, 2, 114, 24}));

    // With no slots the text spans the client minus the two 8-pixel margins.
    const FilterButtonLayout none = LayoutFilterButton(Shape(10, false, false, false), client);
    EXPECT_TRUE(none.arrow.IsEmpty());
    EXPECT_TRUE(none.clear.IsEmpty());
    EXPECT_TRUE(none.icon.IsEmpty());
    EXPECT_EQ(none.text, (ViewRect{8, 2, 184, 24}));

    FilterButtonShape kit = Shape(10, false, false, true);
    kit.hasKitIcon = true;
    // An unsized kit icon is 12 by 12, centred in the 24-high client at y 2: 2 + (24 - 12) / 2 =
    // 8. A 16 by 20 icon sits at 2 + (24 - 20) / 2 = 4.
    EXPECT_EQ(LayoutFilterButton(kit, client).kitIcon, (ViewRect{8, 8, 12, 12}));
    kit.kitIconWidth = 16;
    kit.kitIconHeight = 20;
    EXPECT_EQ(LayoutFilterButton(kit, client).kitIcon, (ViewRect{8, 4, 16, 20}));
    // A 16-wide kit icon pushes the text to 30, as a picture does.
    EXPECT_EQ(LayoutFilterButton(kit, client).text.x, 30);
}

TEST(FilterButtonGeometry, ClearAreaHitOnlyOnAnActiveButton) {
    const ViewRect client{0, 0, 200, 24};
    const FilterButtonShape active = Shape(10, false, true, true);
    struct Case {
        int x, y;
        bool hit;
    };
    // The clear area spans x 152 to 171 and the full client height, edges included.
    const Case cases[] = {
        {152, 12, true}, {171, 12, true}, {151, 12, false}, {172, 12, false},
        {160, 0, true},  {160, 23, true}, {160, -1, false}, {160, 24, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HitClearArea(active, client, c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_TRUE(HitClearArea(Shape(10, false, true, false), client, 160, 12));  // the place does not follow the arrow
    EXPECT_FALSE(HitClearArea(Shape(10, false, false, true), client, 160, 12));
    FilterButtonShape windowless = active;
    windowless.hasWindow = false;
    EXPECT_FALSE(HitClearArea(windowless, client, 160, 12));
}

TEST(FilterButtonGeometry, PictureShrunkToItsSlotOrCentred) {
    const ViewRect slot{8, 0, 16, 24};
    EXPECT_EQ(CenteredImageRect(slot, 32, 32), (ViewRect{8, 0, 16, 24}));   // larger: shrunk, each side apart
    EXPECT_EQ(CenteredImageRect(slot, 10, 10), (ViewRect{11, 7, 10, 10}));  // smaller: centred
    // 40 by 12: the width shrinks to 16 and the height centres at (24 - 12) / 2 = 6. 11 by 30: the
    // width centres at 8 + (16 - 11) / 2 = 10 with integer halving, and the height shrinks to 24.
    EXPECT_EQ(CenteredImageRect(slot, 40, 12), (ViewRect{8, 6, 16, 12}));
    EXPECT_EQ(CenteredImageRect(slot, 11, 30), (ViewRect{10, 0, 11, 24}));
}

// A palette holding every key with a colour of its own.
StyleColorLookup FullPalette() {
    // Distinct small values show which key each expected colour came from.
    static const std::map<std::string, COLORREF, std::less<>> colors{
        {"GroupBoxBack", 0x000001}, {"WindowText", 0x000002},   {"SelectedRow", 0x000003},
        {"SelectedRowText", 0x000004}, {"Highlight", 0x000005}, {"HighlightText", 0x000006},
        {"ControlBack", 0x000007}};
    return [](std::string_view key) -> std::optional<COLORREF> {
        const auto it = colors.find(key);
        if (it == colors.end()) return std::nullopt;
        return it->second;
    };
}

StyleColorLookup EmptyPalette() {
    // Misses every key, forcing the theme fallbacks.
    return [](std::string_view) { return std::optional<COLORREF>(); };
}

TEST(FilterButtonColors, StripButtonByState) {
    const FilterButtonState checked{.checked = true}, pressed{.pressed = true}, active{.active = true},
        hot{.hot = true}, normal{}, hotAndActive{.active = true, .hot = true};
    struct Case {
        const char* name;
        FilterButtonState state;
        FilterButtonColors full;   // fill, border, text
        FilterButtonColors empty;  // light theme fallbacks: back 0xFFFFFF, text 0x0C0C0C
    };
    // Checked, pressed and active take the highlight pair, 5 and 6, and active wins over hot. Hot
    // alone takes the selected-row pair, 3 and 4. Normal fills with group-box back 1, borders with
    // control back 7 and writes with window text 2.
    const Case cases[] = {
        {"checked", checked, {5, 5, 6}, {0xFFFFFF, 0xFFFFFF, 0x0C0C0C}},
        {"pressed", pressed, {5, 5, 6}, {0xFFFFFF, 0xFFFFFF, 0x0C0C0C}},
        {"active", active, {5, 5, 6}, {0xFFFFFF, 0xFFFFFF, 0x0C0C0C}},
        {"hot and active", hotAndActive, {5, 5, 6}, {0xFFFFFF, 0xFFFFFF, 0x0C0C0C}},
        {"hot", hot, {3, 3, 4}, {0xFFFFFF, 0xFFFFFF, 0x0C0C0C}},
        {"normal", normal, {1, 7, 2}, {0xFFFFFF, 0xFFFFFF, 0x0C0C0C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseFilterButtonColors(FullPalette(), ThemeId::Light, c.state), c.full);
        EXPECT_EQ(ChooseFilterButtonColors(EmptyPalette(), ThemeId::Light, c.state), c.empty);
        // A default-constructed lookup behaves like one that misses every key.
        EXPECT_EQ(ChooseFilterButtonColors(StyleColorLookup(), ThemeId::Light, c.state), c.empty);
    }
    // The dark theme's fallbacks.
    EXPECT_EQ(ChooseFilterButtonColors(EmptyPalette(), ThemeId::Dark, normal),
              (FilterButtonColors{0x252525, 0x252525, 0xE1E1E1}));
    // Each missing colour falls back along its chain: highlight to hover to background.
    const StyleColorLookup hoverOnly = [](std::string_view key) -> std::optional<COLORREF> {
        if (key == "SelectedRow") return 0x0000AA;
        if (key == "SelectedRowText") return 0x0000BB;
        return std::nullopt;
    };
    // Checked, lacking the highlight keys, falls to the selected-row pair. Normal, lacking its
    // background keys, gets the light-theme fallbacks.
    EXPECT_EQ(ChooseFilterButtonColors(hoverOnly, ThemeId::Light, checked), (FilterButtonColors{0xAA, 0xAA, 0xBB}));
    EXPECT_EQ(ChooseFilterButtonColors(hoverOnly, ThemeId::Light, normal),
              (FilterButtonColors{0xFFFFFF, 0xFFFFFF, 0x0C0C0C}));
}

TEST(FilterButtonColors, ChipByStateInBothThemes) {
    // The report palettes: light text 0C0C0C on F0F0F0, highlight F7D9BF (as
    // 0xBBGGRR); dark text E1E1E1 on 2B2B2B, highlight 6B4A26.
    struct Case {
        ThemeId theme;
        FilterButtonState state;
        FilterButtonColors colors;
    };
    // The percentages move the background towards the text with truncation. For example, the light
    // normal fill: background F0 is 240 and text 0C is 12, so 240 - (240 - 12) * 5 / 100 = 228.6,
    // truncated to 228, which is E4.
    const Case cases[] = {
        {ThemeId::Light, {}, {0xE4E4E4, 0xD0D0D0, 0x0C0C0C}},                  // 5 %, border 14 %
        {ThemeId::Light, {.hot = true}, {0xD6D6D6, 0xBDBDBD, 0x0C0C0C}},       // 11 %, border 22 %
        {ThemeId::Light, {.checked = true}, {0xF4E1D0, 0xF4E1D0, 0x151515}},   // highlight 64 %
        {ThemeId::Light, {.pressed = true, .hot = true}, {0xF4E1D0, 0xF4E1D0, 0x151515}},
        {ThemeId::Dark, {}, {0x343434, 0x444444, 0xE1E1E1}},
        {ThemeId::Dark, {.hot = true}, {0x3F3F3F, 0x535353, 0xE1E1E1}},
        {ThemeId::Dark, {.checked = true}, {0x403529, 0x403529, 0xE2E2E2}},    // highlight 34 %
        {ThemeId::Dark, {.pressed = true}, {0x403529, 0x403529, 0xE2E2E2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        // Traces the state as one number: checked 4, pressed 2, hot 1.
        SCOPED_TRACE(c.state.checked * 4 + c.state.pressed * 2 + c.state.hot);
        EXPECT_EQ(ChooseFilterChipColors(ReportStyleColors(c.theme), c.theme, c.state), c.colors);
    }
    // A palette without a highlight: SelectedRow, else 11 % towards the text.
    const StyleColorLookup noHighlight = [](std::string_view key) -> std::optional<COLORREF> {
        if (key == "WindowText") return 0x000000;
        if (key == "GroupBoxBack") return 0xC8C8C8;  // 200
        return std::nullopt;
    };
    // h = 200 * 89 / 100 = 178; fill = (178 * 64 + 200 * 36) / 100 = 185.92 -> 185
    EXPECT_EQ(ChooseFilterChipColors(noHighlight, ThemeId::Light, {.checked = true}).fill, 0xB9B9B9u);
}

}  // namespace
