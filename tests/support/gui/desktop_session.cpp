/*
 * GUI test helpers for an X11/GTK display used through wxWidgets. They start openbox when no
 * window manager holds the screen, grab and compare screen pixels, describe which window has
 * focus, list the popup menus shown with their items' screen rectangles, and work a shown menu
 * from a GLib timer. They also move and click the pointer with simulated input. Most helpers pump
 * the toolkit's events while they wait, because windows only change as the main loop runs, so they
 * belong on the GUI thread. WindowManager stops the openbox it started when it is destroyed.
 */
#include "support/gui/desktop_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/gui/gui_test.h"
#include "widgets/popup_menu.h"

namespace testsupport {
namespace {

// True when a client owns the ICCCM selection of screen 0's window manager,
// asked over a connection of its own so that the toolkit's is left alone.
bool ScreenIsManaged() {
    // A fresh connection is opened and closed on each call.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Atom selection = XInternAtom(display, "WM_S0", False);
    const bool managed = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return managed;
}

bool Exited(pid_t pid) {
    int status = 0;
    // WNOHANG returns 0 while the child runs; a true result has already reaped it, so no waitpid
    // may follow.
    return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

WindowManager::WindowManager(std::chrono::milliseconds timeout) {
    // pid_ stays -1, so Stop does nothing and Managing depends only on the other window manager.
    if (ScreenIsManaged()) return;  // a shared display with a window manager of its own
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        failure_ = "fork failed";
        return;
    }
    if (pid_ == 0) {
        // SIGKILL here, so openbox ends with the test process; the getppid check covers a parent
        // that died before this line.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        // VELMORA_TEST_WM_LOG names a file that gets openbox's account of its
        // focus decisions, for a test whose keyboard focus went astray, with
        // the request behind each one: an application's activation message
        // ("net_active_window ... source=application"), a click, a fallback.
        const char* log = std::getenv("VELMORA_TEST_WM_LOG");
        // Appending keeps the account of earlier runs in the same file.
        const int logged = log != nullptr && *log != '\0' ? open(log, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
        dup2(logged >= 0 ? logged : quiet, STDOUT_FILENO);
        dup2(logged >= 0 ? logged : quiet, STDERR_FILENO);
        // The debug flags are passed only when there is a log to receive their output.
        if (logged >= 0)
            execlp("openbox", "openbox", "--sm-disable", "--debug", "--debug-focus", static_cast<char*>(nullptr));
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline = steady_clock::now() + timeout;
    // The exit check comes first, so a missing openbox is reported at once instead of at the
    // deadline.
    while (!ScreenIsManaged()) {
        if (Exited(pid_)) {
            // Exited has already reaped it, so Stop must not touch this pid.
            pid_ = -1;
            failure_ = "openbox ended before it managed the screen (is it installed?)";
            return;
        }
        if (steady_clock::now() >= deadline) {
            failure_ = "openbox did not manage the screen in time";
            Stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The toolkit learns of the window manager from the root window's properties.
    PumpEventsUntil([] { return false; }, std::chrono::milliseconds(50));
}

WindowManager::~WindowManager() { Stop(); }

// The selection is asked again on each call, so a window manager that later went away reads as
// false.
bool WindowManager::Managing() const { return failure_.empty() && ScreenIsManaged(); }

void WindowManager::Stop() {
    if (pid_ <= 0) return;
    // SIGTERM first; after 5 s without exit, SIGKILL and a blocking reap.
    kill(pid_, SIGTERM);
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline = steady_clock::now() + std::chrono::seconds(5);
    while (!Exited(pid_)) {
        if (steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        // The windows it gives back are the toolkit's to handle meanwhile.
        PumpPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
    PumpPendingEvents();
}

wxImage ScreenPixels(const wxRect& area) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || area.IsEmpty()) return {};
    // Waits until the X server has handled every request sent so far, so the grab sees what was
    // last drawn.
    gdk_display_sync(display);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width,
                                                   area.height);
    if (pixels == nullptr) return {};
    const int width = gdk_pixbuf_get_width(pixels), height = gdk_pixbuf_get_height(pixels);
    const int stride = gdk_pixbuf_get_rowstride(pixels), channels = gdk_pixbuf_get_n_channels(pixels);
    const guchar* data = gdk_pixbuf_get_pixels(pixels);
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Steps by the pixbuf's own row stride and channel count, so a fourth alpha channel is
            // skipped.
            const guchar* p = data + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixels);
    return image;
}

double ChangedShare(const wxImage& before, const wxImage& after, const wxRect& area) {
    if (!before.IsOk() || !after.IsOk() || area.IsEmpty()) return 0;
    // Only the overlap of `area` with both images is compared: images of 100x50 and 80x60 overlap
    // in (0,0,80,50), so the area (70,40,20,20) becomes (70,40,10,10), 100 pixels.
    const wxRect inside = area.Intersect(wxRect(0, 0, std::min(before.GetWidth(), after.GetWidth()),
                                                std::min(before.GetHeight(), after.GetHeight())));
    if (inside.IsEmpty()) return 0;
    long changed = 0;
    // wxRect's bottom and right are inclusive, hence the <= bounds.
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y)
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x)
            if (PixelAt(before, x, y) != PixelAt(after, x, y)) ++changed;
    // A share from 0 to 1: 25 differing pixels out of 100 give 0.25.
    return double(changed) / (double(inside.width) * inside.height);
}

wxWindow* FocusedWindow() { return wxWindow::FindFocus(); }

std::string FocusState() {
    const auto hex = [](unsigned long id) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%lx", id);
        return std::string(text);
    };
    std::string state;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node != nullptr; node = node->next) {
        GtkWidget* toplevel = GTK_WIDGET(node->data);
        GdkWindow* window = gtk_widget_get_window(toplevel);
        // Popup-type windows, such as menus, and unmapped windows are left out of the list.
        if (window == nullptr || !gtk_widget_get_mapped(toplevel) || gtk_window_get_window_type(GTK_WINDOW(toplevel)) != GTK_WINDOW_TOPLEVEL)
            continue;
        const char* title = gtk_window_get_title(GTK_WINDOW(toplevel));
        state += std::string(title != nullptr ? title : "") + " " + hex(GDK_WINDOW_XID(window)) +
                 (gtk_window_is_active(GTK_WINDOW(toplevel)) ? " active" : " inactive") + "; ";
    }
    // Frees the list only; the windows in it were not referenced for it.
    g_list_free(toplevels);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Window focus = None, root = None, parent = None, *children = nullptr;
    int revert = 0;
    unsigned count = 0;
    XGetInputFocus(display, &focus, &revert);
    // XQueryTree is used only to learn the focus window's parent; None and PointerRoot are not
    // real windows and are skipped.
    if (focus != None && focus != PointerRoot && XQueryTree(display, focus, &root, &parent, &children, &count) != 0 &&
        children != nullptr)
        XFree(children);
    // When the query was skipped, the parent shows as 0x0.
    return state + "X input focus " + hex(focus) + " (inside " + hex(parent) + ")";
}

bool IsWithin(const wxWindow* inner, const wxWindow* outer) {
    // A window counts as within itself; a null `inner` is within nothing.
    for (const wxWindow* w = inner; w != nullptr; w = w->GetParent())
        if (w == outer) return true;
    return false;
}

const ShownMenu::Item* ShownMenu::Find(const std::string& label) const {
    // The first item with the label wins; a later item with the same label can't be found.
    for (const Item& item : items)
        if (item.label == label) return &item;
    return nullptr;
}

namespace {

wxRect ScreenRectOf(GtkWidget* widget, GtkWidget* toplevel, int originX, int originY) {
    int x = 0, y = 0;
    // Adds the item's offset in its toplevel to the toplevel's screen origin: origin (300,200) and
    // offset (0,24) give (300,224).
    gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
    return wxRect(originX + x, originY + y, gtk_widget_get_allocated_width(widget),
                  gtk_widget_get_allocated_height(widget));
}

// The text of the first label inside `widget` (an item with an icon holds its
// label in a box beside the image), without mnemonic marks.
std::string LabelTextIn(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget)) return {};
    std::string text;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    // Depth first, stopping at the first label whose text is not empty.
    for (GList* node = children; node != nullptr && text.empty(); node = node->next)
        text = LabelTextIn(GTK_WIDGET(node->data));
    g_list_free(children);
    return text;
}

}  // namespace

std::vector<ShownMenu> ShownMenus() {
    std::vector<ShownMenu> shown;
    for (GtkWidget* menu : velmora::ui::ShownPopupMenus()) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(menu);
        GdkWindow* window = gtk_widget_get_window(toplevel);
        if (window == nullptr) continue;
        int x = 0, y = 0;
        // The toplevel window's origin in root-window coordinates, which the item rectangles are
        // built on.
        gdk_window_get_origin(window, &x, &y);
        ShownMenu entry;
        entry.rect = wxRect(x, y, gdk_window_get_width(window), gdk_window_get_height(window));
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* node = children; node != nullptr; node = node->next) {
            GtkWidget* item = GTK_WIDGET(node->data);
            // Hidden items are skipped; a separator is a menu item too and is kept with an empty
            // label.
            if (!GTK_IS_MENU_ITEM(item) || !gtk_widget_get_visible(item)) continue;
            entry.items.push_back(
                {LabelTextIn(item), ScreenRectOf(item, toplevel, x, y), gtk_widget_is_sensitive(item) != 0});
        }
        g_list_free(children);
        shown.push_back(std::move(entry));
    }
    return shown;
}

PopupMenuDriver::PopupMenuDriver(std::function<bool(const ShownMenu&)> act, std::chrono::milliseconds timeout)
    : act_(std::move(act)), deadline_(std::chrono::steady_clock::now() + timeout) {
    // The timer is given `this`, so the driver must stay where it is until the destructor removes
    // the source.
    source_ = g_timeout_add(20, &PopupMenuDriver::Tick, this);
}

PopupMenuDriver::~PopupMenuDriver() {
    if (source_ != 0) g_source_remove(source_);
}

int PopupMenuDriver::Tick(void* self) {
    auto& driver = *static_cast<PopupMenuDriver*>(self);
    // busy_ stops a tick that fires while act_ is still running, for example while it pumps
    // events, from acting a second time. The source keeps running after done_ until the destructor
    // removes it.
    if (driver.busy_ || driver.done_) return G_SOURCE_CONTINUE;
    driver.busy_ = true;
    const std::vector<ShownMenu> menus = ShownMenus();
    // Only the last menu listed is offered; act_ returning false means trying again on the next
    // tick, 20 ms later.
    if (!menus.empty() && driver.act_(menus.back())) driver.done_ = true;
    // The deadline is checked only after a try that did not finish; closing the menus keeps a
    // caller waiting on them from waiting forever.
    if (!driver.done_ && std::chrono::steady_clock::now() >= driver.deadline_) {
        driver.gaveUp_ = true;
        driver.done_ = true;
        velmora::ui::ClosePopupMenus();
    }
    driver.busy_ = false;
    return G_SOURCE_CONTINUE;
}

void MovePointerTo(wxUIActionSimulator& input, const wxPoint& point) {
    input.MouseMove(point);
    // Waits up to 10 s for the reported pointer position to match; the result is not checked.
    PumpEventsUntil([&] { return wxGetMousePosition() == point; }, std::chrono::seconds(10));
}

bool ClickNativeButton(wxUIActionSimulator& input, const wxWindow* button, std::chrono::milliseconds timeout) {
    GtkWidget* widget = button != nullptr ? static_cast<GtkWidget*>(button->GetHandle()) : nullptr;
    if (widget == nullptr) return false;
    // GTK sets PRELIGHT while the pointer is over the widget; the click waits for it so the button
    // handles the press.
    const auto underPointer = [widget] { return (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_PRELIGHT) != 0; };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!underPointer()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        const wxRect rect = button->GetScreenRect();
        const wxPoint centre = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
        // A pointer already there moves off first, so the button sees it come.
        if (wxGetMousePosition() == centre) MovePointerTo(input, centre + wxPoint(0, rect.height));
        MovePointerTo(input, centre);
        // Each round waits up to 250 ms for the hover state before moving the pointer again.
        PumpEventsUntil(underPointer, std::chrono::milliseconds(250));
    }
    // Clicks wherever the pointer now is, which is over the button.
    input.MouseClick();
    PumpPendingEvents();
    return true;
}

bool WaitForFocusIn(const wxWindow* window, std::chrono::milliseconds timeout) {
    // True once focus is on `window` or on any window inside it.
    return PumpEventsUntil([window] { return IsWithin(FocusedWindow(), window); }, timeout);
}

}  // namespace testsupport
