#pragma once
// The saved docking layout: the docking manager's perspective and the tab-group
// layer's state in one versioned text, kept as the profile string
// "DockingPaneLayouts" \ "NormalLayout".
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "shell/core/dock_layer.h"

namespace velmora::ui {

inline constexpr int kDockLayoutFormatVersion = 1;
inline constexpr char kDockingLayoutsSection[] = "DockingPaneLayouts";
inline constexpr char kNormalLayoutName[] = "NormalLayout";

// A JSON object: {"version", "panes": [{"id", "closed", "autoHidden"}...],
// "groups": [{"members": [...], "front"}...], "perspective"}.
std::string SerializeDockLayout(const DockLayout& layout);

// The layout in `text`, or none when it does not load: it does not parse, has
// another version, does not name every PaneId exactly once, names something
// else, its groups do not fit (DockLayerState::FromParts), or a number of its
// perspective lies outside its range (PerspectiveNumbersInRange).
std::optional<DockLayout> ParseDockLayout(std::string_view text);

// The saved "NormalLayout", or none when it is absent or does not load.
std::optional<DockLayout> ReadNormalLayout(const velmora::platform::Profile& profile);
bool WriteNormalLayout(velmora::platform::Profile& profile, const DockLayout& layout);

}  // namespace velmora::ui
