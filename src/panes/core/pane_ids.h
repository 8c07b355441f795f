#pragma once
// The ids of the main window's docking panes. Each id is also the control id
// of the pane's content window and the pane's name in a saved layout.
#include <array>
#include <optional>

namespace velmora::ui {

enum class PaneId : int {
    Structure = 1005,
    RequestView = 1011,
    ResponseView = 1012,
    Summary = 1013,
    Timeline = 1014,
    LargestRequests = 1015,
    LongestRequests = 1016,
    TopContentTypes = 1017,
    TopDomains = 1018,
    Highlighting = 1019,
    HighlightingRule = 1020,
    Filter = 1021,
    FilterRule = 1022,
    Composer = 1023,
    Converter = 1024,
    AutoResponder = 1025,
    AutoResponderRule = 1026,
    Modifier = 1027,
    ModifierRule = 1028,
    TcpRedirector = 1029,
    TcpRedirectorRule = 1030,
    LeftActionPane = 1031,
    MessagesEvents = 1032,
};

inline constexpr int kPaneIdCount = 23;

// Every PaneId, in ascending order.
inline constexpr std::array<PaneId, kPaneIdCount> kAllPaneIds = {
    PaneId::Structure,       PaneId::RequestView,       PaneId::ResponseView,
    PaneId::Summary,         PaneId::Timeline,          PaneId::LargestRequests,
    PaneId::LongestRequests, PaneId::TopContentTypes,   PaneId::TopDomains,
    PaneId::Highlighting,    PaneId::HighlightingRule,  PaneId::Filter,
    PaneId::FilterRule,      PaneId::Composer,          PaneId::Converter,
    PaneId::AutoResponder,   PaneId::AutoResponderRule, PaneId::Modifier,
    PaneId::ModifierRule,    PaneId::TcpRedirector,     PaneId::TcpRedirectorRule,
    PaneId::LeftActionPane,  PaneId::MessagesEvents,
};

constexpr int ToInt(PaneId id) { return static_cast<int>(id); }

// The PaneId with this number, or none (1006 to 1010 and every other number).
constexpr std::optional<PaneId> PaneIdFromInt(int value) {
    for (PaneId id : kAllPaneIds)
        if (ToInt(id) == value) return id;
    return std::nullopt;
}

}  // namespace velmora::ui
