// The stream-messages pane window on a live stream (bench_stream_pane gives
// the figures of its views without a window):
//   - a WebSocket session receiving 100,000 frames at 10,000 a second, both
//     sides, while the pane shows it: every 10 ms the frames due by then are
//     added and the pane's ShowRecord is called as the selection feed calls
//     it; the pane refreshes on its own 150 ms timer;
//   - then a Server-Sent-Events stream the same way.
// For each timer pass it prints the refresh (the view's update and the new
// rows appended) and the paint of the list, as median, 95th percentile and
// maximum over the first and the last tenth of the run and over all passes,
// with the median of the page faults a refresh took (memory the pane touched
// for the first time: on some virtual machines each costs tens of
// microseconds); whether every pass stayed within the budget; the slowest
// passes with their place in the run, their CPU time and their faults;
// the delay from the last message's ShowRecord to its row painted; and the
// heap bytes per message held by the pane (view and rows) and in all.
//
//   xvfb-run -a bench_gui_stream_pane [messages = 100000] [websocket | sse]
//
// Named, only that stream is run: each run's figures then start from a heap
// that the other run did not leave behind.
//
// Targets: every pass under 16 ms and not growing with the count; the last
// row shown within two timer periods (300 ms).
#include <malloc.h>
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "paint_timing.h"
#include "platform/bulk_memory.h"
#include "platform/profile.h"
#include "session/http_transaction.h"
#include "shell/core/usage_counters.h"
#include "shell/pane_application.h"
#include "views/stream_messages_grid.h"
#include "views/stream_messages_pane.h"

using namespace velmora::ui;
using namespace velmora::session;
using bench::Ms;
using bench::PaintClock;
using bench::Stats;
using bench::Summarize;

namespace {

constexpr int kPerSecond = 10000;
constexpr int kTickMs = 10;

// Bytes in use, blocks the allocator mapped on their own (large arrays) and
// bulk memory mapped beside the heap (long lists' slabs) included.
size_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + velmora::platform::MappedBulkBytes();
}

// Minor page faults of the calling thread so far.
long ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

constexpr double kPassBudgetMs = 16;

struct Pass {
    size_t rows;
    double refresh;
    double paint;
    long faults;       // during the refresh
    long paintFaults;  // during the paint
    double cpu;        // the thread's CPU time in the refresh and paint: below the wall time, it waited
};

// The `count` slowest passes (refresh and paint), slowest first, with their
// place in the run: whether the worst ones come early, late or at a size.
void PrintWorstPasses(const std::vector<Pass>& passes, size_t count) {
    std::vector<size_t> order(passes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto total = [&](size_t i) { return passes[i].refresh + passes[i].paint; };
    count = std::min(count, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(),
                      [&](size_t a, size_t b) { return total(a) > total(b); });
    std::printf("  slowest passes:");
    for (size_t k = 0; k < count; ++k) {
        const Pass& p = passes[order[k]];
        const size_t before = order[k] > 0 ? passes[order[k] - 1].rows : 0;
        std::printf("%s #%zu (rows %zu+%zu) %.2f+%.2f ms (CPU %.2f), faults %ld+%ld", k > 0 ? ";" : "", order[k],
                    before, p.rows - before, p.refresh, p.paint, p.cpu, p.faults, p.paintFaults);
    }
    std::printf("\n");
}

void PrintStats(const char* what, const std::vector<Pass>& passes, size_t from, size_t to) {
    std::vector<double> refresh, paint, faults;
    for (size_t i = from; i < to && i < passes.size(); ++i) {
        refresh.push_back(passes[i].refresh);
        paint.push_back(passes[i].paint);
        faults.push_back(static_cast<double>(passes[i].faults));
    }
    if (refresh.empty()) return;
    const Stats r = Summarize(refresh);
    const Stats p = Summarize(paint);
    double worst = 0;
    for (size_t i = 0; i < refresh.size(); ++i) worst = std::max(worst, refresh[i] + paint[i]);
    std::printf("  %-22s %4zu passes, rows %7zu..%7zu: refresh median %6.2f p95 %6.2f max %6.2f ms (faults median "
                "%4.0f) | paint median %6.2f p95 %6.2f max %6.2f ms | budget %.0f ms a pass: median %s, every pass "
                "%s (worst %.2f ms)\n",
                what, refresh.size(), passes[from].rows, passes[std::min(to, passes.size()) - 1].rows, r.median, r.p95,
                r.max, Summarize(faults).median, p.median, p.p95, p.max, kPassBudgetMs,
                r.median + p.median < kPassBudgetMs ? "pass" : "short", worst < kPassBudgetMs ? "pass" : "short", worst);
}

// Runs one live stream through the pane: `add(t, i)` adds message i (from 0).
void RunLive(const char* name, wxFrame* frame, HttpTransaction& t, int total,
             const std::function<void(HttpTransaction&, int)>& add) {
    // A profile never opened: the pane counts nothing and keeps no setting.
    velmora::platform::Profile profile;
    UsageCounters usage(profile, [] { return false; });
    CShellPaneApplication application(profile, usage);
    const size_t heapStart = HeapBytes();
    auto* pane = new CPaneMessagesEvents(application, [&t](uint32_t id) { return id == t.Id ? &t : nullptr; });
    pane->CreatePane(frame, "Messages", 1032);
    frame->GetSizer()->Add(pane, 1, wxEXPAND);
    frame->Layout();
    CStreamMessagesGrid* list = pane->List();
    wxBitmap bitmap(list->GetClientSize());
    // The empty list painted once, as a shown window paints it before a
    // stream starts: the passes then do not count the first touch of the
    // bitmap's own pixels.
    bench::PaintPass(list, bitmap);
    GridRowEntry row{t.Id, &t, &t};

    std::vector<Pass> passes;
    int added = 0;
    PaintClock::time_point lastShown{};
    double lastDelay = -1;
    bool done = false;

    // The pane's refresh timer, timed: this handler is bound after the
    // pane's own and runs instead of it.
    pane->Bind(
        wxEVT_TIMER,
        [&](wxTimerEvent&) {
            const long faults = ThreadFaults();
            const double cpuStart = bench::ThreadCpuMs();
            const auto start = PaintClock::now();
            pane->Logic().OnRefreshTimer();
            const auto refreshed = PaintClock::now();
            const long refreshFaults = ThreadFaults() - faults;
            const double paint = bench::PaintPass(list, bitmap);
            const long paintFaults = ThreadFaults() - faults - refreshFaults;
            passes.push_back({static_cast<size_t>(list->GetModel().GetRowCount()), Ms(refreshed - start), paint,
                              refreshFaults, paintFaults, bench::ThreadCpuMs() - cpuStart});
            if (added == total && list->GetModel().GetRowCount() == total && lastDelay < 0) {
                lastDelay = Ms(PaintClock::now() - lastShown);
                done = true;
            }
        },
        CPaneMessagesEvents::kRefreshTimerId);

    const auto begin = PaintClock::now();
    wxTimer feed;
    feed.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const int due = std::min<int>(total, static_cast<int>(Ms(PaintClock::now() - begin) * kPerSecond / 1000) + 1);
        if (due <= added) return;
        while (added < due) add(t, added++);
        t.Timings.recvEnd = added;
        pane->ShowRecord(&row, true);
        if (added == total) {
            lastShown = PaintClock::now();
            feed.Stop();
        }
    });
    feed.Start(kTickMs);
    while (!done) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    const double seconds = Ms(PaintClock::now() - begin) / 1000;

    const size_t heapFull = HeapBytes();
    pane->ClearStream();
    const size_t heapCleared = HeapBytes();
    std::printf("%s: %d messages in %.1f s (load %s)\n", name, total, seconds, bench::LoadAverageText().c_str());
    const size_t tenth = std::max<size_t>(1, passes.size() / 10);
    PrintStats("first tenth", passes, 0, tenth);
    PrintStats("last tenth", passes, passes.size() - tenth, passes.size());
    PrintStats("all", passes, 0, passes.size());
    PrintWorstPasses(passes, 5);
    std::printf("  last message to its row painted: %.1f ms\n", lastDelay);
    std::printf("  heap bytes per message: %.0f held by the pane (view and rows), %.0f in all\n",
                double(heapFull - heapCleared) / total, double(heapFull - heapStart) / total);
    frame->GetSizer()->Detach(pane);
    pane->DestroyPane();
    wxTheApp->Yield(true);
}

}  // namespace

int main(int argc, char** argv) {
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string only = argc > 2 ? argv[2] : "";
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(700, 900));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->Show();

    if (only != "sse") {
        HttpTransaction ws;
        ws.Id = 1;
        ws.IsWebsocket = 1;
        ws.Response.Header = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";
        ws.Timings.sendStart = 1;
        RunLive("WebSocket", frame, ws, total, [](HttpTransaction& t, int i) {
            const bool sent = i % 3 == 0;
            std::string payload = "{\"seq\":" + std::to_string(i) + ",\"data\":\"" + std::string(20 + i % 200, 'x') + "\"}";
            (sent ? t.Request : t.Response)
                .AppendWebSocketFrame(i + 1, kWebSocketTextOpCode, 1, 0, sent, 0, payload.data(),
                                      static_cast<uint32_t>(payload.size()), 10 + i / 10, 0);
        });
    }
    if (only != "websocket") {
        HttpTransaction sse;
        sse.Id = 2;
        sse.IsSse = 1;
        sse.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n";
        sse.Timings.sendStart = 1;
        RunLive("Server-Sent Events", frame, sse, total, [](HttpTransaction& t, int i) {
            SseEventRecord e;
            e.Number = i + 1;
            e.HasEventType = i % 4 == 0;
            e.EventType = "tick";
            e.Data = "{\"seq\":" + std::to_string(i) + ",\"data\":\"" + std::string(20 + i % 200, 'y') + "\"}";
            e.Timing = 10 + i / 10;
            t.EditSse().SseEvents.push_back(std::move(e));
        });
    }
    frame->Destroy();
    wxTheApp->Yield(true);
    wxEntryCleanup();
    return 0;
}
