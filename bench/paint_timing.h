#pragma once
// Timing of the report view's paint passes for the gui_* benchmarks: one
// timed pass into a bitmap, and the median, 95th percentile and maximum of a
// series of times.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

}  // namespace bench
