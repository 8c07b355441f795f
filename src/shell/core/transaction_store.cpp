#include "shell/core/transaction_store.h"

#include <cinttypes>
#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/diag_log.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "rules/rule_matching.h"
#include "session/head_text.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kJavaWarnValue[] = "JavaWarn";
constexpr std::string_view kHttpsPrefix = "https://";

// A rule id as the engine's signed field means it.
int32_t SignedRuleId(uint32_t ruleId) { return static_cast<int32_t>(ruleId); }

}  // namespace

const char* const kMemoryLimitText =
    "Capture was paused so that the program does not run out of memory.\n"
    "Please clear the captured traffic and start capture again.";

std::string FilteredCountText(int32_t count) {
    char text[96];
    std::snprintf(text, sizeof text, "Your filter rules have hidden %d requests", count);
    return text;
}

bool IsJavaProcessName(std::string_view processName) {
    if (EndsWithNoCase(processName, ".exe")) processName.remove_suffix(4);
    return EqualsNoCase(processName, "java") || EqualsNoCase(processName, "javaw");
}

StoreProbes SystemStoreProbes() { return {&TickCount32, &ReadPrivateBytes}; }

TransactionStore::TransactionStore(IStoreRefresh& refresh, IStoreNotices& notices, UsageCounters& usage,
                                   Profile& profile, StoreProbes probes)
    : refresh_(refresh), notices_(notices), usage_(usage), profile_(profile), probes_(std::move(probes)) {
    m_javaWarnShown = profile_.GetInt(kSettingsSection, kJavaWarnValue, 0) != 0;
}

TransactionStore::~TransactionStore() = default;

// ---- store operations ----

HttpTransaction* TransactionStore::CreateTransaction(uint32_t id, bool isClient, const TimingBlock& timing) {
    auto record = std::make_unique<HttpTransaction>();
    record->Id = id;
    record->Timings = timing;
    if (isClient) record->ClientId = static_cast<uint32_t>(++m_clientNumber);
    else record->ServerId = static_cast<uint32_t>(++m_serverNumber);
    HttpTransaction* created = record.get();
    m_transactions.push_back(std::move(record));
    m_transactionsById[id] = created;
    if (!m_replaying) usage_.CountCapture();
    return created;
}

HttpTransaction* TransactionStore::FindTransaction(uint32_t id) const {
    const auto it = m_transactionsById.find(id);
    return it == m_transactionsById.end() ? nullptr : it->second;
}

void TransactionStore::SplitHostPort(HttpTransaction& transaction, const std::string* url, const TimingBlock& timing) {
    transaction.Timings = timing;
    if (url == nullptr) return;
    transaction.SetUrlDisplayStrings(*url);
    transaction.Url = *url;
}

bool TransactionStore::UpdateCaptureTotals(bool isClient, TimingBlock& timing, int64_t sent, int64_t received) {
    if (!isClient) return true;
    if (timing.sendStart < m_captureTotals.EarliestStart) return false;
    if (m_captureTotals.EarliestStart == 0) {
        m_captureTotals.EarliestStart = timing.sendStart;
        m_captureTotals.LatestEnd = timing.sendStart;
    }
    if (timing.recvEnd > m_captureTotals.LatestEnd) m_captureTotals.LatestEnd = timing.recvEnd;
    m_captureTotals.BytesSent += sent;
    m_captureTotals.BytesReceived += received;
    timing.captureStart = m_captureTotals.EarliestStart;
    return true;
}

bool TransactionStore::CheckMemoryLimit() {
    const uint32_t now = probes_.tick();
    if (m_memoryChecked && now - m_memoryCheckTick < kMemoryCheckIntervalMs) return m_memoryOverLimit;
    const std::optional<uint64_t> privateBytes = probes_.privateBytes();
    if (!privateBytes) return false;
    m_memoryChecked = true;
    m_memoryCheckTick = now;
    if (*privateBytes < kMemoryLimitBytes) {
        m_memoryOverLimit = false;
        return false;
    }
    SetCaptureStopped(true);
    if (!m_memoryOverLimit) notices_.ShowMemoryMessageBox(kMemoryLimitText);
    m_memoryOverLimit = true;
    return true;
}

void TransactionStore::Clear() {
    m_transactionsById.clear();
    m_transactions.clear();
    m_captureTotals = CaptureTotals{};
    m_clientNumber = m_serverNumber = 0;
    m_filteredOutbound = m_filteredInbound = 0;
    m_filterHits.clear();
    m_autoResponderHits.clear();
    m_modifierHits.clear();
    m_refusalLogged = false;
}

void TransactionStore::SetCaptureStopped(bool stopped) {
    m_captureStopped = stopped;
    notices_.ShowCaptureState(stopped);
}

const HitCountMap& TransactionStore::HitCounts(HitCountList list) const {
    return const_cast<TransactionStore*>(this)->Hits(list);
}

HitCountMap& TransactionStore::Hits(HitCountList list) {
    switch (list) {
        case HitCountList::AutoResponder: return m_autoResponderHits;
        case HitCountList::Modifier: return m_modifierHits;
        case HitCountList::HttpFilter: break;
    }
    return m_filterHits;
}

void TransactionStore::AfterEvent() {
    const bool firstRecord = m_transactions.size() == 1;
    if (refresh_.IsSizing()) {
        refresh_.SetDeferredStatusBar();
        if (firstRecord) refresh_.SetDeferredRefresh();
        return;
    }
    if (firstRecord) refresh_.ArmRefreshTimers(false);
    refresh_.StartTimer(MainFrameTimer::StatusBar, kStatusBarTimerMs);
}

void TransactionStore::NoteRefusedHead(uint32_t id, const TimingBlock& timing) {
    if (m_refusalLogged) return;
    m_refusalLogged = true;
    LogDiagnostic("Transaction %u dropped: its send start %" PRId64
                  " is earlier than the earliest start %" PRId64 " counted since the last clear.",
                  id, timing.sendStart, m_captureTotals.EarliestStart);
}

void TransactionStore::CountRuleHit(HitCountList list, int32_t ruleId) {
    HitCountMap& hits = Hits(list);
    ++hits[ruleId];
    if (refresh_.IsSizing()) refresh_.SetDeferredHitCounts(list);
    else notices_.HandOverHitCounts(list, hits);
}

// ---- the events ----

void TransactionStore::OnTransactionFiltered(uint32_t isOutbound, uint32_t ruleId) {
    if (DropsEvents()) return;
    CountRuleHit(HitCountList::HttpFilter, SignedRuleId(ruleId));
    if (isOutbound != 0) {
        notices_.SetGridEmptyText(SessionGrid::Outbound, FilteredCountText(++m_filteredOutbound));
    } else {
        notices_.SetGridEmptyText(SessionGrid::Inbound, FilteredCountText(++m_filteredInbound));
    }
    if (notices_.ActiveGridRowCount() == 0) refresh_.ScheduleGridRedraw();
    AfterEvent();
}

void TransactionStore::OnTransactionModified(uint32_t transactionId) {
    if (DropsEvents()) return;
    if (HttpTransaction* record = FindTransaction(transactionId)) record->IsModified = 1;
    AfterEvent();
}

void TransactionStore::OnAutoResponderRuleHit(uint32_t ruleId) {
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
    if (DropsEvents() || record.ConnectionFlag != 0) return;
    if (m_javaWarnShown || !IsJavaProcessName(record.ProcessName)) return;
    notices_.ShowJavaMessageBar();
    m_javaWarnShown = true;
    profile_.WriteInt(kSettingsSection, kJavaWarnValue, 1);
}

void TransactionStore::OnRequestHeaders(const RequestHeadersRecord& record) {
    // Noted before the capture check: an https request seen while capture is
    // stopped counts too.
    if (!m_replaying && StartsWithNoCase(record.Url, kHttpsPrefix)) usage_.MarkFeatureUsed(UsageFeature::Https);
    if (DropsEvents() || CheckMemoryLimit()) return;

    TimingBlock timing = record.Head.Timing;
    const bool isClient = record.IsClient != 0;
    const int64_t sent = static_cast<int64_t>(record.RequestHead.size()) + record.ContentSizeRaw;
    if (!UpdateCaptureTotals(isClient, timing, sent, 0)) {
        NoteRefusedHead(record.Head.TransactionId, timing);
        return;
    }
    HttpTransaction& t = *CreateTransaction(record.Head.TransactionId, isClient, timing);
    t.App = rules::HasArchSuffix(record.ProcessName) ? record.ProcessName
                                                     : rules::MakeAppLabel(record.ProcessName, record.Is64bit != 0);
    SplitHostPort(t, &record.Url, timing);

    t.Request.Header = record.RequestHead;
    t.RequestContentType = GetHeaderValue(record.RequestHead, "content-type:");
    t.Request.ContentSizeRaw = record.ContentSizeRaw;
    t.Request.ContentSizeUnzip = record.ContentSizeUnzip;
    t.Method = SplitRequestLine(record.RequestHead);

    t.ProcessId = record.ProcessId;
    t.User = record.User;
    t.Is64bit = static_cast<int32_t>(record.Is64bit);
    t.IsClient = isClient ? 1 : 0;
    t.IpAddr = record.IpAddr;
    t.IsModified = static_cast<int32_t>(record.Head.IsModified);
    t.IsWebsocket = static_cast<int32_t>(record.IsWebsocket);
    t.ConnectionId = record.ConnectionId;
    t.StreamId = record.StreamId;
    t.ProtocolVersion = static_cast<int32_t>(record.ProtocolVersion);
    t.NegotiatedAlpn = record.NegotiatedAlpn;
    t.IsGrpc = static_cast<int32_t>(record.IsGrpc);
    t.GrpcService = record.GrpcService;
    t.GrpcMethod = record.GrpcMethod;
    t.GrpcEncoding = record.GrpcEncoding;
    t.GrpcAcceptEncoding = record.GrpcAcceptEncoding;
    t.RequestMetadataRaw = record.MetadataRaw;
    t.RequestGrpcMessageCount = static_cast<int32_t>(record.GrpcMessageCount);

    refresh_.QueueTransactionRow(&t, true, t.GetTotalSize());
    AfterEvent();
}

void TransactionStore::OnResponseHeaders(const ResponseHeadersRecord& record) {
    if (DropsEvents() || CheckMemoryLimit()) return;
    if (HttpTransaction* t = FindTransaction(record.Head.TransactionId)) {
        TimingBlock timing = record.Head.Timing;
        const int64_t sizeBefore = t->GetTotalSize();
        const int64_t received = static_cast<int64_t>(record.ResponseHead.size()) + record.ContentSizeRaw;
        if (!UpdateCaptureTotals(t->IsClient != 0, timing, 0, received)) {
            NoteRefusedHead(record.Head.TransactionId, timing);
            return;
        }
        t->Timings = timing;
        t->Response.Header = record.ResponseHead;
        t->ResponseContentType = GetHeaderValue(record.ResponseHead, "content-type:");
        t->Response.ContentSizeRaw = record.ContentSizeRaw;
        t->Response.ContentSizeUnzip = record.ContentSizeUnzip;
        t->StatusCode = record.StatusCode;
        t->Version = SplitStatusLine(record.StatusCode);
        t->IsModified = static_cast<int32_t>(record.Head.IsModified);
        t->IsWebsocket = static_cast<int32_t>(record.IsWebsocket);
        t->GrpcStatus = record.GrpcStatus;
        t->GrpcMessage = record.GrpcMessage;
        t->ResponseMetadataRaw = record.MetadataRaw;
        t->TrailersRaw = record.TrailersRaw;
        t->ResponseGrpcMessageCount = static_cast<int32_t>(record.GrpcMessageCount);
        refresh_.QueueTransactionRow(t, false, t->GetTotalSize() - sizeBefore);
    }
    AfterEvent();
}

}  // namespace velmora::ui
