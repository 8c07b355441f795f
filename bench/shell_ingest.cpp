// Ingest rate of the transaction store: the request and response heads of
// generated traffic, decoded from the engine's messages beforehand, are fed
// straight into the store's head slots (no channel, no reader, no grids; the
// window's side of the store does nothing). Prints, per run:
// - transactions a second into the store (a request head and, where the
//   transaction has one, its response head per transaction), time spent in
//   the slots only, as elapsed time and as the thread's processor time (the
//   figure to read on a busy machine). The first run takes its records' memory fresh from the
//   system (page faults included), as a live capture does; later runs reuse
//   the heap the previous run freed;
// - the heap bytes each stored record takes (record, heads, texts, index),
//   beside the head bytes it holds.
// The engine reader's in-pass rate (bench_engine_reader) is the figure to
// keep up with: at least 200,000 transactions a second.
//
// Then the stream mix: body chunks, WebSocket frames (one chunk each) and
// Server-Sent Events (one chunk each) of 64 bytes, spread round-robin over
// transactions of each kind, fed into the chunk slots: the body chunks once
// through the owned slots (the record takes the reader's buffer) and once
// through the copying ones. Prints chunk messages a second and MB a second of
// chunk bytes into the records, per kind and for the mix; the chunks are
// decoded beforehand, so the figures are the store's alone. Target: at least
// 200,000 chunk messages a second.
//
// First, what a held session costs: the process's private bytes (resident
// anonymous and swapped, as the memory guard reads them) over the sessions
// held, for heads only, the small mix and the default mix, with the
// transactions' every message fed through the reader's dispatch into the
// store (body chunks cut from the body heap, as the window's reader cuts
// them) and each new record added as a row to the sessions-grid core of its
// direction (both populated, as the window holds them). Each mix runs in a
// child process of its own, so that one mix's freed heap does not serve the
// next, and the transactions are generated in a process of their own, as the
// engine makes them, and handed over through a pipe one message at a time.
// Budgets: heads only 700 bytes, the small mix 1,500 bytes (so that a million
// small-mix sessions stay below the guard's 1500 MiB), the default mix the
// bytes it holds (heads, bodies, gRPC messages and event data) plus 1,500.
//
// Under each figure, the bytes held by kind and where the private bytes go
// (records, texts, block lists, payloads, gRPC calls, event streams, the
// store's other share, grid rows, the body heap's regions beyond their
// payloads, beyond both heaps). Fixed costs (the body heap region being cut,
// the grids' first tables) weigh more the fewer sessions are held: the
// default mix is held by the thousands the guard's limit allows (about 22,000
// at its 1500 MiB), 16,000 unless its parameter says otherwise.
//
// Usage: bench_shell_ingest [transactions per run, default 200000] [runs, default 3] [seed, default 1]
//                           [chunk messages per stream run, default 600000] [chunk bytes, default 64]
//                           [sessions held: heads only and small mix, default 200000]
//                           [sessions held: default mix, default 16000]
//        bench_shell_ingest --memory-only [sessions held, small] [sessions held, default mix]
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/direction_sessions_grid.h"
#include "link/engine_messages.h"
#include "link/http_reader_events.h"
#include "message_plan.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "process_figures.h"
#include "quiet_notices.h"
#include "session/body_heap.h"
#include "store_sink.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "traffic_generator.h"

using namespace velmora::link;
using namespace velmora::session;
using namespace velmora::sim;
using namespace velmora::ui;

using Clock = std::chrono::steady_clock;

namespace {

// The heads of the next `count` generated transactions, in the order the
// engine sends them.
std::vector<PlannedHeads> NextHeads(TrafficGenerator& generator, uint64_t count, uint32_t& nextId,
                                    int64_t& lastSendStart) {
    std::vector<PlannedHeads> heads;
    for (uint64_t i = 0; i < count; ++i) {
        const std::optional<SourceTransaction> t = generator.Next();
        if (!t) break;
        PlanContext context;
        context.TransactionId = nextId++;
        context.AnnounceConnection = false;
        context.LastOutboundSendStart = &lastSendStart;
        heads.push_back(PlanHeads(*t, context));
    }
    return heads;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct RunResult {
    uint64_t transactions = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    double bytesPerRecord = 0;
    double headBytesPerRecord = 0;
    size_t stored = 0;
};

RunResult Run(uint64_t transactions, uint64_t seed) {
    constexpr uint64_t kBatch = 10000;
    GeneratorSettings settings;
    settings.Seed = seed;
    settings.Count = transactions;
    settings.Rate = 0;
    settings.Sizes = SizeMix::Small;
    TrafficGenerator generator(settings);

    velmora::platform::Profile profile;  // not opened: usage notes stay in memory
    UsageOnceFlags flags;
    UsageCounters usage(profile, [] { return false; }, flags);
    bench::QuietRefresh refresh;
    bench::QuietNotices notices;
    RunResult result;
    uint32_t nextId = 1;
    int64_t lastSendStart = 0;
    uint64_t headBytes = 0;

    {
        TransactionStore store(refresh, notices, usage, profile);
        store.SetCaptureStopped(false);
        const size_t heapEmpty = HeapInUse();
        Clock::duration inSlots{};
        while (result.transactions < transactions) {
            const std::vector<PlannedHeads> heads = NextHeads(
                generator, std::min(kBatch, transactions - result.transactions), nextId, lastSendStart);
            if (heads.empty()) break;
            const auto start = Clock::now();
            const double cpuStart = bench::ThreadSeconds();
            for (const PlannedHeads& head : heads) {
                store.OnRequestHeaders(head.Request);
                if (head.Response) store.OnResponseHeaders(*head.Response);
            }
            result.cpuSeconds += bench::ThreadSeconds() - cpuStart;
            inSlots += Clock::now() - start;
            for (const PlannedHeads& head : heads) {
                headBytes += head.Request.RequestHead.size() + (head.Response ? head.Response->ResponseHead.size() : 0);
                ++result.transactions;
            }
        }
        result.seconds = std::chrono::duration<double>(inSlots).count();
        result.stored = store.Count();
        const size_t heapFull = HeapInUse();
        result.bytesPerRecord = result.stored ? static_cast<double>(heapFull - heapEmpty) / result.stored : 0;
        result.headBytesPerRecord = result.stored ? static_cast<double>(headBytes) / result.stored : 0;
    }
    return result;
}

// ---- the stream mix ----

enum class StreamKind { Body, WebSocket, Sse };

const char* KindName(StreamKind kind) {
    switch (kind) {
        case StreamKind::Body: return "body chunks";
        case StreamKind::WebSocket: return "WebSocket frames";
        case StreamKind::Sse: return "Server-Sent Events";
    }
    return "?";
}

// One chunk message, decoded as the reader hands it over.
struct StreamMessage {
    StreamKind kind;
    bool response = false;
    BodyChunkRecord body;
    WebSocketFrameChunkRecord frame;
    SseEventChunkRecord event;
};

// `count` chunk messages of `chunkBytes` bytes over transactions 1 to
// `transactions` (their kind by id modulo the kinds in `kinds`), round-robin.
std::vector<StreamMessage> StreamMessages(const std::vector<StreamKind>& kinds, uint32_t transactions,
                                          uint64_t count, uint32_t chunkBytes) {
    std::vector<StreamMessage> messages(count);
    std::vector<uint32_t> sequence(transactions + 1, 0);
    std::vector<int64_t> captured(transactions + 1, 0);
    const std::string bytes(chunkBytes, 'x');
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t id = static_cast<uint32_t>(i % transactions) + 1;
        const uint32_t n = ++sequence[id];
        StreamMessage& m = messages[i];
        m.kind = kinds[id % kinds.size()];
        const int64_t time = 2000000 + static_cast<int64_t>(i / transactions);
        switch (m.kind) {
            case StreamKind::Body:
                m.response = (n % 2) == 0;
                m.body.Head.TransactionId = id;
                m.body.Head.Time = time;
                m.body.PacketId = n;
                m.body.Length = chunkBytes;
                m.body.Data.CopyFrom(bytes.data(), chunkBytes);
                break;
            case StreamKind::WebSocket:
                m.frame.Head.TransactionId = id;
                m.frame.Head.Time = time;
                m.frame.Direction = n % 2;
                m.frame.PacketId = n;
                m.frame.OpCode = 1;
                m.frame.Final = 1;
                m.frame.TotalLength = m.frame.ChunkLength = chunkBytes;
                m.frame.LastChunk = 1;
                m.frame.Data.CopyFrom(bytes.data(), chunkBytes);
                m.frame.WireBytes = chunkBytes + 6;
                break;
            case StreamKind::Sse:
                captured[id] += chunkBytes + 8;
                m.event.Head.TransactionId = id;
                m.event.Head.Time = time;
                m.event.Number = static_cast<int32_t>(n);
                m.event.ChunkLength = chunkBytes;
                m.event.FinalChunk = 1;
                m.event.Data.CopyFrom(bytes.data(), chunkBytes);
                m.event.CapturedBytes = captured[id];
                break;
        }
    }
    return messages;
}

struct StreamResult {
    uint64_t messages = 0;
    uint64_t bytes = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    uint64_t stored = 0;  // blocks and events the records hold afterwards
};

StreamResult RunStreams(const std::vector<StreamKind>& kinds, bool owned, uint64_t count, uint32_t chunkBytes) {
    constexpr uint32_t kTransactions = 3000;
    std::vector<StreamMessage> messages = StreamMessages(kinds, kTransactions, count, chunkBytes);

    velmora::platform::Profile profile;
    UsageOnceFlags flags;
    UsageCounters usage(profile, [] { return false; }, flags);
    bench::QuietRefresh refresh;
    bench::QuietNotices notices;
    TransactionStore store(refresh, notices, usage, profile);
    store.SetCaptureStopped(false);
    for (uint32_t id = 1; id <= kTransactions; ++id) {
        RequestHeadersRecord head;
        head.Head.TransactionId = id;
        head.Head.Timing.sendStart = head.Head.Timing.sendEnd = 1000000 + id;
        head.IsClient = 1;
        head.Url = "https://stream.example.com/feed/" + std::to_string(id);
        head.RequestHead = "GET /feed HTTP/1.1\r\nHost: stream.example.com\r\n\r\n";
        head.IsWebsocket = kinds[id % kinds.size()] == StreamKind::WebSocket ? 1 : 0;
        store.OnRequestHeaders(head);
    }

    StreamResult result;
    const auto start = Clock::now();
    const double cpuStart = bench::ThreadSeconds();
    for (StreamMessage& m : messages) {
        switch (m.kind) {
            case StreamKind::Body:
                if (owned && m.response) store.OnResponseContentOwned(std::move(m.body));
                else if (owned) store.OnRequestContentOwned(std::move(m.body));
                else if (m.response) store.OnResponseContent(m.body);
                else store.OnRequestContent(m.body);
                break;
            case StreamKind::WebSocket: store.OnWebSocketFrame(m.frame); break;
            case StreamKind::Sse: store.OnSseEventChunk(m.event); break;
        }
    }
    result.cpuSeconds = bench::ThreadSeconds() - cpuStart;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.messages = messages.size();
    result.bytes = static_cast<uint64_t>(chunkBytes) * messages.size();
    for (const auto& t : store.Transactions())
        result.stored += t->Request.Blocks.size() + t->Response.Blocks.size() + t->Sse().SseEvents.size();
    return result;
}

// ---- what a held session costs ----

enum class HeldMix { HeadsOnly, Small, Default };

const char* HeldMixName(HeldMix mix) {
    switch (mix) {
        case HeldMix::HeadsOnly: return "heads only (small mix)";
        case HeldMix::Small: return "small mix";
        case HeldMix::Default: return "default mix";
    }
    return "?";
}

// The refresh as far as rows go: every new record becomes a row of the
// sessions-grid core of its direction at once.
class RowRefresh : public bench::QuietRefresh {
public:
    RowRefresh(DirectionSessionsGrid& outbound, DirectionSessionsGrid& inbound, const CaptureTotals& totals)
        : outbound_(outbound), inbound_(inbound), totals_(totals) {}
    void QueueTransactionRow(HttpTransaction* t, bool isNew, int32_t) override {
        if (isNew) (t->IsClient != 0 ? outbound_ : inbound_).AddTransaction(t, &totals_);
    }

private:
    DirectionSessionsGrid& outbound_;
    DirectionSessionsGrid& inbound_;
    const CaptureTotals& totals_;
};

// The window's sink: the reader cuts body chunks from the body heap, as the
// main window has it do.
uint8_t* AllocateBodyChunk(uint32_t length) noexcept { return AllocateBodyBytes(length).release(); }
void FreeBodyChunk(uint8_t* bytes) noexcept { FreeBodyBytes{}(bytes); }
constexpr ChunkHeap kBodyChunkHeap{&AllocateBodyChunk, &FreeBodyChunk};

class WindowSink : public bench::StoreSink {
public:
    using bench::StoreSink::StoreSink;
    const ChunkHeap* BodyChunkHeap() const override { return &kBodyChunkHeap; }
};

// The engine's side: a process of its own generates the transactions and
// writes their transaction-channel messages, each after its 32-bit length, to
// `fd` (the generator's own memory, bodies of megabytes among it, stays out of
// the measured process, as the engine's does).
[[noreturn]] void ProduceMessages(HeldMix mix, uint64_t sessions, uint64_t seed, int fd) {
    GeneratorSettings settings;
    settings.Seed = seed;
    settings.Count = sessions;
    settings.Rate = 0;
    settings.Sizes = mix == HeldMix::Default ? GeneratorSettings{}.Sizes : SizeMix::Small;
    TrafficGenerator generator(settings);
    FILE* out = fdopen(fd, "wb");
    if (out == nullptr) _exit(1);
    std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
    const auto send = [out](const MessageBuffer& message) {
        const auto length = static_cast<uint32_t>(message.Size());
        if (std::fwrite(&length, sizeof length, 1, out) != 1 ||
            std::fwrite(message.Data(), 1, length, out) != length) {
            _exit(1);
        }
    };
    uint32_t nextId = 1;
    int64_t lastSendStart = 0;
    while (const std::optional<SourceTransaction> t = generator.Next()) {
        PlanContext context;
        context.TransactionId = nextId++;
        context.AnnounceConnection = false;
        context.LastOutboundSendStart = &lastSendStart;
        if (mix == HeldMix::HeadsOnly) {
            const PlannedHeads heads = PlanHeads(*t, context);
            send(BuildRequestHeadersMessage(heads.Request));
            if (heads.Response) send(BuildResponseHeadersMessage(*heads.Response));
        } else {
            PlanTransaction(*t, context, [&](EngineChannel channel, MessageBuffer&& message) {
                if (channel == EngineChannel::Transaction) send(message);
            });
        }
    }
    std::fclose(out);
    _exit(0);
}

// Reads the producer's messages one at a time into one buffer, as the
// window's reader does, and dispatches each into `sink`.
class MessageReader {
public:
    explicit MessageReader(int fd) : in_(fdopen(fd, "rb")) {
        if (in_ != nullptr) std::setvbuf(in_, nullptr, _IOFBF, 1 << 20);
        bytes_.reserve(1 << 20);
    }
    ~MessageReader() {
        if (in_ != nullptr) std::fclose(in_);
    }
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // False at the end of the messages.
    bool DispatchNext(HttpReaderEvents& sink) {
        uint32_t length = 0;
        if (in_ == nullptr || std::fread(&length, sizeof length, 1, in_) != 1) return false;
        bytes_.resize(length);
        if (std::fread(bytes_.data(), 1, length, in_) != length) return false;
        MessageBuffer message = MessageBuffer::Wrap(bytes_);
        DispatchTransactionMessage(message, sink);
        return true;
    }

private:
    FILE* in_;
    std::vector<std::byte> bytes_;
};

// Where a held session's private bytes go, in bytes a session. The record
// parts are counted from the records (what malloc hands out for each
// allocation); the grids' rows and the store's share are what the heap gives
// back when each is destroyed; the rest is what the process holds beyond the
// heap's live allocations.
struct HeldBreakdown {
    double record = 0;        // the HttpTransaction allocations themselves
    double texts = 0;         // heap buffers of the heads and the URL
    double blockLists = 0;    // the two sides' block vectors
    double payloads = 0;      // the body blocks' payload allocations
    double payloadBytes = 0;  // the bytes in them
    double blocks = 0;        // body blocks
    double grpcData = 0;      // gRPC call blocks and messages with their lists
    double eventData = 0;     // event-stream blocks and completed events with their lists
    double heads = 0;         // the held bytes by kind: heads,
    double bodies = 0;        // body blocks,
    double messageBytes = 0;  // gRPC message payloads
    double eventBytes = 0;    // and event data
    double storeRest = 0;     // the store's index, shared texts, side fields, memos
    double gridRows = 0;      // both grids' rows
    double regionRest = 0;    // the body heap's regions beyond the payloads cut from them
    double outsideHeap = 0;   // freed but held heap, page rounding, the body heap's ready regions
    size_t bodyHeapPayloads = 0;  // payloads in the body heap's regions rather than malloc's heap
    size_t readyRegions = 0;      // fresh regions the body heap's worker had made ready at the reading
    size_t sharedTexts = 0;       // distinct values in the shared texts' table
};

struct HeldResult {
    uint64_t sessions = 0;
    double bytesPerSession = 0;  // private bytes
    double heldPerSession = 0;   // head, body, gRPC message and event bytes the records hold
    double seconds = 0;
    HeldBreakdown breakdown;
};

uint64_t PrivateBytes() { return velmora::platform::ReadPrivateBytes().value_or(0); }

// What malloc takes for an allocation of `bytes` (a 64-bit glibc chunk).
size_t MallocChunk(size_t bytes) { return std::max<size_t>(32, (bytes + 8 + 15) & ~size_t{15}); }
size_t StringHeap(const std::string& text) { return text.capacity() > 15 ? MallocChunk(text.capacity() + 1) : 0; }

HeldResult MeasureHeld(HeldMix mix, uint64_t sessions, uint64_t seed) {
    HeldResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    std::fflush(nullptr);
    const pid_t producer = fork();
    if (producer < 0) return result;
    if (producer == 0) {
        close(pipeFds[0]);
        ProduceMessages(mix, sessions, seed, pipeFds[1]);
    }
    close(pipeFds[1]);
    MessageReader reader(pipeFds[0]);

    velmora::platform::Profile profile;
    UsageOnceFlags flags;
    UsageCounters usage(profile, [] { return false; }, flags);
    bench::QuietNotices notices;
    CaptureTotals rowTotals;
    auto outbound = std::make_unique<DirectionSessionsGrid>(1001, true);
    auto inbound = std::make_unique<DirectionSessionsGrid>(1002, false);
    outbound->CreateAllColumns();
    inbound->CreateAllColumns();
    RowRefresh refresh(*outbound, *inbound, rowTotals);
    auto store = std::make_unique<TransactionStore>(refresh, notices, usage, profile);
    auto sink = std::make_unique<WindowSink>(*store);
    store->SetCaptureStopped(false);

    malloc_trim(0);
    const uint64_t before = PrivateBytes();
    const size_t heapBefore = HeapInUse();
    const auto start = Clock::now();
    while (reader.DispatchNext(*sink)) {
    }
    int status = 0;
    waitpid(producer, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
    outbound->Model().Populate();
    inbound->Model().Populate();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const uint64_t after = PrivateBytes();
    const size_t heapFull = HeapInUse();
    const BodyHeapFigures bodyHeap = ReadBodyHeapFigures();
    const double regionBytes = static_cast<double>(bodyHeap.Regions * kBodyHeapRegionBytes) -
                               static_cast<double>(bodyHeap.ReturnedPages) * 4096.0;
    result.breakdown.bodyHeapPayloads = bodyHeap.Payloads;
    result.breakdown.readyRegions = bodyHeap.ReadyRegions;
    result.breakdown.sharedTexts = SharedText::TableSize();
    result.sessions = store->Count();
    uint64_t heads = 0, bodies = 0, messageBytes = 0, eventBytes = 0;
    double record = 0, texts = 0, blockLists = 0, payloadBytes = 0, blocks = 0, grpcData = 0, eventData = 0;
    double mallocPayloads = 0, regionPayloads = 0;
    for (const auto& t : store->Transactions()) {
        heads += t->Request.Header.size() + t->Response.Header.size();
        bodies += t->Request.ContentBytes + t->Response.ContentBytes;
        // A gRPC call's messages and an event stream's events are held
        // beside the blocks.
        const GrpcCallFields& grpc = t->Grpc();
        for (const auto* messages : {&grpc.RequestGrpcMessages.Get(), &grpc.ResponseGrpcMessages.Get()})
            for (const GrpcMessageRecord& message : *messages) messageBytes += message.Payload.size();
        for (const SseEventRecord& event : t->Sse().SseEvents.Get()) eventBytes += event.Data.size();
        record += MallocChunk(sizeof(HttpTransaction));
        texts += StringHeap(t->Request.Header) + StringHeap(t->Response.Header) + StringHeap(t->Url);
        for (const MessagePart* part : {&t->Request, &t->Response}) {
            if (part->Blocks.capacity() != 0) blockLists += MallocChunk(part->Blocks.capacity() * sizeof(ContentBlock));
            for (const ContentBlock& block : part->Blocks) {
                // The body heap cuts its payloads 16-byte aligned.
                if (IsInBodyHeap(block.Payload.get())) regionPayloads += (block.Length + 15) & ~15u;
                else if (block.Length != 0) mallocPayloads += MallocChunk(block.Length);
                payloadBytes += block.Length;
            }
            blocks += static_cast<double>(part->Blocks.size());
        }
        if (t->IsGrpcMade()) grpcData += MallocChunk(sizeof(GrpcCallFields));
        if (t->IsSseMade()) eventData += MallocChunk(sizeof(SseStreamFields));
        for (const auto* messages : {&grpc.RequestGrpcMessages, &grpc.ResponseGrpcMessages}) {
            if (!messages->IsMade()) continue;
            grpcData += MallocChunk(sizeof(std::vector<GrpcMessageRecord>)) +
                        MallocChunk(messages->Get().capacity() * sizeof(GrpcMessageRecord));
            for (const GrpcMessageRecord& message : messages->Get())
                grpcData += StringHeap(message.Payload) + StringHeap(message.Encoding);
        }
        if (t->Sse().SseEvents.IsMade()) {
            eventData += MallocChunk(sizeof(std::vector<SseEventRecord>)) +
                         MallocChunk(t->Sse().SseEvents.Get().capacity() * sizeof(SseEventRecord));
            for (const SseEventRecord& event : t->Sse().SseEvents.Get())
                eventData += StringHeap(event.EventId) + StringHeap(event.EventType) + StringHeap(event.Data);
        }
    }
    // Destroyed in this order, each one's share is what the heap gets back.
    outbound.reset();
    inbound.reset();
    const size_t heapWithoutGrids = HeapInUse();
    sink.reset();
    store.reset();
    const size_t heapWithoutStore = HeapInUse();
    if (result.sessions != 0) {
        const auto perSession = [&](double bytes) { return bytes / static_cast<double>(result.sessions); };
        result.bytesPerSession = perSession(static_cast<double>(after - std::min(after, before)));
        result.heldPerSession = perSession(static_cast<double>(heads + bodies + messageBytes + eventBytes));
        HeldBreakdown& b = result.breakdown;
        b.heads = perSession(static_cast<double>(heads));
        b.bodies = perSession(static_cast<double>(bodies));
        b.messageBytes = perSession(static_cast<double>(messageBytes));
        b.eventBytes = perSession(static_cast<double>(eventBytes));
        b.record = perSession(record);
        b.texts = perSession(texts);
        b.blockLists = perSession(blockLists);
        b.payloads = perSession(mallocPayloads + regionPayloads);
        b.regionRest = perSession(regionBytes - regionPayloads);
        b.payloadBytes = perSession(payloadBytes);
        b.blocks = perSession(blocks);
        b.grpcData = perSession(grpcData);
        b.eventData = perSession(eventData);
        b.gridRows = perSession(static_cast<double>(heapFull) - static_cast<double>(heapWithoutGrids));
        b.storeRest = perSession(static_cast<double>(heapWithoutGrids) - static_cast<double>(heapWithoutStore)) -
                      b.record - b.texts - b.blockLists - perSession(mallocPayloads) - b.grpcData - b.eventData;
        b.outsideHeap = result.bytesPerSession -
                        perSession(static_cast<double>(heapFull) - static_cast<double>(heapBefore) + regionBytes);
    }
    return result;
}

// Runs MeasureHeld in a child process and prints its line; false when the
// child failed or the figure is over its budget.
bool PrintHeld(HeldMix mix, uint64_t sessions, uint64_t seed) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const HeldResult r = MeasureHeld(mix, sessions, seed);
        const double budget = mix == HeldMix::HeadsOnly ? 700 : mix == HeldMix::Small ? 1500 : r.heldPerSession + 1500;
        const bool pass = r.sessions == sessions && r.bytesPerSession <= budget;
        std::printf("%-24s %7llu sessions held in %.2f s: %6.0f private bytes a session (%.0f of them head, body, "
                    "message and event bytes); budget %.0f: %s\n",
                    HeldMixName(mix), static_cast<unsigned long long>(r.sessions), r.seconds, r.bytesPerSession,
                    r.heldPerSession, budget, pass ? "pass" : "short");
        const HeldBreakdown& b = r.breakdown;
        std::printf("  held: heads %.0f, bodies %.0f, gRPC messages %.0f, event data %.0f\n", b.heads, b.bodies,
                    b.messageBytes, b.eventBytes);
        std::printf("  of which: record %.0f, head and URL texts %.0f, block lists %.0f (%.1f blocks), payload "
                    "allocations %.0f (%.0f bytes), gRPC calls %.0f, event streams %.0f, the store's index, shared texts "
                    "(%zu distinct) and other side fields %.0f, grid rows %.0f, the body heap's regions beyond their "
                    "payloads %.0f (%zu payloads in them), outside the heap's live allocations %.0f (%zu fresh "
                    "regions made ready ahead among them)\n",
                    b.record, b.texts, b.blockLists, b.blocks, b.payloads, b.payloadBytes, b.grpcData, b.eventData, b.sharedTexts,
                    b.storeRest, b.gridRows, b.regionRest, b.bodyHeapPayloads, b.outsideHeap, b.readyRegions);
        std::fflush(stdout);
        _exit(pass ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PrintHeldSessions(uint64_t smallSessions, uint64_t defaultSessions, uint64_t seed) {
    std::printf("held sessions: private bytes over sessions held (store, records, both grids' rows)\n");
    bool pass = PrintHeld(HeldMix::HeadsOnly, smallSessions, seed);
    pass = PrintHeld(HeldMix::Small, smallSessions, seed) && pass;
    pass = PrintHeld(HeldMix::Default, defaultSessions, seed) && pass;
    return pass;
}

constexpr uint64_t kHeldDefaultMix = 16000;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--memory-only") {
        const uint64_t small = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200000;
        const uint64_t mixed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : kHeldDefaultMix;
        return PrintHeldSessions(small, mixed, 1) ? 0 : 1;
    }
    const uint64_t transactions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const uint64_t heldSmall = argc > 6 ? std::strtoull(argv[6], nullptr, 10) : 200000;
    const uint64_t heldDefault = argc > 7 ? std::strtoull(argv[7], nullptr, 10) : kHeldDefaultMix;
    PrintHeldSessions(heldSmall, heldDefault, seed);
    std::printf("\n");
    std::printf("transaction store ingest: %llu generated transactions per run (small sizes), seed %llu\n",
                static_cast<unsigned long long>(transactions), static_cast<unsigned long long>(seed));
    std::vector<double> rates;
    std::vector<double> cpuRates;
    for (int run = 0; run < runs; ++run) {
        const RunResult r = Run(transactions, seed);
        const double rate = r.seconds > 0 ? static_cast<double>(r.transactions) / r.seconds : 0;
        const double cpuRate = r.cpuSeconds > 0 ? static_cast<double>(r.transactions) / r.cpuSeconds : 0;
        rates.push_back(rate);
        cpuRates.push_back(cpuRate);
        std::printf("run %d%s: %llu transactions (%zu stored) in the slots %.3f s elapsed, %.3f s processor: "
                    "%.0f transactions/s elapsed, %.0f per processor second; %.0f heap bytes per record "
                    "(%.0f of them head bytes)\n",
                    run + 1, run == 0 ? " (fresh heap)" : "", static_cast<unsigned long long>(r.transactions),
                    r.stored, r.seconds, r.cpuSeconds, rate, cpuRate, r.bytesPerRecord, r.headBytesPerRecord);
        if (r.stored != r.transactions) {
            std::printf("error: %llu transactions fed but %zu stored\n",
                        static_cast<unsigned long long>(r.transactions), r.stored);
            return 1;
        }
    }
    std::sort(rates.begin(), rates.end());
    std::sort(cpuRates.begin(), cpuRates.end());
    if (!rates.empty())
        std::printf("median: %.0f transactions/s elapsed, %.0f per processor second (target at least 200000)\n",
                    rates[rates.size() / 2], cpuRates[cpuRates.size() / 2]);

    const uint64_t chunks = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 600000;
    const uint32_t chunkBytes = argc > 5 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 64;
    std::printf("\nstream mix: %llu chunk messages of %u bytes per run over 3000 transactions\n",
                static_cast<unsigned long long>(chunks), chunkBytes);
    struct StreamRun {
        const char* name;
        std::vector<StreamKind> kinds;
        bool owned;
    };
    const std::vector<StreamRun> streamRuns = {
        {"body chunks, owned slots", {StreamKind::Body}, true},
        {"body chunks, copying slots", {StreamKind::Body}, false},
        {KindName(StreamKind::WebSocket), {StreamKind::WebSocket}, false},
        {KindName(StreamKind::Sse), {StreamKind::Sse}, false},
        {"mix, owned body slots", {StreamKind::Body, StreamKind::WebSocket, StreamKind::Sse}, true},
        {"mix, copying body slots", {StreamKind::Body, StreamKind::WebSocket, StreamKind::Sse}, false},
    };
    bool allAboveTarget = true;
    for (const StreamRun& run : streamRuns) {
        std::vector<double> chunkRates;
        std::vector<double> cpuChunkRates;
        StreamResult last;
        for (int i = 0; i < runs; ++i) {
            last = RunStreams(run.kinds, run.owned, chunks, chunkBytes);
            if (last.stored != last.messages) {
                std::printf("error: %s: %llu chunk messages fed but %llu blocks and events stored\n", run.name,
                            static_cast<unsigned long long>(last.messages),
                            static_cast<unsigned long long>(last.stored));
                return 1;
            }
            chunkRates.push_back(last.seconds > 0 ? static_cast<double>(last.messages) / last.seconds : 0);
            cpuChunkRates.push_back(last.cpuSeconds > 0 ? static_cast<double>(last.messages) / last.cpuSeconds : 0);
        }
        std::sort(chunkRates.begin(), chunkRates.end());
        std::sort(cpuChunkRates.begin(), cpuChunkRates.end());
        const double rate = chunkRates[chunkRates.size() / 2];
        const double cpuRate = cpuChunkRates[cpuChunkRates.size() / 2];
        allAboveTarget = allAboveTarget && cpuRate >= 200000;
        std::printf("%-28s median of %d: %.0f chunks/s elapsed (%.1f MB/s), %.0f per processor second "
                    "(%.1f MB/s)\n",
                    run.name, runs, rate, rate * chunkBytes / 1e6, cpuRate, cpuRate * chunkBytes / 1e6);
    }
    std::printf("stream target: at least 200000 chunk messages a second: %s (per processor second)\n",
                allAboveTarget ? "met" : "NOT met");
    return 0;
}
