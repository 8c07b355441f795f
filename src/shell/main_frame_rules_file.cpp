/*
 * Connects the main window to the rules-file commands: the export, import and reset handlers call
 * a RulesFileCommands built over the rules store's single instance and this object, which the
 * commands call back for boxes and file dialogs, publishing, the responder and modifier
 * rule-change handlers, refreshing panes, engine codes and the layout reset.
 */
#include "shell/main_frame_rules_file.h"

#include "link/engine_command.h"
#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "shell/main_frame.h"
#include "widgets/rules_publish.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

CMainFrameRulesFile::CMainFrameRulesFile(CMainFrame& frame)
    : frame_(frame), commands_(rules::RulesStore::Instance(), *this) {}

std::map<int, std::function<void()>> CMainFrameRulesFile::Handlers() {
    return {
        {cmd::ExportRules, [this] { commands_.Export(); }},
        {cmd::ImportRules, [this] { commands_.Import(); }},
        {cmd::ResetRules, [this] { commands_.Reset(); }},
    };
}

// The boxes stand over the main window; the file dialogs have no owner.
ModalAnswer CMainFrameRulesFile::ShowModal(const ModalRequest& request) {
    ModalRequest shown = request;
    if (shown.kind == ModalKind::ProgramBox || shown.kind == ModalKind::StandardBox) shown.parent = &frame_;
    return RunModal(shown, ToolkitModalPresenter());
}

void CMainFrameRulesFile::PublishRules() { velmora::ui::PublishRules(1, &frame_, frame_.Client()); }

void CMainFrameRulesFile::EmptyResponderAndModifierHits() {
    frame_.Rules().OnAutoResponderRulesChanged();
    frame_.Rules().OnModifierRulesChanged();
}

void CMainFrameRulesFile::RefreshRulePanes() { frame_.RefreshRulePanes(); }

void CMainFrameRulesFile::SendEngineCommand(int32_t code) { link::EngineCommand::SendCode(code, frame_.Client()); }

void CMainFrameRulesFile::ResetLayoutAndTheme() {
    // Raised as a menu event so the reset runs through the frame's command dispatch and its
    // shutdown check.
    wxCommandEvent command(wxEVT_MENU, cmd::ResetLayoutAndTheme);
    command.SetEventObject(&frame_);
    frame_.ProcessWindowEvent(command);
}

}  // namespace velmora::ui
