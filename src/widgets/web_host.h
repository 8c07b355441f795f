#pragma once
// The window that shows HTML for the content views. Captured HTML is untrusted:
// scripts are off, and the view refuses every navigation and every load from
// anywhere but the page the program hands it. The web view comes from the
// web view module (widgets/web_view_module.h), loaded with the first host made.
#include <wx/panel.h>

namespace velmora::ui {

class CvbWB : public wxPanel {
public:
    CvbWB() = default;
    CvbWB(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "CvbWB") {
        Create(parent, id, pos, size, style, name);
    }

    // Creates the window and its web view; false when either cannot be made
    // (no web view module or no web engine).
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "CvbWB");

    // Shows `html` (UTF-8) under the captured-page policy.
    void ShowHtml(const wxString& html);

    // The hosted view (a wxWebView); null when creation failed.
    wxWindow* GetWebView() const { return view_; }
    // The event type of the hosted view's "page loaded" report (a command
    // event rising through its parents); valid once a host was made.
    static wxEventType LoadedEventType();

    // The address our own pages load under.
    static const char* PageAddress() { return "about:blank"; }

private:
    wxWindow* view_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CvbWB);
};

}  // namespace velmora::ui
