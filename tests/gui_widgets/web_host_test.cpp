#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <atomic>
#include <thread>

#include "widgets/web_host.h"
#include "support/gui/gui_test.h"

using namespace velmora::ui;

namespace {

// A loopback HTTP server that counts the connections it gets and answers each
// with an empty 200 response.
class LoopbackServer {
public:
    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd_, 8) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    int Port() const { return port_; }
    int Requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            ++requests_;
            char buf[2048];
            (void)!read(client, buf, sizeof buf);
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!write(client, reply, sizeof reply - 1);
            close(client);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

std::string Address(int port, const char* path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

// A link that covers the whole page, so that a click anywhere follows it.
std::string LinkOverPage(int port) {
    return "<a href=\"" + Address(port, "/link") +
           "\" style=\"position:fixed;left:0;top:0;width:100%;height:100%;display:block\">link</a>";
}

// Clicks the middle of `window` with the real mouse.
void ClickMiddleOf(wxWindow* window) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    testsupport::PumpPendingEvents();
    mouse.MouseClick();
    testsupport::PumpPendingEvents();
}

// A page that reaches out in every way a page can without a script: a style
// sheet, an image, a frame, a refresh and a link over the whole page.
std::string PageFor(int port) {
    return "<html><head><title>Kept</title>"
           "<meta http-equiv=\"refresh\" content=\"1; url=" + Address(port, "/refresh") + "\">"
           "<link rel=\"stylesheet\" href=\"" + Address(port, "/style.css") + "\">"
           "</head><body>"
           "<script>document.title = 'Changed';</script>"
           "<img src=\"" + Address(port, "/pixel.png") + "\">"
           "<img src=\"missing\" onerror=\"document.title = 'Handler'\">"
           "<iframe src=\"" + Address(port, "/frame") + "\"></iframe>"
           "<p>captured page</p>" + LinkOverPage(port) + "</body></html>";
}

// The control's page: a script and an image, and nothing that reaches out
// later, so that what the server hears afterwards comes from the guarded view.
std::string ControlPage(int port) {
    return "<html><head><title>Kept</title></head><body>"
           "<script>document.title = 'Changed';</script>"
           "<img src=\"" + Address(port, "/pixel.png") + "\"></body></html>";
}

// Sets `loaded` when `view` has finished loading a page.
void NoteLoads(wxWebView* view, bool& loaded) {
    view->Bind(wxEVT_WEBVIEW_LOADED, [&loaded](wxWebViewEvent& e) {
        loaded = true;
        e.Skip();
    });
}

TEST(WebHost, CapturedPageRunsNoScriptAndLoadsNothingRemote) {
    // WebKitGTK inside a container: no sandbox for its helper processes and no
    // compositing on the virtual display. The program keeps WebKit's defaults.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no web engine";

    LoopbackServer server;
    ASSERT_GT(server.Port(), 0);
    const wxString page = wxString::FromUTF8(PageFor(server.Port()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "web host test", wxDefaultPosition, wxSize(500, 400));

    // Control: a plain web view runs the script and fetches the image, so the
    // checks below can see both.
    auto* plain = wxWebView::New(frame, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(0, 0), wxSize(240, 300));
    auto* host = new CvbWB(frame, wxID_ANY, wxPoint(250, 0), wxSize(240, 300));
    ASSERT_NE(host->GetWebView(), nullptr);
    auto* hosted = static_cast<wxWebView*>(host->GetWebView());
    frame->Show();

    bool hostLoaded = false;
    NoteLoads(hosted, hostLoaded);
    host->ShowHtml(page);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return hostLoaded; }, std::chrono::seconds(30)));

    plain->SetPage(wxString::FromUTF8(ControlPage(server.Port())), "http://127.0.0.1/");
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return plain->GetCurrentTitle() != "Kept" && server.Requests() > 0; },
        std::chrono::seconds(30)))
        << "the control page did not run its script or load its image";
    const int controlRequests = server.Requests();

    // Give the guarded page as long again: its title stays, and the server
    // hears nothing more.
    EXPECT_FALSE(testsupport::PumpEventsUntil(
        [&] { return hosted->GetCurrentTitle() != "Kept" || server.Requests() > controlRequests; },
        std::chrono::seconds(2)));
    EXPECT_EQ(hosted->GetCurrentTitle(), "Kept");
    EXPECT_EQ(server.Requests(), controlRequests);

    // A click on its link goes nowhere, while the same click on a plain view
    // of a link follows it.
    ClickMiddleOf(hosted);
    EXPECT_FALSE(testsupport::PumpEventsUntil([&] { return server.Requests() > controlRequests; },
                                              std::chrono::seconds(2)));
    EXPECT_EQ(hosted->GetCurrentTitle(), "Kept");
    bool linkLoaded = false;
    NoteLoads(plain, linkLoaded);
    plain->SetPage(wxString::FromUTF8("<html><body>" + LinkOverPage(server.Port()) + "</body></html>"),
                   "http://127.0.0.1/");
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return linkLoaded; }, std::chrono::seconds(30)));
    const int beforeClick = server.Requests();
    ClickMiddleOf(plain);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return server.Requests() > beforeClick; },
                                             std::chrono::seconds(10)))
        << "the control click was not followed";

    // The page cannot navigate away either.
    const int beforeLoad = server.Requests();
    hosted->LoadURL(wxString::FromUTF8(Address(server.Port(), "/next")));
    EXPECT_FALSE(testsupport::PumpEventsUntil([&] { return server.Requests() > beforeLoad; },
                                              std::chrono::seconds(2)));
    testsupport::DestroyTopLevel(frame);
}

}  // namespace
