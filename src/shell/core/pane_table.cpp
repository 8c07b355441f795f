/*
 * Holds the fixed docking layout as constexpr tables: one row per pane (side, starting size,
 * minimum tracking size, captions, content kind) and one row per show-pane command. The lookups
 * search these tables linearly. PaneCaption and PaneTabTitle fall back to the title when a row has
 * no tab title. LeftPaneLimits pins the left action pane's width.
 */
#include "shell/core/pane_table.h"

#include <algorithm>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"

namespace velmora::ui {

namespace {

// Every tool pane docks right, 400 pixels high, with no minimum tracking size, and is hosted as
// ToolHost. The window name defaults to the title. For example, Tool(Converter, 420, "Converter")
// gives an empty tab title and the window name "Converter".
constexpr DockPaneSpec Tool(PaneId id, int width, std::string_view title, std::string_view tabTitle = {},
                            std::string_view windowName = {}) {
    return {id, DockSide::Right, width, 400, 0, 0, title, tabTitle,
            windowName.empty() ? title : windowName, PaneContent::ToolHost};
}

// The rule lists, rule editors and composer are created wider than the report panes
// (kToolPaneWidth).
constexpr int kRulePaneWidth = 420;
constexpr int kToolPaneWidth = 360;

// Rows are in creation order and are not sorted by id, which is why DockPaneSpecOf searches rather
// than indexes. Composer is the only row with a minimum tracking size (300 × 120). The request and
// response views dock at the bottom at 520 × 300.
constexpr std::array<DockPaneSpec, kPaneIdCount> kPaneTable = {{
    {PaneId::LeftActionPane, DockSide::Left, kLeftPaneWidth, 400, 0, 0, "Actions", {}, "LeftActionPane",
     PaneContent::LeftActionPane},
    {PaneId::RequestView, DockSide::Bottom, 520, 300, 0, 0, "HTTP Request", "Request", "Request",
     PaneContent::HttpView},
    {PaneId::ResponseView, DockSide::Bottom, 520, 300, 0, 0, "HTTP Response", "Response", "Response",
     PaneContent::HttpView},
    Tool(PaneId::Highlighting, kRulePaneWidth, "Highlighting Rules", "Highlight", "Highlight"),
    Tool(PaneId::HighlightingRule, kRulePaneWidth, "Highlighting Rule", "Highlight Rule"),
    Tool(PaneId::Filter, kRulePaneWidth, "HTTP Filter Rules", "Filter"),
    Tool(PaneId::FilterRule, kRulePaneWidth, "HTTP Filter Rule", "Filter Rule"),
    {PaneId::Composer, DockSide::Right, kRulePaneWidth, 400, 300, 120, "Composer", {}, "Composer",
     PaneContent::ToolHost},
    Tool(PaneId::Converter, kRulePaneWidth, "Converter"),
    Tool(PaneId::AutoResponder, kRulePaneWidth, "Auto-Responder Rules", "Auto-Responder"),
    Tool(PaneId::AutoResponderRule, kRulePaneWidth, "Auto-Responder Rule", "Responder Rule"),
    Tool(PaneId::Modifier, kRulePaneWidth, "Header Modifier Rules", "Modifier"),
    Tool(PaneId::ModifierRule, kRulePaneWidth, "Header Modifier Rule", "Modifier Rule"),
    Tool(PaneId::TcpRedirector, kRulePaneWidth, "TCP Redirect Rules", "Redirect", "Redirect"),
    Tool(PaneId::TcpRedirectorRule, kRulePaneWidth, "TCP Redirect Rule", "Redirect Rule"),
    Tool(PaneId::Structure, kToolPaneWidth, "Structure"),
    Tool(PaneId::Timeline, kToolPaneWidth, "Timeline"),
    Tool(PaneId::LargestRequests, kToolPaneWidth, "Largest Requests"),
    Tool(PaneId::LongestRequests, kToolPaneWidth, "Longest Requests"),
    Tool(PaneId::TopContentTypes, kToolPaneWidth, "Content Types"),
    Tool(PaneId::TopDomains, kToolPaneWidth, "Request Domains"),
    {PaneId::Summary, DockSide::Right, kToolPaneWidth, 400, 0, 0, "Summary", {}, "Summary",
     PaneContent::HeapPane},
    {PaneId::MessagesEvents, DockSide::Right, kToolPaneWidth, 400, 0, 0, "Messages and Events", {},
     "Messages and Events", PaneContent::HeapPane},
}};

}  // namespace

// The table's extent is fixed at kPaneIdCount, so callers get the pane count at compile time.
std::span<const DockPaneSpec, kPaneIdCount> DockingPaneTable() { return kPaneTable; }

namespace {

// ShowFilterList and ShowFilterList2 both open the Filter pane, so a pane can have more than one
// command. Only the auto-responder, modifier and TCP redirector lists set marksAdvancedUse.
constexpr PaneCommand kPaneCommands[] = {
    {cmd::ShowStructure, PaneId::Structure, false},
    {cmd::ShowSummary, PaneId::Summary, false},
    {cmd::ShowRequestView, PaneId::RequestView, false},
    {cmd::ShowResponseView, PaneId::ResponseView, false},
    {cmd::ShowTimeline, PaneId::Timeline, false},
    {cmd::ShowLargest, PaneId::LargestRequests, false},
    {cmd::ShowLongest, PaneId::LongestRequests, false},
    {cmd::ShowContentTypes, PaneId::TopContentTypes, false},
    {cmd::ShowDomains, PaneId::TopDomains, false},
    {cmd::ShowFilterList, PaneId::Filter, false},
    {cmd::ShowFilterList2, PaneId::Filter, false},
    {cmd::ShowHighlightingList, PaneId::Highlighting, false},
    {cmd::ShowConverter, PaneId::Converter, false},
    {cmd::ShowAutoResponderList, PaneId::AutoResponder, true},
    {cmd::ShowModifierList, PaneId::Modifier, true},
    {cmd::ShowRedirectorList, PaneId::TcpRedirector, true},
};

}  // namespace

std::span<const PaneCommand> PaneCommandTable() { return kPaneCommands; }

// A linear scan that returns the first row with this command id.
const PaneCommand* PaneCommandOf(int command) {
    const auto it = std::find_if(std::begin(kPaneCommands), std::end(kPaneCommands),
                                 [command](const PaneCommand& entry) { return entry.command == command; });
    return it == std::end(kPaneCommands) ? nullptr : &*it;
}

// A linear scan over the table's rows.
const DockPaneSpec& DockPaneSpecOf(PaneId id) {
    auto it = std::find_if(kPaneTable.begin(), kPaneTable.end(),
                           [id](const DockPaneSpec& spec) { return spec.id == id; });
    return *it;  // every PaneId has a row
}

// For example, the request view gives "HTTP Request\nRequest", and Converter gives just
// "Converter".
std::string PaneCaption(const DockPaneSpec& spec) {
    std::string caption(spec.title);
    if (!spec.tabTitle.empty()) {
        caption += '\n';
        caption += spec.tabTitle;
    }
    return caption;
}

std::string_view PaneTabTitle(const DockPaneSpec& spec) {
    // The request view's tab reads "Request"; the Structure pane's tab falls back to "Structure".
    return spec.tabTitle.empty() ? spec.title : spec.tabTitle;
}

// An empty span finds nothing and gives false.
bool IsLeftPaneContainer(std::span<const PaneId> containerPanes) {
    return std::find(containerPanes.begin(), containerPanes.end(), PaneId::LeftActionPane) !=
           containerPanes.end();
}

// Minimum and maximum width are both kLeftPaneWidth, which pins the width at 58. A height of -5
// gives {58, 0, 58, 32000}.
PaneLimits LeftPaneLimits(int leftPaneMinHeight) {
    return {kLeftPaneWidth, std::max(leftPaneMinHeight, 0), kLeftPaneWidth, kLeftPaneMaxHeight};
}

}  // namespace velmora::ui
