#include "views/web_control_dlg.h"

#include <wx/sizer.h>
#include <wx/webview.h>

#include "platform/text_bytes.h"
#include "widgets/web_host.h"

namespace velmora::ui {
using namespace velmora::platform;

bool CWebControlDlg::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)) return false;
    auto* browser = new CvbWB();
    if (!browser->Create(this, kBrowserId) || browser->GetWebView() == nullptr) {
        Destroy();
        return false;
    }
    browser_ = browser;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(browser_, 1, wxEXPAND);
    SetSizer(sizer);
    // The browser's load reports rise through its panel to this one.
    Bind(wxEVT_WEBVIEW_LOADED, &CWebControlDlg::OnLoaded, this);
    UpdateThemeColors();
    return true;
}

void CWebControlDlg::SetHtml(std::string_view html) {
    if (std::optional<std::string> document = state_.SetHtml(html)) WriteDocument(*document);
}

void CWebControlDlg::WriteDocument(std::string_view html) {
    if (browser_ == nullptr) return;
    ++written_;
    browser_->ShowHtml(wxString::FromUTF8(BytesToUtf8(HtmlDocumentText(html))));
}

void CWebControlDlg::OnLoaded(wxWebViewEvent& event) {
    event.Skip();
    const bool ownView = browser_ != nullptr && event.GetEventObject() == browser_->GetWebView();
    if (std::optional<std::string> document = state_.OnDocumentComplete(ownView)) WriteDocument(*document);
}

}  // namespace velmora::ui
