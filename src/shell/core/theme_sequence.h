#pragma once
// The order in which a change of theme reaches the main window's parts. The
// sequence is one list, so that no part is themed twice or out of turn; the
// main window carries each step out (IThemeTargets).
#include <array>
#include <optional>
#include <string_view>

#include "panes/core/pane_ids.h"
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// The steps of a theme change, in their order.
enum class ThemeStep {
    FreezeFrame,         // only when the frame is shown
    StoreTheme,          // the profile and the cache
    RibbonImages,
    RibbonStyle,
    DockTheme,           // dock backgrounds, captions, and the tab art of every tab group
    SessionTabs,         // the tab art and the tab strip's visibility again
    Views,               // the request and the response view
    ToolDialog,          // once per dialog, in kThemedToolDialogs' order
    LeftPane,            // each of these four only while its window exists
    SummaryPane,
    MessagesPane,
    Grids,               // each sessions grid's theme and empty-list text, and the status bar
    MessageBar,          // only while its window exists
    FindDialog,          // only while its window exists
    ThawFrame,           // only when FreezeFrame ran
    RefreshDockAndRibbon,
    HighlightingTheme,   // the sessions grids show the highlighting colours of the new theme
    RedrawFrame,         // the frame with all its children, at once
};

// The eighteen tool and rule dialogs in the order they are themed.
inline constexpr std::array<PaneId, 18> kThemedToolDialogs = {
    PaneId::Timeline,        PaneId::Structure,         PaneId::LargestRequests, PaneId::LongestRequests,
    PaneId::TopContentTypes, PaneId::TopDomains,        PaneId::Highlighting,    PaneId::HighlightingRule,
    PaneId::Filter,          PaneId::FilterRule,        PaneId::Composer,        PaneId::Converter,
    PaneId::AutoResponder,   PaneId::AutoResponderRule, PaneId::Modifier,        PaneId::ModifierRule,
    PaneId::TcpRedirector,   PaneId::TcpRedirectorRule,
};

// Colours laid over a scheme whose own shading does not suit the theme: one
// flat colour behind the tabs and the buttons beside them, and the colour of
// the tabs' and the groups' captions.
struct RibbonOverrides {
    COLORREF tabRow;
    COLORREF label;
};
// The ribbon's colour scheme of a theme, kept under its style name.
struct RibbonStyle {
    std::string_view name;
    COLORREF primary;
    COLORREF secondary;
    COLORREF tertiary;
    std::optional<RibbonOverrides> overrides;
};
// The scheme of Light (0) and of Dark (2); any other value reads as Light.
RibbonStyle RibbonStyleFor(ThemeId theme);

class IThemeTargets {
public:
    virtual bool IsFrameShown() const = 0;
    // Whether the window of the left pane, the summary pane, the messages
    // pane, the message bar or the find dialog exists.
    virtual bool HasWindow(ThemeStep step) const = 0;
    // Carries a step out; ToolDialog comes through ApplyToolDialog.
    virtual void Apply(ThemeStep step, ThemeId theme) = 0;
    // The dialog's theme change; a dialog without a window gets its theme
    // when its pane is first shown.
    virtual void ApplyToolDialog(PaneId dialog) = 0;

protected:
    ~IThemeTargets() = default;
};

// Stores `theme` and applies it. A value other than Light and Dark is stored
// and the ribbon images reloaded (they read it as Light); nothing else
// changes. Redrawing stops only while a shown frame is re-themed.
void ApplyThemeSequence(IThemeTargets& targets, ThemeId theme);

}  // namespace velmora::ui
