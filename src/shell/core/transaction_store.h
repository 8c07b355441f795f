#pragma once
// The main window's store of captured transactions and what the engine's
// events do to it: a new transaction becomes a record, its response head,
// body chunks, gRPC messages, WebSocket frames and Server-Sent Events
// complete it, the capture totals grow, rule hits are counted, the Java
// notice comes once, and capture stops before memory runs out.
//
// The store owns every record (in arrival order; a record never moves while
// it lives); grids and panes keep pointers. It touches no window: what the
// events ask of the refresh and of the window goes through the two seams
// below, which the main window implements. UI thread only (a large batch of
// freed records goes to a thread of its own: FreeRecords).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "grid/core/record_id_map.h"
#include "link/engine_messages.h"
#include "link/timing_block.h"
#include "panes/core/hit_counts.h"
#include "panes/core/main_ids.h"
#include "session/capture_totals.h"
#include "session/http_transaction.h"
#include "shell/core/dock_host.h"
#include "shell/core/usage_counters.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

// What the events ask of the refresh of grids, panes and status bar: the
// main window's row queue, timers and sizing pause.
class IStoreRefresh {
public:
    // m_sizing: the frame or a docking pane is being moved or sized.
    virtual bool IsSizing() const = 0;
    // m_deferredStatusBar.
    virtual void SetDeferredStatusBar() = 0;
    // m_deferredRefresh; with `force` also m_deferredRefreshForce, which
    // otherwise stays as it is.
    virtual void SetDeferredRefresh(bool force) = 0;
    // m_deferredFilterHits, m_deferredAutoResponderHits or m_deferredModifierHits.
    virtual void SetDeferredHitCounts(HitCountList list) = 0;
    // Queues the record as a new row, or as a changed one whose total size
    // grew by `delta` bytes (SaturatedRowDelta of the growth).
    virtual void QueueTransactionRow(session::HttpTransaction* transaction, bool isNew, int32_t delta) = 0;
    virtual void ScheduleGridRedraw() = 0;
    virtual void ArmRefreshTimers(bool force) = 0;
    // Starts timer 1, 2, 3 or 4 unless its armed flag is set.
    virtual void StartTimer(MainFrameTimer timer, int milliseconds) = 0;
    // The body follow-up: sets m_bodyFollowPending and m_bodyFollowForce and
    // adds `transactionId` to m_bodyFollowIds. Returns whether it was
    // pending before.
    virtual bool FollowResponseBody(uint32_t transactionId) = 0;
    // Starts the body follow-up's timer (7).
    virtual void StartBodyFollowTimer(int milliseconds) = 0;
    // Forgets the row the views show last, so that the next refresh shows
    // the selected row again even when its key did not change.
    virtual void ForgetLastShownRow() = 0;

protected:
    ~IStoreRefresh() = default;
};

// What the events show in the window.
class IStoreNotices {
public:
    // The grid's text for an empty list; it shows only while the grid has no rows.
    virtual void SetGridEmptyText(SessionGrid grid, const std::string& text) = 0;
    // Rows of the active sessions grid; -1 when no grid is active.
    virtual int ActiveGridRowCount() const = 0;
    // Hands the list's hits to its rule-list pane when that pane's window exists.
    virtual void HandOverHitCounts(HitCountList list, const HitCountMap& hits) = 0;
    // Replaces the message bar shown, if any, by the Java notice bar.
    virtual void ShowJavaMessageBar() = 0;
    // Shows the program's message box with `text` without waiting (a box
    // still open from before is destroyed first).
    virtual void ShowMemoryMessageBox(const std::string& text) = 0;
    // Closes the memory box when it is still shown.
    virtual void CloseMemoryMessageBox() = 0;
    // The capture button shows capture as stopped or running.
    virtual void ShowCaptureState(bool stopped) = 0;

protected:
    ~IStoreNotices() = default;
};

// The clock and the memory reading of the guard.
struct StoreProbes {
    std::function<uint32_t()> tick;                          // milliseconds, wrapping at 2^32
    std::function<std::optional<uint64_t>()> privateBytes;   // nothing when it cannot be read
    // May be empty: nothing to do. Called on the UI thread, or on the thread
    // that freed a large batch of records (TransactionStore::FreeRecords).
    std::function<void()> returnFreedMemory;
};
// The monotonic tick, /proc/self/status and the trim of malloc's heap and the
// body heap's freed pages.
StoreProbes SystemStoreProbes();

// At or above this many private bytes (1500 MiB) capture stops.
inline constexpr uint64_t kMemoryLimitBytes = 0x5DC00000;
// The guard reads the memory at most once in this many milliseconds.
inline constexpr uint32_t kMemoryCheckIntervalMs = 500;
inline constexpr int kStatusBarTimerMs = 150;
inline constexpr int kBodyFollowTimerMs = 150;

// A growth in bytes as the grids' 32-bit row delta: cut to the int32_t bounds.
int32_t SaturatedRowDelta(int64_t growth);

// The memory box's text.
extern const char* const kMemoryLimitText;
// The memory box's text when the user starts capture while the memory is still over the limit.
extern const char* const kMemoryStillOverLimitText;
// The empty-list text of a grid once filter rules hid `count` transactions of its direction.
std::string FilteredCountText(int32_t count);
// A grid's empty-list text while nothing was captured or filtered since the last clear.
std::string DefaultEmptyListText(SessionGrid grid);
// Whether the engine's process name is a Java runtime: "java" or "javaw",
// with or without ".exe", in any case.
bool IsJavaProcessName(std::string_view processName);

class TransactionStore {
public:
    using Records = std::vector<std::unique_ptr<session::HttpTransaction>>;

    // `m_javaWarnShown` starts from the profile's "JavaWarn" (section "Settings").
    TransactionStore(IStoreRefresh& refresh, IStoreNotices& notices, UsageCounters& usage,
                     velmora::platform::Profile& profile, StoreProbes probes = SystemStoreProbes());
    ~TransactionStore();
    TransactionStore(const TransactionStore&) = delete;
    TransactionStore& operator=(const TransactionStore&) = delete;

    // ---- store operations ----

    // A new record for `id`: Id, all of `timing`, the next number of its
    // direction, appended and entered under the id (a record already there
    // for the id stays in the store but is no longer found). Counts a
    // capture unless replaying.
    session::HttpTransaction* CreateTransaction(uint32_t id, bool isClient, const link::TimingBlock& timing);
    // The newest record made for `id`, or null.
    session::HttpTransaction* FindTransaction(uint32_t id) const;
    // Copies `timing` into the record; then, unless `url` is null, splits it
    // into Scheme, ServerName, UrlPath and ExtraInfo (a URL that does not
    // split leaves them as they were) and sets Url.
    static void SplitHostPort(session::HttpTransaction& transaction, const std::string* url,
                              const link::TimingBlock& timing);
    // Counts an outbound transaction's bytes and times. False when its send
    // start is earlier than the earliest start counted since the last clear:
    // the caller drops the event. Inbound transactions are not counted (true).
    // On success the earliest start goes into timing.captureStart.
    // While a batch is replayed nothing is refused, and a send start of 0 or
    // below never becomes the earliest start (SeedCaptureTotals set it).
    bool UpdateCaptureTotals(bool isClient, link::TimingBlock& timing, int64_t sent, int64_t received);
    // Before a replayed or imported batch: the batch's smallest positive
    // outbound send start becomes the earliest start and the latest end,
    // unless an earliest start is set already. 0 and below seed nothing.
    void SeedCaptureTotals(int64_t earliestStart);
    // True when the event must be dropped: the last reading of the private
    // bytes (at most one per 500 ms) was at or over the limit. Crossing the
    // limit stops capture and shows the memory box.
    bool CheckMemoryLimit();
    // The user starts capture. After the guard stopped it the memory is read
    // again now: still at or over the limit, capture stays stopped and the
    // memory box says so (false); else capture starts, and a memory box shown
    // since the last start that held is closed: its word is out of date.
    bool StartCapture();
    // Records were freed in bulk (a clear or a removal): the freed heap goes
    // back to the system and the guard's next check reads the memory afresh.
    void ReturnFreedMemory();
    // Frees records taken out of the store once nothing points to them any
    // more (grids, panes and queues let go), then hands the freed memory back
    // as ReturnFreedMemory does. A batch of kRecordsFreedOnTheirOwnThread or
    // more is freed on a thread of its own, so the caller does not wait for
    // a million frees: until it ends, a memory reading that is due is put
    // off while the last one was under the limit (the memory only drops
    // meanwhile), and waits for the frees when it was over.
    void FreeRecords(Records records);
    // Returns once every batch handed to FreeRecords is freed and its memory
    // handed back.
    void WaitForFreedRecords();
    // Whether a batch is still being freed on its own thread.
    bool FreeingRecords() const { return m_freeing.joinable() && !m_freeingDone->load(std::memory_order_acquire); }
    static constexpr size_t kRecordsFreedOnTheirOwnThread = 2048;
    // Frees every record and resets the counters (ResetCounters).
    void Clear();
    // Zeroes the totals, numbers, filtered counters and hit maps. The memory
    // guard keeps its state.
    void ResetCounters();
    // Empties the list's hit map; the HTTP filter's also zeroes both filtered
    // counters, which count the same hidden transactions.
    void ClearHitCounts(HitCountList list);
    // A saved filter rule removed `outbound` and `inbound` captured records:
    // they join the filtered counters and, when there were any, the rule's
    // hits (each sum held at the int32_t maximum).
    void AddFilterRuleHits(int32_t ruleId, int32_t outbound, int32_t inbound);
    // Takes every record out of the store (the caller frees them once nothing
    // points to them any more); the store is then empty.
    Records TakeAllRecords();

    // The records a removal took out, in store order, with how many were
    // outbound and inbound.
    struct TakenRecords {
        Records records;
        int32_t outbound = 0;
        int32_t inbound = 0;
    };
    // Takes the records whose id is in `ids` (ascending, each once) out of
    // the store, keeping the order of the rest. For each outbound record
    // taken, its sent and received sizes leave the totals' bytes (never
    // below 0); the earliest start and the latest end stay.
    TakenRecords TakeRecords(std::span<const uint32_t> ids);

    // Counts an event stream's captured bytes: the growth of the record's
    // received size that `capturedBytes` means (HttpTransaction::
    // ClampSseCapturedBytes) goes into the totals with `time` as a later
    // receive end, then into the record. False when the totals refuse it
    // (the caller drops the event). `sizeDelta` receives the growth of the
    // record's total size.
    bool AccountSseBytes(session::HttpTransaction& transaction, int64_t capturedBytes, int64_t time,
                         int64_t& sizeDelta);

    // ---- the engine's events (the reader's slots) ----

    void OnTransactionFiltered(uint32_t isOutbound, uint32_t ruleId);
    void OnTransactionModified(uint32_t transactionId);
    // Rule ids read as signed 32-bit; 0 and below are ignored.
    void OnAutoResponderRuleHit(uint32_t ruleId);
    void OnModifierRuleHit(uint32_t ruleId);
    void OnDriverActive(uint32_t active);
    void OnConnectionInfo(const link::ConnectionInfoRecord& record);
    void OnRequestHeaders(const link::RequestHeadersRecord& record);
    void OnResponseHeaders(const link::ResponseHeadersRecord& record);
    // Body chunks. The plain forms copy the chunk's bytes and leave them the
    // caller's; the owned forms give the record the chunk's own buffer, and
    // on every path where the record does not take it the buffer is freed
    // when the call returns.
    // False when the chunk's record could not keep its bytes (no memory for
    // the block, or the memory limit reached); true when they were kept or
    // no record takes them (no such record, a WebSocket record, capture
    // stopped).
    bool OnRequestContent(const link::BodyChunkRecord& chunk) { return HandleRequestContent(chunk, nullptr); }
    bool OnRequestContentOwned(link::BodyChunkRecord chunk) { return HandleRequestContent(chunk, &chunk.Data); }
    bool OnResponseContent(const link::BodyChunkRecord& chunk) { return HandleResponseContent(chunk, nullptr); }
    bool OnResponseContentOwned(link::BodyChunkRecord chunk) { return HandleResponseContent(chunk, &chunk.Data); }
    void OnGrpcMessage(const link::GrpcMessageChunkRecord& chunk) { StoreGrpcMessage(chunk, nullptr); }
    // A whole payload the chunk carries as text is kept as it is.
    void OnGrpcMessageOwned(link::GrpcMessageChunkRecord chunk) { StoreGrpcMessage(chunk, &chunk); }
    void OnWebSocketFrame(const link::WebSocketFrameChunkRecord& chunk) { StoreWebSocketFrame(chunk, nullptr); }
    // A frame that is all in this chunk keeps the chunk's bytes.
    void OnWebSocketFrameOwned(link::WebSocketFrameChunkRecord chunk) { StoreWebSocketFrame(chunk, &chunk); }
    void OnSseEventChunk(const link::SseEventChunkRecord& chunk);
    // The record may keep the chunk's bytes instead of copying them.
    void OnSseEventChunkOwned(link::SseEventChunkRecord chunk);
    void OnSseSummary(const link::SseSummaryRecord& summary);
    void OnSseFinalResponseState(const link::SseFinalStateRecord& state);

    // ---- state ----

    bool IsCaptureStopped() const { return m_captureStopped; }
    // Sets the flag and shows it on the capture button.
    void SetCaptureStopped(bool stopped);
    bool IsReplaying() const { return m_replaying; }
    void SetReplaying(bool replaying) { m_replaying = replaying; }
    // The capture check: capture stopped and no replay running.
    bool DropsEvents() const { return m_captureStopped && !m_replaying; }

    const Records& Transactions() const { return m_transactions; }
    size_t Count() const { return m_transactions.size(); }
    const session::CaptureTotals& Totals() const { return m_captureTotals; }
    int32_t ClientNumber() const { return m_clientNumber; }
    int32_t ServerNumber() const { return m_serverNumber; }
    int32_t FilteredOutbound() const { return m_filteredOutbound; }
    int32_t FilteredInbound() const { return m_filteredInbound; }
    const HitCountMap& HitCounts(HitCountList list) const;
    bool JavaWarnShown() const { return m_javaWarnShown; }
    bool MemoryOverLimit() const { return m_memoryOverLimit; }

private:
    HitCountMap& Hits(HitCountList list);
    // Shows the memory box with `text` and notes it shown.
    void ShowMemoryMessageBox(const char* text);
    // Counts a hit of a rule-list rule and hands the map over (or notes it owed).
    void CountRuleHit(HitCountList list, int32_t ruleId);
    // The step that ends the events that may change what the status bar shows.
    void AfterEvent();
    // Logs the first refused head after each clear.
    void NoteRefusedHead(uint32_t id, const link::TimingBlock& timing);
    // A body chunk's record after the capture check, the empty-chunk test and
    // the memory guard; null when the chunk goes no further, with `refused`
    // set when the memory guard stopped it. A chunk for an unknown id still
    // ends with the after-event step.
    session::HttpTransaction* ContentRecord(const link::BodyChunkRecord& chunk, bool& refused);
    // Appends the chunk to `part`: takes `owned` (the chunk's own buffer)
    // when given, else copies. False when the part refused it.
    static bool AppendContent(session::MessagePart& part, const link::BodyChunkRecord& chunk,
                              link::OwnedBytes* owned);
    bool HandleRequestContent(const link::BodyChunkRecord& chunk, link::OwnedBytes* owned);
    bool HandleResponseContent(const link::BodyChunkRecord& chunk, link::OwnedBytes* owned);
    // The SSE chunk slots; `owned`, when given, is the chunk itself, whose
    // bytes the record may take.
    void StoreSseEventChunk(const link::SseEventChunkRecord& chunk, link::SseEventChunkRecord* owned);
    void StoreWebSocketFrame(const link::WebSocketFrameChunkRecord& chunk, link::WebSocketFrameChunkRecord* owned);
    void StoreGrpcMessage(const link::GrpcMessageChunkRecord& chunk, link::GrpcMessageChunkRecord* owned);
    // The record of a stream message after the capture check and the memory
    // guard; null when there is none.
    session::HttpTransaction* StreamRecord(uint32_t transactionId);
    // The record of an event-stream message whose captured-byte count
    // AccountSseBytes took (`growth`: the record's size growth); null when
    // there is none or the totals refused it (the last shown row is then
    // forgotten).
    session::HttpTransaction* SseRecord(uint32_t transactionId, int64_t capturedBytes, int64_t time,
                                        int64_t& growth);
    // The end of the event-stream slots: the changed row, the forgotten
    // last shown row and the after-event step.
    void FinishStreamEvent(session::HttpTransaction& transaction, int64_t growth);

    IStoreRefresh& refresh_;
    IStoreNotices& notices_;
    UsageCounters& usage_;
    velmora::platform::Profile& profile_;
    StoreProbes probes_;

    Records m_transactions;
    IdMap<session::HttpTransaction> m_transactionsById;
    session::CaptureTotals m_captureTotals;
    int32_t m_clientNumber = 0;
    int32_t m_serverNumber = 0;
    int32_t m_filteredOutbound = 0;
    int32_t m_filteredInbound = 0;
    HitCountMap m_filterHits;
    HitCountMap m_autoResponderHits;
    HitCountMap m_modifierHits;
    bool m_replaying = false;
    bool m_javaWarnShown = false;
    bool m_captureStopped = true;
    bool m_refusalLogged = false;
    // The guard: the tick of the last reading (valid once m_memoryChecked)
    // and whether it was over the limit.
    bool m_memoryChecked = false;
    uint32_t m_memoryCheckTick = 0;
    bool m_memoryOverLimit = false;
    // A memory box was shown since the last start that held.
    bool m_memoryBoxShown = false;
    // The thread freeing the last large batch (it waits for the one before
    // it) and whether it has ended.
    std::thread m_freeing;
    std::shared_ptr<std::atomic<bool>> m_freeingDone;
};

}  // namespace velmora::ui
