/*
 * Computes the geometry and colours of the pieces drawn inside report cells: a chip at the right
 * of the cell text, a badge, and the tree expand/collapse triangle. GetChipSize feeds
 * LayoutTrafficChip, whose chip rectangle is then passed to PlaceChipContent to position text and
 * glyph. Each layout returns the text rectangle narrowed to make room, or unchanged when the piece
 * does not fit. Colours follow the current theme unless report colours are supplied.
 */
#include "grid/core/report_cell_layout.h"

#include <algorithm>

#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

namespace {

constexpr int kChipPaddingWithGlyph = 16;  // padding on both sides and the gap before the glyph
constexpr int kChipPadding = 12;
constexpr int kChipRoom = 16;              // the text keeps at least this much beside the chip
constexpr int kChipRightGap = 2;
constexpr int kChipTextGap = 6;            // between the cell's text and the chip
constexpr int kChipGlyphGap = 4;
constexpr int kBadgeInset = 2;
constexpr int kGlyphCell = 15;

// Read on every call, so a theme switch takes effect on the next layout or paint.
bool IsDark() { return GetTheme() == ThemeId::Dark; }

}  // namespace

PixelSize GetChipSize(PixelSize text, PixelSize glyph) {
    // Text 40 wide with a 10-wide glyph gives 40+10+16 = 66; without a glyph, 40+12 = 52.
    const int width = text.width + glyph.width + (glyph.width > 0 ? kChipPaddingWithGlyph : kChipPadding);
    return {width, std::max(text.height, glyph.height) + 2};
}

ChipLayout LayoutTrafficChip(const ViewRect& textRect, bool hasText, PixelSize text, PixelSize glyph) {
    ChipLayout layout;
    layout.textRect = textRect;
    if (!hasText) return layout;
    const PixelSize size = GetChipSize(text, glyph);
    // The chip is skipped unless the text keeps more than kChipRoom pixels; a 66-wide chip needs a
    // text rectangle wider than 82.
    if (size.width + kChipRoom >= textRect.width) return layout;
    // Kept 4 pixels shorter than the cell and never negative, then centred vertically.
    const int height = std::min(size.height, std::max(0, textRect.height - 4));
    const int right = textRect.Right() - kChipRightGap;
    const int top = textRect.y + std::max(0, (textRect.height - height) / 2);
    layout.chip = {right - size.width, top, size.width, height};
    // The text now ends kChipTextGap before the chip, clamped at zero.
    layout.textRect.width = std::max(0, layout.chip.x - kChipTextGap - textRect.x);
    return layout;
}

ChipContent PlaceChipContent(const ViewRect& chip, int textWidth, int glyphWidth) {
    const int gap = glyphWidth > 0 ? kChipGlyphGap : 0;
    ChipContent content;
    // Centres text, gap and glyph together; content wider than the chip starts at the chip's left
    // edge.
    content.textX = chip.x + std::max(0, (chip.width - textWidth - glyphWidth - gap) / 2);
    content.glyphX = content.textX + textWidth + gap;
    return content;
}

BadgeLayout LayoutBadge(const ViewRect& cell, PixelSize badge) {
    BadgeLayout layout;
    layout.textRect = cell;
    const int innerRight = cell.Right() - kBadgeInset;
    const int innerWidth = cell.width - 2 * kBadgeInset;
    // A 60-wide cell has inner width 56, so only badges narrower than 38 are drawn.
    if (badge.width + 10 <= 0 || innerWidth <= badge.width + 18) return layout;
    layout.drawn = true;
    // The badge box is badge.width+10 wide and its right edge sits kBadgeInset inside the cell.
    layout.textRect.width = std::max(0, cell.Right() - badge.width - 16 - cell.x);
    const int height = std::max(0, std::min(cell.height - 4, badge.height + 2));
    const int top = cell.y + std::max(0, (cell.height - height) / 2);
    const int width = badge.width + 10;
    layout.badge = {innerRight - width, top, width, height};
    return layout;
}

int SmallerFontHeight(int height) {
    if (height > 0) return std::max(height - 1, 1);
    // Shrinks the magnitude by one while keeping the sign and never reaching zero: 12 gives 11,
    // -12 gives -11, and both 1 and -1 stay as they are.
    if (height < 0) return height + 1 < 0 ? height + 1 : -1;
    return 0;
}

ChipColors GetChipColors(const ReportViewColors* report, ItemButtonState state) {
    const bool dark = IsDark();
    COLORREF background = dark ? 0x252525 : 0xFFFFFF;
    COLORREF text = dark ? 0xE1E1E1 : 0x0C0C0C;
    COLORREF accent = text;
    if (report != nullptr) {
        background = report->Back();
        text = report->Text();
        // Without an "Accent" colour, pressed chips fall back to the text colour.
        accent = report->GetColor("Accent").value_or(text);
    }
    ChipColors colors;
    colors.text = text;
    colors.border = BlendColor(text, background, dark ? 28 : 16);
    colors.fill = BlendColor(text, background, dark ? 18 : 7);
    // Hot uses larger blend amounts; Pressed blends the text toward white and paints border and
    // fill alike from the accent.
    if (state == ItemButtonState::Hot) {
        colors.fill = BlendColor(text, background, dark ? 30 : 13);
        colors.border = BlendColor(text, background, dark ? 38 : 24);
    } else if (state == ItemButtonState::Pressed) {
        colors.text = BlendColor(text, 0xFFFFFF, 96);
        colors.border = colors.fill = BlendColor(accent, background, dark ? 34 : 60);
    }
    return colors;
}

// Fixed per theme; report colours do not affect it.
COLORREF GetBadgeTextColor() { return IsDark() ? 0x9A9A9A : 0x606060; }

TreeGlyph GetTreeGlyph(const ViewRect& area, bool expanded, int dpi, const ReportViewPalette& palette) {
    // Sizes are given at 96 DPI and only grow above it.
    const auto scale = [dpi](int value) { return dpi > kLogicalDpi ? ScaleByDpi(value, dpi) : value; };
    const int cell = scale(kGlyphCell);
    const int top = area.y + std::max(0, (area.height - cell) / 2);
    // The triangle's axis is 7 pixels from the left, scaled above 96 DPI.
    const int axis = area.x + scale(7);
    TreeGlyph glyph;
    if (expanded) {
        // Pointing down, 5 high, its sides at 45 degrees.
        const int height = scale(5);
        const int y = top + std::max(0, (cell - height) / 2);
        // At 96 DPI the height is 5, giving points (axis-4, y), (axis+4, y) and (axis, y+4).
        glyph.points = {PixelPoint{axis - (height - 1), y}, PixelPoint{axis + (height - 1), y},
                        PixelPoint{axis, y + height - 1}};
        glyph.fill = glyph.border = palette.expandedGlyph;
        glyph.outlined = false;
    } else {
        // Pointing right, 4 wide and 8 high.
        const int width = scale(4);
        const int space = scale(7);
        const int y = top + std::max(0, (cell - (space + 1)) / 2);
        const int x = axis - width / 2;
        // At 96 DPI the points are (x, y), (x, y+7) and (x+4, y+3), so the triangle covers 8 rows.
        glyph.points = {PixelPoint{x, y}, PixelPoint{x, y + space}, PixelPoint{x + width, y + space / 2}};
        glyph.fill = palette.collapsedGlyphFill;
        glyph.border = palette.collapsedGlyphBorder;
        glyph.outlined = true;
    }
    return glyph;
}

}  // namespace velmora::ui
