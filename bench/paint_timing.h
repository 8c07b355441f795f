#pragma once
// Timing of the report view's paint passes for the gui_* benchmarks: one
// timed pass into a bitmap, the median, 95th percentile and maximum of a
// series of times, and the steps of scrolling (a paint, a wheel notch,
// PageDown, a jump) each timed in the UI thread's CPU time with its budget,
// the machine's load average printed before them.
#include <time.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/event.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "budget_steps.h"
#include "grid/c_grid.h"

namespace bench {

using PaintClock = std::chrono::steady_clock;

inline double Ms(PaintClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
    double median, p95, max;
};

inline Stats Summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))]; };
    return {at(0.5), at(0.95), values.back()};
}

// One paint pass of the whole grid into `bitmap`, in milliseconds.
inline double PaintPass(velmora::ui::CGrid* grid, wxBitmap& bitmap) {
    wxMemoryDC dc(bitmap);
    const auto start = PaintClock::now();
    grid->PaintTo(dc, wxRect(wxPoint(0, 0), bitmap.GetSize()));
    return Ms(PaintClock::now() - start);
}

// CPU time of the calling thread, in milliseconds.
inline double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The budgets of a frame: a full paint, and a scroll step with its paint.
constexpr double kPaintBudgetMs = 6;
constexpr double kScrollStepBudgetMs = 8;
constexpr int kStepRepeats = 25;

// Runs `step` kStepRepeats times (after `prepare`, which is not timed) and
// prints the median of the thread's CPU time and of the wall time beside
// the budget, "pass" or "short" by the CPU time.
inline void PrintStep(const char* name, int rows, double budgetMs, const std::function<void()>& prepare,
                      const std::function<void()>& step) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < kStepRepeats; ++i) {
        prepare();
        const double cpuStart = ThreadCpuMs();
        const auto start = PaintClock::now();
        step();
        cpu.push_back(ThreadCpuMs() - cpuStart);
        wall.push_back(Ms(PaintClock::now() - start));
    }
    const double median = Summarize(cpu).median;
    std::printf("  %-34s %9d rows: median %7.3f ms CPU (%7.3f ms wall), budget %4.1f ms: %s\n", name, rows, median,
                Summarize(wall).median, budgetMs, median <= budgetMs ? "pass" : "short");
}

// The steps of a grid of `rows` rows (shown from its middle), each with a
// paint pass of the whole grid into `bitmap`: a full paint; a wheel notch
// down; PageDown; a jump to the end from the top, with the paint manager
// keeping only the top page's texts (the end's rows drawn for the first time,
// as after a jump in a window that has shown its first page: texts the rows
// share, such as methods, statuses and hosts, are kept); Shift+Up that
// grows a selection of three rows at the end.
inline void RunScrollSteps(velmora::ui::CGrid* grid, wxBitmap& bitmap, int rows) {
    const auto paint = [&] {
        wxMemoryDC dc(bitmap);
        grid->PaintTo(dc, wxRect(wxPoint(0, 0), bitmap.GetSize()));
    };
    const auto nothing = [] {};
    // The machine's load beside the figures: on a busy machine the thread's
    // processor time grows too (shared caches and cores).
    std::printf("  load average %s\n", LoadAverageText().c_str());
    grid->ScrollToRow(rows / 2);
    paint();  // warm-up: fonts and glyph caches
    PrintStep("full paint", rows, kPaintBudgetMs, nothing, paint);
    grid->ScrollToRow(rows / 4);
    PrintStep("wheel notch (3 rows) and paint", rows, kScrollStepBudgetMs, nothing, [&] {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = -120;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        grid->GetEventHandler()->ProcessEvent(wheel);
        paint();
    });
    grid->HandleKey(WXK_HOME, false, false);
    paint();
    const auto nearTheEnd = [&] {
        if (grid->GetTopRow() + 2 * grid->GetGeometry().GetPageRows() < rows) return;
        grid->HandleKey(WXK_HOME, false, false);
        paint();
    };
    PrintStep("PageDown and paint", rows, kScrollStepBudgetMs, nearTheEnd, [&] {
        grid->HandleKey(WXK_PAGEDOWN, false, false);
        paint();
    });
    PrintStep("jump to the end and paint", rows, kScrollStepBudgetMs,
              [&] {
                  grid->HandleKey(WXK_HOME, false, false);
                  grid->GetPaintManager().ClearTextCache();
                  paint();
              },
              [&] {
                  grid->HandleKey(WXK_END, false, false);
                  paint();
              });
    // A selection of a few rows at the end grown by one: the rows selected
    // before are let go and the range selected again.
    PrintStep("Shift+Up at the end and paint", rows, kScrollStepBudgetMs,
              [&] {
                  grid->HandleKey(WXK_END, false, false);
                  grid->HandleKey(WXK_UP, true, false);
                  grid->HandleKey(WXK_UP, true, false);
                  paint();
              },
              [&] {
                  grid->HandleKey(WXK_UP, true, false);
                  paint();
              });
}

}  // namespace bench
