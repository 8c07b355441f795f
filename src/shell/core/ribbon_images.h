#pragma once
// The command bars' images: one list keyed by command id holding a normal and
// a disabled image at each size (32 and 16 pixels; image 300 at its own), and
// how it is filled for a theme: the PNG icon strips, the SVG command icons in
// the theme's colour over them, and the capture and clear icons with their
// greyed copies. The ribbon and the left action pane read the list.
#include <map>
#include <span>
#include <string_view>
#include <utility>

#include "shell/core/rgba_image.h"
#include "shell/core/svg_icons.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

struct CommandImage {
    RgbaImage normal;
    RgbaImage disabled;  // empty: the reader greys the normal image itself
};

class CommandImageList {
public:
    void Clear() { images_.clear(); }
    void Set(int commandId, int size, RgbaImage normal);
    void SetDisabled(int commandId, int size, RgbaImage disabled);
    // The image of `commandId` at `size`; null when there is none.
    const CommandImage* Find(int commandId, int size) const;
    size_t Count() const { return images_.size(); }
    const std::map<std::pair<int, int>, CommandImage>& All() const { return images_; }

private:
    std::map<std::pair<int, int>, CommandImage> images_;  // (command, size)
};

// One row of the SVG command-icon table.
struct SvgCommandIcon {
    int command;
    const char* resource;
};
std::span<const SvgCommandIcon> SvgCommandIcons();

// The commands of the 32-pixel and the 16-pixel icon strips, in strip order.
std::span<const int> LargeStripCommands();
std::span<const int> SmallStripCommands();

inline constexpr int kLargeIconSize = 32;
inline constexpr int kSmallIconSize = 16;
inline constexpr int kLogoImageId = 300;
inline constexpr int kCaptureStartImageId = 302;
inline constexpr int kCaptureStopImageId = 303;
inline constexpr int kClearImageId = 304;

// The strip resource ids and the style of the SVG icons for a theme.
int LargeStripResource(ThemeId theme);  // 307 dark, 98 otherwise
int SmallStripResource(ThemeId theme);  // 306 dark, 99 otherwise
SvgIconStyle RibbonSvgIconStyle(ThemeId theme);
// The resource of image 302, 303 or 304 in a theme (308 to 310 dark).
int CaptureImageResource(int imageId, ThemeId theme);

// Cuts the PNG strip `resourceId` into iconSize-wide icons, one for each
// command in order; a strip too short leaves the last commands without. False
// when the strip is missing or unreadable.
bool AddPngStrip(CommandImageList& list, int resourceId, int iconSize, std::span<const int> commands,
                 const ResourceLookup& lookup = CompiledResources());
// Adds the PNG image `resourceId` under `imageId` at its own width.
bool AddPngImage(CommandImageList& list, int imageId, int resourceId,
                 const ResourceLookup& lookup = CompiledResources());
// Renders the table's SVG icons with `style` over the images of their
// commands at the style's size; a missing or empty document leaves what is
// there. Returns how many were added.
int LoadSvgCommandIcons(CommandImageList& list, const SvgIconStyle& style,
                        const ResourceLookup& lookup = CompiledResources());
// The 16-pixel PNG `resourceId` as image `imageId` with its disabled copy.
bool AddPngIconWithDisabled(CommandImageList& list, int imageId, int resourceId,
                            const ResourceLookup& lookup = CompiledResources());

// Empties the list and fills it for `theme`; returns the number of SVG icons
// that were added.
int FillRibbonImages(CommandImageList& list, ThemeId theme, const ResourceLookup& lookup = CompiledResources());

}  // namespace velmora::ui
