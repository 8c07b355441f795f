// The message bars over the sessions tab: which one shows is MessageBarSet's
// rule (shell/core/message_bars.h); here the bar windows come and go in the
// frame's message-bar slot.
#include <wx/sizer.h>

#include <cstdio>

#include "rules/data_folder.h"
#include "shell/app.h"
#include "shell/main_frame.h"
#include "widgets/core/modal_seam.h"

namespace velmora::ui {
using namespace velmora::rules;

bool CMainFrame::IsCertificateInstalled() const {
    if (caCertificateInstalled_) return true;
    // A window made without the application object (the window tests) asks
    // the file the application's flag is set from.
    if (CCorvantisApp* app = CurrentCorvantisApp(); app != nullptr && app->HasCore())
        return app->Core().m_caCertificateInstalled;
    return IsCaCertificatePresent();
}

// Each bar that comes or goes lays the centre out again (ShowBar, DestroyBar).
bool CMainFrame::CreateMessageBars() { return messageBars_.CreateMessageBars(IsCertificateInstalled()); }

bool CMainFrame::HasMessageBars() const { return messageBars_.HasBarWindow() && shownBar_.get() != nullptr; }

CThemedMessageBar* CMainFrame::ShownMessageBar() const { return shownBar_.get(); }

bool CMainFrame::ShowUpdateMessageBar() {
    // A bar whose window went with an earlier slot is forgotten.
    if (shownBar_.get() == nullptr) messageBars_.Forget();
    return messageBars_.ShowUpdateBar();
}

void CMainFrame::ShowJavaMessageBar() { messageBars_.ShowJavaBar(); }

void CMainFrame::ShowRuleNotice(const std::string& text) {
    if (shownBar_.get() == nullptr) messageBars_.Forget();
    SetRuleNoticeText(text);
    messageBars_.ShowRuleNoticeBar();
}

void CMainFrame::ApplyMessageBarTheme() {
    if (shownBar_.get() != nullptr) shownBar_->ApplyTheme();
}

bool CMainFrame::ShowBar(MessageBarKind kind) {
    if (messageBarSlot_ == nullptr) return false;
    CThemedMessageBar* bar = MakeMessageBar(kind, [] { return GetTheme(); });
    if (!bar->ShowBar(messageBarSlot_, GetMessageBarButtons(kind), bar->GetMarkup())) {
        delete bar;  // no window: nothing else owns it
        return false;
    }
    bar->SetOnClosed([this] { OnMessageBarClosed(); });
    messageBarSlot_->GetSizer()->Add(bar, 0, wxEXPAND);
    messageBarSlot_->Show();
    shownBar_ = bar;
    centre_->Layout();
    // Whole-process runs see which bar came up.
    if (UnattendedModeActive()) std::fprintf(stderr, "%s\n", DescribeMessageBar(kind).c_str());
    return true;
}

void CMainFrame::DestroyBar(MessageBarKind) {
    if (shownBar_.get() == nullptr) return;
    CThemedMessageBar* bar = shownBar_.get();
    shownBar_.Release();
    messageBarSlot_->GetSizer()->Detach(bar);
    bar->Destroy();
    messageBarSlot_->Hide();
    centre_->Layout();
}

// The close box hid the bar: the sessions take the slot's height back.
void CMainFrame::OnMessageBarClosed() {
    if (messageBarSlot_ != nullptr) messageBarSlot_->Hide();
    RelayoutAndRedraw();
}

}  // namespace velmora::ui
