#pragma once
// The "HTML" tab of the request and response views: a themed panel holding
// the captured-page browser. The browser is made with the first text given:
// the web engine starts its own processes, which a start of the program
// without a shown page should not wait for. A page can be written only once
// the browser has loaded its own blank page; a text given before then waits,
// and only the last one given is written.
#include <string_view>

#include <wx/panel.h>

#include "views/core/http_view_tabs.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

class CvbWB;

class CWebControlDlg : public CThemedDialog<wxPanel> {
public:
    // The browser's window id inside the panel.
    static constexpr int kBrowserId = 1192;

    CWebControlDlg() = default;

    // Makes the panel (false when it cannot be). The web engine is looked for
    // with the first text: without one the panel stays empty.
    bool Create(wxWindow* parent, wxWindowID id);

    // Shows `html`, the body's bytes: text that is not UTF-8 shows its bytes as
    // Latin-1 characters. Waits while the browser is not ready.
    void SetHtml(std::string_view html);
    // An empty page.
    void ClearHtml() { SetHtml({}); }
    // Writes `html` into the browser at once; an empty text is an empty page.
    void WriteDocument(std::string_view html);

    // The page keeps the browser's own colours.
    void OnThemeChanged() override {}

    // Null until the first text was given (or when the browser could not be made).
    CvbWB* Browser() const { return browser_; }
    const HtmlViewState& State() const { return state_; }
    // How many documents were written (tests).
    int WrittenDocuments() const { return written_; }

private:
    void OnLoaded(wxCommandEvent& event);
    void MakeBrowser();

    CvbWB* browser_ = nullptr;
    bool browserFailed_ = false;
    HtmlViewState state_;
    int written_ = 0;
};

}  // namespace velmora::ui
