#pragma once
// Monochrome icons drawn from SVG documents: a style sheet put into the
// document gives the icon the colour, stroke width and opacity the theme asks
// for; the document is rendered at a multiple of the wanted size and reduced
// to size x size. The ribbon, the icon buttons and the first-run dialog all
// draw their icons through LoadSvgIcon / RasterizeSvg.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/rgba_image.h"
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

struct SvgIconStyle {
    COLORREF colour = 0;
    float strokeWidth = 1.4f;
    float opacity = 1.0f;
    int size = 32;  // width and height of the result in pixels
};

// "#RRGGBB" in upper-case hexadecimal.
std::string ColorToHtml(COLORREF colour);

// Puts the style element right after the first ">" that follows the first
// "<svg", so that it becomes the root element's first child. The text stays
// as it is without "<svg" or without a ">" after it. Numbers are written with
// two decimals and a decimal point whatever the locale.
void InjectSvgStyle(std::string& text, const SvgIconStyle& style);

// The icon colour of the theme (Light and a stored 9 alike).
COLORREF GetSvgIconColor(ThemeId theme);
COLORREF GetSvgIconColor();  // the current theme's

// The icon button's three colours.
struct SvgButtonColors {
    COLORREF normal = 0;
    COLORREF hot = 0;
    COLORREF disabled = 0;
};
SvgButtonColors GetSvgButtonColors(ThemeId theme);

// `colour` moved `percent` toward `target`, each channel truncated toward zero.
COLORREF MoveColorToward(COLORREF colour, COLORREF target, int percent);

// Icons of 16 pixels or less are rendered at four times their size, larger
// ones at twice, before they are reduced.
constexpr int SvgRenderSize(int size) { return size <= 16 ? 4 * size : 2 * size; }

// A rendered document: premultiplied ARGB words (alpha in the high byte),
// top-down, width x height.
struct PremultipliedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Renders a document on a transparent square of `pixels` x `pixels`.
class SvgRenderer {
public:
    virtual ~SvgRenderer() = default;
    // Nothing when the document does not parse or cannot be drawn.
    virtual std::optional<PremultipliedPixels> Render(std::string_view document, int pixels) const = 0;
};
// The renderer of the program (librsvg over a cairo image surface).
const SvgRenderer& DefaultSvgRenderer();

// The document drawn at SvgRenderSize(size) and reduced to size x size by
// averaging the premultiplied pixels of each block, handed over with straight
// alpha. Nothing for a size of 0 or less or a document that cannot be drawn.
std::optional<RgbaImage> RasterizeSvg(std::string_view text, int size,
                                      const SvgRenderer& renderer = DefaultSvgRenderer());

// Looks a compiled resource up by its table name ("svg/NAME.svg").
using ResourceLookup = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view)>;
const ResourceLookup& CompiledResources();

// The table name of the SVG resource `name`: "svg/<name>.svg".
std::string SvgResourcePath(std::string_view name);

// The bytes of the SVG resource `name` as a text; false when it is missing or
// empty.
bool LoadRcDataResource(std::string_view name, std::string& text,
                        const ResourceLookup& lookup = CompiledResources());

// LoadRcDataResource, InjectSvgStyle and RasterizeSvg at the style's size.
std::optional<RgbaImage> LoadSvgIcon(std::string_view name, const SvgIconStyle& style,
                                     const ResourceLookup& lookup = CompiledResources());

}  // namespace velmora::ui
