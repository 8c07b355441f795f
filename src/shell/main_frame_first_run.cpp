// The first-run dialog of the start timer.
#include "shell/first_run_dialog.h"
#include "shell/main_frame.h"

namespace velmora::ui {

ModalPresenter& CMainFrame::FirstRunDialogs() {
    if (!firstRunDialogs_) {
        firstRunDialogs_ = std::make_unique<FirstRunDialogPresenter>(
            [this] { SetCaptureStopped(false); }, [this](wxWindow* owner) { return InstallCaCertificate(owner); });
    }
    return *firstRunDialogs_;
}

// Shown modally on the timer handler's stack; how it ends does not matter to
// the start sequence. Unattended, it ends at once as its close button does.
void CMainFrame::ShowFirstRunDialog() {
    ModalRequest request;
    request.kind = ModalKind::Dialog;
    request.text = kFirstRunDialog;
    velmora::ui::RunModal(request, FirstRunDialogs());
}

}  // namespace velmora::ui
