#pragma once
// The window that shows HTML for the content views. Captured HTML is untrusted:
// scripts are off, and the view refuses every navigation and every load from
// anywhere but the page the program hands it.
#include <wx/panel.h>

class wxWebView;
class wxWebViewEvent;

namespace velmora::ui {

class CvbWB : public wxPanel {
public:
    CvbWB() = default;
    CvbWB(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "CvbWB") {
        Create(parent, id, pos, size, style, name);
    }

    // Creates the window and its web view; false when either cannot be made
    // (no web engine).
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "CvbWB");

    // Shows `html` (UTF-8) under the captured-page policy.
    void ShowHtml(const wxString& html);

    // The hosted view; null when creation failed.
    wxWebView* GetWebView() const { return view_; }

    // The address our own pages load under.
    static const char* PageAddress() { return "about:blank"; }

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);

    wxWebView* view_ = nullptr;
    int ownLoadsPending_ = 0;  // our own loads of PageAddress() not yet let through

    wxDECLARE_DYNAMIC_CLASS(CvbWB);
};

}  // namespace velmora::ui
