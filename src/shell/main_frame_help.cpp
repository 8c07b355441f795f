// The main window's help and prompt commands (shell/core/help_links.h): the
// window's side of opening documents and pages, the prompts' dialogs, hiding
// the shown message bar and the presentation offer's answer in the rules.
#include "shell/main_frame.h"

#include <memory>

#include "rules/rules_store.h"
#include "shell/core/help_links.h"
#include "shell/main_frame_online_services.h"
#include "widgets/rules_publish.h"
#include "widgets/shell_services.h"

namespace velmora::ui {

class CMainFrame::HelpWindow : public IHelpWindow {
public:
    explicit HelpWindow(CMainFrame& frame) : frame_(frame) {}

    bool OpenHelpDocument(const std::string& document, const std::string& fallbackUrl) override {
        return velmora::ui::OpenHelpDocument(document, fallbackUrl);
    }
    bool OpenWebPage(std::string_view pathAndQuery) override { return velmora::ui::OpenWebPage(pathAndQuery); }
    ModalAnswer RunModal(const ModalRequest& request) override { return frame_.OnlineServices().RunModal(request); }
    bool SendFeedback(std::string description, std::string email) override {
        return frame_.SendFeedback(std::move(description), std::move(email));
    }
    bool HidePrompt() override {
        CThemedMessageBar* bar = frame_.shownBar_.get();
        if (bar == nullptr) return false;
        // As the close box does.
        bar->Hide();
        frame_.OnMessageBarClosed();
        return true;
    }
    void MarkAskedForChat() override {
        rules::RulesStore::Instance().IsAskedForChat = 1;
        PublishRules(1, &frame_, frame_.client_);
    }
    bool InstallCaCertificate() override { return frame_.InstallCaCertificate(); }
    void CheckForUpdates(bool force) override { frame_.CheckForUpdates(force); }

private:
    CMainFrame& frame_;
};

std::map<int, std::function<void()>> CMainFrame::HelpCommands() {
    auto window = std::make_shared<HelpWindow>(*this);
    std::map<int, std::function<void()>> commands = velmora::ui::HelpCommands(*window, profile_);
    // Each handler keeps the window side alive.
    for (auto& [id, handler] : commands) handler = [window, run = std::move(handler)] { run(); };
    return commands;
}

}  // namespace velmora::ui
