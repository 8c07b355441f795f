// The main window's ribbon: its creation, its images per theme, and the
// commands it raises that the window handles so far.
#include "shell/main_frame.h"

#include <algorithm>

#include "shell/core/docking_panes.h"
#include "shell/core/ribbon_layout.h"
#include "shell/main_frame_capture.h"
#include "shell/main_frame_rules_file.h"
#include "shell/main_frame_online_services.h"
#include "shell/main_frame_session_commands.h"
#include "shell/main_ribbon.h"

namespace velmora::ui {

bool CMainFrame::CreateRibbon() {
    // Fails before any handler is stored or bound when there is no ribbon object or it cannot be
    // created.
    if (!ribbon_ || !ribbon_->CreateRibbon()) return false;
    const std::map<int, std::function<void()>> commands = {
        {cmd::ThemeLight, [this] { SetTheme(ThemeId::Light); }},
        {cmd::ThemeDark, [this] { SetTheme(ThemeId::Dark); }},
        {cmd::ThemeUnchanged, [] {}},  // the theme range's middle id changes nothing
        {cmd::LayoutBottom, [this] { if (dockingPanes_) dockingPanes_->ApplyLayoutPreset(0, true); }},
        {cmd::LayoutRight, [this] { if (dockingPanes_) dockingPanes_->ApplyLayoutPreset(1, true); }},
        {cmd::ResetLayoutAndTheme, [this] { ResetLayoutAndTheme(); }},
    };
    ribbonCommands_ = commands;
    // std::map::merge moves only ids not yet present, so on a clash the earlier source wins: the
    // theme and layout commands, then capture, session, rules file, notices, online and help.
    ribbonCommands_.merge(capture_->Commands());
    ribbonCommands_.merge(sessionCommands_->Handlers());
    ribbonCommands_.merge(rulesFile_->Handlers());
    ribbonCommands_.merge(NoticeCommands());
    ribbonCommands_.merge(online_->Commands());
    ribbonCommands_.merge(HelpCommands());
    AddPaneCommands();
    // Quick-rule handlers go in through AddCommandHandler, which overwrites, so they replace any
    // merged handler with the same id.
    AddQuickRuleCommands();
    for (const auto& [id, handler] : ribbonCommands_) Bind(wxEVT_MENU, &CMainFrame::OnRibbonCommand, this, id);
    BindCommandStates();
    return true;
}

void CMainFrame::LoadRibbonImages() {
    if (ribbon_) ribbon_->LoadRibbonImages(GetTheme());
}

bool CMainFrame::HasRibbonCommand(int id) const {
    if (HasCommandHandler(id)) return true;
    // A menu button while one of its items has a handler.
    const std::span<const RibbonMenuItemSpec> items = RibbonMenuOf(id);
    // Items are checked against the map alone, so an item whose only handler is About does not
    // count.
    return std::any_of(items.begin(), items.end(),
                       [this](const RibbonMenuItemSpec& item) { return ribbonCommands_.contains(item.command); });
}

std::vector<int> CMainFrame::HandledCommandIds() const {
    std::vector<int> ids = {cmd::About};
    // std::map iterates in ascending id order, so the list is About followed by the map's ids
    // sorted.
    for (const auto& [id, handler] : ribbonCommands_) ids.push_back(id);
    return ids;
}

bool CMainFrame::HasCommandHandler(int id) const {
    // About is the application object's.
    return id == cmd::About || ribbonCommands_.contains(id);
}

void CMainFrame::AddCommandHandler(int id, std::function<void()> handler) {
    // An existing id only has its handler replaced; the event is bound just for a new id.
    const bool bound = ribbonCommands_.contains(id);
    ribbonCommands_[id] = std::move(handler);
    if (!bound) Bind(wxEVT_MENU, &CMainFrame::OnRibbonCommand, this, id);
}

void CMainFrame::OnRibbonCommand(wxCommandEvent& event) {
    // Commands arriving after shutdown are dropped, and an id with no entry does nothing.
    if (shutDown_) return;
    const auto it = ribbonCommands_.find(event.GetId());
    if (it != ribbonCommands_.end()) it->second();
}

}  // namespace velmora::ui
