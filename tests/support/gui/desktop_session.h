#pragma once
// A desktop as a user has it, for the window tests that need one: a window
// manager (openbox) on the test's display, real input through the X server
// (wxUIActionSimulator sends XTest events) and the screen's pixels.
//
// Without a window manager nothing gives a top-level window the input focus,
// popup menus map but never draw and tooltips are not placed as on a desktop;
// tests of focus, popups and tooltips therefore run inside a DesktopSession.
#include <sys/types.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class wxUIActionSimulator;
class wxWindow;

namespace testsupport {

// Starts openbox on $DISPLAY (the test binary's own virtual display) and
// waits until it manages the screen; stops it, always, when the object ends.
// When another window manager already manages a shared display, that one is
// used and nothing is started. The window manager dies with the test process
// however that ends. With VELMORA_TEST_WM_LOG set to a file name, openbox
// writes its account of its focus decisions, and of the requests behind
// them, to that file.
class WindowManager {
public:
    explicit WindowManager(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // True when a window manager manages the screen.
    bool Managing() const;
    // Why the window manager is missing (empty while it runs).
    const std::string& Failure() const { return failure_; }

private:
    void Stop();

    pid_t pid_ = -1;
    std::string failure_;
    std::string configFolder_;
};

// What the screen shows in `area` (screen coordinates) now, read from the X
// server after every drawing request sent so far has been carried out: popup
// menus, tooltips and other processes' windows included.
wxImage ScreenPixels(const wxRect& area);

// The share of the pixels of `area` that differ between two screen images
// of the same origin (0..1).
double ChangedShare(const wxImage& before, const wxImage& after, const wxRect& area);

// A popup menu of the toolkit's while it is up, where it lies on the screen.
struct ShownMenu {
    struct Item {
        std::string label;  // as the menu shows it, without mnemonic marks
        wxRect rect;        // screen coordinates
        bool enabled = false;
    };
    wxRect rect;  // screen coordinates
    std::vector<Item> items;
    // The item with `label`; null when the menu has none.
    const Item* Find(const std::string& label) const;
};

// The popup menus that are mapped now, as the toolkit lays them out.
std::vector<ShownMenu> ShownMenus();

// Acts inside a popup menu's own event loop: the code that opened the menu
// waits in that loop until the menu closes, so a test cannot act after the
// call that opened it. From the moment it is made, every 20 ms while a menu is
// shown, `act` is called with the menu shown last; it returns true once it has
// done what it wanted (say, clicked an item). When `timeout` passes first, the
// menus still shown are dismissed, so the opener returns and nothing hangs.
class PopupMenuDriver {
public:
    PopupMenuDriver(std::function<bool(const ShownMenu&)> act, std::chrono::milliseconds timeout);
    ~PopupMenuDriver();
    PopupMenuDriver(const PopupMenuDriver&) = delete;
    PopupMenuDriver& operator=(const PopupMenuDriver&) = delete;

    // True once `act` returned true.
    bool Done() const { return done_; }
    // True when the time ran out before that (the menus were dismissed).
    bool GaveUp() const { return gaveUp_; }

private:
    static int Tick(void* self);

    std::function<bool(const ShownMenu&)> act_;
    std::chrono::steady_clock::time_point deadline_;
    unsigned source_ = 0;
    bool busy_ = false;
    bool done_ = false;
    bool gaveUp_ = false;
};

// Moves the pointer to `point` (screen coordinates) with real input and
// waits until the server has it there.
void MovePointerTo(wxUIActionSimulator& input, const wxPoint& point);

// Clicks the native button `button` with real input once the toolkit shows
// it under the pointer: a window the manager has just placed can still move,
// so the pointer goes to where the button is now until it is over it. False
// when it never got there within `timeout` (nothing is clicked then).
bool ClickNativeButton(wxUIActionSimulator& input, const wxWindow* button,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Pumps events until `window` holds the keyboard focus (itself or a window
// inside it).
bool WaitForFocusIn(const wxWindow* window, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The window that has the keyboard focus, as the toolkit knows it.
wxWindow* FocusedWindow();

// For a failure's message: the shown top-level windows (title, X id, whether
// the toolkit counts them active) and the X window that has the input focus.
std::string FocusState();

// True when `inner` is `outer` or lies inside it.
bool IsWithin(const wxWindow* inner, const wxWindow* outer);

}  // namespace testsupport
