// Paint times of the report view (run under a display, e.g. xvfb-run): one
// pass over a full window of rows at 1,000 and at 1,000,000 records, and rows
// streaming in at 50,000 per second in batches every 150 ms, each batch
// followed by a layout and a paint pass.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/c_grid.h"
#include "paint_timing.h"

using namespace velmora::ui;
using bench::Ms;
using bench::PaintPass;
using bench::Stats;
using bench::Summarize;
using Clock = std::chrono::steady_clock;

namespace {

class BenchSource : public CellSource {
public:
    CellClass GetCellClass(const ReportRecord&, int) const override { return CellClass::Text; }
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        const auto key = reinterpret_cast<intptr_t>(record.GetKey());
        out = item == 0 ? std::to_string(key) : "https://host" + std::to_string(key % 97) + ".example/path/" +
                                                     std::to_string(item);
    }
};

CGrid* MakeGrid(wxFrame* frame, BenchSource* source) {
    auto* grid = new CGrid;
    grid->Create(frame, wxID_ANY, nullptr, wxPoint(0, 0), frame->GetClientSize());
    ReportModel& model = grid->GetModel();
    model.SetCellSource(source);
    const char* captions[] = {"#", "Host", "URL", "Status", "Size", "Type", "Time"};
    for (int i = 0; i < 7; ++i) model.AddColumn(i, captions[i], 140);
    grid->RefreshLayout();
    return grid;
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 900));
    frame->Show();
    BenchSource source;

    std::printf("paint pass, full window of rows (median of 50):\n");
    for (int total : {1000, 1000000}) {
        CGrid* grid = MakeGrid(frame, &source);
        ReportModel& model = grid->GetModel();
        for (intptr_t i = 0; i < total; ++i) model.AddRecord(reinterpret_cast<void*>(i));
        grid->Populate();
        grid->ScrollToRow(total / 2);
        wxBitmap bitmap(grid->GetClientSize());
        std::vector<double> times;
        PaintPass(grid, bitmap);  // warm-up: fonts and glyph caches
        for (int i = 0; i < 50; ++i) times.push_back(PaintPass(grid, bitmap));
        const Stats s = Summarize(times);
        std::printf("  %8d records, %d rows on screen: median %.3f ms, p95 %.3f ms, max %.3f ms\n", total,
                    grid->GetGeometry().GetPageRows(), s.median, s.p95, s.max);
        grid->Destroy();
    }

    constexpr int kRowsPerSecond = 50000;
    constexpr int kPeriodMs = 150;
    constexpr int kBatch = kRowsPerSecond * kPeriodMs / 1000;
    constexpr int kBatches = 60;
    CGrid* grid = MakeGrid(frame, &source);
    grid->Populate();
    wxBitmap bitmap(grid->GetClientSize());
    std::vector<double> paints, batches;
    intptr_t next = 0;
    double busyMs = 0;
    for (int b = 0; b < kBatches; ++b) {
        const auto start = Clock::now();
        grid->BeginUpdate();
        ReportModel& model = grid->GetModel();
        for (int i = 0; i < kBatch; ++i) model.AddRecord(reinterpret_cast<void*>(next++));
        grid->EndUpdate();  // lays out
        grid->ScrollToRow(model.GetRowCount());
        paints.push_back(PaintPass(grid, bitmap));
        const double batchMs = Ms(Clock::now() - start);
        batches.push_back(batchMs);
        busyMs += std::max<double>(batchMs, kPeriodMs);
    }
    const Stats p = Summarize(paints);
    const Stats w = Summarize(batches);
    std::printf("streaming %d rows/s in batches of %d every %d ms (%d batches, %lld rows):\n", kRowsPerSecond, kBatch,
                kPeriodMs, kBatches, static_cast<long long>(next));
    std::printf("  paint pass: median %.3f ms, p95 %.3f ms, max %.3f ms\n", p.median, p.p95, p.max);
    std::printf("  whole batch (add, layout, paint): median %.3f ms, p95 %.3f ms, max %.3f ms\n", w.median, w.p95,
                w.max);
    std::printf("  rows per second kept up: %.0f\n", static_cast<double>(next) / (busyMs / 1000.0));

    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
