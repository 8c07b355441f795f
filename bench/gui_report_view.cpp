// Paint times of the report view (run under a display, e.g. xvfb-run, at
// 1920 x 1200): a full paint, a wheel notch, PageDown, a jump to the end and
// Shift+Up at the end at 1,000 and at 1,000,000 records, each beside its budget; and rows
// streaming in at 50,000 per second in batches every 150 ms, each batch
// followed by a layout and a paint pass. With --uncached every cell's text is
// measured, cut and drawn through the toolkit's own calls (for comparison).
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

// Each caption is built from the record's key, read as an integer, so the same record always shows
// the same text while lengths vary by row: the URL carries key % 40 trailing 'x's. For key 1234
// the host is "host70.example", the status "200" (1234 % 9 is 1) and the size "772046" (1234 *
// 7919 % 1000000).
class BenchSource : public CellSource {
public:
    CellClass GetCellClass(const ReportRecord&, int) const override { return CellClass::Text; }
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        const auto key = reinterpret_cast<intptr_t>(record.GetKey());
        switch (item) {
            case 0: out = std::to_string(key); break;
            case 1: out = "host" + std::to_string(key % 97) + ".example"; break;
            case 2: out = "https://host" + std::to_string(key % 97) + ".example/api/v1/items/" + std::to_string(key) +
                          "?page=" + std::to_string(key % 13) + "&sort=name&filter=" + std::string(key % 40, 'x');
                    break;
            case 3: out = key % 9 ? "200" : "404"; break;
            case 4: out = std::to_string(key * 7919 % 1000000); break;
            case 5: out = key % 3 ? "application/json; charset=utf-8" : "text/html"; break;
            default: out = std::to_string(key % 1000) + " ms"; break;
        }
    }
};

// Set by main before any grid is made; MakeGrid reads it to choose between the text cache and the
// toolkit's own calls.
bool g_uncached = false;

// Each call makes a fresh grid filling the frame's client area, with seven columns 1620 pixels
// wide in all; the caller adds records and calls Populate.
CGrid* MakeGrid(wxFrame* frame, BenchSource* source) {
    auto* grid = new CGrid;
    grid->Create(frame, wxID_ANY, nullptr, wxPoint(0, 0), frame->GetClientSize());
    grid->GetPaintManager().SetTextCacheUsed(!g_uncached);
    ReportModel& model = grid->GetModel();
    model.SetCellSource(source);
    const char* captions[] = {"#", "Host", "URL", "Status", "Size", "Type", "Time"};
    const int widths[] = {90, 200, 820, 70, 110, 230, 100};
    for (int i = 0; i < 7; ++i) {
        ReportColumn* column = model.AddColumn(i, captions[i], widths[i]);
        if (i == 0 || i == 4 || i == 6) column->SetAlignment(CellAlignment::Right);
    }
    // Columns added after creation take effect only once the layout is refreshed here.
    grid->RefreshLayout();
    return grid;
}

}  // namespace

int main(int argc, char** argv) {
    // --uncached is recognized only as the first argument and is dropped from argc and argv before
    // wxEntryStart sees them.
    g_uncached = argc > 1 && std::string(argv[1]) == "--uncached";
    if (g_uncached) --argc, ++argv;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1920, 1200));
    frame->Show();
    BenchSource source;

    std::printf("steps of a full window of rows, %dx%d (medians of %d):\n", frame->GetClientSize().x,
                frame->GetClientSize().y, bench::kStepRepeats);
    // A new grid per size, destroyed afterwards, so the 1,000,000-record run carries no state from
    // the 1,000-record one; keys run from 0 to total - 1.
    for (int total : {1000, 1000000}) {
        CGrid* grid = MakeGrid(frame, &source);
        ReportModel& model = grid->GetModel();
        for (intptr_t i = 0; i < total; ++i) model.AddRecord(reinterpret_cast<void*>(i));
        grid->Populate();
        // Paint passes draw into this bitmap of the grid's size.
        wxBitmap bitmap(grid->GetClientSize());
        bench::RunScrollSteps(grid, bitmap, total);
        grid->Destroy();
    }

    constexpr int kRowsPerSecond = 50000;
    constexpr int kPeriodMs = 150;
    // 50,000 * 150 / 1000 = 7,500 rows a batch; 60 batches add 450,000 rows.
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
        // Between BeginUpdate and EndUpdate the 7,500 additions cost one layout, not one per row.
        grid->BeginUpdate();
        ReportModel& model = grid->GetModel();
        for (int i = 0; i < kBatch; ++i) model.AddRecord(reinterpret_cast<void*>(next++));
        grid->EndUpdate();  // lays out
        // Scrolling to the row count keeps the view at the newest rows, as a view following a live
        // stream would be.
        grid->ScrollToRow(model.GetRowCount());
        paints.push_back(PaintPass(grid, bitmap));
        const double batchMs = Ms(Clock::now() - start);
        batches.push_back(batchMs);
        // A batch faster than its 150 ms period still uses the whole period, and a slower one its
        // own time, so the rate printed below tops out at 50,000 (450,000 rows over 9 s) and falls
        // only when batches overrun.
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

    // Destroy is deferred; handling pending events lets it finish before wxEntryCleanup.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
