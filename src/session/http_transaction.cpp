#include "session/http_transaction.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/diag_log.h"
#include "session/websocket_decoder.h"
#include "platform/url_split.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;

namespace {

// The sizes of the parts the main window keeps of a request URL.
constexpr velmora::platform::UrlPartLimits kDisplayUrlLimits{
    .scheme = 100, .host = 24576, .path = 24576, .extra = 24576};

std::atomic<int> g_capturedBytesClampLogged{0};

// What one side moved: its head, its raw body and its WebSocket wire bytes.
int64_t SideSize(const MessagePart& part) {
    return static_cast<int64_t>(part.Header.size()) + int64_t{part.ContentSizeRaw} +
           int64_t{part.WebSocketBytesOnWire};
}

}  // namespace

RecordStreamState::RecordStreamState() = default;

// Out of line, where WebSocketDecoderState is complete.
RecordStreamState::~RecordStreamState() = default;

HttpTransaction::HttpTransaction() = default;

HttpTransaction::~HttpTransaction() = default;

bool HttpTransaction::SetUrlDisplayStrings(std::string_view url) {
    const auto parts = velmora::platform::SplitUrl(url, kDisplayUrlLimits);
    if (!parts) return false;
    Scheme = parts->scheme;
    ServerName = parts->host;
    if (parts->port != 0 && parts->port != 80 && parts->port != 443) {
        ServerName += ':';
        ServerName += std::to_string(parts->port);
    }
    // The path and the extra end the URL: given Url itself, they are read
    // where they stand in it.
    const std::string_view whole(Url);
    const size_t tail = parts->path.size() + parts->extra.size();
    const bool inUrl = url.data() == whole.data() && url.size() == whole.size() && tail <= whole.size() &&
                       whole.ends_with(parts->extra) &&
                       whole.substr(whole.size() - tail, parts->path.size()) == parts->path;
    if (inUrl) {
        const size_t extraAt = whole.size() - parts->extra.size();
        UrlPath.Place(Url, extraAt - parts->path.size(), parts->path.size());
        ExtraInfo.Place(Url, extraAt, parts->extra.size());
    } else {
        UrlPath = parts->path;
        ExtraInfo = parts->extra;
    }
    return true;
}

bool HttpTransaction::SetUrl(std::string_view url) {
    UrlPath.KeepOwnCopy();
    ExtraInfo.KeepOwnCopy();
    Url.assign(url);
    return SetUrlDisplayStrings(Url);
}

int64_t HttpTransaction::GetTotalSize() const { return GetSentSize() + GetReceivedSize(); }
int64_t HttpTransaction::GetSentSize() const { return SideSize(Request); }
int64_t HttpTransaction::GetReceivedSize() const { return SideSize(Response); }

// ---------------------------------------------------------------------------
// Stream state

uint32_t HttpTransaction::SseDroppedEvents() const { return streamState_ ? streamState_->SseDroppedEvents : 0; }

uint32_t HttpTransaction::SseReplacedEvents() const { return streamState_ ? streamState_->SseReplacedEvents : 0; }

const LazyField<std::map<int32_t, SsePartialEvent>>& HttpTransaction::PendingSseEvents() const {
    static const LazyField<std::map<int32_t, SsePartialEvent>> none;
    return streamState_ ? streamState_->PendingSseEvents : none;
}

uint32_t HttpTransaction::PendingSseBytes() const { return streamState_ ? streamState_->PendingSseBytes : 0; }

WebSocketDecoderState* HttpTransaction::WebSocketDecoder() const {
    return streamState_ ? streamState_->WebSocketDecoder.get() : nullptr;
}

WebSocketDecoderState& HttpTransaction::EditWebSocketDecoder() {
    RecordStreamState& state = EditStreamState();
    if (!state.WebSocketDecoder) state.WebSocketDecoder = std::make_unique<WebSocketDecoderState>();
    return *state.WebSocketDecoder;
}

// ---------------------------------------------------------------------------
// Server-Sent Events

void HttpTransaction::ReleasePendingSseBytes(uint32_t charge) {
    uint32_t& bytes = EditStreamState().PendingSseBytes;
    bytes = bytes > charge ? bytes - charge : 0;
}

void HttpTransaction::RemovePendingSseEvent(std::map<int32_t, SsePartialEvent>::iterator at) {
    ReleasePendingSseBytes(at->second.Charge());
    LazyField<std::map<int32_t, SsePartialEvent>>& pending = EditStreamState().PendingSseEvents;
    pending.Edit().erase(at);
    if (pending.Get().empty()) pending.clear();
}

bool HttpTransaction::EvictPendingSseEvent(int32_t keep) {
    if (PendingSseEvents().empty()) return false;
    std::map<int32_t, SsePartialEvent>& pending = EditStreamState().PendingSseEvents.Edit();
    auto victim = pending.begin();
    if (victim != pending.end() && victim->first == keep) ++victim;
    if (victim == pending.end()) return false;
    RemovePendingSseEvent(victim);
    ++streamState_->SseDroppedEvents;
    return true;
}

bool HttpTransaction::AddSseEventChunk(const SseEventChunkRecord& chunk) {
    return AddSseEventChunkFrom(chunk, nullptr);
}

bool HttpTransaction::AddSseEventChunkOwned(SseEventChunkRecord&& chunk) {
    return AddSseEventChunkFrom(chunk, &chunk.Data);
}

bool HttpTransaction::AddSseEventChunkFrom(const SseEventChunkRecord& chunk, link::OwnedBytes* bytes) {
    IsSse = 1;
    if (chunk.StreamId != 0) StreamId = chunk.StreamId;
    const int32_t number = chunk.Number;
    if (number <= 0) return false;

    RecordStreamState& state = EditStreamState();
    const uint32_t count = std::min(chunk.ChunkLength, chunk.Data.Length);
    const uint32_t offset = chunk.Offset;
    const auto* data = reinterpret_cast<const char*>(chunk.Data.Data.get());

    // An event whose one chunk is all of it is stored at once, without a
    // pending entry, when its place and its transient charge fit beside what
    // is pending; otherwise it takes the general way below, which evicts to
    // make them.
    const std::map<int32_t, SsePartialEvent>& pendingNow = state.PendingSseEvents.Get();
    if (offset == 0 && chunk.FinalChunk != 0 && count <= kMaxSseEventBytes &&
        state.PendingSseBytes <= kMaxPendingSseBytes - 2 * count && pendingNow.size() < kMaxPendingSseEvents &&
        pendingNow.count(number) == 0) {
        if (chunk.HasEventId != 0) EditSse().SseLastEventId = chunk.EventId;
        SseEventRecord record;
        record.Number = number;
        record.StreamId = chunk.StreamId;
        record.HasEventId = chunk.HasEventId != 0 ? 1 : 0;
        if (record.HasEventId != 0) record.EventId = chunk.EventId;
        record.HasEventType = chunk.HasEventType != 0 ? 1 : 0;
        if (record.HasEventType != 0) record.EventType = chunk.EventType;
        record.Timing = chunk.Head.Time;
        record.Data.assign(data, count);
        AddSseEvent(std::move(record));
        return true;
    }

    // The pending map is made for the event and given up with its last one.
    std::map<int32_t, SsePartialEvent>& pending = state.PendingSseEvents.Edit();
    auto at = pending.find(number);
    if (at == pending.end()) {
        while (pending.size() >= kMaxPendingSseEvents) {
            if (!EvictPendingSseEvent(number)) return false;
        }
        at = pending.emplace(number, SsePartialEvent{}).first;
    }
    SsePartialEvent& event = at->second;
    if (chunk.StreamId != 0) event.StreamId = chunk.StreamId;
    if (chunk.HasEventId != 0) {
        event.HasEventId = 1;
        event.EventId = chunk.EventId;
        EditSse().SseLastEventId = chunk.EventId;
    }
    if (chunk.HasEventType != 0) {
        event.HasEventType = 1;
        event.EventType = chunk.EventType;
    }
    event.Timing = chunk.Head.Time;

    if (count > UINT32_MAX - offset) return false;  // offset + count wraps
    const uint32_t end = offset + count;

    if (end > kMaxSseEventBytes) {
        RemovePendingSseEvent(at);
        ++state.SseDroppedEvents;
        return false;
    }
    if (event.HeldBytes() < end) {
        const uint32_t growth = 2 * end - event.Charge();
        if (growth > kMaxPendingSseBytes) return false;
        while (state.PendingSseBytes > kMaxPendingSseBytes - growth) {
            if (!EvictPendingSseEvent(number)) return false;
        }
        state.PendingSseBytes += growth;
    }

    // The bytes below the data's end are written over and those past it are
    // appended. While no chunk has left a gap, the data is whole and needs no
    // marks; the first gap makes the received map, in which only the gap is
    // zero. A whole chunk handed over that simply follows and is not the
    // last is kept as it came (the event cannot complete with it).
    const uint32_t held = event.HeldBytes();
    const uint32_t within = std::min(end, held);
    const bool marked = !event.ReceivedMap.empty() || offset > held;
    if (bytes != nullptr && !marked && offset == held && chunk.FinalChunk == 0 && count > 0 &&
        count == bytes->Length) {
        event.Pieces.push_back(std::move(*bytes));
        event.PieceBytes += count;
        event.ReceivedCount += count;
        return false;
    }
    // The last chunk gives the event's length: the data grows to it at once
    // rather than by doubling and then being cut back.
    event.JoinPieces(chunk.FinalChunk != 0 ? end : 0);
    if (chunk.FinalChunk != 0) event.Data.reserve(end);
    if (marked && event.ReceivedMap.empty()) event.ReceivedMap.assign(held, uint8_t{1});
    if (offset < within) {
        std::memcpy(event.Data.data() + offset, data, within - offset);
        if (marked) {
            uint8_t* marks = event.ReceivedMap.data();
            const auto missing = static_cast<uint32_t>(std::count(marks + offset, marks + within, uint8_t{0}));
            std::memset(marks + offset, 1, within - offset);
            event.ReceivedCount += missing;
        }
    }
    if (end > held) {
        const uint32_t from = std::max(offset, held);
        event.Data.append(offset > held ? offset - held : 0, '\0');
        event.Data.append(data + (from - offset), end - from);
        if (marked) {
            event.ReceivedMap.insert(event.ReceivedMap.end(), from - held, uint8_t{0});
            event.ReceivedMap.insert(event.ReceivedMap.end(), end - from, uint8_t{1});
        }
        event.ReceivedCount += end - from;
    }
    if (chunk.FinalChunk != 0) event.ExpectedLength = static_cast<int32_t>(end);

    const int32_t expected = event.ExpectedLength;
    if (expected < 0 || event.ReceivedCount < static_cast<uint32_t>(expected) ||
        event.Data.size() < static_cast<size_t>(expected) ||
        (marked && expected > 0 &&
         std::memchr(event.ReceivedMap.data(), 0, static_cast<size_t>(expected)) != nullptr)) {
        return false;
    }

    const uint32_t charge = event.Charge();
    SseEventRecord record;
    record.Number = number;
    record.StreamId = event.StreamId;
    record.HasEventId = event.HasEventId;
    record.EventId = std::move(event.EventId);
    record.HasEventType = event.HasEventType;
    record.EventType = std::move(event.EventType);
    record.Timing = event.Timing;
    record.Data = std::move(event.Data);
    record.Data.resize(static_cast<size_t>(expected));
    // The data grew by doubling as its chunks came; the stored event keeps
    // only its bytes (up to half the buffer was spare).
    record.Data.shrink_to_fit();
    ReleasePendingSseBytes(charge);
    pending.erase(at);
    if (pending.empty()) state.PendingSseEvents.clear();
    AddSseEvent(std::move(record));
    return true;
}

void HttpTransaction::AddSseEvent(SseEventRecord event) {
    const int32_t number = event.Number;
    SseStreamFields& sse = EditSse();
    if (sse.SseFirstEventNumber <= 0 || sse.SseFirstEventNumber > number) sse.SseFirstEventNumber = number;
    if (number > sse.SseLastEventNumber) sse.SseLastEventNumber = number;
    if (event.HasEventId != 0) sse.SseLastEventId = event.EventId;

    RecordStreamState& state = EditStreamState();
    const std::vector<SseEventRecord>& events = sse.SseEvents.Get();
    const bool ascending = state.SseEventOrder.IsAscending(events);
    const size_t at = state.SseEventOrder.FirstNotBelow(events, number);
    if (at == events.size()) {
        // An append keeps the list's stamp: the views of it keep their items.
        sse.SseEvents.push_back(std::move(event));
        ++sse.SseTotalEvents;
    } else if (events[at].Number == number) {
        sse.SseEvents.Edit()[at] = std::move(event);
        ++state.SseReplacedEvents;
    } else {
        std::vector<SseEventRecord>& edited = sse.SseEvents.Edit();
        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), std::move(event));
        ++sse.SseTotalEvents;
    }
    // Inserting before the first record that is not below keeps an ascending
    // list ascending, and cannot put another list in order.
    state.SseEventOrder.Remember(sse.SseEvents.Get(), ascending);
}

void HttpTransaction::ApplySseSummary(const SseSummaryRecord& summary) {
    IsSse = 1;
    Timings = summary.Head.Timing;
    if (summary.StreamId != 0) StreamId = summary.StreamId;
    SseStreamFields& sse = EditSse();

    sse.SseTotalEvents = std::max(sse.SseTotalEvents, summary.SseTotalEvents);
    sse.SseLastEventNumber = std::max(sse.SseLastEventNumber, summary.SseLastEventNumber);
    if (summary.SseFirstEventNumber > 0 &&
        (sse.SseFirstEventNumber <= 0 || summary.SseFirstEventNumber < sse.SseFirstEventNumber)) {
        sse.SseFirstEventNumber = summary.SseFirstEventNumber;
    }
    sse.SseCapturedBytes = std::max(sse.SseCapturedBytes, summary.SseCapturedBytes);

    sse.SseLastEventId = summary.SseLastEventId;
    sse.SseCompletionReason = summary.SseCompletionReason;
    sse.SseIssueFlags = summary.SseIssueFlags;
    sse.SseEndedCleanly = static_cast<int32_t>(summary.SseEndedCleanly);
    sse.SseWasTruncated = static_cast<int32_t>(summary.SseWasTruncated);

    // The summary closes the stream: what is still pending will not complete,
    // and the stored events take no more room than they fill (their list grew
    // by doubling).
    if (sse.SseEvents.IsMade()) sse.SseEvents.Edit().shrink_to_fit();
    if (streamState_) {
        streamState_->PendingSseEvents.clear();
        streamState_->PendingSseBytes = 0;
    }
}

void HttpTransaction::ApplySseFinalResponseState(const SseFinalStateRecord& state) {
    IsSse = 1;
    Timings = state.Head.Timing;
    if (state.StreamId != 0) StreamId = state.StreamId;
    // Sizes are unsigned: a size of 2 GiB or more is larger, not negative.
    Response.ContentSizeRaw = std::max(Response.ContentSizeRaw, state.ContentSizeRaw);
    Response.ContentSizeUnzip = std::max(Response.ContentSizeUnzip, state.ContentSizeUnzip);
    UpdateGrpc([&state](GrpcCallFields& grpc) {
        grpc.ResponseMetadataRaw = state.MetadataRaw;
        grpc.TrailersRaw = state.TrailersRaw;
    });
}

int32_t HttpTransaction::ClampSseCapturedBytes(int64_t value, int32_t& clamped) const {
    clamped = 0;
    if (value <= 0) return 0;
    if (value > INT_MAX) {
        value = INT_MAX;
        int expected = 0;
        if (g_capturedBytesClampLogged.compare_exchange_strong(expected, 1)) {
            LogDiagnostic("SSE captured byte counter reached INT_MAX and was truncated.");
        }
    }
    clamped = static_cast<int32_t>(value);
    const int64_t raw = Response.ContentSizeRaw;
    return value > raw ? static_cast<int32_t>(value - raw) : 0;
}

void HttpTransaction::UpdateSseCapturedBytes(int64_t value, int32_t clamped) {
    if (value <= 0) return;
    if (value > Sse().SseCapturedBytes) EditSse().SseCapturedBytes = value;
    if (clamped > 0 && static_cast<uint32_t>(clamped) > Response.ContentSizeRaw) {
        Response.ContentSizeRaw = static_cast<uint32_t>(clamped);
    }
}

}  // namespace velmora::session
