// The views' HTML tab: the browser is made with the first text, texts wait
// for the browser's blank page, only the last one is written, an empty text is
// an empty page, and body bytes that are not UTF-8 show as Latin-1 characters.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "support/gui/gui_test.h"
#include "views/web_control_dlg.h"
#include "widgets/web_host.h"

using namespace velmora::ui;

namespace {

TEST(WebControlDlg, WaitsForTheBrowserWritesTheLastTextAndShowsBytesAsText) {
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no web engine";

    auto* frame = new wxFrame(nullptr, wxID_ANY, "html view test", wxDefaultPosition, wxSize(400, 300));
    auto* dlg = new CWebControlDlg();
    ASSERT_TRUE(dlg->Create(frame, 1004));
    EXPECT_EQ(dlg->GetId(), 1004);
    // No browser (and no web engine process) before the first text.
    EXPECT_EQ(dlg->Browser(), nullptr);
    frame->Show();

    // Two texts before the blank page has loaded: both wait.
    dlg->SetHtml("<html><body><p>first text</p></body></html>");
    ASSERT_NE(dlg->Browser(), nullptr);
    auto* view = static_cast<wxWebView*>(dlg->Browser()->GetWebView());
    dlg->SetHtml("<html><body><p>second text</p></body></html>");
    EXPECT_EQ(dlg->Browser()->GetWebView(), view);
    EXPECT_TRUE(dlg->State().IsPending());
    EXPECT_EQ(dlg->WrittenDocuments(), 0);

    // A load report from another view changes nothing.
    auto* other = new wxPanel(frame);
    wxWebViewEvent foreign(wxEVT_WEBVIEW_LOADED, other->GetId(), "about:blank", "");
    foreign.SetEventObject(other);
    dlg->ProcessWindowEvent(foreign);
    EXPECT_FALSE(dlg->State().IsReady());
    EXPECT_TRUE(dlg->State().IsPending());

    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dlg->WrittenDocuments() == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(dlg->State().IsPending());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return view->GetPageSource().Contains("second text"); },
                                             std::chrono::seconds(30)));
    EXPECT_FALSE(view->GetPageSource().Contains("first text"));

    // Ready: a text is written at once; bytes that are not UTF-8 show as the
    // Latin-1 characters of their values.
    dlg->SetHtml("<html><body><p>caf\xe9 \xff</p></body></html>");
    EXPECT_EQ(dlg->WrittenDocuments(), 2);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return view->GetPageSource().Contains(wxString::FromUTF8("caf\xc3\xa9 \xc3\xbf")); },
        std::chrono::seconds(30)))
        << view->GetPageSource();

    dlg->ClearHtml();
    EXPECT_EQ(dlg->WrittenDocuments(), 3);
    // While the page loads its source can be empty: wait for the empty page itself.
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const wxString source = view->GetPageSource();
            return !source.Contains("caf") && source.Contains("<html></html>");
        },
        std::chrono::seconds(30)))
        << view->GetPageSource();
    testsupport::DestroyTopLevel(frame);
}

}  // namespace
