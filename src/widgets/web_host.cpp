#include "widgets/web_host.h"

#include <dlfcn.h>

#include <vector>

#include <wx/sizer.h>
#include <wx/webview.h>

#include "platform/diag_log.h"
#include "widgets/core/web_content_policy.h"

namespace velmora::ui {
using namespace velmora::platform;

wxIMPLEMENT_DYNAMIC_CLASS(CvbWB, wxPanel);

namespace {

// wx offers no switch for scripts; WebKitGTK's own settings have one. The web
// engine is already loaded with the view, so its functions are looked up rather
// than linked. When they are missing the page policy still forbids scripts;
// a missing lookup is noted once in the diagnostics log.
using GetSettings = void* (*)(void*);
using SetEnabled = void (*)(void*, int);
using GetVersion = unsigned (*)();

template <class Function>
Function LookUp(const char* name) {
    auto* function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    if (function == nullptr) LogDiagnostic("Web view: %s not found", name);
    return function;
}

// WebKit 2.50 no longer honours the hyperlink-auditing and DNS-prefetching
// switches (it warns on every call); earlier builds do.
bool HonoursOldSwitches() {
    const auto major = reinterpret_cast<GetVersion>(dlsym(RTLD_DEFAULT, "webkit_get_major_version"));
    const auto minor = reinterpret_cast<GetVersion>(dlsym(RTLD_DEFAULT, "webkit_get_minor_version"));
    if (major == nullptr || minor == nullptr) return true;
    return major() < 2 || (major() == 2 && minor() < 50);
}

// Scripts off, and, where the WebKit build still honours them, hyperlink
// auditing (pings on a click) and DNS prefetching off: the captured page
// reaches nothing outside it.
void RestrictWebView(wxWebView* view) {
    static const auto getSettings = LookUp<GetSettings>("webkit_web_view_get_settings");
    static const std::vector<SetEnabled> switches = [] {
        std::vector<SetEnabled> found{LookUp<SetEnabled>("webkit_settings_set_enable_javascript")};
        if (HonoursOldSwitches()) {
            found.push_back(LookUp<SetEnabled>("webkit_settings_set_enable_hyperlink_auditing"));
            found.push_back(LookUp<SetEnabled>("webkit_settings_set_enable_dns_prefetching"));
        }
        return found;
    }();
    void* native = view->GetNativeBackend();
    if (getSettings == nullptr || native == nullptr) return;
    void* settings = getSettings(native);
    if (settings == nullptr) return;
    for (SetEnabled turnOff : switches)
        if (turnOff != nullptr) turnOff(settings, 0);
}

}  // namespace

bool CvbWB::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return false;
    view_ = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize);
    if (!view_) return false;
    RestrictWebView(view_);
    view_->EnableHistory(false);
    view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &CvbWB::OnNavigating, this);
    view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CvbWB::OnNewWindow, this);
    // The blank page the view starts with.
    ownLoadsPending_ = 1;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    return true;
}

void CvbWB::ShowHtml(const wxString& html) {
    if (!view_) return;
    const std::string guarded = WithCapturedPagePolicy(std::string(html.utf8_str()));
    ++ownLoadsPending_;
    view_->SetPage(wxString::FromUTF8(guarded), PageAddress());
}

// Each page we set is let through once; everything else, links, redirects,
// scripts' and frames' navigations included, is refused.
void CvbWB::OnNavigating(wxWebViewEvent& event) {
    if (ownLoadsPending_ > 0 && event.GetURL() == PageAddress()) {
        --ownLoadsPending_;
        return;
    }
    event.Veto();
}

void CvbWB::OnNewWindow(wxWebViewEvent&) {
    // Nothing opens: a new window would be a navigation outside our page.
}

}  // namespace velmora::ui
