/*
 * Keeps the captured transaction records in arrival order, together with an id index, and turns
 * the engine's events into changes to them. A request head creates a record. Response heads, body
 * chunks, gRPC messages, WebSocket frames and SSE events then find that record by id and grow it.
 * Each change passes through UpdateCaptureTotals, which can refuse client records that start
 * before the capture's earliest start. Rule hits and filtered counts are kept per list. A memory
 * limit stops capture and shows a message box. Removed records are freed on this thread when there
 * are few, or on a chain of background threads. The grids and status bar learn of each change
 * through IStoreRefresh and IStoreNotices.
 */
#include "shell/core/transaction_store.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <span>
#include <system_error>
#include <utility>

#include "grid/core/parallel_chunks.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/diag_log.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "rules/rule_matching.h"
#include "session/body_heap.h"
#include "session/engine_record_fields.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// The profile value holding whether the Java message bar was ever shown, so that it shows at most
// once per profile.
constexpr char kSettingsSection[] = "Settings";
constexpr char kJavaWarnValue[] = "JavaWarn";
constexpr std::string_view kHttpsPrefix = "https://";
// Below this many records a thread of a removal's pass is not worth waking.
constexpr size_t kMinRecordsPerSlice = 16384;

// A rule id as the engine's signed field means it.
int32_t SignedRuleId(uint32_t ruleId) { return static_cast<int32_t>(ruleId); }

// The first place in the ascending `ids` not below `id`, searched from
// `from` on when `id` lies there (a few steps, then a binary search), else
// over the whole list.
std::span<const uint32_t>::iterator LowerBoundFrom(std::span<const uint32_t> ids,
                                                   std::span<const uint32_t>::iterator from, uint32_t id) {
    constexpr int kSteps = 4;
    // A previous element already at or above `id` means the target lies before `from`; for ids
    // {3,5,9,12}, `from` at 9 and id 4, the front part {3,5} is searched and 5 comes back.
    if (from != ids.begin() && *(from - 1) >= id) return std::lower_bound(ids.begin(), from, id);
    // Up to four linear steps first; for id 10 with `from` at 9, the second step stops at 12. The
    // list must be ascending.
    for (int step = 0; step < kSteps; ++step, ++from)
        if (from == ids.end() || *from >= id) return from;
    // Still below `id` after four steps: a binary search over the rest.
    return std::lower_bound(from, ids.end(), id);
}

}  // namespace

// Shown by CheckMemoryLimit only when the limit is first crossed, not on each reading over it.
const char* const kMemoryLimitText =
    "Capture was paused so that the program does not run out of memory.\n"
    "Please clear the captured traffic and start capture again.";

std::string FilteredCountText(int32_t count) {
    char text[96];
    // 96 bytes hold the sentence with any 32-bit count, a sign included.
    std::snprintf(text, sizeof text, "Your filter rules have hidden %d requests", count);
    return text;
}

std::string DefaultEmptyListText(SessionGrid grid) {
    // The outbound grid gets the browser hint; any other grid gets the local server hint.
    return grid == SessionGrid::Outbound
               ? "There are no items to show. Start a web browser and open a web site."
               : "There are no items to show. Start a local web server and open it through localhost or "
                 "127.0.0.1.";
}

bool IsJavaProcessName(std::string_view processName) {
    // Only one ".exe" suffix is dropped, in any case: "JAVAW.EXE" matches, "java.exe.exe" does
    // not.
    if (EndsWithNoCase(processName, ".exe")) processName.remove_suffix(4);
    return EqualsNoCase(processName, "java") || EqualsNoCase(processName, "javaw");
}

int32_t SaturatedRowDelta(int64_t growth) {
    // A growth of 3,000,000,000 bytes becomes INT32_MAX; a growth below INT32_MIN becomes
    // INT32_MIN.
    return static_cast<int32_t>(std::clamp<int64_t>(growth, INT32_MIN, INT32_MAX));
}

// Shown by StartCapture when a fresh reading after the frees is still at or above the limit.
const char* const kMemoryStillOverLimitText =
    "Capture cannot start yet: the program still holds too much memory.\n"
    "Please clear or remove captured traffic and start capture again.";

StoreProbes SystemStoreProbes() {
    // Both heaps: malloc's, and the pages of the body heap that freed blocks left.
    return {&TickCount32, &ReadPrivateBytes, [] {
                velmora::platform::ReturnFreedMemory();
                velmora::session::ReturnFreedBodyBytes();
            }};
}

TransactionStore::TransactionStore(IStoreRefresh& refresh, IStoreNotices& notices, UsageCounters& usage,
                                   Profile& profile, StoreProbes probes)
    : refresh_(refresh), notices_(notices), usage_(usage), profile_(profile), probes_(std::move(probes)) {
    // Any non-zero stored value counts as shown.
    m_javaWarnShown = profile_.GetInt(kSettingsSection, kJavaWarnValue, 0) != 0;
}

// The freeing thread captures `this` and reads probes_, so it must end before the members go.
TransactionStore::~TransactionStore() { WaitForFreedRecords(); }

// ---- store operations ----

HttpTransaction* TransactionStore::CreateTransaction(uint32_t id, bool isClient, const TimingBlock& timing) {
    // The list owns each record; the id index holds only its address.
    auto record = std::make_unique<HttpTransaction>();
    record->Id = id;
    record->Timings = timing;
    // Client and server records are numbered apart, each from 1 after every ResetCounters.
    if (isClient) record->ClientId = static_cast<uint32_t>(++m_clientNumber);
    else record->ServerId = static_cast<uint32_t>(++m_serverNumber);
    HttpTransaction* created = record.get();
    m_transactions.push_back(std::move(record));
    // A repeated id points the index at the newer record; the older one stays in the list but is
    // no longer found by id.
    m_transactionsById.Assign(id, created);
    // Records rebuilt by a replay are not counted as captures.
    if (!m_replaying) usage_.CountCapture();
    return created;
}

HttpTransaction* TransactionStore::FindTransaction(uint32_t id) const {
    return m_transactionsById.Find(id);
}

void TransactionStore::SplitHostPort(HttpTransaction& transaction, const std::string* url, const TimingBlock& timing) {
    transaction.Timings = timing;
    // Without a URL only the timings are set.
    if (url == nullptr) return;
    transaction.SetUrl(*url);
}

bool TransactionStore::UpdateCaptureTotals(bool isClient, TimingBlock& timing, int64_t sent, int64_t received) {
    // Server records are accepted without touching the totals, and their captureStart is left as
    // it came.
    if (!isClient) return true;
    if (m_replaying) {
        // The batch seeded the earliest start with its smallest positive send
        // start: a record that arrives out of send-start order is kept.
        if (m_captureTotals.EarliestStart == 0 && timing.sendStart > 0)
            m_captureTotals.EarliestStart = m_captureTotals.LatestEnd = timing.sendStart;
    } else if (timing.sendStart < m_captureTotals.EarliestStart) {
        // Live capture refuses a client record that starts before the earliest start: with
        // earliest 1000, a send start of 900 is refused.
        return false;
    } else if (m_captureTotals.EarliestStart == 0) {
        // The first live client record seeds both ends; a send start of 1200 with a receive end of
        // 1500 then gives LatestEnd 1500.
        m_captureTotals.EarliestStart = timing.sendStart;
        m_captureTotals.LatestEnd = timing.sendStart;
    }
    if (timing.recvEnd > m_captureTotals.LatestEnd) m_captureTotals.LatestEnd = timing.recvEnd;
    m_captureTotals.BytesSent += sent;
    m_captureTotals.BytesReceived += received;
    // The caller's timing gets the capture's zero point, which the record then keeps.
    timing.captureStart = m_captureTotals.EarliestStart;
    return true;
}

bool TransactionStore::AccountSseBytes(HttpTransaction& t, int64_t capturedBytes, int64_t time,
                                       int64_t& sizeDelta) {
    // Zero means no change to the record's size, whatever path returns.
    sizeDelta = 0;
    if (capturedBytes <= 0) return true;
    int32_t clamped = 0;
    const int32_t growth = t.ClampSseCapturedBytes(capturedBytes, clamped);
    // No growth after clamping: the captured count is updated, but the totals and the times are
    // not.
    if (growth <= 0) {
        t.UpdateSseCapturedBytes(capturedBytes, clamped);
        return true;
    }
    TimingBlock timing = t.Timings;
    // A later event time extends the receive end; the grown bytes count as received.
    if (time > 0 && time > timing.recvEnd) timing.recvEnd = time;
    // On refusal the record keeps its old timings and byte counts.
    if (!UpdateCaptureTotals(t.IsClient != 0, timing, 0, growth)) return false;
    const int64_t sizeBefore = t.GetTotalSize();
    t.Timings = timing;
    t.UpdateSseCapturedBytes(capturedBytes, clamped);
    sizeDelta = t.GetTotalSize() - sizeBefore;
    return true;
}

bool TransactionStore::CheckMemoryLimit() {
    const uint32_t now = probes_.tick();
    // Between readings the last verdict stands; the unsigned difference survives the tick count
    // wrapping, e.g. 0xFFFFFF00 to 0x100 gives 0x200.
    if (m_memoryChecked && now - m_memoryCheckTick < kMemoryCheckIntervalMs) return m_memoryOverLimit;
    if (FreeingRecords()) {
        // While records are being freed the memory only drops: under the
        // limit at the last reading, the next reading is put off until they
        // are freed; over it, the reading waits for them.
        if (!m_memoryOverLimit) return false;
        WaitForFreedRecords();
    }
    const std::optional<uint64_t> privateBytes = probes_.privateBytes();
    // A failed reading counts as under the limit and leaves no reading time, so the next call
    // tries again.
    if (!privateBytes) return false;
    m_memoryChecked = true;
    m_memoryCheckTick = now;
    if (*privateBytes < kMemoryLimitBytes) {
        m_memoryOverLimit = false;
        return false;
    }
    // Capture is stopped on every reading over the limit, but the box is shown only on the way
    // over.
    SetCaptureStopped(true);
    if (!m_memoryOverLimit) ShowMemoryMessageBox(kMemoryLimitText);
    m_memoryOverLimit = true;
    return true;
}

bool TransactionStore::StartCapture() {
    // After an over-limit stop, a fresh reading is taken once every pending free has finished.
    if (m_memoryOverLimit) {
        WaitForFreedRecords();
        const std::optional<uint64_t> privateBytes = probes_.privateBytes();
        if (privateBytes && *privateBytes >= kMemoryLimitBytes) {
            m_memoryChecked = true;
            m_memoryCheckTick = probes_.tick();
            SetCaptureStopped(true);
            ShowMemoryMessageBox(kMemoryStillOverLimitText);
            return false;
        }
        m_memoryOverLimit = false;
        // A failed reading clears the stop anyway, and leaves no reading in force, so the next
        // check reads again.
        m_memoryChecked = privateBytes.has_value();
        m_memoryCheckTick = probes_.tick();
    }
    // The memory box is closed only if the store opened it.
    if (m_memoryBoxShown) {
        m_memoryBoxShown = false;
        notices_.CloseMemoryMessageBox();
    }
    SetCaptureStopped(false);
    return true;
}

void TransactionStore::ShowMemoryMessageBox(const char* text) {
    // Noted so that StartCapture knows to close it.
    m_memoryBoxShown = true;
    notices_.ShowMemoryMessageBox(text);
}

void TransactionStore::ReturnFreedMemory() {
    if (probes_.returnFreedMemory) probes_.returnFreedMemory();
    // Clears the reading in force, so the next CheckMemoryLimit reads the process again instead of
    // reusing its last verdict.
    m_memoryChecked = false;
}

void TransactionStore::FreeRecords(Records records) {
    // Few records are freed right here, and the memory is handed back at once.
    if (records.size() < kRecordsFreedOnTheirOwnThread) {
        records.clear();
        ReturnFreedMemory();
        return;
    }
    // The reading after the frees is a fresh one.
    m_memoryChecked = false;
    // Held apart from the thread's function, so that a thread that cannot be
    // started leaves both here.
    auto batch = std::make_shared<Records>(std::move(records));
    // The previous freeing thread moves into the new one, which joins it after freeing its own
    // batch, so the threads form a chain.
    auto before = std::make_shared<std::thread>(std::move(m_freeing));
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        m_freeing = std::thread([this, batch, before, done] {
            // Swapping with an empty list destroys the batch's records on this thread.
            Records().swap(*batch);
            // The batch before this one ends first: done means all are freed.
            if (before->joinable()) before->join();
            if (probes_.returnFreedMemory) probes_.returnFreedMemory();
            // Set only after every earlier batch is freed and the memory handed back.
            done->store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // The thread could not start: the previous thread is put back and the batch is freed here.
        m_freeing = std::move(*before);
        batch->clear();
        ReturnFreedMemory();
        return;
    }
    // The flag of the newest thread; it also stands for every earlier batch.
    m_freeingDone = std::move(done);
}

void TransactionStore::WaitForFreedRecords() {
    // Joining the newest thread waits for the whole chain.
    if (m_freeing.joinable()) m_freeing.join();
}

void TransactionStore::SeedCaptureTotals(int64_t earliestStart) {
    // Only a positive start, and only while no earliest start is counted; a later seed is ignored.
    if (earliestStart <= 0 || m_captureTotals.EarliestStart != 0) return;
    m_captureTotals.EarliestStart = m_captureTotals.LatestEnd = earliestStart;
}

void TransactionStore::Clear() {
    // The returned records are a temporary, so they are freed on this thread before the counters
    // reset.
    TakeAllRecords();
    ResetCounters();
}

TransactionStore::Records TransactionStore::TakeAllRecords() {
    // Emptied for good: a clear is how the user gives memory back.
    m_transactionsById.Release();
    // The list is left empty, and the caller owns the records.
    return std::exchange(m_transactions, {});
}

// `ids` must be ascending, as LowerBoundFrom expects; ids without a record are passed over.
TransactionStore::TakenRecords TransactionStore::TakeRecords(std::span<const uint32_t> ids) {
    TakenRecords taken;
    // Reading every record's id is most of the work: the records that go are
    // found in slices on the worker threads, which also count them and sum
    // the bytes of the outbound ones.
    struct SliceSums {
        size_t outbound = 0;
        size_t inbound = 0;
        int64_t sent = 0;
        int64_t received = 0;
    };
    // Each slice writes only its own `goes` bytes and its own sums, so the slices share nothing
    // they write.
    const int slices = SliceCountFor(m_transactions.size(), 0, kMinRecordsPerSlice);
    std::vector<SliceSums> sums(static_cast<size_t>(slices));
    std::vector<uint8_t> goes(m_transactions.size(), 0);
    RunInChunks(m_transactions.size(), slices, [&](size_t begin, size_t end, int slice) {
        SliceSums& sum = sums[static_cast<size_t>(slice)];
        // Store order is mostly id order: each search starts where the last one ended.
        auto next = ids.begin();
        for (size_t i = begin; i < end; ++i) {
            const HttpTransaction& record = *m_transactions[i];
            next = LowerBoundFrom(ids, next, record.Id);
            if (next == ids.end() || *next != record.Id) continue;
            goes[i] = 1;
            // Inbound records are counted but add no bytes, as UpdateCaptureTotals counts client
            // records only.
            if (record.IsClient == 0) {
                ++sum.inbound;
                continue;
            }
            ++sum.outbound;
            sum.sent += record.GetSentSize();
            sum.received += record.GetReceivedSize();
        }
    });
    SliceSums all;
    for (const SliceSums& sum : sums) {
        all.outbound += sum.outbound;
        all.inbound += sum.inbound;
        all.sent += sum.sent;
        all.received += sum.received;
    }
    // Sizes are never negative, so taking the sum at once stops at 0 where
    // taking them one by one would.
    m_captureTotals.BytesSent = std::max<int64_t>(0, m_captureTotals.BytesSent - all.sent);
    m_captureTotals.BytesReceived = std::max<int64_t>(0, m_captureTotals.BytesReceived - all.received);
    // The counts are narrowed to 32 bits without a check.
    taken.outbound = static_cast<int32_t>(all.outbound);
    taken.inbound = static_cast<int32_t>(all.inbound);
    taken.records.reserve(all.outbound + all.inbound);
    // The rest move up in place, in order.
    size_t kept = 0;
    // A stable compaction: the kept records keep their order, and the taken ones keep theirs.
    for (size_t i = 0; i < m_transactions.size(); ++i) {
        if (goes[i] != 0) {
            taken.records.push_back(std::move(m_transactions[i]));
        } else {
            if (kept != i) m_transactions[kept] = std::move(m_transactions[i]);
            ++kept;
        }
    }
    m_transactions.resize(kept);
    // Every record of an id in the list went: none of them is found any more.
    m_transactionsById.Erase(ids);
    return taken;
}

void TransactionStore::ResetCounters() {
    // With the earliest start back at 0, the next client record seeds it again.
    m_captureTotals = CaptureTotals{};
    m_clientNumber = m_serverNumber = 0;
    m_filteredOutbound = m_filteredInbound = 0;
    m_filterHits.clear();
    m_autoResponderHits.clear();
    m_modifierHits.clear();
    // The next refused record may be logged again.
    m_refusalLogged = false;
}

void TransactionStore::SetCaptureStopped(bool stopped) {
    m_captureStopped = stopped;
    // The notice follows every call, even one that does not change the state.
    notices_.ShowCaptureState(stopped);
}

void TransactionStore::ClearHitCounts(HitCountList list) {
    Hits(list).clear();
    // The filter list's counts also drive the grids' filtered-count texts, so they reset with it.
    if (list == HitCountList::HttpFilter) m_filteredOutbound = m_filteredInbound = 0;
}

void TransactionStore::AddFilterRuleHits(int32_t ruleId, int32_t outbound, int32_t inbound) {
    const auto add = [](int32_t& sum, int64_t more) {
        // Negative inputs add nothing, and the sum stops at INT32_MAX: INT32_MAX - 1 plus 5 gives
        // INT32_MAX.
        sum = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, sum + std::max<int64_t>(0, more)));
    };
    add(m_filteredOutbound, outbound);
    add(m_filteredInbound, inbound);
    // Summed in 64 bits so that two large counts do not overflow before the clamp.
    const int64_t removed = static_cast<int64_t>(outbound) + inbound;
    if (removed > 0) add(m_filterHits[ruleId], removed);
}

const HitCountMap& TransactionStore::HitCounts(HitCountList list) const {
    // The const view reuses the one switch below.
    return const_cast<TransactionStore*>(this)->Hits(list);
}

HitCountMap& TransactionStore::Hits(HitCountList list) {
    switch (list) {
        case HitCountList::AutoResponder: return m_autoResponderHits;
        case HitCountList::Modifier: return m_modifierHits;
        case HitCountList::HttpFilter: break;
    }
    // HttpFilter, and any value the switch does not name, reads the filter list.
    return m_filterHits;
}

void TransactionStore::AfterEvent() {
    // True whenever the store holds exactly one record, whatever event ran.
    const bool firstRecord = m_transactions.size() == 1;
    // While sizing, the status bar and the first refresh are only marked as deferred.
    if (refresh_.IsSizing()) {
        refresh_.SetDeferredStatusBar();
        if (firstRecord) refresh_.SetDeferredRefresh(false);
        return;
    }
    // The first record arms the refresh timers; every event restarts the status bar timer.
    if (firstRecord) refresh_.ArmRefreshTimers(false);
    refresh_.StartTimer(MainFrameTimer::StatusBar, kStatusBarTimerMs);
}

void TransactionStore::NoteRefusedHead(uint32_t id, const TimingBlock& timing) {
    // Only the first refusal since the last ResetCounters is logged.
    if (m_refusalLogged) return;
    m_refusalLogged = true;
    LogDiagnostic("Transaction %u dropped: its send start %" PRId64
                  " is earlier than the earliest start %" PRId64 " counted since the last clear.",
                  id, timing.sendStart, m_captureTotals.EarliestStart);
}

void TransactionStore::CountRuleHit(HitCountList list, int32_t ruleId) {
    HitCountMap& hits = Hits(list);
    ++hits[ruleId];
    // While sizing, only the list is marked; the counts go out later.
    if (refresh_.IsSizing()) refresh_.SetDeferredHitCounts(list);
    else notices_.HandOverHitCounts(list, hits);
}

// ---- the events ----

void TransactionStore::OnTransactionFiltered(uint32_t isOutbound, uint32_t ruleId) {
    if (DropsEvents()) return;
    CountRuleHit(HitCountList::HttpFilter, SignedRuleId(ruleId));
    if (isOutbound != 0) {
        // Pre-increment: the text shows the count that includes this hit.
        notices_.SetGridEmptyText(SessionGrid::Outbound, FilteredCountText(++m_filteredOutbound));
    } else {
        notices_.SetGridEmptyText(SessionGrid::Inbound, FilteredCountText(++m_filteredInbound));
    }
    // An empty active grid is redrawn so that the new text shows.
    if (notices_.ActiveGridRowCount() == 0) refresh_.ScheduleGridRedraw();
    AfterEvent();
}

void TransactionStore::OnTransactionModified(uint32_t transactionId) {
    if (DropsEvents()) return;
    // An unknown id is passed over, but AfterEvent still runs.
    if (HttpTransaction* record = FindTransaction(transactionId)) record->IsModified = 1;
    AfterEvent();
}

void TransactionStore::OnAutoResponderRuleHit(uint32_t ruleId) {
    // Ids read as signed: 0 and values such as 0xFFFFFFFF (-1) are not counted.
    if (DropsEvents() || SignedRuleId(ruleId) <= 0) return;
    CountRuleHit(HitCountList::AutoResponder, SignedRuleId(ruleId));
}

void TransactionStore::OnModifierRuleHit(uint32_t ruleId) {
    if (DropsEvents() || SignedRuleId(ruleId) <= 0) return;
    CountRuleHit(HitCountList::Modifier, SignedRuleId(ruleId));
}

void TransactionStore::OnDriverActive(uint32_t active) {
    // Notes the engine's driver even while capture is stopped.
    if (active != 0) usage_.MarkFeatureUsed(UsageFeature::Driver);
}

void TransactionStore::OnConnectionInfo(const ConnectionInfoRecord& record) {
    // Records with a non-zero connection flag never show the Java bar.
    if (DropsEvents() || record.ConnectionFlag != 0) return;
    if (m_javaWarnShown || !IsJavaProcessName(record.ProcessName)) return;
    notices_.ShowJavaMessageBar();
    m_javaWarnShown = true;
    // Written at once, so that the bar stays hidden after a restart.
    profile_.WriteInt(kSettingsSection, kJavaWarnValue, 1);
}

void TransactionStore::OnRequestHeaders(const RequestHeadersRecord& record) {
    // Noted before the capture check: an https request seen while capture is
    // stopped counts too.
    if (!m_replaying && StartsWithNoCase(record.Url, kHttpsPrefix)) usage_.MarkFeatureUsed(UsageFeature::Https);
    // A dropped or memory-refused head creates no record, so later events for its id find nothing.
    if (DropsEvents() || CheckMemoryLimit()) return;

    TimingBlock timing = record.Head.Timing;
    const bool isClient = record.IsClient != 0;
    // Sent bytes are the head's text plus the raw content size the head reports.
    const int64_t sent = static_cast<int64_t>(record.RequestHead.size()) + record.ContentSizeRaw;
    if (!UpdateCaptureTotals(isClient, timing, sent, 0)) {
        NoteRefusedHead(record.Head.TransactionId, timing);
        return;
    }
    // Created only after the totals accept it, so a refused head leaves no record.
    HttpTransaction& t = *CreateTransaction(record.Head.TransactionId, isClient, timing);
    // A process name with an arch suffix is kept as it is; otherwise a label with the bitness is
    // built.
    t.App = rules::HasArchSuffix(record.ProcessName) ? record.ProcessName
                                                     : rules::MakeAppLabel(record.ProcessName, record.Is64bit != 0);
    SplitHostPort(t, &record.Url, timing);
    TakeRequestHeadFields(t, record);
    // A new row whose whole size is its growth.
    refresh_.QueueTransactionRow(&t, true, SaturatedRowDelta(t.GetTotalSize()));
    AfterEvent();
}

void TransactionStore::OnResponseHeaders(const ResponseHeadersRecord& record) {
    if (DropsEvents() || CheckMemoryLimit()) return;
    if (HttpTransaction* t = FindTransaction(record.Head.TransactionId)) {
        TimingBlock timing = record.Head.Timing;
        // Taken first, so that the row delta is only what the response adds.
        const int64_t sizeBefore = t->GetTotalSize();
        const int64_t received = static_cast<int64_t>(record.ResponseHead.size()) + record.ContentSizeRaw;
        if (!UpdateCaptureTotals(t->IsClient != 0, timing, 0, received)) {
            NoteRefusedHead(record.Head.TransactionId, timing);
            return;
        }
        t->Timings = timing;
        TakeResponseHeadFields(*t, record);
        refresh_.QueueTransactionRow(t, false, SaturatedRowDelta(t->GetTotalSize() - sizeBefore));
    }
    // Runs even for an unknown id.
    AfterEvent();
}

// ---- body chunks ----

HttpTransaction* TransactionStore::ContentRecord(const BodyChunkRecord& chunk, bool& refused) {
    // `refused` is set only by the memory limit, so the caller can tell a refusal from a chunk
    // that is dropped quietly.
    refused = false;
    if (DropsEvents()) return nullptr;
    if (!chunk.Data.Data || chunk.Data.Length == 0) return nullptr;
    if (CheckMemoryLimit()) {
        refused = true;
        return nullptr;
    }
    HttpTransaction* t = FindTransaction(chunk.Head.TransactionId);
    if (t == nullptr) {
        // A chunk for an unknown id still triggers the follow-up timers.
        AfterEvent();
        return nullptr;
    }
    // WebSocket records keep their frames, not plain body bytes.
    return t->IsWebsocket != 0 ? nullptr : t;
}

bool TransactionStore::AppendContent(MessagePart& part, const BodyChunkRecord& chunk, OwnedBytes* owned) {
    const auto packetId = static_cast<int32_t>(chunk.PacketId);
    // The owned buffer is moved into the part; a negative result means the append failed.
    if (owned != nullptr) return part.AppendChunkOwned(packetId, std::move(*owned), chunk.Head.Time) >= 0;
    return part.AppendChunk(packetId, chunk.Data.Data.get(), chunk.Data.Length, chunk.Head.Time) >= 0;
}

bool TransactionStore::HandleRequestContent(const BodyChunkRecord& chunk, OwnedBytes* owned) {
    bool refused = false;
    HttpTransaction* t = ContentRecord(chunk, refused);
    // False only when the memory limit refused the chunk.
    if (t == nullptr) return !refused;
    // Read before the append: an owned chunk's buffer leaves the record.
    const int64_t length = chunk.Data.Length;
    const int64_t time = chunk.Head.Time;
    if (!AppendContent(t->Request, chunk, owned)) return false;

    // gRPC data packets (a non-zero packet id) grow the record as they come, so the times and
    // totals follow them.
    if (t->IsGrpc != 0 && chunk.PacketId != 0) {
        TimingBlock timing = t->Timings;
        if (time > 0) {
            if (timing.sendStart == 0) timing.sendStart = time;
            if (time > timing.sendEnd) timing.sendEnd = time;
        }
        // A refused total keeps the appended bytes but leaves the sizes, times and row as they
        // were.
        if (!UpdateCaptureTotals(t->IsClient != 0, timing, length, 0)) return true;
        const int64_t sizeBefore = t->GetTotalSize();
        t->Timings = timing;
        // The raw and unzipped sizes are raised to at least the bytes held, never lowered.
        t->Request.ContentSizeRaw = std::max(t->Request.ContentSizeRaw, t->Request.ContentBytes);
        t->Request.ContentSizeUnzip = std::max(t->Request.ContentSizeUnzip, t->Request.ContentBytes);
        const int64_t growth = t->GetTotalSize() - sizeBefore;
        if (growth != 0) refresh_.QueueTransactionRow(t, false, SaturatedRowDelta(growth));
        else refresh_.ScheduleGridRedraw();
    } else {
        // Sizes and totals came with the head.
        refresh_.ScheduleGridRedraw();
    }
    AfterEvent();
    return true;
}

bool TransactionStore::HandleResponseContent(const BodyChunkRecord& chunk, OwnedBytes* owned) {
    bool refused = false;
    HttpTransaction* t = ContentRecord(chunk, refused);
    if (t == nullptr) return !refused;
    if (!AppendContent(t->Response, chunk, owned)) return false;

    // The views follow the body of the selected record: timer 7 re-shows them.
    const bool wasPending = refresh_.FollowResponseBody(t->Id);
    if (refresh_.IsSizing()) refresh_.SetDeferredRefresh(true);
    else if (!wasPending) refresh_.StartBodyFollowTimer(kBodyFollowTimerMs);
    // Sizes and totals came with the head.
    refresh_.ScheduleGridRedraw();
    AfterEvent();
    return true;
}

// ---- stream messages ----

HttpTransaction* TransactionStore::StreamRecord(uint32_t transactionId) {
    // Null when events are dropped, the memory limit is reached or the id is unknown.
    if (DropsEvents() || CheckMemoryLimit()) return nullptr;
    return FindTransaction(transactionId);
}

void TransactionStore::FinishStreamEvent(HttpTransaction& t, int64_t growth) {
    refresh_.QueueTransactionRow(&t, false, SaturatedRowDelta(growth));
    // Runs after each stream update, together with AfterEvent.
    refresh_.ForgetLastShownRow();
    AfterEvent();
}

void TransactionStore::StoreGrpcMessage(const GrpcMessageChunkRecord& chunk, GrpcMessageChunkRecord* owned) {
    HttpTransaction* t = StreamRecord(chunk.Head.TransactionId);
    if (t == nullptr) return;
    if (!(owned != nullptr ? TakeGrpcMessageChunkOwned(*t, *owned) : TakeGrpcMessageChunk(*t, chunk))) return;
    // gRPC messages change no size the row counts, so the delta is 0.
    FinishStreamEvent(*t, 0);
}

void TransactionStore::StoreWebSocketFrame(const WebSocketFrameChunkRecord& chunk, WebSocketFrameChunkRecord* owned) {
    HttpTransaction* t = StreamRecord(chunk.Head.TransactionId);
    if (t == nullptr) return;
    // Marked before the frame is added, even if adding it fails.
    t->IsWebsocket = 1;
    const bool fromServer = chunk.Direction != 0;
    // A non-zero direction is from the server and goes to the response part.
    MessagePart& part = fromServer ? t->Response : t->Request;
    int32_t grown = 0;
    const int index = owned != nullptr ? AddWebSocketFrameChunkOwned(part, *owned, &grown)
                                       : AddWebSocketFrameChunk(part, chunk, &grown);
    // A failed add returns before AfterEvent and queues no row.
    if (index < 0) return;
    if (grown != 0) {
        const int64_t time = chunk.Head.Time;
        int64_t& end = fromServer ? t->Timings.recvEnd : t->Timings.sendEnd;
        if (time > 0 && time > end) end = time;
        // A frame is counted even when its times are earlier than the
        // capture's start: the record already holds it.
        UpdateCaptureTotals(t->IsClient != 0, t->Timings, fromServer ? 0 : grown, fromServer ? grown : 0);
    }
    // The frame's growth is already 32 bits and is queued as it is.
    refresh_.QueueTransactionRow(t, false, grown);
    AfterEvent();
}

HttpTransaction* TransactionStore::SseRecord(uint32_t transactionId, int64_t capturedBytes, int64_t time,
                                             int64_t& growth) {
    HttpTransaction* t = StreamRecord(transactionId);
    if (t == nullptr) return nullptr;
    // On refusal the record stays unchanged and the event is dropped.
    if (!AccountSseBytes(*t, capturedBytes, time, growth)) {
        refresh_.ForgetLastShownRow();
        return nullptr;
    }
    return t;
}

void TransactionStore::OnSseEventChunk(const SseEventChunkRecord& chunk) { StoreSseEventChunk(chunk, nullptr); }

// The copy taken by value is the owned chunk, so its bytes can move into the record.
void TransactionStore::OnSseEventChunkOwned(SseEventChunkRecord chunk) { StoreSseEventChunk(chunk, &chunk); }

void TransactionStore::StoreSseEventChunk(const SseEventChunkRecord& chunk, SseEventChunkRecord* owned) {
    int64_t growth = 0;
    HttpTransaction* t = SseRecord(chunk.Head.TransactionId, chunk.CapturedBytes, chunk.Head.Time, growth);
    if (t == nullptr) return;
    t->IsSse = 1;
    // The record may take the owned chunk's bytes, nothing else of it.
    if (owned != nullptr) t->AddSseEventChunkOwned(std::move(*owned));
    else t->AddSseEventChunk(chunk);
    // Only a chunk that says it carries an id replaces the last event id.
    if (chunk.HasEventId != 0) t->EditSse().SseLastEventId = chunk.EventId;
    const int32_t number = chunk.Number;
    if (number > 0) {
        SseStreamFields& sse = t->EditSse();
        // Positive numbers widen the range: 5, then 3, then 8 give first 3 and last 8.
        if (sse.SseFirstEventNumber <= 0 || sse.SseFirstEventNumber > number) sse.SseFirstEventNumber = number;
        if (sse.SseLastEventNumber < number) sse.SseLastEventNumber = number;
    }
    FinishStreamEvent(*t, growth);
}

void TransactionStore::OnSseSummary(const SseSummaryRecord& summary) {
    int64_t growth = 0;
    HttpTransaction* t = SseRecord(summary.Head.TransactionId, summary.SseCapturedBytes, summary.Head.Time, growth);
    if (t == nullptr) return;
    // The summary brings the engine's times; the capture's zero time stays ours.
    const int64_t captureStart = t->Timings.captureStart;
    t->ApplySseSummary(summary);
    // Only client records had their zero point set by the totals, so only theirs is restored.
    if (t->IsClient != 0) t->Timings.captureStart = captureStart;
    t->EditSse().SseSummaryReceived = 1;
    FinishStreamEvent(*t, growth);
}

void TransactionStore::OnSseFinalResponseState(const SseFinalStateRecord& state) {
    HttpTransaction* t = StreamRecord(state.Head.TransactionId);
    if (t == nullptr) return;
    t->IsSse = 1;
    TimingBlock timing = state.Head.Timing;
    // Only the raw size beyond what the record holds counts: a state of 500 over 300 held adds
    // 200, and a smaller state adds 0.
    const int64_t received = std::max<int64_t>(0, int64_t{state.ContentSizeRaw} - t->Response.ContentSizeRaw);
    if (!UpdateCaptureTotals(t->IsClient != 0, timing, 0, received)) {
        refresh_.ForgetLastShownRow();
        return;
    }
    const int64_t sizeBefore = t->GetTotalSize();
    t->ApplySseFinalResponseState(state);
    // As with the response head: the capture's zero time the totals wrote.
    t->Timings.captureStart = timing.captureStart;
    t->EditSse().SseFinalResponseStateReceived = 1;
    FinishStreamEvent(*t, t->GetTotalSize() - sizeBefore);
}

}  // namespace velmora::ui
