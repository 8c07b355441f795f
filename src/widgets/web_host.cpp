#include "widgets/web_host.h"

#include <dlfcn.h>

#include <wx/sizer.h>
#include <wx/webview.h>

#include "widgets/core/web_content_policy.h"

namespace velmora::ui {

wxIMPLEMENT_DYNAMIC_CLASS(CvbWB, wxPanel);

namespace {

// wx offers no switch for scripts; WebKitGTK's own settings have one. The web
// engine is already loaded with the view, so its functions are looked up rather
// than linked. When they are missing the page policy still forbids scripts.
void TurnScriptsOff(wxWebView* view) {
    using GetSettings = void* (*)(void*);
    using SetEnabled = void (*)(void*, int);
    auto* getSettings = reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    auto* setScripts =
        reinterpret_cast<SetEnabled>(dlsym(RTLD_DEFAULT, "webkit_settings_set_enable_javascript"));
    void* native = view->GetNativeBackend();
    if (!getSettings || !setScripts || !native) return;
    if (void* settings = getSettings(native)) setScripts(settings, 0);
}

}  // namespace

bool CvbWB::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return false;
    view_ = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize);
    if (!view_) return false;
    TurnScriptsOff(view_);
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
