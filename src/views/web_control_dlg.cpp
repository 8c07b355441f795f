/*
 * Makes the browser on first use and routes page text through the shared HtmlViewState. SetHtml
 * asks the state whether the text can be written now, and each load report from the browser is
 * passed back to the state, which may release the waiting text to WriteDocument. A browser that
 * once failed to be made is not tried again.
 */
#include "views/web_control_dlg.h"

#include <wx/sizer.h>

#include "platform/text_bytes.h"
#include "widgets/web_host.h"

namespace velmora::ui {
using namespace velmora::platform;

bool CWebControlDlg::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)) return false;
    SetSizer(new wxBoxSizer(wxVERTICAL));
    UpdateThemeColors();
    return true;
}

void CWebControlDlg::MakeBrowser() {
    if (browser_ != nullptr || browserFailed_) return;
    auto* browser = new CvbWB();
    // A browser whose web view was not made also counts as failed; it is destroyed rather than
    // left as an empty child of the panel.
    if (!browser->Create(this, kBrowserId) || browser->GetWebView() == nullptr) {
        browser->Destroy();
        browserFailed_ = true;
        return;
    }
    browser_ = browser;
    // The browser's load reports rise through its panel to this one.
    Bind(wxEventTypeTag<wxCommandEvent>(CvbWB::LoadedEventType()), &CWebControlDlg::OnLoaded, this);
    GetSizer()->Add(browser_, 1, wxEXPAND);
    Layout();
}

void CWebControlDlg::SetHtml(std::string_view html) {
    MakeBrowser();
    if (std::optional<std::string> document = state_.SetHtml(html)) WriteDocument(*document);
}

void CWebControlDlg::WriteDocument(std::string_view html) {
    if (browser_ == nullptr) return;
    ++written_;
    browser_->ShowHtml(wxString::FromUTF8(BytesToUtf8(HtmlDocumentText(html))));
}

void CWebControlDlg::OnLoaded(wxCommandEvent& event) {
    // Skip lets the load report keep rising to the windows above this panel.
    event.Skip();
    const bool ownView = browser_ != nullptr && event.GetEventObject() == browser_->GetWebView();
    if (std::optional<std::string> document = state_.OnDocumentComplete(ownView)) WriteDocument(*document);
}

}  // namespace velmora::ui
