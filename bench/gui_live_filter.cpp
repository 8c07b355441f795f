// A keystroke in the live filter box of the real outbound sessions grid to
// the repainted grid (run under a display, e.g. xvfb-run, at 1920 x 1200):
// 1,000,000 synthetic transactions of the shared builder are held and
// shown; then the word "json" is typed into the filter box one letter at a
// time, five times over (the box cleared between, untimed). Each keystroke
// is timed from the change of the box's text (its change notice filters the
// rows) to the end of a paint pass of the whole grid. Printed: the median of
// each keystroke beside the budget of 250 ms with "pass" or "short", the
// rows shown, the machine's processors and the load average.
//
// Usage: bench_gui_live_filter [transactions, 1,000,000]
#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "budget_steps.h"
#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "grid/filter_strip.h"
#include "grid/grid_control.h"
#include "paint_timing.h"
#include "platform/process_info.h"
#include "synthetic_transactions.h"
#include "widgets/edit_with_icon.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    std::printf("live filter box benchmark: %zu transactions, %d usable processors, load average %s\n", count,
                velmora::platform::UsableProcessorCount(), bench::LoadAverageText().c_str());
    const auto records = velmora::sim::MakeSyntheticTransactions(count);
    std::vector<HttpTransaction*> pointers = velmora::sim::TransactionPointers(records);
    for (HttpTransaction* t : pointers) t->IsClient = 1;  // every one a row of the outbound grid
    velmora::session::CaptureTotals totals;
    totals.EarliestStart = 1000000;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1920, 1200));
    frame->Show();
    int result = 0;
    {
        CGridStream grid;
        grid.CreateGridWindow(frame, nullptr, 1001);
        grid.GetWindow()->SetSize(frame->GetClientSize());
        grid.AddTransactions(&pointers, nullptr, totals);
        grid.Populate();
        CGrid* report = grid.GetReport();
        CGridQuickFilter* strip = grid.GetFilterStrip();
        CEditWithIcon* edit = strip != nullptr && strip->Bar() != nullptr ? strip->Bar()->SearchEdit() : nullptr;
        if (edit == nullptr) {
            std::fprintf(stderr, "the grid has no filter box\n");
            result = 1;
        } else {
            wxBitmap bitmap(report->GetClientSize());
            bench::PaintPass(report, bitmap);  // warm-up: fonts and glyph caches
            std::printf("outbound grid %dx%d, %d rows shown\n", report->GetClientSize().x, report->GetClientSize().y,
                        grid.GetRowCount());
            const std::string word = "json";
            for (size_t letters = 1; letters <= word.size(); ++letters) {
                const std::string typed = word.substr(0, letters);
                const std::string name = "keystroke to repaint, box \"" + typed + "\"";
                bench::BudgetStep(
                    name.c_str(), 250,
                    [&] {
                        edit->SetValue(wxString::FromUTF8(word.substr(0, letters - 1)));
                        bench::PaintPass(report, bitmap);
                    },
                    [&] {
                        edit->SetValue(wxString::FromUTF8(typed));
                        bench::PaintPass(report, bitmap);
                    },
                    [&] { return std::to_string(grid.GetRowCount()) + " rows shown"; });
            }
        }
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    std::printf("load average at the end %s\n", bench::LoadAverageText().c_str());
    return result;
}
