/*
 * Builds the ribbon's CommandImageList, a map from (command, size) to a normal image and an
 * optional disabled one, out of resources fetched through a ResourceLookup. FillRibbonImages runs
 * its steps in a fixed order: the 32-pixel PNG strip, SVG icons drawn over it, the 16-pixel strip,
 * the small SVG icons over that, the logo, images borrowed from their owners, and last the capture
 * and clear icons with greyed copies. Each later Set for the same key replaces the earlier image,
 * so this order decides which source wins.
 */
#include "shell/core/ribbon_images.h"

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "platform/resources.h"
#include "shell/core/quick_rules.h"

namespace velmora::ui {

namespace {

// Commands drawn from SVG documents at the large size; a row here replaces that command's strip
// icon whenever its document loads.
constexpr SvgCommandIcon kSvgCommandIcons[] = {
    {32831, "RIBBON_SVG_CAPTURE_START"},  {32832, "RIBBON_SVG_CAPTURE_STOP"},
    {32777, "RIBBON_SVG_EXPORT_DATA"},    {32836, "RIBBON_SVG_SESSION"},
    {32806, "RIBBON_SVG_THEME_WHITE"},    {32808, "RIBBON_SVG_THEME_DARK"},
    {32840, "RIBBON_SVG_RESET_UI"},       {32810, "RIBBON_SVG_FIND_ADVANCED"},
    {57634, "RIBBON_SVG_COPY"},           {59396, "RIBBON_SVG_SUMMARY"},
    {33460, "RIBBON_SVG_FILTER_RULES"},   {32854, "RIBBON_SVG_VIEW_PANES"},
    {32792, "RIBBON_SVG_LAYOUT_BOTTOM"},  {32793, "RIBBON_SVG_LAYOUT_RIGHT"},
    {32893, "RIBBON_SVG_EDIT_RESUBMIT"},  {32829, "RIBBON_SVG_HTTP_SUBMITTER"},
    {33357, "RIBBON_SVG_BOOKMARKS"},      {33366, "RIBBON_SVG_HIDE_SELECTED"},
    {32809, "RIBBON_SVG_SELECT_ALL"},     {33354, "RIBBON_SVG_CONVERTER"},
    {33429, "RIBBON_SVG_SAVE_CONTENT"},   {32906, "RIBBON_SVG_DOMAINS"},
    {32901, "RIBBON_SVG_TYPES"},          {32907, "RIBBON_SVG_DURATIONS"},
    {32900, "RIBBON_SVG_SIZES"},          {166, "RIBBON_SVG_HELP_WEBSITE"},
    {33371, "RIBBON_SVG_SUPPORT_REQUEST"}, {33372, "RIBBON_SVG_SUBMIT_FEEDBACK"},
    {33490, "RIBBON_SVG_FEEDBACK_FORM"},  {33491, "RIBBON_SVG_SURVEY"},
    {33373, "RIBBON_SVG_PRESENTATION"},   {33376, "FIRST_RUN_SVG_SHIELD_CHECK"},
    {33380, "RIBBON_SVG_UPDATES"},        {33492, "RIBBON_SVG_HELP_DOCUMENTS"},
    {33480, "RIBBON_SVG_VIEW_STRUCTURE"},
};

// Menu items without a strip icon, drawn from SVG documents at the small size.
constexpr SvgCommandIcon kSmallSvgCommandIcons[] = {
    {33322, "RIBBON_SVG_FEEDBACK_FORM"}, {33323, "RIBBON_SVG_DISMISS"},
    {33324, "RIBBON_SVG_SURVEY"},        {33325, "RIBBON_SVG_DISMISS"},
    // The ribbon's group menus.
    {32869, "RIBBON_SVG_DATA"},          {33428, "RIBBON_SVG_SAVE_CONTENT"},
    {33427, "RIBBON_SVG_SAVE_CONTENT"},  {32930, "RIBBON_SVG_COPY"},
    {32926, "RIBBON_SVG_COPY"},          {32928, "RIBBON_SVG_COPY"},
    {32927, "RIBBON_SVG_COPY"},          {32929, "RIBBON_SVG_COPY"},
    {32934, "RIBBON_SVG_COPY"},          {32935, "RIBBON_SVG_COPY"},
    {32936, "RIBBON_SVG_COPY"},          {33358, "RIBBON_SVG_BOOKMARKS"},
    {32804, "RIBBON_SVG_VIEW_PANES"},    {32805, "RIBBON_SVG_VIEW_PANES"},
    {32858, "RIBBON_SVG_HELP_DOCUMENTS"}, {32892, "RIBBON_SVG_HELP_DOCUMENTS"},
};

// Position i names the command of the strip's i-th 32-pixel tile, so reordering breaks the match
// between tiles and commands.
constexpr int kLargeStripCommands[] = {
    32831, 32832, 32783, 32777, 33460, 33375, 32810, 57636, 33357, 32854, 32840, 32806, 32808, 32792, 32793,
    32893, 32829, 32845, 32830, 32841, 32828, 33354, 166,   32892, 32858, 33371, 33372, 57664, 59395, 57634,
    32809, 33366, 32851, 59396, 33424, 32906, 32901, 32907, 32900, 32836, 32838, 33429, 32894,
};

// The 16-pixel strip's tiles follow the same index-to-command order.
constexpr int kSmallStripCommands[] = {
    32783, 32784, 32786, 32785, 32787, 32789, 32790, 32791, 32795, 33359, 33360, 32837, 32838, 57664,
    32855, 32856, 32857, 33376, 33374, 33375, 32845, 32830, 32841, 59395, 32851, 33425, 33426, 32894,
};

// Commands that show another command's image: the new-rule buttons show
// their rule list's.
constexpr std::pair<int, int> kBorrowedImages[] = {
    {quick::FilterNewRule, cmd::ShowFilterList2},        {quick::HighlightNewRule, cmd::ShowHighlightingList},
    {quick::ReplyNewRule, cmd::ShowAutoResponderList},   {quick::ModifierNewRule, cmd::ShowModifierList},
    {quick::RedirectNewRule, cmd::ShowRedirectorList},
};

// A missing or empty resource gives nothing before libpng ever sees it.
std::optional<RgbaImage> LoadPng(int resourceId, const ResourceLookup& lookup) {
    const auto bytes = lookup(platform::PngResourceName(resourceId));
    if (!bytes || bytes->empty()) return std::nullopt;
    return DecodePng(*bytes);
}

}  // namespace

// Replaces the whole entry and drops any disabled image stored under the key, so SetDisabled must
// come after Set.
void CommandImageList::Set(int commandId, int size, RgbaImage normal) {
    images_[{commandId, size}] = CommandImage{std::move(normal), {}};
}

// An absent key gets a new entry with an empty normal image.
void CommandImageList::SetDisabled(int commandId, int size, RgbaImage disabled) {
    images_[{commandId, size}].disabled = std::move(disabled);
}

const CommandImage* CommandImageList::Find(int commandId, int size) const {
    const auto it = images_.find({commandId, size});
    return it == images_.end() ? nullptr : &it->second;
}

std::span<const SvgCommandIcon> SvgCommandIcons() { return kSvgCommandIcons; }
std::span<const int> LargeStripCommands() { return kLargeStripCommands; }
std::span<const int> SmallStripCommands() { return kSmallStripCommands; }

int LargeStripResource(ThemeId theme) { return theme == ThemeId::Dark ? 307 : 98; }
int SmallStripResource(ThemeId theme) { return theme == ThemeId::Dark ? 306 : 99; }

SvgIconStyle RibbonSvgIconStyle(ThemeId theme) {
    return SvgIconStyle{theme == ThemeId::Dark ? 0xC6C6C6u : 0x606060u, 1.4f, 1.0f, kLargeIconSize};
}

int CaptureImageResource(int imageId, ThemeId theme) {
    // Dark ids are shifted by 308 - 302 = 6, so image 303 reads resource 309.
    return theme == ThemeId::Dark ? imageId + (308 - kCaptureStartImageId) : imageId;
}

bool AddPngStrip(CommandImageList& list, int resourceId, int iconSize, std::span<const int> commands,
                 const ResourceLookup& lookup) {
    const std::optional<RgbaImage> strip = LoadPng(resourceId, lookup);
    // A strip shorter than one icon fails. A narrow strip stops at its end: 320 pixels wide at
    // size 32 gives ten icons, and the commands from index 10 on get none, while the call still
    // returns true.
    if (!strip || strip->height < iconSize) return false;
    for (size_t i = 0; i < commands.size(); ++i) {
        RgbaImage icon = strip->Crop(static_cast<int>(i) * iconSize, 0, iconSize, iconSize);
        if (icon.IsEmpty()) break;
        list.Set(commands[i], iconSize, std::move(icon));
    }
    return true;
}

bool AddPngImage(CommandImageList& list, int imageId, int resourceId, const ResourceLookup& lookup) {
    std::optional<RgbaImage> image = LoadPng(resourceId, lookup);
    if (!image) return false;
    // The key's size is the image's own width, whatever its height.
    const int size = image->width;
    list.Set(imageId, size, std::move(*image));
    return true;
}

namespace {

int LoadSvgIcons(CommandImageList& list, std::span<const SvgCommandIcon> icons, const SvgIconStyle& style,
                 const ResourceLookup& lookup) {
    int added = 0;
    for (const SvgCommandIcon& row : icons) {
        std::optional<RgbaImage> icon = LoadSvgIcon(row.resource, style, lookup);
        // A document that cannot be loaded skips its row and leaves whatever strip image the
        // command already had.
        if (!icon) continue;
        list.Set(row.command, style.size, std::move(*icon));
        ++added;
    }
    return added;
}

}  // namespace

int LoadSvgCommandIcons(CommandImageList& list, const SvgIconStyle& style, const ResourceLookup& lookup) {
    return LoadSvgIcons(list, kSvgCommandIcons, style, lookup);
}

bool AddPngIconWithDisabled(CommandImageList& list, int imageId, int resourceId, const ResourceLookup& lookup) {
    std::optional<RgbaImage> image = LoadPng(resourceId, lookup);
    // Anything other than a 16 × 16 image adds nothing.
    if (!image || image->width != kSmallIconSize || image->height != kSmallIconSize) return false;
    RgbaImage disabled = MakeDisabledCopy(*image);
    list.Set(imageId, kSmallIconSize, std::move(*image));
    list.SetDisabled(imageId, kSmallIconSize, std::move(disabled));
    return true;
}

int FillRibbonImages(CommandImageList& list, ThemeId theme, const ResourceLookup& lookup) {
    list.Clear();
    const SvgIconStyle style = RibbonSvgIconStyle(theme);
    // The large strip goes in before the SVG table, so SVG icons that load replace its tiles.
    AddPngStrip(list, LargeStripResource(theme), kLargeIconSize, kLargeStripCommands, lookup);
    const int svgIcons = LoadSvgCommandIcons(list, style, lookup);
    // The small strip likewise goes in before the small SVG icons.
    AddPngStrip(list, SmallStripResource(theme), kSmallIconSize, kSmallStripCommands, lookup);
    SvgIconStyle smallStyle = style;
    smallStyle.size = kSmallIconSize;
    LoadSvgIcons(list, kSmallSvgCommandIcons, smallStyle, lookup);
    AddPngImage(list, kLogoImageId, kLogoImageId, lookup);
    // Borrowing runs after every other image source, so the new-rule buttons copy their owners'
    // final images; an owner with no image at a size leaves that size empty.
    for (const auto& [command, owner] : kBorrowedImages)
        for (int size : {kLargeIconSize, kSmallIconSize})
            if (const CommandImage* image = list.Find(owner, size)) {
                const CommandImage copy = *image;
                list.Set(command, size, copy.normal);
                // Set has just cleared the disabled slot, so the owner's disabled image is put
                // back only when it has one.
                if (!copy.disabled.IsEmpty()) list.SetDisabled(command, size, copy.disabled);
            }
    // Each of 302, 303 and 304 is its own image id and, outside the dark theme, also its own
    // resource id.
    for (int id : {kCaptureStartImageId, kCaptureStopImageId, kClearImageId})
        AddPngIconWithDisabled(list, id, CaptureImageResource(id, theme), lookup);
    // Only the large SVG table's count is returned; the small table's count is discarded.
    return svgIcons;
}

}  // namespace velmora::ui
