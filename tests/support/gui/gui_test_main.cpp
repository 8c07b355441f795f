// The one main of every GUI test binary: starts wxWidgets once, on a display
// and with desktop folders of its own, runs the tests inside an active event
// loop and shuts the toolkit down afterwards. wxWidgets assertions fail the
// running test.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/gui/gui_test.h"
#include "support/temp_folder.h"
#include "widgets/popup_menu.h"

using namespace velmora::ui;

namespace {

// GTK and its libraries write caches and settings under the XDG folders;
// keep them away from the user's own for the whole run.
class PrivateDesktopFolders {
public:
    PrivateDesktopFolders() {
        if (root_.Path().empty()) return;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string path = root_.Path() + "/" + name;
            std::filesystem::create_directory(path);
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            setenv(name, path.c_str(), 1);
        }
    }

private:
    testsupport::TempFolder root_{"velmora-gui"};
};

// A virtual display of this process's own, when Xvfb is installed and
// VELMORA_TEST_SHARED_DISPLAY is not set (then $DISPLAY is used). Test
// binaries that run side by side on one display take its input focus from
// each other and wait behind each other's drawing; on a display of its own a
// test sees only its own windows. The server ends with this object, or with
// the process however it ends.
class PrivateDisplay {
public:
    PrivateDisplay() {
        if (const char* shared = std::getenv("VELMORA_TEST_SHARED_DISPLAY"); shared != nullptr && *shared != '\0')
            return;
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        const pid_t parent = getpid();
        server_ = fork();
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            // The server writes its display number to descriptor 3 once it takes connections.
            if (ready[1] == kReadyDescriptor) {
                fcntl(kReadyDescriptor, F_SETFD, 0);
            } else {
                dup2(ready[1], kReadyDescriptor);
            }
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-dpi", "96", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        using std::chrono::steady_clock;
        const steady_clock::time_point deadline = steady_clock::now() + std::chrono::seconds(30);
        char c = 0;
        while (server_ > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
            pollfd readable{ready[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
            if (read(ready[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(ready[0]);
        if (c != '\n' || number.empty()) {
            Stop();
            std::fprintf(stderr, "no display of our own (Xvfb did not start): using DISPLAY=%s\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~PrivateDisplay() { Stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

private:
    static constexpr int kReadyDescriptor = 3;

    void Stop() {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = -1;
    }

    pid_t server_ = -1;
};

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override {
        ADD_FAILURE_AT(wxString(file).utf8_str().data(), line)
            << "wxWidgets assertion in " << wxString(func).utf8_str().data() << ": "
            << wxString(cond).utf8_str().data() << " " << wxString(msg).utf8_str().data();
    }
};

// A toolkit menu runs a loop of its own until the user answers it: one that a
// test opened by mistake (a click that landed elsewhere) would hold the test
// until its time limit, with nothing said. A menu up for longer than any test
// keeps one fails the running test and is closed.
class UnansweredMenuWatch {
public:
    UnansweredMenuWatch() { source_ = g_timeout_add_seconds(1, &UnansweredMenuWatch::Tick, this); }
    ~UnansweredMenuWatch() { g_source_remove(source_); }
    UnansweredMenuWatch(const UnansweredMenuWatch&) = delete;
    UnansweredMenuWatch& operator=(const UnansweredMenuWatch&) = delete;

private:
    static constexpr int kLongestSeconds = 90;

    static gboolean Tick(gpointer self) {
        auto& watch = *static_cast<UnansweredMenuWatch*>(self);
        if (ShownPopupMenus().empty()) {
            watch.secondsUp_ = 0;
        } else if (++watch.secondsUp_ >= kLongestSeconds) {
            watch.secondsUp_ = 0;
            ADD_FAILURE() << "a menu stayed up " << kLongestSeconds << " s with nobody answering it; it is closed";
            ClosePopupMenus();
        }
        return G_SOURCE_CONTINUE;
    }

    guint source_ = 0;
    int secondsUp_ = 0;
};

}  // namespace

namespace testsupport {

void PumpPendingEvents() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop) {
        while (loop->Pending()) loop->Dispatch();
    }
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool PumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        PumpPendingEvents();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void DestroyTopLevel(wxWindow* window) {
    if (!window) return;
    window->Destroy();
    PumpEventsUntil([window] { return wxTopLevelWindows.Find(window) == nullptr; });
}

wxImage RenderToImage(const wxSize& size, COLORREF background,
                      const std::function<void(wxDC&)>& paint) {
    wxBitmap bitmap(size, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(ColorRefRed(background), ColorRefGreen(background),
                                          ColorRefBlue(background))));
        dc.Clear();
        paint(dc);
    }
    return bitmap.ConvertToImage();
}

COLORREF PixelAt(const wxImage& image, int x, int y) {
    return MakeColorRef(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool AreaHasColor(const wxImage& image, const wxRect& area, COLORREF color) {
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            if (PixelAt(image, x, y) == color) return true;
    return false;
}

wxRect InkBounds(const wxImage& image, COLORREF background) {
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (PixelAt(image, x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

std::optional<wxString> ClipboardText() {
    wxClipboardLocker lock;
    if (!lock) return std::nullopt;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return std::nullopt;
    return data.GetText();
}

}  // namespace testsupport

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    PrivateDisplay display;
    PrivateDesktopFolders folders;
    setenv("NO_AT_BRIDGE", "1", 1);             // no accessibility bus to wait for
    setenv("GSETTINGS_BACKEND", "memory", 1);   // no desktop settings written

    wxApp::SetInstance(new GuiTestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "wxWidgets could not start (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();

    int result;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        UnansweredMenuWatch menuWatch;
        result = RUN_ALL_TESTS();
        for (wxWindow* window : wxTopLevelWindows) window->Destroy();
        testsupport::PumpPendingEvents();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
