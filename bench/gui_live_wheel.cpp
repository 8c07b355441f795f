// Wheel notch to pixels in a running window (bench/live_wheel.sh and
// bench/whole_window.sh run it beside the window and the stand-in): finds the
// top-level window of process --pid on the display, puts the pointer at
// --at FX,FY (fractions of the window's width and height) and, --notches
// times, waits until a square around the pointer has stayed unchanged for
// --still milliseconds (default 250), turns the wheel one notch through the
// XTEST extension (up and down in turn, so the view stays where it is) and
// takes the wall time until the square's pixels differ.
// Prints the median and the 95th percentile beside the 50 ms budget with
// "pass" or "short" by the 95th percentile, the machine's load, and the
// notches that showed nothing within 2 s.
// --until FILE sends no further notch once FILE exists (the caller's sign
// that what it measures has ended); a notch already sent is still timed.
// --shot FILE first writes the whole window as a binary PPM image (to see
// that the point is on the grid).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "budget_steps.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetMs = 50;
constexpr auto kGiveUp = std::chrono::seconds(2);

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long PidOf(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The largest viewable window of `pid` among the root's children and
// theirs (a window manager puts a frame between).
Window FindWindowOf(Display* display, long pid) {
    Window best = None;
    long bestArea = 0;
    std::vector<std::pair<Window, int>> pending{{DefaultRootWindow(display), 0}};
    while (!pending.empty()) {
        const auto [window, depth] = pending.back();
        pending.pop_back();
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            const long area = static_cast<long>(attributes.width) * attributes.height;
            if (PidOf(display, children[i]) == pid && area > bestArea) {
                best = children[i];
                bestArea = area;
            }
            if (depth < 2) pending.push_back({children[i], depth + 1});
        }
        if (children != nullptr) XFree(children);
    }
    return best;
}

struct Square {
    int x, y, width, height;  // on the root window
};

std::vector<char> Grab(Display* display, const Square& square) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), square.x, square.y, square.width, square.height,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<char> pixels(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
}

void WriteShot(Display* display, const Square& area, const char* path) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height,
                              AllPlanes, ZPixmap);
    FILE* file = std::fopen(path, "wb");
    if (image == nullptr || file == nullptr) {
        std::fprintf(stderr, "live wheel: cannot write %s\n", path);
    } else {
        std::fprintf(file, "P6\n%d %d\n255\n", area.width, area.height);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
        }
    }
    if (file != nullptr) std::fclose(file);
    if (image != nullptr) XDestroyImage(image);
}

bool Exists(const char* path) { return path != nullptr && access(path, F_OK) == 0; }

// Waits until the square has not changed for `still` (at most 10 s, and no
// longer than `until` is missing); false when it kept changing.
bool WaitStill(Display* display, const Square& square, std::chrono::milliseconds still, const char* until) {
    const auto start = Clock::now();
    std::vector<char> last = Grab(display, square);
    auto since = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(10) && !Exists(until)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<char> now = Grab(display, square);
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        } else if (Clock::now() - since >= still) {
            return true;
        }
    }
    return false;
}

void Notch(Display* display, unsigned int button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    long pid = -1;
    double fx = 0.3, fy = 0.5;
    int notches = 25;
    auto still = std::chrono::milliseconds(250);
    const char* shot = nullptr;
    const char* until = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--pid") pid = std::atol(argv[i + 1]);
        else if (option == "--at") std::sscanf(argv[i + 1], "%lf,%lf", &fx, &fy);
        else if (option == "--notches") notches = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--still") still = std::chrono::milliseconds(std::max(10, std::atoi(argv[i + 1])));
        else if (option == "--until") until = argv[i + 1];
        else if (option == "--shot") shot = argv[i + 1];
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || pid <= 0 || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "live wheel: needs a display with XTEST and --pid\n");
        return 2;
    }
    Window window = None;
    for (int tries = 0; tries < 600 && window == None; ++tries) {
        window = FindWindowOf(display, pid);
        if (window == None) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XWindowAttributes attributes;
    if (window == None || !XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "live wheel: no window of process %ld\n", pid);
        return 1;
    }
    int left = 0, top = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    const Square whole{left, top, attributes.width, attributes.height};
    if (shot != nullptr) WriteShot(display, whole, shot);
    const int px = left + static_cast<int>(fx * attributes.width);
    const int py = top + static_cast<int>(fy * attributes.height);
    const int side = std::min(240, std::min(attributes.width, attributes.height) / 4);
    const Square square{px - side / 2, py - side / 2, side, side};
    XTestFakeMotionEvent(display, -1, px, py, CurrentTime);
    XFlush(display);

    constexpr unsigned int kUp = 4, kDown = 5;
    // Away from the newest rows (a view at the end may follow them), then
    // far enough from the first that up and down notches both move it.
    for (int i = 0; i < 10; ++i) Notch(display, kUp);
    for (int i = 0; i < 12; ++i) Notch(display, kDown);
    std::vector<double> times;
    int missed = 0, unsettled = 0;
    for (int i = 0; i < notches && !Exists(until); ++i) {
        const bool settled = WaitStill(display, square, still, until);
        if (Exists(until)) break;
        if (!settled) ++unsettled;
        const std::vector<char> before = Grab(display, square);
        const auto start = Clock::now();
        Notch(display, i % 2 == 0 ? kUp : kDown);
        bool shown = false;
        while (!shown && Clock::now() - start < kGiveUp) shown = Grab(display, square) != before;
        if (shown) times.push_back(MsSince(start));
        else ++missed;
    }
    XCloseDisplay(display);
    if (times.empty()) {
        std::printf("  wheel notch to pixels: none timed (%d notches showed nothing within 2 s)\n", missed);
        return 1;
    }
    std::printf("  load average %s\n", bench::LoadAverageText().c_str());
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    std::printf("  wheel notch to pixels (%zu notches): median %.1f ms, p95 %.1f ms, max %.1f ms, budget %.0f ms: %s\n",
                times.size(), median, p95, times.back(), kBudgetMs, p95 <= kBudgetMs ? "pass" : "short");
    if (missed > 0 || unsettled > 0)
        std::printf("  %d notches showed nothing within 2 s; before %d the square had not settled\n", missed,
                    unsettled);
    return 0;
}
