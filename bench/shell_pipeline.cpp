// The main window's pipeline without the window: the engine stand-in's
// generator writes through the five channels, the engine reader queues the
// messages and dispatches them in drain passes (queued mode, 10 ms re-arm) on
// an event-loop window standing for the UI thread, into the store of captured
// transactions, whose refresh scheduler flushes the rows into the outbound and
// inbound sessions-grid cores (DirectionSessionsGrid; the outbound grid is the
// shown one and is populated on refresh, the inbound one sits on the hidden
// tab). The scheduler's one-shot timers and the grids' delayed redraws run on
// the same thread. Pane refresh fetches the active grid's selection, chart
// refresh every row of it (as with one chart pane shown); the status bar reads
// the count.
//
// Printed per size mix:
// - messages and transactions a second end to end (generator start to the
//   last transaction being a row), beside the design bound: a drain pass takes
//   at most 256 messages every 10 ms (25,600 messages a second) and the
//   transactions a second that bound allows at the run's messages per
//   transaction; target: within 10% of the bound, every generated transaction
//   stored and a row once;
// - the UI thread's passes (a drain pass or a timer handler): how many, p50,
//   p99 and the longest, in all and per kind, elapsed and as the thread's
//   processor time (the figure to read on a busy machine); target: p99 under 16 ms, each
//   row flush bounded by its 8 ms budget plus the grid's populate;
// - the share of the elapsed time the UI thread was busy, and how many row
//   flushes ran out of their budget (the rest came in the next pass).
//
// Usage: bench_shell_pipeline [small transactions, default 20000] [mixed transactions, default 2000]
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine_host.h"
#include "engine_log.h"
#include "grid/core/direction_sessions_grid.h"
#include "link/http_reader.h"
#include "link/ipc_client.h"
#include "platform/event_loop.h"
#include "platform/profile.h"
#include "shell/core/refresh_scheduler.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "process_figures.h"
#include "quiet_notices.h"
#include "traffic_source.h"

using namespace velmora::link;
using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::sim;
using namespace velmora::ui;

using Clock = std::chrono::steady_clock;

namespace {

// The kinds of UI-thread pass, as printed.
enum class PassKind { Drain, FlushRows, RefreshPanes, RefreshCharts, StatusBar, GridRedraw, BodyFollow, Other };
constexpr std::array<const char*, 8> kPassNames = {"drain pass",     "row flush (2)", "panes (1)",       "charts (3)",
                                                   "status bar (4)", "grid redraw",   "body follow (7)", "other"};

// Durations of the UI thread's passes, in microseconds, elapsed and as the
// thread's processor time (on a busy machine a pass also waits for a core).
// Loop thread only.
struct PassLog {
    std::array<std::vector<double>, kPassNames.size()> byKind;
    std::array<std::vector<double>, kPassNames.size()> cpuByKind;
    double busySeconds = 0;
    size_t flushesOutOfBudget = 0;  // row flushes that left rows queued for the next

    template <class Fn>
    auto Time(PassKind kind, Fn&& fn) {
        const double cpuStart = bench::ThreadSeconds();
        const auto start = Clock::now();
        auto result = fn();
        const std::chrono::duration<double> spent = Clock::now() - start;
        byKind[static_cast<size_t>(kind)].push_back(spent.count() * 1e6);
        cpuByKind[static_cast<size_t>(kind)].push_back((bench::ThreadSeconds() - cpuStart) * 1e6);
        busySeconds += spent.count();
        return result;
    }
};

PassKind KindOfTimer(MainFrameTimer id) {
    switch (id) {
        case MainFrameTimer::FlushTransactions: return PassKind::FlushRows;
        case MainFrameTimer::RefreshPanes: return PassKind::RefreshPanes;
        case MainFrameTimer::RefreshCharts: return PassKind::RefreshCharts;
        case MainFrameTimer::StatusBar: return PassKind::StatusBar;
        case MainFrameTimer::RestoreSelection: return PassKind::BodyFollow;
        default: return PassKind::Other;
    }
}

// The reader's slots, all to the store (as the main window forwards them).
class StoreSink : public HttpReaderEvents {
public:
    explicit StoreSink(TransactionStore& store) : store_(store) {}
    void OnTransactionFiltered(uint32_t value, uint32_t ruleId) override { store_.OnTransactionFiltered(value, ruleId); }
    void OnTransactionModified(uint32_t id) override { store_.OnTransactionModified(id); }
    void OnAutoResponderRuleHit(uint32_t ruleId) override { store_.OnAutoResponderRuleHit(ruleId); }
    void OnModifierRuleHit(uint32_t ruleId) override { store_.OnModifierRuleHit(ruleId); }
    void OnDriverActive(uint32_t active) override { store_.OnDriverActive(active); }
    void OnConnectionInfo(const ConnectionInfoRecord& r) override { store_.OnConnectionInfo(r); }
    void OnRequestHeaders(const RequestHeadersRecord& r) override { store_.OnRequestHeaders(r); }
    bool OnRequestContent(const BodyChunkRecord& c) override { return store_.OnRequestContent(c); }
    bool OnRequestContentOwned(BodyChunkRecord c) override { return store_.OnRequestContentOwned(std::move(c)); }
    void OnResponseHeaders(const ResponseHeadersRecord& r) override { store_.OnResponseHeaders(r); }
    bool OnResponseContent(const BodyChunkRecord& c) override { return store_.OnResponseContent(c); }
    bool OnResponseContentOwned(BodyChunkRecord c) override { return store_.OnResponseContentOwned(std::move(c)); }
    void OnGrpcMessage(const GrpcMessageChunkRecord& r) override { store_.OnGrpcMessage(r); }
    void OnWebSocketFrame(const WebSocketFrameChunkRecord& r) override { store_.OnWebSocketFrame(r); }
    void OnSseEventChunk(const SseEventChunkRecord& r) override { store_.OnSseEventChunk(r); }
    void OnSseSummary(const SseSummaryRecord& r) override { store_.OnSseSummary(r); }
    void OnSseFinalResponseState(const SseFinalStateRecord& r) override { store_.OnSseFinalResponseState(r); }

private:
    TransactionStore& store_;
};

// Timer ids of the grids' delayed redraws on the timer window, beside the
// scheduler's.
constexpr uintptr_t kGridRedrawTimerBase = 100;

// A sessions-grid core as the scheduler drives it; `shown` stands for the
// grid on the visible tab (RefreshIfVisible populates only that one).
class CoreGridOps : public ISessionGridOps {
public:
    CoreGridOps(bool outbound, bool shown, const CaptureTotals& totals)
        : grid_(outbound ? 1001 : 1002, outbound), shown_(shown), totals_(totals) {
        grid_.CreateAllColumns();
    }
    void SetRedrawTimer(MessageWindow* window, uintptr_t id) { window_ = window, redrawId_ = id; }
    DirectionSessionsGrid& Core() { return grid_; }
    const DirectionSessionsGrid& Core() const { return grid_; }

    void AddTransaction(HttpTransaction* t) override { grid_.AddTransaction(t, &totals_); }
    void UpdateTransaction(HttpTransaction* t, int32_t delta) override { grid_.UpdateTransaction(t, delta); }
    void ApplyHighlighting(HttpTransaction* t) override { grid_.ApplyHighlighting(t); }
    void RefreshIfVisible() override {
        if (shown_) grid_.Model().Populate();
    }
    void ScheduleRefresh(int milliseconds) override {
        if (redrawArmed_) return;
        redrawArmed_ = window_->SetTimer(redrawId_, static_cast<uint32_t>(std::max(milliseconds, 1)));
    }
    void CancelScheduledRefresh() override {
        window_->KillTimer(redrawId_);
        redrawArmed_ = false;
    }
    void OnRedrawTimer() {
        CancelScheduledRefresh();
        RefreshIfVisible();
    }
    int GetRowCount() const override { return grid_.Model().GetRowCount(); }
    void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override {
        out.clear();
        for (const ReportRecord* record : grid_.Model().GetSelectedRecords())
            if (const GridRowEntry* entry = grid_.GetRowEntry(record)) out.push_back(*entry);
    }
    void SelectFirstRow() override {
        ReportModel& model = grid_.Model();
        if (model.GetRowCount() == 0) return;
        ReportRecord* first = model.GetRowRecord(0);
        model.SelectRows({first});
        model.SetFocusedRecord(first);
    }
    // Every row in display order (what a shown chart pane is given).
    size_t FetchAllRows(std::vector<GridRowEntry>& out) const {
        out.clear();
        const ReportModel& model = grid_.Model();
        for (int i = 0; i < model.GetRowCount(); ++i)
            if (const GridRowEntry* entry = grid_.GetRowEntry(model.GetRowRecord(i))) out.push_back(*entry);
        return out.size();
    }

private:
    DirectionSessionsGrid grid_;
    bool shown_;
    const CaptureTotals& totals_;
    MessageWindow* window_ = nullptr;
    uintptr_t redrawId_ = 0;
    bool redrawArmed_ = false;
};

// The UI thread's side: the timer window, both grids, the scheduler, the
// store and the work the timers start. Made, used and destroyed on the loop
// thread.
class UiSide : private ITimerHost, private IGridSet, private IRefreshWork, private IDrainPause {
public:
    UiSide(EventLoopThread& loop, PassLog& passes)
        : passes_(passes),
          timers_(loop.CreateMessageWindow(
              [this](uint32_t message, uintptr_t id, intptr_t) { return OnTimerMessage(message, id); })),
          outbound_(true, true, store_.Totals()),
          inbound_(false, false, store_.Totals()) {
        outbound_.SetRedrawTimer(timers_.get(), kGridRedrawTimerBase);
        inbound_.SetRedrawTimer(timers_.get(), kGridRedrawTimerBase + 1);
        store_.SetCaptureStopped(false);
    }
    ~UiSide() {
        scheduler_.StopAllTimers();
        timers_->Close();
    }

    TransactionStore& Store() { return store_; }
    RefreshScheduler& Scheduler() { return scheduler_; }
    void SetReader(HttpReader* reader) { reader_ = reader; }
    size_t RowCount() const {
        return outbound_.Core().GetMappedRowCount() + inbound_.Core().GetMappedRowCount();
    }
    size_t ChartRowsFetched() const { return chartRows_; }

private:
    intptr_t OnTimerMessage(uint32_t message, uintptr_t id) {
        if (message != kTimerMessage) return 0;
        if (id >= kGridRedrawTimerBase) {
            CoreGridOps& grid = id == kGridRedrawTimerBase ? outbound_ : inbound_;
            return passes_.Time(PassKind::GridRedraw, [&] { return grid.OnRedrawTimer(), 0; });
        }
        const auto timer = static_cast<MainFrameTimer>(id);
        timers_->KillTimer(id);  // the window's timers are one-shot
        passes_.Time(KindOfTimer(timer), [&] { return scheduler_.OnTimer(timer), 0; });
        if (timer == MainFrameTimer::FlushTransactions && scheduler_.QueuedNewCount() != 0)
            ++passes_.flushesOutOfBudget;
        return 0;
    }

    // ITimerHost.
    void SetTimer(MainFrameTimer id, int milliseconds) override {
        timers_->SetTimer(static_cast<uintptr_t>(id), static_cast<uint32_t>(milliseconds));
    }
    void KillTimer(MainFrameTimer id) override { timers_->KillTimer(static_cast<uintptr_t>(id)); }
    // IGridSet: the outbound tab is the active one.
    ISessionGridOps* Grid(SessionGrid which) override {
        return which == SessionGrid::Outbound ? static_cast<ISessionGridOps*>(&outbound_) : &inbound_;
    }
    std::optional<SessionGrid> ActiveGrid() const override { return SessionGrid::Outbound; }
    bool IsTabStripVisible() const override { return tabStrip_; }
    void SetTabStripVisible(bool visible) override { tabStrip_ = visible; }
    // IRefreshWork.
    void RefreshViewPanes() override {
        std::vector<GridRowEntry> rows;
        outbound_.GetSelectedTransactions(rows);
        if (rows.size() == 1) scheduler_.LastShown().TakeSingleRow(rows.front());
    }
    void RefreshChartPanes() override {
        std::vector<GridRowEntry> rows;
        chartRows_ += outbound_.FetchAllRows(rows);
    }
    void UpdateStatusBar() override { statusText_ = std::to_string(store_.Count()) + " requests"; }
    void HandOverHitCounts(HitCountList) override {}
    IStructureGrid* VisibleStructureGrid() override { return nullptr; }
    void RelayoutAndRedraw() override { scheduler_.RunDeferredWork(); }
    void ShowFirstRunDialog() override {}
    bool HasMessageBars() const override { return true; }
    bool CreateMessageBars() override { return true; }
    void SetCaptureStopped(bool stopped) override { store_.SetCaptureStopped(stopped); }
    void RelayoutForStart() override {}
    void StartDailyUpdateCheck() override {}
    // IDrainPause.
    void PauseDrain() override { reader_->PauseDrain(); }
    void ResumeDrain() override { reader_->ResumeDrain(); }

    PassLog& passes_;
    std::unique_ptr<MessageWindow> timers_;
    Profile profile_;  // not opened: usage notes stay in memory
    UsageOnceFlags usageFlags_;
    UsageCounters usage_{profile_, [] { return false; }, usageFlags_};
    bench::QuietNotices notices_;
    RefreshScheduler scheduler_{*this, *this, *this, this};
    TransactionStore store_{scheduler_, notices_, usage_, profile_};
    CoreGridOps outbound_;
    CoreGridOps inbound_;
    HttpReader* reader_ = nullptr;
    bool tabStrip_ = false;
    std::string statusText_;
    size_t chartRows_ = 0;
};

struct RunFigures {
    uint64_t transactions = 0;
    uint64_t messages = 0;
    size_t stored = 0;
    size_t rows = 0;
    double seconds = 0;
    PassLog passes;
};

bool Run(SizeMix sizes, uint64_t count, RunFigures& figures) {
    EngineLog log(static_cast<std::FILE*>(nullptr));
    EngineHost host(log, EngineHostOptions{});
    std::string error;
    if (!host.Start(error)) {
        std::fprintf(stderr, "bench_shell_pipeline: %s\n", error.c_str());
        return false;
    }
    IPCControllerClient client;
    EventLoopThread loop;
    std::unique_ptr<UiSide> ui;
    std::unique_ptr<StoreSink> sink;
    std::unique_ptr<HttpReader> reader;
    auto factory = [&](MessageWindow::Handler handler) {
        return loop.CreateMessageWindow(
            [&, handler = std::move(handler)](uint32_t message, uintptr_t wParam, intptr_t lParam) {
                const bool pass = message == HttpReader::kTransactionMessage ||
                                  (message == kTimerMessage && wParam == HttpReader::kDrainTimerId);
                if (!pass) return handler(message, wParam, lParam);
                return figures.passes.Time(PassKind::Drain, [&] { return handler(message, wParam, lParam); });
            });
    };
    bool started = false;
    loop.Invoke([&] {
        ui = std::make_unique<UiSide>(loop, figures.passes);
        sink = std::make_unique<StoreSink>(ui->Store());
        reader = std::make_unique<HttpReader>(factory, client);
        ui->SetReader(reader.get());
        started = reader->Start(sink.get(), HttpReader::kQueuedMode);
    });
    if (!started) {
        std::fprintf(stderr, "bench_shell_pipeline: the engine reader did not start\n");
        return false;
    }
    while (!host.IsProgramAttached()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    GeneratorSettings settings;
    settings.Seed = 29;
    settings.Count = count;
    settings.Rate = 0;
    settings.Sizes = sizes;
    settings.NotifyPercent = 0;  // no filtered transactions: every one is stored
    const auto start = Clock::now();
    host.RunSource(std::make_unique<GeneratorSource>(settings));
    // Until every transaction is a row and nothing is queued, looking on the loop thread.
    const auto giveUp = start + std::chrono::minutes(10);
    bool done = false;
    auto end = start;
    while (!done && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        loop.Invoke([&] {
            done = ui->RowCount() >= count && reader->QueuedMessageCount() == 0 &&
                   ui->Scheduler().QueuedNewCount() == 0;
            figures.stored = ui->Store().Count();
            figures.rows = ui->RowCount();
        });
        end = Clock::now();
    }
    figures.transactions = count;
    figures.messages = host.QueuedMessages(EngineChannel::Transaction);
    figures.seconds = std::chrono::duration<double>(end - start).count();
    loop.Invoke([&] {
        reader->Stop();
        client.Stop();
        reader->DestroyWindow();
        ui.reset();
    });
    host.Stop();
    if (!done)
        std::fprintf(stderr, "bench_shell_pipeline: gave up with %zu stored and %zu rows of %llu\n", figures.stored,
                     figures.rows, static_cast<unsigned long long>(count));
    return done;
}

void Print(const char* name, const RunFigures& f) {
    const double bound = HttpReader::kPassMaxMessages * 1000.0 / HttpReader::kRearmIntervalMs;
    const double messagesPerTransaction = static_cast<double>(f.messages) / static_cast<double>(f.transactions);
    const double messageRate = static_cast<double>(f.messages) / f.seconds;
    std::printf("%s: %llu transactions, %llu messages (%.2f a transaction) in %.2f s; %zu stored, %zu rows\n", name,
                static_cast<unsigned long long>(f.transactions), static_cast<unsigned long long>(f.messages),
                messagesPerTransaction, f.seconds, f.stored, f.rows);
    std::printf("  end to end: %9.0f messages/s (bound %.0f: %5.1f%%), %9.0f transactions/s (bound %.0f)\n",
                messageRate, bound, 100.0 * messageRate / bound, static_cast<double>(f.transactions) / f.seconds,
                bound / messagesPerTransaction);
    std::printf("  UI thread busy %.1f%% of the time; %zu row flushes ran out of their budget\n",
                100.0 * f.passes.busySeconds / f.seconds, f.passes.flushesOutOfBudget);
    std::printf("  %-16s %8s %10s %10s %10s %10s %12s %12s\n", "pass", "count", "p50 ms", "p99 ms", "max ms", "total s",
                "cpu p99 ms", "cpu max ms");
    std::vector<double> all;
    std::vector<double> allCpu;
    const auto row = [](const char* label, const std::vector<double>& us, const std::vector<double>& cpu) {
        double total = 0;
        for (double v : us) total += v;
        const auto longest = [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()) / 1000;
        };
        std::printf("  %-16s %8zu %10.2f %10.2f %10.2f %10.2f %12.2f %12.2f\n", label, us.size(),
                    bench::Percentile(us, 0.5) / 1000, bench::Percentile(us, 0.99) / 1000, longest(us), total / 1e6,
                    bench::Percentile(cpu, 0.99) / 1000, longest(cpu));
    };
    for (size_t k = 0; k < kPassNames.size(); ++k) {
        const std::vector<double>& us = f.passes.byKind[k];
        if (us.empty()) continue;
        row(kPassNames[k], us, f.passes.cpuByKind[k]);
        all.insert(all.end(), us.begin(), us.end());
        allCpu.insert(allCpu.end(), f.passes.cpuByKind[k].begin(), f.passes.cpuByKind[k].end());
    }
    row("all", all, allCpu);
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t smallCount = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000;
    const uint64_t mixedCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2000;
    const std::string folder =
        std::filesystem::temp_directory_path() / ("velmora-bench-pipeline-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("VELMORA_IPC_NAMESPACE", ("benchpipe" + std::to_string(getpid()) + "_").c_str(), 1);
    setenv("VELMORA_DATA_DIR", folder.c_str(), 1);
    std::printf("generator -> channels -> engine reader (queued, drain passes on the UI thread) -> store ->\n"
                "refresh scheduler -> sessions-grid cores (DirectionSessionsGrid, outbound shown)\n");
    int status = 0;
    const std::pair<SizeMix, uint64_t> runs[] = {{SizeMix::Small, smallCount}, {SizeMix::Mixed, mixedCount}};
    for (const auto& [sizes, count] : runs) {
        if (count == 0) continue;
        RunFigures figures;
        const bool ok = Run(sizes, count, figures);
        Print(sizes == SizeMix::Small ? "small" : "mixed", figures);
        if (!ok) status = 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
