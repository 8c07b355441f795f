#pragma once
// The capture commands over a real store and refresh scheduler, with
// recording grids and a recording window: one log in call order. The grids
// and the window's panes read every record they hold on every call, so that
// a record freed too early is a use after free that the sanitizer build
// reports; boxes and dialogs are answered by a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/core/capture_control.h"
#include "shell/core/refresh_scheduler.h"
#include "shell/core/transaction_store.h"
#include "widgets/core/modal_seam.h"
// The store's fakes first: the refresh fakes' namespace, velmora::ui::testing,
// would make the store fixture's "testing" ambiguous.
#include "shell_store/store_fixture.h"
#include "shell_refresh/refresh_fixture.h"

namespace capturetest {

using namespace storetest;
using velmora::ui::testing::FakeGridSet;
using velmora::ui::testing::FakeTimerHost;
using velmora::ui::testing::FakeWork;

// Reads every record: a freed one is a use after free.
inline uint64_t Touch(const std::vector<HttpTransaction*>& records) {
    uint64_t sum = 0;
    for (const HttpTransaction* t : records) sum += t->Id + t->Request.Header.size();
    return sum;
}

class RecordingGrid : public ICaptureGrid {
public:
    RecordingGrid(Log& log, std::string name, int isClient) : log_(log), name_(std::move(name)), isClient_(isClient) {}
    // Tests derive their own grids from this one and own them through it.
    virtual ~RecordingGrid() = default;
    std::vector<HttpTransaction*> rows;
    std::vector<uint32_t> selected;
    bool filter = false;
    std::optional<uint32_t> focusAfter;
    int suspended = 0;
    bool throwOnIconCell = false;
    uint64_t touched = 0;

    void SetEmptyText(const std::string& text) override { Note("text " + text); }
    void ClearGrid() override {
        Note("clear");
        rows.clear();
        selected.clear();
    }
    void ClearAllRows() override {
        Note("clear rows");
        rows.clear();
    }
    void AddTransactions(const std::vector<HttpTransaction*>& records, const CaptureTotals&) override {
        Note("add " + std::to_string(records.size()));
        for (HttpTransaction* t : records)
            if (t->IsClient == isClient_) rows.push_back(t);
    }
    void RemoveTransaction(HttpTransaction* t) override {
        Note("remove " + std::to_string(t->Id));
        std::erase(rows, t);
    }
    void SuspendRedraw() override {
        Note("suspend");
        ++suspended;
    }
    void ResumeRedraw() override {
        Note("resume");
        --suspended;
    }
    void CancelScheduledRefresh() override { Note("cancel redraw"); }
    bool HasActiveFilter() const override { return filter; }
    void RepopulateKeepSelection() override { Note("repopulate"); }
    void RepopulateKeepTopRow() override { Note("repopulate top"); }
    void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override {
        out.clear();
        for (uint32_t id : selected)
            for (HttpTransaction* t : rows)
                if (t->Id == id) out.push_back({id, t, t});
    }
    bool GetFocusAfterRemoval(uint32_t& id) const override {
        if (focusAfter) id = *focusAfter;
        return focusAfter.has_value();
    }
    void FocusTransaction(uint32_t id) override { Note("focus " + std::to_string(id)); }
    void UpdateIconCell(HttpTransaction* t) override {
        if (throwOnIconCell) throw std::runtime_error("icon cell");
        Note("icon " + std::to_string(t->Id));
    }
    void ClearHighlightingCache() override { Note("clear patterns"); }
    void ApplyHighlighting(HttpTransaction* t) override { Note("highlight " + std::to_string(t->Id)); }
    void ShowHighlightingTheme() override { Note("theme colours"); }
    // Log lines that begin with `prefix`, without the grid's name.
    size_t Count(const std::string& line) const { return std::count(log_.begin(), log_.end(), name_ + " " + line); }

private:
    void Note(const std::string& what) {
        touched += Touch(rows);
        log_.push_back(name_ + " " + what);
    }
    Log& log_;
    std::string name_;
    int isClient_;
};

// A test importer: feeds its items to the store's slots as the log-folder
// import feeds the window's.
class TestImporter : public ILogFolderImport {
public:
    explicit TestImporter(TransactionStore& store) : store_(store) {}
    std::vector<RequestHeadersRecord> heads;
    int64_t smallest = 0;
    bool throwAfterFirst = false;
    std::vector<bool> replayingSeen;
    std::string folder;

    int64_t SmallestOutboundSendStart(const std::string& f) override {
        folder = f;
        return smallest;
    }
    size_t TransactionCount(const std::string&) override { return heads.size(); }
    void Import(const std::string&, const velmora::formats::ReadProgress& progress) override {
        for (size_t i = 0; i < heads.size(); ++i) {
            replayingSeen.push_back(store_.IsReplaying());
            store_.OnRequestHeaders(heads[i]);
            if (throwAfterFirst) throw std::runtime_error("import");
            if (progress && !progress(i + 1, heads.size())) return;
        }
    }

private:
    TransactionStore& store_;
};

class RecordingWindow : public ICaptureWindow {
public:
    explicit RecordingWindow(Log& log) : outbound(log, "out", 1), inbound(log, "in", 0), log_(log) {}
    RecordingGrid outbound;
    RecordingGrid inbound;
    std::unique_ptr<RecordingGrid> structure;
    bool structureVisible = false;
    std::optional<SessionGrid> active = SessionGrid::Outbound;
    ILogFolderImport* importer = nullptr;
    // The rows the panes hold: on each release they read them, then take
    // the active grid's rows again.
    std::vector<HttpTransaction*> paneRows;
    int waitCursor = 0;

    ICaptureGrid* CaptureGrid(SessionGrid which) override {
        return which == SessionGrid::Outbound ? &outbound : &inbound;
    }
    std::optional<SessionGrid> ActiveGrid() const override { return active; }
    ICaptureGrid* StructureGrid() override { return structure.get(); }
    bool IsStructureVisible() const override { return structureVisible; }
    void SetTabStripVisible(bool visible) override { log_.push_back(visible ? "show tab strip" : "hide tab strip"); }
    void HandOverHitCounts(HitCountList list) override { log_.push_back(std::string("hits to ") + ListName(list)); }
    void ReleasePanes() override {
        log_.push_back("release panes");
        touched += Touch(paneRows);
        paneRows = active == SessionGrid::Inbound ? inbound.rows : outbound.rows;
    }
    void UpdateStatusBar() override { log_.push_back("status bar"); }
    void ShowStatusMessage(const std::string& text) override { log_.push_back("status message: " + text); }
    void RefreshChartPanes() override { log_.push_back("chart panes"); }
    void BeginWaitCursor() override { ++waitCursor; }
    void EndWaitCursor() override { --waitCursor; }
    ModalAnswer RunModal(const ModalRequest& request) override {
        return velmora::ui::RunModal(request, unattended_);
    }
    std::unique_ptr<ProgressDisplay> BeginProgress(const ProgressRequest& request) override {
        return progress.Begin(request);
    }
    ILogFolderImport* LogFolderImporter() override { return importer; }
    uint64_t touched = 0;
    ScriptedProgressPresenter progress;

private:
    Log& log_;
    UnattendedModalPresenter unattended_;
};

class CaptureTest : public ::testing::Test {
protected:
    CaptureTest() {
        profile.Open(Profile::UserProfilePath());
        store.SetCaptureStopped(false);
        notices.log.clear();
    }

    // A record made through the head slot.
    HttpTransaction* Add(uint32_t id, bool isClient, int64_t sendStart, uint32_t rawSize = 0) {
        store.OnRequestHeaders(RequestHead(id, isClient, sendStart, "http://www.example.com/index.html", rawSize));
        return store.Transactions().back().get();
    }
    // Every record of the store in its direction's grid, as a flush leaves them.
    void FillGrids() {
        for (const auto& t : store.Transactions()) (t->IsClient ? window.outbound : window.inbound).rows.push_back(t.get());
    }
    // Whether every pointer is a record of the store.
    bool AllInStore(const std::vector<HttpTransaction*>& records) const {
        return std::all_of(records.begin(), records.end(), [&](const HttpTransaction* t) {
            return std::any_of(store.Transactions().begin(), store.Transactions().end(),
                               [&](const auto& r) { return r.get() == t; });
        });
    }
    size_t Count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    // The position of the first log line equal to `line`; the log's size when none.
    size_t At(const std::string& line) const {
        return static_cast<size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }

    testsupport::TestEnvironment env;
    Profile profile;
    UsageOnceFlags flags;
    UsageCounters usage{profile, [] { return false; }, flags};
    Log refreshLog;
    FakeTimerHost timers{refreshLog};
    FakeGridSet refreshGrids{refreshLog};
    FakeWork work{refreshLog};
    RefreshScheduler scheduler{timers, refreshGrids, work, nullptr};
    FakeNotices notices;
    FakeProbes probes;
    // The memory reading (counted from 1) that finds the limit reached; 0: none.
    int overLimitAtReading = 0;
    // Called as the freed memory is handed back, after the count (on the
    // thread that freed the records when a large batch was freed apart).
    std::function<void()> whileReturning;
    // Each reading of the clock is a second later, so the guard reads the memory each time.
    TransactionStore store{scheduler, notices, usage, profile,
                           StoreProbes{[this] { return probes.tick += 1000; },
                                       [this]() -> std::optional<uint64_t> {
                                           if (++probes.readings == overLimitAtReading) return kMemoryLimitBytes;
                                           return probes.privateBytes;
                                       },
                                       [this] {
                                           ++probes.returns;
                                           if (whileReturning) whileReturning();
                                       }}};
    Log log;
    RecordingWindow window{log};
    CaptureControl control{store, scheduler, window};
    ScriptedModalPresenter modal;
    ScopedModalOverride modalOverride{modal};
};

}  // namespace capturetest
