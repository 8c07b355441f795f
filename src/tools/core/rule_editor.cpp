/*
 * Builds an editor's help page path, chooses which bytes a text field stands for, and carries out
 * an OK through the outlets the window supplies. A refused save returns before any effect runs.
 * Otherwise the store is published before the user name is sent and before the main window hears
 * of the save.
 */
#include "tools/core/rule_editor.h"

#include "link/engine_command.h"
#include "platform/text_bytes.h"
#include "rules/rules_store.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/rules_publish.h"

namespace velmora::ui {

// The term appears twice: as the page's file name and again as the query's term value.
std::string RuleEditorHelpPage(std::string_view term) {
    std::string page = "/manual/";
    page.append(term).append(".html?utm_source=app&utm_medium=ruledlg&utm_term=");
    page.append(term).append("&utm_campaign=desktop");
    return page;
}

// An untouched field compares equal to the converted form of its loaded bytes, so it hands back
// those loaded bytes themselves rather than their converted text.
std::string FieldBytes(std::string_view shown, std::string_view loaded) {
    if (platform::BytesToUtf8(loaded) == shown) return std::string(loaded);
    return std::string(shown);
}

void CarryRuleEditorSave(const RuleEditorSave& save, const rules::RulesStore& store,
                         const RuleEditorOutlets& outlets) {
    const auto show = [&](const std::string& text, unsigned icon) {
        ModalRequest request = ProgramBoxRequest(text, icon);
        request.parent = outlets.parent;
        RunModal(request, outlets.modal);
    };
    if (save.Refused()) {
        show(save.message, MB_ICONINFORMATION);
        return;
    }
    if (save.markFilterRuleSaved && outlets.markFilterRuleSaved) outlets.markFilterRuleSaved();
    const RulesPublishOutcome published = PublishRulesOutcome(store, 1, outlets.client);
    if (!published.notice.empty()) show(published.notice, MB_ICONERROR);
    if (save.sendUserName) link::SendUserNameToEngine(outlets.client);
    // Without a main-window sender, both messages are skipped, though the publish and the user
    // name above have already run.
    if (!outlets.sendToMainWindow) return;
    outlets.sendToMainWindow(WM_RULE_EDITOR_DONE, static_cast<uintptr_t>(save.tool), save.index);
    if (save.changedNotify != 0)
        outlets.sendToMainWindow(WM_RULES_CHANGED, save.changedNotify, reinterpret_cast<intptr_t>(save.changedRule));
}

}  // namespace velmora::ui
