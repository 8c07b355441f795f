/*
 * Turns named SVG resources into straight-alpha RGBA icons. The text is looked up as
 * "svg/<name>.svg" and given a style element with colour, stroke width and opacity. It is rendered
 * through librsvg into a cairo ARGB32 square SvgRenderSize(size) pixels wide, then reduced to size
 * by averaging each block. The file also derives theme colours for icons and buttons. The renderer
 * and the resource lookup are parameters; their defaults are function-local statics built on first
 * use.
 */
#include "shell/core/svg_icons.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "platform/resources.h"

namespace velmora::ui {

namespace {

constexpr COLORREF kLightIconColor = 0x70635C;
constexpr COLORREF kDarkIconColor = 0xC6C6C6;
constexpr COLORREF kOtherIconColor = 0x606060;
// These are the percentages used by GetSvgButtonColors for non-light themes. The normal colour
// moves this far toward the theme background, and the hot grey moves this far toward 255.
constexpr int kButtonNormalShiftPercent = 16;
constexpr int kButtonHotPercent = 42;

// A theme that has not loaded yet is drawn with the light icon colours.
bool IsLightIconTheme(ThemeId theme) { return theme == ThemeId::Light || theme == ThemeId::NotLoaded; }

// Writes the value with exactly two decimals, so 1.5 becomes "1.50". If the conversion fails,
// nothing is appended.
void AppendFixed2(std::string& out, float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

class LibrsvgRenderer : public SvgRenderer {
public:
    // Returns nothing for a non-positive size or an empty document. GLib errors are freed in both
    // steps; only the handle and the drawing result decide success.
    std::optional<PremultipliedPixels> Render(std::string_view document, int pixels) const override {
        if (pixels <= 0 || document.empty()) return std::nullopt;
        GError* error = nullptr;
        std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &error),
            g_object_unref);
        if (error != nullptr) g_error_free(error);
        if (!handle) return std::nullopt;
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels), cairo_surface_destroy);
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
        const RsvgRectangle viewport{0, 0, static_cast<double>(pixels), static_cast<double>(pixels)};
        error = nullptr;
        const bool drawn = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error);
        if (error != nullptr) g_error_free(error);
        if (!drawn || cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        // The surface must be flushed before its data is read directly.
        cairo_surface_flush(surface.get());

        PremultipliedPixels result;
        result.width = result.height = pixels;
        result.argb.resize(static_cast<size_t>(pixels) * pixels);
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        // Rows are copied one at a time because cairo's stride may be wider than pixels*4 bytes.
        // Cairo's ARGB32 is premultiplied, which the reduction below undoes.
        for (int y = 0; y < pixels; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
            std::copy(row, row + pixels, result.argb.begin() + static_cast<ptrdiff_t>(y) * pixels);
        }
        return result;
    }
};

// size x size from a square `factor` times as large: each block's
// premultiplied channels averaged (rounded), then made straight.
RgbaImage ReduceByAreaAverage(const PremultipliedPixels& source, int size, int factor) {
    RgbaImage image(size, size);
    const unsigned count = static_cast<unsigned>(factor * factor);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};  // alpha, red, green, blue
            for (int by = 0; by < factor; ++by) {
                const std::uint32_t* row =
                    source.argb.data() + static_cast<size_t>(y * factor + by) * source.width + x * factor;
                for (int bx = 0; bx < factor; ++bx) {
                    const std::uint32_t p = row[bx];
                    sum[0] += p >> 24;
                    sum[1] += (p >> 16) & 0xFF;
                    sum[2] += (p >> 8) & 0xFF;
                    sum[3] += p & 0xFF;
                }
            }
            // Alpha and premultiplied channels are divided with rounding. When alpha is 0, the
            // colour bytes are left unwritten.
            const unsigned alpha = (sum[0] + count / 2) / count;
            std::uint8_t* out = image.Pixel(x, y);
            out[3] = static_cast<std::uint8_t>(alpha);
            if (alpha == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const unsigned premultiplied = (sum[c + 1] + count / 2) / count;
                // Divides by alpha to recover the straight colour, rounded and capped at 255. For
                // example, alpha 128 with premultiplied 64 gives (16320+64)/128 = 128.
                out[c] = static_cast<std::uint8_t>(std::min(255u, (premultiplied * 255 + alpha / 2) / alpha));
            }
        }
    }
    return image;
}

}  // namespace

// Produces "#RRGGBB" in upper-case hex. The 8-byte buffer holds the 7 characters plus the
// terminator.
std::string ColorToHtml(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", ColorRefRed(colour), ColorRefGreen(colour),
                  ColorRefBlue(colour));
    return text;
}

// Inserts the style element right after the first '>' that follows the first "<svg". When either
// is missing, the text is left unchanged. For example, an opacity of 0.5 is written as
// "fill-opacity: 0.50".
void InjectSvgStyle(std::string& text, const SvgIconStyle& style) {
    const size_t svg = text.find("<svg");
    if (svg == std::string::npos) return;
    const size_t close = text.find('>', svg);
    if (close == std::string::npos) return;
    std::string element = "<style>* { color: " + ColorToHtml(style.colour) + "; stroke-width: ";
    AppendFixed2(element, style.strokeWidth);
    element += "; fill-opacity: ";
    AppendFixed2(element, style.opacity);
    element += "; stroke-opacity: ";
    AppendFixed2(element, style.opacity);
    element += "; stroke-linecap: round; stroke-linejoin: round }</style>";
    text.insert(close + 1, element);
}

// Light and not-loaded themes use the light colour, Dark uses its own colour, and every other
// theme uses the third.
COLORREF GetSvgIconColor(ThemeId theme) {
    if (IsLightIconTheme(theme)) return kLightIconColor;
    return theme == ThemeId::Dark ? kDarkIconColor : kOtherIconColor;
}

COLORREF GetSvgIconColor() { return GetSvgIconColor(GetTheme()); }

// Moves each channel separately with integer division, which truncates toward zero. For example,
// 100 toward 200 at 16% gives 116, and 200 toward 100 gives 184.
COLORREF MoveColorToward(COLORREF colour, COLORREF target, int percent) {
    const auto move = [percent](int from, int to) { return from + (to - from) * percent / 100; };
    return MakeColorRef(move(ColorRefRed(colour), ColorRefRed(target)),
                        move(ColorRefGreen(colour), ColorRefGreen(target)),
                        move(ColorRefBlue(colour), ColorRefBlue(target)));
}

// Light themes get a fixed triple. Otherwise hot is grey moved 42% toward 255: dark gives
// 198+57*42/100 = 221, and other themes give 96+159*42/100 = 162.
SvgButtonColors GetSvgButtonColors(ThemeId theme) {
    if (IsLightIconTheme(theme)) return {kLightIconColor, 0x38302C, 0x0C0C0C};
    const bool dark = theme == ThemeId::Dark;
    const int grey = dark ? 198 : 96;
    const int hot = grey + (255 - grey) * kButtonHotPercent / 100;
    return {MoveColorToward(GetSvgIconColor(theme), GetThemeBackColor(theme), kButtonNormalShiftPercent),
            MakeColorRef(hot, hot, hot), dark ? 0x555555u : 0x0C0C0Cu};
}

const SvgRenderer& DefaultSvgRenderer() {
    static const LibrsvgRenderer renderer;
    return renderer;
}

// Renders at the larger SvgRenderSize(size) and reduces by pixels/size. A renderer result of any
// other width, height or buffer length is rejected.
std::optional<RgbaImage> RasterizeSvg(std::string_view text, int size, const SvgRenderer& renderer) {
    if (size <= 0) return std::nullopt;
    const int pixels = SvgRenderSize(size);
    const std::optional<PremultipliedPixels> rendered = renderer.Render(text, pixels);
    if (!rendered || rendered->width != pixels || rendered->height != pixels ||
        rendered->argb.size() != static_cast<size_t>(pixels) * pixels)
        return std::nullopt;
    return ReduceByAreaAverage(*rendered, size, pixels / size);
}

// The default lookup forwards each name to platform::FindResource.
const ResourceLookup& CompiledResources() {
    static const ResourceLookup lookup = [](std::string_view name) { return platform::FindResource(name); };
    return lookup;
}

// For example, "close" becomes "svg/close.svg".
std::string SvgResourcePath(std::string_view name) { return "svg/" + std::string(name) + ".svg"; }

// A missing or empty resource returns false and leaves `text` untouched.
bool LoadRcDataResource(std::string_view name, std::string& text, const ResourceLookup& lookup) {
    const auto bytes = lookup(SvgResourcePath(name));
    if (!bytes || bytes->empty()) return false;
    text.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return true;
}

// A missing resource gives nothing. Otherwise the styled text is rasterized at style.size.
std::optional<RgbaImage> LoadSvgIcon(std::string_view name, const SvgIconStyle& style, const ResourceLookup& lookup) {
    std::string text;
    if (!LoadRcDataResource(name, text, lookup)) return std::nullopt;
    InjectSvgStyle(text, style);
    return RasterizeSvg(text, style.size);
}

}  // namespace velmora::ui
