#pragma once
// The main window's side of the rules file commands
// (shell/core/rules_file_commands.h): its boxes and file dialogs, the
// publish of the store, the hit hand-over, the engine command and the rule
// panes as the commands drive them.
#include <cstdint>
#include <functional>
#include <map>

#include "shell/core/rules_file_commands.h"

namespace velmora::ui {

class CMainFrame;

class CMainFrameRulesFile : private IRulesFileWindow {
public:
    explicit CMainFrameRulesFile(CMainFrame& frame);
    CMainFrameRulesFile(const CMainFrameRulesFile&) = delete;
    CMainFrameRulesFile& operator=(const CMainFrameRulesFile&) = delete;

    RulesFileCommands& Commands() { return commands_; }
    // Export, import and reset, by command id.
    std::map<int, std::function<void()>> Handlers();

private:
    // IRulesFileWindow.
    ModalAnswer ShowModal(const ModalRequest& request) override;
    void PublishRules() override;
    void EmptyResponderAndModifierHits() override;
    void RefreshRulePanes() override;
    void SendEngineCommand(int32_t code) override;
    void ResetLayoutAndTheme() override;

    CMainFrame& frame_;
    RulesFileCommands commands_;
};

}  // namespace velmora::ui
