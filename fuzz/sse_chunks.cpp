// Server-Sent Events reassembled from the engine's chunks into a
// transaction. Each chunk: event number (from a small range, so chunks meet),
// offset, final flag, id and type flags, and the data.
//
// Beyond surviving: the pending events keep their limits and their byte
// account (after every chunk) and their received counts (at the end); an event that completes holds exactly the bytes its chunks put at
// their offsets (checked against a plain copy kept here), and the stored
// events stay one per number.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "link/engine_messages.h"
#include "link/sse_records.h"
#include "session/http_transaction.h"

using namespace velmora::fuzz;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// What the chunks of one pending event put where.
struct ExpectedEvent {
    std::string Data;
    std::vector<bool> Received;
};

// The limits and the byte account, after every chunk: cheap, a few words per
// pending event.
void CheckPending(const HttpTransaction& t) {
    FUZZ_CHECK(t.PendingSseEvents().size() <= kMaxPendingSseEvents);
    FUZZ_CHECK(t.PendingSseBytes() <= kMaxPendingSseBytes);
    uint64_t charged = 0;
    for (const auto& [number, event] : t.PendingSseEvents()) {
        FUZZ_CHECK(event.Data.size() <= kMaxSseEventBytes);
        // No map: every byte of the data arrived (no chunk left a gap yet).
        FUZZ_CHECK(event.ReceivedMap.empty() ? event.ReceivedCount == event.Data.size()
                                             : event.ReceivedMap.size() == event.Data.size());
        FUZZ_CHECK(event.ReceivedCount <= event.Data.size());
        charged += event.Charge();
    }
    FUZZ_CHECK(charged == t.PendingSseBytes());
}

// Each pending event's received count against its map, byte by byte: up to
// megabytes, so once per input rather than after every chunk.
void CheckReceivedMaps(const HttpTransaction& t) {
    for (const auto& [number, event] : t.PendingSseEvents()) {
        if (event.ReceivedMap.empty()) continue;  // whole: checked in CheckPending
        const auto received = std::count_if(event.ReceivedMap.begin(), event.ReceivedMap.end(),
                                            [](uint8_t r) { return r != 0; });
        FUZZ_CHECK(static_cast<uint32_t>(received) == event.ReceivedCount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    HttpTransaction t;
    std::map<int32_t, ExpectedEvent> expected;
    while (!in.Empty()) {
        const uint8_t control = in.U8();
        SseEventChunkRecord chunk;
        chunk.Number = static_cast<int32_t>(in.U8() % 8) - 1;  // -1 and 0 are not events
        if (control & 0x80) chunk.Number = static_cast<int32_t>(in.U32());
        chunk.StreamId = control & 1 ? in.U8() : 0;
        chunk.HasEventId = (control >> 1) & 1;
        if (chunk.HasEventId) chunk.EventId = in.PieceText(64);
        chunk.HasEventType = (control >> 2) & 1;
        if (chunk.HasEventType) chunk.EventType = in.PieceText(64);
        chunk.FinalChunk = (control >> 3) & 1;
        // Offsets mostly near the start; sometimes anywhere, past every limit.
        chunk.Offset = control & 0x40 ? in.U32() : in.U16();
        const std::string_view bytes = in.PieceText(kMaxSseChunkLength);
        chunk.Data.CopyFrom(bytes.data(), static_cast<uint32_t>(bytes.size()));
        chunk.ChunkLength = control & 0x20 ? in.U16() : static_cast<uint32_t>(bytes.size());
        chunk.Head.Time = in.U8();

        const size_t storedBefore = t.Sse().SseEvents.size();
        const bool completed = t.AddSseEventChunk(chunk);
        CheckPending(t);
        FUZZ_CHECK(t.Sse().SseEvents.size() <= storedBefore + 1);

        // Keep the plain copy of what this chunk wrote, while its event is pending.
        const uint32_t count = std::min(chunk.ChunkLength, chunk.Data.Length);
        if (chunk.Number > 0 && uint64_t{chunk.Offset} + count <= kMaxSseEventBytes) {
            ExpectedEvent& e = expected[chunk.Number];
            const size_t end = chunk.Offset + count;
            if (e.Data.size() < end) {
                e.Data.resize(end);
                e.Received.resize(end);
            }
            std::copy(bytes.begin(), bytes.begin() + count, e.Data.begin() + chunk.Offset);
            std::fill(e.Received.begin() + chunk.Offset, e.Received.begin() + end, true);
        }
        if (completed) {
            const auto stored = std::find_if(t.Sse().SseEvents.begin(), t.Sse().SseEvents.end(),
                                             [&](const SseEventRecord& e) { return e.Number == chunk.Number; });
            FUZZ_CHECK(stored != t.Sse().SseEvents.end());
            const ExpectedEvent& e = expected[chunk.Number];
            FUZZ_CHECK(stored->Data.size() <= e.Data.size());
            FUZZ_CHECK(stored->Data == e.Data.substr(0, stored->Data.size()));
            FUZZ_CHECK(std::all_of(e.Received.begin(), e.Received.begin() + stored->Data.size(),
                                   [](bool r) { return r; }));
        }
        // Events no longer pending (completed, dropped or evicted) start afresh.
        for (auto at = expected.begin(); at != expected.end();) {
            at = t.PendingSseEvents().count(at->first) ? std::next(at) : expected.erase(at);
        }
    }
    CheckReceivedMaps(t);
    for (size_t i = 1; i < t.Sse().SseEvents.size(); ++i) FUZZ_CHECK(t.Sse().SseEvents[i - 1].Number < t.Sse().SseEvents[i].Number);
    return 0;
}
