#pragma once
// The main window's docking panes: what each one is, where it is created, how
// large, and the groups of ids that the layout code treats alike.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "panes/core/pane_ids.h"

namespace velmora::ui {

// A side of the frame or of a pane; the numbers are those of the docking notices.
enum class DockSide : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// What fills a pane, which decides how its content window is made on first show.
enum class PaneContent {
    ToolHost,        // a tool or rule dialog in its host
    HttpView,        // the request or the response view, members of the frame
    HeapPane,        // summary and messages: made on the heap, made again when lost
    LeftActionPane,  // the narrow command bar at the left
};

struct DockPaneSpec {
    PaneId id;
    DockSide side;          // where the pane is docked when created
    int width;              // size when created, in pixels
    int height;
    int minTrackWidth;      // minimum tracking size; 0 when the pane has none
    int minTrackHeight;
    std::string_view title;       // caption
    std::string_view tabTitle;    // shorter text for a tab; empty: the title serves
    std::string_view windowName;  // name given to the content window
    PaneContent content;
};

// The 23 panes in the order they are created.
std::span<const DockPaneSpec, kPaneIdCount> DockingPaneTable();
// The row of `id` in the table (every PaneId has one).
const DockPaneSpec& DockPaneSpecOf(PaneId id);

// The caption text: the title, or the title and the tab title joined by a line feed.
std::string PaneCaption(const DockPaneSpec& spec);
// The text of a tab: the tab title, or the title when there is none.
std::string_view PaneTabTitle(const DockPaneSpec& spec);

// Tool panes: those that ReopenPane brings back (1005, 1013 to 1030 and 1032).
constexpr bool IsToolPaneId(int id) {
    return id == ToInt(PaneId::Structure) ||
           (id >= ToInt(PaneId::Summary) && id <= ToInt(PaneId::TcpRedirectorRule)) ||
           id == ToInt(PaneId::MessagesEvents);
}
constexpr bool IsToolPaneId(PaneId id) { return IsToolPaneId(ToInt(id)); }

// True when a container is given (non-empty) and it holds the left action pane.
bool IsLeftPaneContainer(std::span<const PaneId> containerPanes);

// The panes whose open and auto-hidden states a preset keeps: every pane but
// the left action pane, in the order they are recorded and restored.
inline constexpr std::array<PaneId, 22> kPaneStateIds = {
    PaneId::Structure,         PaneId::RequestView,     PaneId::ResponseView,
    PaneId::Summary,           PaneId::Timeline,        PaneId::LargestRequests,
    PaneId::LongestRequests,   PaneId::TopContentTypes, PaneId::TopDomains,
    PaneId::MessagesEvents,    PaneId::Highlighting,    PaneId::HighlightingRule,
    PaneId::Filter,            PaneId::FilterRule,      PaneId::Composer,
    PaneId::Converter,         PaneId::AutoResponder,   PaneId::AutoResponderRule,
    PaneId::Modifier,          PaneId::ModifierRule,    PaneId::TcpRedirector,
    PaneId::TcpRedirectorRule,
};

// The five rule editors, closed whenever a saved layout is loaded at start.
inline constexpr std::array<PaneId, 5> kRuleEditorPaneIds = {
    PaneId::FilterRule, PaneId::HighlightingRule, PaneId::AutoResponderRule,
    PaneId::ModifierRule, PaneId::TcpRedirectorRule,
};

// A command that only shows a pane; the left action pane and the ribbon send
// the same ids. The rule lists of the advanced tools also note their use.
struct PaneCommand {
    int command;
    PaneId pane;
    bool marksAdvancedUse;
};
std::span<const PaneCommand> PaneCommandTable();
// The pane command of `command`, null for any other command.
const PaneCommand* PaneCommandOf(int command);

// The left action pane is pinned to this width.
inline constexpr int kLeftPaneWidth = 58;
inline constexpr int kLeftPaneMaxHeight = 32000;

struct PaneLimits {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    bool operator==(const PaneLimits&) const = default;
};

// Minimum and maximum tracking size of the left action pane, given the
// minimum height at which it shows all its buttons (a negative height reads 0).
PaneLimits LeftPaneLimits(int leftPaneMinHeight);

}  // namespace velmora::ui
