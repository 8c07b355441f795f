// Marks for timing the window from outside while it takes traffic. When the
// environment names a file in VELMORA_INPUT_MARKS, lines are appended to it:
//   grid <x> <y> <width> <height>   the screen rectangle of a sessions grid's
//                                   window (or one of its parts), at its first
//                                   paint
//   frame <seconds>                 the event loop has turned after the first
//                                   paint of a grid that follows a wheel notch
//                                   over it (CLOCK_MONOTONIC, with nanoseconds):
//                                   the notch's pixels are with the display
//   shown <rows>                    the rows of both sessions grids, as the
//                                   window closes
// A script that reads the same clock as it sends a notch sees the time from the
// input to its pixels. Without the variable nothing is bound or written.
#include <time.h>
#include <wx/app.h>
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "shell/main_frame.h"

namespace velmora::ui {

namespace {

const char* InputMarksPath() {
    static const char* const path = [] {
        const char* value = std::getenv("VELMORA_INPUT_MARKS");
        return value != nullptr && *value != '\0' ? value : nullptr;
    }();
    return path;
}

void AppendInputMark(const std::string& line) {
    if (FILE* file = std::fopen(InputMarksPath(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(now.tv_sec), now.tv_nsec);
    return text;
}

// The wheel and paint handlers of one grid's windows; each lets the event go on.
void BindGridInputMarks(wxWindow* window, const std::shared_ptr<bool>& wheelPending) {
    window->Bind(wxEVT_MOUSEWHEEL, [wheelPending](wxMouseEvent& event) {
        *wheelPending = true;
        event.Skip();
    });
    auto placed = std::make_shared<bool>(false);
    window->Bind(wxEVT_PAINT, [window, wheelPending, placed](wxPaintEvent& event) {
        event.Skip();
        if (!*placed) {
            *placed = true;
            const wxRect rect = window->GetScreenRect();
            AppendInputMark("grid " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " +
                            std::to_string(rect.width) + " " + std::to_string(rect.height));
        }
        if (!*wheelPending) return;
        *wheelPending = false;
        // After this paint and the rest of its frame.
        wxTheApp->CallAfter([] { AppendInputMark("frame " + MonotonicSeconds()); });
    });
    for (wxWindow* child : window->GetChildren()) BindGridInputMarks(child, wheelPending);
}

}  // namespace

void CMainFrame::BindInputMarks() {
    if (InputMarksPath() == nullptr) return;
    for (CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()}) {
        if (grid != nullptr && grid->GetWindow() != nullptr)
            BindGridInputMarks(grid->GetWindow(), std::make_shared<bool>(false));
    }
}

void CMainFrame::MarkShownRows() {
    if (InputMarksPath() == nullptr) return;
    int rows = 0;
    for (const CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()})
        if (grid != nullptr) rows += grid->GetRowCount();
    AppendInputMark("shown " + std::to_string(rows));
}

}  // namespace velmora::ui
