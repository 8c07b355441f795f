// Paint times of the real outbound sessions grid (run under a display, e.g.
// xvfb-run, at 1920 x 1200): synthetic transactions of the shared builder
// arrive at 50,000 a second in batches every 150 ms, as the main window's
// flush hands them over (add, then populate), until 1,000,000 rows are held;
// after each batch the last rows are scrolled into view and one paint pass of
// the whole window is timed. Printed, once with grouping off and once with it
// on: at 1,000 and at 1,000,000 rows a full paint, a wheel notch, PageDown,
// a jump to the end and Shift+Up at the end, each beside its budget; and the streaming paint
// pass's median, 95th percentile and maximum. `--rows N` stops the stream at
// N rows (at least one batch): the steps at a small count, as for a profile.
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "paint_timing.h"
#include "synthetic_transactions.h"

using namespace velmora::ui;
using bench::Ms;
using bench::PaintPass;
using bench::Stats;
using bench::Summarize;
using velmora::session::HttpTransaction;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    constexpr int kRowsPerSecond = 50000;
    constexpr int kPeriodMs = 150;
    constexpr size_t kBatch = kRowsPerSecond * kPeriodMs / 1000;
    constexpr size_t kFirstRows = 1000;
    size_t totalRows = 1000000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rows") totalRows = std::max(kFirstRows + kBatch, std::stoul(argv[i + 1]));
    }
    const size_t batchCount = (totalRows - kFirstRows) / kBatch;
    const auto records = velmora::sim::MakeSyntheticTransactions(totalRows);
    std::vector<HttpTransaction*> pointers = velmora::sim::TransactionPointers(records);
    for (HttpTransaction* t : pointers) t->IsClient = 1;  // every one a row of the outbound grid
    // A fifth of them on HTTP/2 connections, ten to a connection.
    for (size_t i = 0; i < pointers.size(); i += 5) {
        pointers[i]->ConnectionId = static_cast<uint32_t>(1 + i / 50);
        pointers[i]->ProtocolVersion = velmora::session::kProtocolHttp2;
    }
    velmora::session::CaptureTotals totals;
    totals.EarliestStart = 1000000;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1920, 1200));
    frame->Show();
    for (bool grouping : {false, true}) {
        CGridStream grid;
        grid.CreateGridWindow(frame, nullptr, 1001);
        grid.GetWindow()->SetSize(frame->GetClientSize());
        grid.SetConnectionTreeMode(grouping);
        CGrid* report = grid.GetReport();
        wxBitmap bitmap(report->GetClientSize());
        std::printf("outbound grid, grouping %s, %dx%d (step medians of %d):\n", grouping ? "on" : "off",
                    report->GetClientSize().x, report->GetClientSize().y, bench::kStepRepeats);
        const std::vector<HttpTransaction*> first(pointers.begin(), pointers.begin() + kFirstRows);
        grid.AddTransactions(&first, nullptr, totals);
        grid.Populate();
        bench::RunScrollSteps(report, bitmap, grid.GetRowCount());
        std::vector<double> paints;
        std::vector<double> batches;
        for (size_t b = 0; b <= batchCount; ++b) {
            const auto from = pointers.begin() + kFirstRows + b * kBatch;
            const std::vector<HttpTransaction*> batch(from, b < batchCount ? from + kBatch : pointers.end());
            if (batch.empty()) break;
            const auto start = Clock::now();
            grid.AddTransactions(&batch, nullptr, totals);
            grid.Populate();
            report->ScrollToRow(grid.GetRowCount());
            paints.push_back(PaintPass(report, bitmap));
            batches.push_back(Ms(Clock::now() - start));
        }
        bench::RunScrollSteps(report, bitmap, grid.GetRowCount());
        const Stats p = Summarize(paints);
        const Stats w = Summarize(batches);
        std::printf("  streaming %d rows/s in batches of %zu every %d ms (%zu rows at the end):\n", kRowsPerSecond,
                    kBatch, kPeriodMs, static_cast<size_t>(grid.GetRowCount()));
        std::printf("    paint pass: median %.3f ms, p95 %.3f ms, max %.3f ms (target < 16 ms)\n", p.median, p.p95,
                    p.max);
        std::printf("    whole batch (add, populate, paint): median %.3f ms, p95 %.3f ms, max %.3f ms\n", w.median,
                    w.p95, w.max);
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
