/*
 * Hosts the web view inside a panel. The module is opened once per process with dlopen and its
 * table of calls is cached. Each CvbWB asks that table for a view, which fills the panel through a
 * vertical sizer. Pages go through the captured-page policy before the module's showPage loads
 * them.
 */
#include "widgets/web_host.h"

#include <dlfcn.h>

#include <string>

#include <wx/sizer.h>

#include "platform/diag_log.h"
#include "platform/process_info.h"
#include "widgets/core/web_content_policy.h"
#include "widgets/web_view_module.h"

namespace velmora::ui {
using namespace velmora::platform;

wxIMPLEMENT_DYNAMIC_CLASS(CvbWB, wxPanel);

namespace {

constexpr const char* kWebViewModuleFile = "libvelmora_web_view.so";

void NoteWebView(const char* line) { LogDiagnostic("%s", line); }

const WebViewModuleCalls* OpenWebViewModule() {
    std::string tried;
    // Looks beside the executable first, then in the build folder. The first module with the entry
    // symbol wins, and each failure is added to `tried` for a single log line.
    for (const std::string& folder : {ExecutableFolder(), std::string(WebViewModuleBuildFolder())}) {
        const std::string path = folder + "/" + kWebViewModuleFile;
        // Kept for the life of the process: its windows and event types outlive any caller.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        if (module == nullptr) {
            tried += std::string(" ") + dlerror() + ";";
            continue;
        }
        const auto entry = reinterpret_cast<WebViewModuleEntry>(dlsym(module, kWebViewModuleEntry));
        if (entry != nullptr) return entry();
        tried += " " + path + ": no " + kWebViewModuleEntry + ";";
    }
    LogDiagnostic("Web view: the module cannot be loaded:%s", tried.c_str());
    return nullptr;
}

}  // namespace

const WebViewModuleCalls* LoadWebViewModule() {
    // Static initialisation loads the module once; a failed load stays null for the rest of the
    // process, with no retry.
    static const WebViewModuleCalls* const calls = OpenWebViewModule();
    return calls;
}

wxEventType CvbWB::LoadedEventType() {
    const WebViewModuleCalls* calls = LoadWebViewModule();
    return calls != nullptr ? calls->loadedEvent : wxEVT_NULL;
}

bool CvbWB::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    const WebViewModuleCalls* calls = LoadWebViewModule();
    if (calls == nullptr) return false;
    view_ = calls->makeView(this, &NoteWebView);
    if (view_ == nullptr) return false;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    return true;
}

void CvbWB::ShowHtml(const wxString& html) {
    // Without a view (a failed Create) this does nothing; with one, the module is loaded, since
    // the view came from it.
    if (!view_) return;
    const std::string guarded = WithCapturedPagePolicy(std::string(html.utf8_str()));
    LoadWebViewModule()->showPage(view_, wxString::FromUTF8(guarded));
}

}  // namespace velmora::ui
