// The main window's online services: log sharing, feedback and the root
// certificate's installation with its sample requests.
#include "shell/main_frame_online_services.h"

#include <wx/utils.h>

#include "link/engine_command.h"
#include "rules/data_folder.h"
#include "shell/app.h"
#include "shell/core/certificate_install.h"
#include "shell/core/online_services.h"
#include "widgets/core/web_base.h"
#include "shell/main_frame.h"
#include "shell/main_frame_capture.h"
#include "shell/online_dialogs.h"
#include "tools/core/submit_request.h"
#include "widgets/core/user_agent.h"
#include "widgets/rules_publish.h"

namespace velmora::ui {

// The log-sharing commands are built over the frame's store and capture control, with this object
// as their window side for the busy cursor and dialogs.
CMainFrameOnlineServices::CMainFrameOnlineServices(CMainFrame& frame)
    : frame_(frame), logs_(frame.Store(), frame.Capture().Control(), *this) {}

// Each handler captures this, so the map's entries must not run after this object is gone.
std::map<int, std::function<void()>> CMainFrameOnlineServices::Commands() {
    return {
        {cmd::ShareLogs, [this] { logs_.OnShareLogs(); }},
        {cmd::OpenSharedLogs, [this] { logs_.OnOpenSharedLogs(); }},
    };
}

// The caller's request is copied, not changed, and every box shown through here gets the main
// window as its parent.
ModalAnswer CMainFrameOnlineServices::RunModal(const ModalRequest& request) {
    ModalRequest owned = request;
    owned.parent = static_cast<wxWindow*>(&frame_);
    return velmora::ui::RunModal(owned, OnlineDialogs());
}

void CMainFrameOnlineServices::BeginBusyCursor() { wxBeginBusyCursor(); }
void CMainFrameOnlineServices::EndBusyCursor() { wxEndBusyCursor(); }

// The two texts are moved into FeedbackArgs, and the shared sender runs on onlineServices_; its
// result is returned as is.
bool CMainFrame::SendFeedback(std::string description, std::string email) {
    FeedbackArgs args;
    args.description = std::move(description);
    args.email = std::move(email);
    return velmora::ui::SendFeedback(onlineServices_, std::move(args));
}

// The install is a set of callbacks that the shared InstallCaCertificate runs in its own order. A
// null owner sends dialogs through the main window's online services, while a given owner becomes
// the dialogs' parent.
bool CMainFrame::InstallCaCertificate(wxWindow* owner) {
    const auto runModal = [this, owner](const ModalRequest& request) {
        if (owner == nullptr) return online_->RunModal(request);
        ModalRequest owned = request;
        owned.parent = owner;
        return velmora::ui::RunModal(owned, OnlineDialogs());
    };
    CertificateInstallSteps steps;
    steps.isInstalled = [this] { return IsCertificateInstalled(); };
    // Both the window's flag and the application core's are set, so IsCertificateInstalled answers
    // true either way.
    steps.markInstalled = [this] {
        caCertificateInstalled_ = true;
        if (CCorvantisApp* app = CurrentCorvantisApp(); app != nullptr && app->HasCore())
            app->Core().m_caCertificateInstalled = true;
    };
    steps.sendInstallCommand = [this] {
        link::EngineCommand::SendCode(link::kEngineCommandInstallRootCertificate, client_);
    };
    // Through the window's own link to the engine.
    steps.publishRules = [this, owner] { PublishRules(1, owner != nullptr ? owner : this, client_); };
    steps.runModal = runModal;
    steps.certificatePath = [] { return rules::GetCaCertificatePath(); };
    // The sample requests run as a service of onlineServices_. Each request takes the service's
    // cancel flag as its abort, so cancelling also stops a send already under way. profile_ is
    // captured by reference and must outlive the service.
    steps.startSampleTraffic = [this] {
        velmora::platform::Profile& profile = profile_;
        auto service = [base = WebBaseAddress(), agent = GetUserAgent(), &profile](const std::atomic<bool>& cancel) {
            const SampleSubmit submit = [&](const tools::SubmitJob& job) {
                tools::SubmitOptions options;
                options.abort = &cancel;
                return tools::SubmitRequest(job, profile, options);
            };
            SampleTrafficThread(base, agent, submit, cancel);
        };
        onlineServices_.Start(std::move(service));
    };
    steps.storeUsageStat = [this] { usage_.StoreUsageStat(); };
    return velmora::ui::InstallCaCertificate(steps);
}

}  // namespace velmora::ui
