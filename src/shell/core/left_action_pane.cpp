/*
 * Describes the left action pane's thirteen buttons and works out where they and the two dividers
 * go. A fixed table gives each button its command, icon resource, optional tooltip text and popup
 * kind, and LeftPanePopupItems builds the menu a popup button opens, with titles from string
 * resources and their shortcut texts. ComputeLeftPaneLayout stacks three groups of rows from the
 * top, puts a divider between groups and pins the last two rows to the bottom. ApplyLeftPaneLayout
 * moves only the controls whose rectangle changed. Theme colours and the divider line's span
 * complete the pane's painting data.
 */
#include "shell/core/left_action_pane.h"

#include <algorithm>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "shell/core/main_accelerators.h"
#include "widgets/core/dpi.h"
#include "widgets/core/string_resources.h"

namespace velmora::ui {

namespace {

constexpr int kButtonSize = 32;  // width and height
constexpr int kGap = 10;         // between two buttons of a group
constexpr int kTop = 8;
constexpr int kDividerHeight = 1;
constexpr int kDividerGap = 12;  // from the button above to the divider
constexpr int kAfterGap = 10;    // from the divider to the button below
constexpr int kBottomMargin = 6;
constexpr int kDividerInset = 6;  // the line's distance from either side

// The three groups, top down, between which the dividers sit.
constexpr int kGroup1[] = {0, 1, 2, 3, 4};
// Rows are indices into kLeftPaneButtons, so the middle groups interleave: rows 5, 7 and 8 sit
// above rows 6, 9 and 10. Rows 11 and 12 belong to no group and are pinned to the bottom.
constexpr int kGroup2[] = {5, 7, 8};
constexpr int kGroup3[] = {6, 9, 10};

// The title is the string resource's text after its first line feed, with the command's shortcut
// text beside it.
PopupMenuItem Item(int command) {
    return PopupMenuItem::Command(command, CommandTitle(command), GetShortcutText(command));
}

std::vector<PopupMenuItem> Items(std::initializer_list<int> commands) {
    std::vector<PopupMenuItem> items;
    // A zero in the list stands for a separator, as in the Panes and Help menus.
    for (int command : commands) items.push_back(command == 0 ? PopupMenuItem::Separator() : Item(command));
    return items;
}

}  // namespace

// The tooltips of our own: "title\ndescription".
const std::array<LeftPaneButton, kLeftPaneButtonCount> kLeftPaneButtons = {{
    {0, 6, cmd::ShowComposer, "RIBBON_SVG_HTTP_SUBMITTER", nullptr, false, LeftPanePopup::None},
    {1, 9, cmd::ShowFilterList2, "RIBBON_SVG_LEFT_FILTER", nullptr, false, LeftPanePopup::None},
    {2, 13, cmd::ShowHighlightingList, "RIBBON_SVG_LEFT_HIGHLIGHT", nullptr, false, LeftPanePopup::None},
    {3, 14, cmd::ShowAutoResponderList, "RIBBON_SVG_LEFT_AUTOREPLY", nullptr, false, LeftPanePopup::None},
    {4, 3, 0, "RIBBON_SVG_LEFT_MODIFY", "Modification\nModify headers and redirect connections", true,
     LeftPanePopup::Modifier},
    {5, 8, cmd::ShowTimeline, "RIBBON_SVG_TIMELINE", nullptr, false, LeftPanePopup::None},
    {6, 4, 0, "RIBBON_SVG_LEFT_PERFORMANCE", "Performance\nReveal response-time and payload bottlenecks", true,
     LeftPanePopup::Performance},
    {7, 15, cmd::ShowSummary, "RIBBON_SVG_SUMMARY", nullptr, false, LeftPanePopup::None},
    {8, 10, cmd::ShowStructure, "RIBBON_SVG_VIEW_STRUCTURE", nullptr, false, LeftPanePopup::None},
    {9, 11, cmd::ShowConverter, "RIBBON_SVG_CONVERTER", nullptr, false, LeftPanePopup::None},
    {10, 12, 0, "RIBBON_SVG_DATA", "Export and Import\nExport or import captured traffic, sessions and settings",
     true, LeftPanePopup::Data},
    {11, 5, 32894, "RIBBON_SVG_APP_SETTINGS",
     "Settings\nConfigure the layout, workspace preferences and application settings", true,
     LeftPanePopup::Settings},
    {12, 7, 0, "RIBBON_SVG_SUPPORT_REQUEST", "Help\nGet support, updates and product information", true,
     LeftPanePopup::Help},
}};

const LeftPaneButton& LeftPaneButtonForIndex(int index) {
    // Any index outside 1 to 12, negative ones included, falls back to the first button, so the
    // returned reference always names a table entry.
    return kLeftPaneButtons[index >= 1 && index <= 12 ? index : 0];
}

const LeftPaneButton* LeftPaneButtonByControlId(int controlId) {
    // A linear search over the table: the first button with the id wins, and an id not in the
    // table gives null.
    for (const LeftPaneButton& button : kLeftPaneButtons)
        if (button.controlId == controlId) return &button;
    return nullptr;
}

std::vector<PopupMenuItem> LeftPanePopupItems(LeftPanePopup popup, ThemeId theme) {
    using P = PopupMenuItem;
    switch (popup) {
        case LeftPanePopup::None: return {};
        case LeftPanePopup::Modifier: return Items({cmd::ShowModifierList, cmd::ShowRedirectorList});
        case LeftPanePopup::Performance:
            return Items({cmd::ShowDomains, cmd::ShowContentTypes, cmd::ShowLongest, cmd::ShowLargest});
        case LeftPanePopup::Data:
            return {P::SubMenu("Export", Items({cmd::ExportSpreadsheet, cmd::ExportJson, cmd::ExportXml,
                                                cmd::ExportTsv})),
                    P::SubMenu("Session", Items({cmd::SaveSessions, cmd::OpenSessions})), P::Separator(),
                    P::SubMenu("Settings", Items({cmd::ExportRules, cmd::ImportRules}))};
        case LeftPanePopup::Settings: {
            std::vector<PopupMenuItem> themes = Items({cmd::ThemeDark, cmd::ThemeLight});
            for (PopupMenuItem& item : themes) {
                item.checkable = true;
                // Exactly one theme item is checked: Dark for the dark theme, Light for every
                // other theme.
                item.checked = item.id == (theme == ThemeId::Dark ? cmd::ThemeDark : cmd::ThemeLight);
            }
            return {P::SubMenu("Theme", std::move(themes)),
                    P::SubMenu("Layout", Items({cmd::LayoutBottom, cmd::LayoutRight})),
                    P::SubMenu("Panes", Items({cmd::ShowRequestView, cmd::ShowResponseView, 0, cmd::ShowSummary,
                                               cmd::ShowStructure, cmd::ShowTimeline, 0, cmd::ShowDomains,
                                               cmd::ShowContentTypes, cmd::ShowLongest, cmd::ShowLargest, 0,
                                               cmd::ShowConverter})),
                    P::Separator(),
                    Item(cmd::ResetRules),
                    Item(cmd::ResetLayoutAndTheme)};
        }
        case LeftPanePopup::Help:
            return Items({166, 33374, 33372, 0, cmd::CheckForUpdates, 0, cmd::About});
    }
    // Reached only for a value outside the enumerators, which gets an empty menu.
    return {};
}

std::string ComposeCommandTooltip(std::string_view commandText, std::string_view shortcut) {
    const size_t lineFeed = commandText.find('\n');
    // The part after the first line feed is the title and the part before it is the description;
    // without a line feed the whole text is the title. For "Opens a file\nOpen" with shortcut
    // "Ctrl+O" the tooltip is "Open (Ctrl+O)\nOpens a file".
    const std::string_view title = lineFeed == std::string_view::npos ? commandText : commandText.substr(lineFeed + 1);
    const std::string_view description =
        lineFeed == std::string_view::npos ? std::string_view() : commandText.substr(0, lineFeed);
    // An empty title gives no tooltip at all, even when a description exists, for example a text
    // ending in its line feed.
    if (title.empty()) return {};
    std::string tooltip(title);
    if (!shortcut.empty()) tooltip.append(" (").append(shortcut).append(")");
    if (!description.empty()) tooltip.append("\n").append(description);
    return tooltip;
}

std::string BuildCommandTooltip(int command) {
    return ComposeCommandTooltip(LoadStringResource(static_cast<unsigned>(command)), GetShortcutText(command));
}

std::string CommandTitle(int command) {
    const std::string_view text = LoadStringResource(static_cast<unsigned>(command));
    const size_t lineFeed = text.find('\n');
    // Split the same way as the tooltip: without a line feed the whole text is the title.
    return std::string(lineFeed == std::string_view::npos ? text : text.substr(lineFeed + 1));
}

LeftPaneLayout ComputeLeftPaneLayout(int width, int height, LeftPaneDpi dpi) {
    const int buttonWidth = ScaleByDpi(kButtonSize, dpi.x);
    const int h = ScaleByDpi(kButtonSize, dpi.y);
    const int gap = ScaleByDpi(kGap, dpi.y);
    const int top = ScaleByDpi(kTop, dpi.y);
    const int dividerHeight = ScaleByDpi(kDividerHeight, dpi.y);
    const int dividerGap = ScaleByDpi(kDividerGap, dpi.y);
    const int afterGap = ScaleByDpi(kAfterGap, dpi.y);
    // Buttons are centred horizontally, and a pane narrower than a button puts them at 0 rather
    // than at a negative x. A 48-pixel pane with 32-pixel buttons gives left 8.
    const int left = std::max(0, (width - buttonWidth) / 2);

    LeftPaneLayout layout;
    int y = top;
    int divider = 0;
    // Each button advances y by its height plus the gap, so after a group y sits one gap below the
    // group's last button.
    const auto stack = [&](std::span<const int> rows) {
        for (int row : rows) {
            layout.buttons[row] = {left, y, buttonWidth, h};
            y += h + gap;
        }
    };
    // When each scaled value equals its constant, group one's last button ends at 208 and the
    // first divider lands at 220. The second group then starts at 231, the second divider lands at
    // 359 and the third group starts at 370.
    const auto placeDivider = [&] {
        const int dividerY = y - gap + dividerGap;  // the last button's y + h + dividerGap
        layout.dividers[divider++] = {0, dividerY, width, dividerHeight};
        y = dividerY + dividerHeight + afterGap;
    };
    stack(kGroup1);
    placeDivider();
    stack(kGroup2);
    placeDivider();
    stack(kGroup3);
    // With a zero or negative size the bottom pair is not placed and bottomPairPlaced stays false,
    // so ApplyLeftPaneLayout leaves rows 11 and 12 where they are. Otherwise the pair never rises
    // above top: with unscaled values a 600-pixel pane puts it at 520 and 562.
    if (width > 0 && height > 0) {
        const int bottomY = std::max(top, height - (2 * h + gap + ScaleByDpi(kBottomMargin, dpi.y)));
        layout.buttons[11] = {left, bottomY, buttonWidth, h};
        layout.buttons[12] = {left, bottomY + h + gap, buttonWidth, h};
        layout.bottomPairPlaced = true;
    }
    return layout;
}

int LeftPaneMinimumHeight(LeftPaneDpi dpi) {
    const auto v = [&](int value) { return ScaleByDpi(value, dpi.y); };
    // Thirteen button heights, plus for each of the two dividers five gaps with the divider's own
    // spacing and height, plus the bottom and top margins. With unscaled values this is 416 + 146
    // + 14 = 576.
    return 13 * v(kButtonSize) + 2 * (5 * v(kGap) + v(kDividerGap) + v(kAfterGap) + v(kDividerHeight)) +
           v(kBottomMargin) + v(kTop);
}

void ApplyLeftPaneLayout(ILeftPaneControls& controls, int width, int height, LeftPaneDpi dpi) {
    // Nothing moves unless every control exists.
    if (!controls.AllExist()) return;
    const LeftPaneLayout layout = ComputeLeftPaneLayout(width, height, dpi);
    const auto place = [&](int slot, const PaneRect& rect) {
        // Only a rectangle that differs is moved, so repeating a layout at the same size moves
        // nothing.
        if (controls.RectOf(slot) != rect) controls.Move(slot, rect);
    };
    for (int row = 0; row < kLeftPaneButtonCount; ++row)
        if (layout.bottomPairPlaced || (row != 11 && row != 12)) place(row, layout.buttons[row]);
    // The dividers take consecutive slots from kLeftPaneDividerSlot and are placed even when the
    // bottom pair is not.
    for (int i = 0; i < 2; ++i) place(kLeftPaneDividerSlot + i, layout.dividers[i]);
}

COLORREF LeftPaneBackColor(ThemeId theme) { return theme == ThemeId::Dark ? 0x252525 : 0xFFFFFF; }

COLORREF LeftPaneDividerLineColor(ThemeId theme) { return theme == ThemeId::Dark ? 0x8D8D8D : 0xDBD7D5; }

std::optional<DividerLine> LeftPaneDividerLine(int width, int height, LeftPaneDpi dpi) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // The line is inset from both sides, and its y is the scaled one-pixel height minus one, never
    // below 0.
    const DividerLine line{ScaleByDpi(kDividerInset, dpi.x), width - ScaleByDpi(kDividerInset, dpi.x),
                           std::max(0, ScaleByDpi(1, dpi.y) - 1)};
    // A pane no wider than twice the inset, such as 12 pixels unscaled, gives no line, because its
    // end would not lie right of its start.
    if (line.x1 <= line.x0) return std::nullopt;
    return line;
}

}  // namespace velmora::ui
