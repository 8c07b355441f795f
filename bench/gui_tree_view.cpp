// The XML and JSON tree tabs on the largest bodies they take (run under a
// display, e.g. xvfb-run): the JSON tab of a 64 MiB body (the too-large row)
// and of a 2 MiB body of about 100,000 nodes, and the XML tab of a 2 MiB body
// of 100,000 elements, each from LoadJson/LoadXml to the end of the first
// paint pass; then, over the 100,000-node JSON tree, a two-word filter, Expand
// All and Collapse All, each with its paint pass. Prints the fastest of
// `runs` times and the resident memory per row.
//
//   bench_gui_tree_view [runs = 5]
#include <malloc.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "process_figures.h"
#include "tree_documents.h"
#include "views/xml_json_viewer.h"

using namespace velmora::ui;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kMiB = 1024 * 1024;

void Paint(CGrid* grid) {
    const wxSize size = grid->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    grid->PaintTo(dc, wxRect(size));
}

double FastestMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

void Fill(velmora::session::MessagePart& part, const std::string& body) {
    part.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree view bench", wxDefaultPosition, wxSize(1200, 900));
    auto* viewer = new CXmlJsonViewer();
    viewer->Create(frame, 1009);
    viewer->ApplyTheme();
    viewer->SetSize(frame->GetClientSize());
    frame->Show();
    CGrid* grid = viewer->GetGrid();

    const std::string jsonHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
    const std::string xmlHead = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n\r\n";
    size_t nodes = 0;
    velmora::session::MessagePart huge, json, xml;
    Fill(huge, bench::MakeJson(64 * kMiB, 3, nodes));
    Fill(json, bench::MakeJson(2 * kMiB, 1, nodes));
    Fill(xml, bench::MakeXml(100000));
    const auto clear = [viewer] { viewer->Clear(); };

    const double tooLarge = FastestMs(runs, clear, [&] {
        viewer->LoadJson(jsonHead, huge, false);
        Paint(grid);
    });
    std::printf("JSON tab, 64 MiB body (too-large row): %.2f ms (%d row)\n", tooLarge,
                grid->GetModel().GetRowCount());

    const double xmlLoad = FastestMs(runs, clear, [&] {
        viewer->LoadXml(xmlHead, xml, false);
        Paint(grid);
    });
    std::printf("XML tab, 2 MiB body: %.2f ms (%zu rows)\n", xmlLoad, grid->GetModel().GetRecordTotal());

    // Memory: one load into a trimmed heap.
    viewer->Clear();
    malloc_trim(0);
    const long before = bench::StatusKb("VmRSS");
    viewer->LoadJson(jsonHead, json, false);
    Paint(grid);
    const long after = bench::StatusKb("VmRSS");
    const double jsonLoad = FastestMs(runs, clear, [&] {
        viewer->LoadJson(jsonHead, json, false);
        Paint(grid);
    });
    const size_t rows = grid->GetModel().GetRecordTotal();
    std::printf("JSON tab, 2 MiB body: %.2f ms (%zu rows, %zu nodes)\n", jsonLoad, rows, nodes);
    if (rows > 0 && after > before)
        std::printf("memory per row (tree and rows, resident): %.0f bytes\n", (after - before) * 1024.0 / rows);

    CEditWithIcon* box = viewer->GetFilterBox();
    const double filter = FastestMs(runs, [box] { box->SetValue(""); }, [&] {
        box->SetValue("alpha string");
        Paint(grid);
    });
    std::printf("two-word filter: %.2f ms (%d rows shown)\n", filter, grid->GetModel().GetRowCount());
    box->SetValue("");

    const double expand = FastestMs(runs, [viewer] { viewer->CollapseAll(); }, [&] {
        viewer->ExpandAll();
        Paint(grid);
    });
    const double collapse = FastestMs(runs, [viewer] { viewer->ExpandAll(); }, [&] {
        viewer->CollapseAll();
        Paint(grid);
    });
    std::printf("Expand All: %.2f ms, Collapse All: %.2f ms\n", expand, collapse);

    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
