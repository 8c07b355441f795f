// The web view module (see web_view_module.h): built as a shared library of
// its own that links the toolkit's web view; the program loads it with dlopen.
#include <dlfcn.h>

#include <vector>

#include <wx/webview.h>

#include "widgets/web_view_module.h"

namespace velmora::ui {
namespace {

// wx offers no switch for scripts; WebKitGTK's own settings have one. The web
// engine is already loaded with the view, so its functions are looked up rather
// than linked. When they are missing the page policy still forbids scripts;
// a missing lookup is noted once in the diagnostics log.
using GetSettings = void* (*)(void*);
using SetEnabled = void (*)(void*, int);
using GetVersion = unsigned (*)();

template <class Function>
Function LookUp(const char* name, void (*note)(const char*)) {
    auto* function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    if (function == nullptr && note != nullptr) {
        const std::string line = std::string("Web view: ") + name + " not found";
        note(line.c_str());
    }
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
void RestrictWebView(wxWebView* view, void (*note)(const char*)) {
    static const auto getSettings = LookUp<GetSettings>("webkit_web_view_get_settings", note);
    static const std::vector<SetEnabled> switches = [note] {
        std::vector<SetEnabled> found{LookUp<SetEnabled>("webkit_settings_set_enable_javascript", note)};
        if (HonoursOldSwitches()) {
            found.push_back(LookUp<SetEnabled>("webkit_settings_set_enable_hyperlink_auditing", note));
            found.push_back(LookUp<SetEnabled>("webkit_settings_set_enable_dns_prefetching", note));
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

constexpr const char* kPageAddress = "about:blank";

// A view's own loads of kPageAddress not yet let through; the view owns it.
struct OwnLoads : wxClientData {
    int pending = 0;
};

OwnLoads* OwnLoadsOf(wxWindow* view) { return static_cast<OwnLoads*>(view->GetClientObject()); }

wxWindow* MakeView(wxWindow* parent, void (*note)(const char*)) {
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return nullptr;
    wxWebView* view = wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize);
    if (view == nullptr) return nullptr;
    RestrictWebView(view, note);
    view->EnableHistory(false);
    auto* own = new OwnLoads;
    own->pending = 1;  // the blank page the view starts with
    view->SetClientObject(own);
    // Each page we set is let through once; everything else, links,
    // redirects, scripts' and frames' navigations included, is refused.
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, [view](wxWebViewEvent& event) {
        OwnLoads* loads = OwnLoadsOf(view);
        if (loads != nullptr && loads->pending > 0 && event.GetURL() == kPageAddress) {
            --loads->pending;
            return;
        }
        event.Veto();
    });
    // Nothing opens: a new window would be a navigation outside our page.
    view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {});
    return view;
}

void ShowPage(wxWindow* view, const wxString& html) {
    if (OwnLoads* loads = OwnLoadsOf(view)) ++loads->pending;
    static_cast<wxWebView*>(view)->SetPage(html, kPageAddress);
}

}  // namespace
}  // namespace velmora::ui

extern "C" __attribute__((visibility("default"))) const velmora::ui::WebViewModuleCalls* velmora_web_view_calls() {
    static const velmora::ui::WebViewModuleCalls calls{&velmora::ui::MakeView, &velmora::ui::ShowPage,
                                                      wxEVT_WEBVIEW_LOADED};
    return &calls;
}
