// Server-Sent Events reassembled from the engine's chunks into a
// transaction. Each chunk: event number (from a small range, so chunks meet),
// offset, final flag, id and type flags, and the data, copied or handed over
// whole as the store hands over the chunks it owns.
//
// Beyond surviving: the pending events keep their limits, their byte account
// and what they hold (after every chunk) and their received marks (at the
// end); an event that completes holds exactly the bytes its chunks put at
// their offsets (checked against a plain copy kept here), and the stored
// events stay one per number, in order, within the first and last numbers.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "link/engine_messages.h"
#include "link/sse_records.h"
#include "pending_sse_events.h"
#include "session/http_transaction.h"

using namespace velmora::fuzz;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// What the chunks of one pending event put where.
struct ExpectedEvent {
    std::string Data;
    std::vector<bool> Received;
    size_t Length = 0;  // the end of the last final chunk
};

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
        const int32_t number = chunk.Number;
        const uint32_t offset = chunk.Offset, count = std::min(chunk.ChunkLength, chunk.Data.Length);
        const bool final = chunk.FinalChunk != 0;

        const size_t storedBefore = t.Sse().SseEvents.size();
        const bool completed = control & 0x10 ? t.AddSseEventChunkOwned(std::move(chunk)) : t.AddSseEventChunk(chunk);
        CheckPendingSseEvents(t, /*walkMarks=*/false);
        FUZZ_CHECK(t.Sse().SseEvents.size() <= storedBefore + 1);

        // Keep the plain copy of what this chunk wrote, while its event is pending.
        if (number > 0 && uint64_t{offset} + count <= kMaxSseEventBytes) {
            ExpectedEvent& e = expected[number];
            const size_t end = offset + count;
            if (e.Data.size() < end) {
                e.Data.resize(end);
                e.Received.resize(end);
            }
            std::copy(bytes.begin(), bytes.begin() + count, e.Data.begin() + offset);
            std::fill(e.Received.begin() + offset, e.Received.begin() + end, true);
            if (final) e.Length = end;
        }
        if (completed) {
            const auto stored = std::find_if(t.Sse().SseEvents.begin(), t.Sse().SseEvents.end(),
                                             [&](const SseEventRecord& e) { return e.Number == number; });
            FUZZ_CHECK(stored != t.Sse().SseEvents.end());
            const ExpectedEvent& e = expected[number];
            FUZZ_CHECK(stored->Data.size() == e.Length && e.Length <= e.Data.size());
            FUZZ_CHECK(stored->Data == e.Data.substr(0, e.Length));
            FUZZ_CHECK(std::all_of(e.Received.begin(), e.Received.begin() + stored->Data.size(),
                                   [](bool r) { return r; }));
        }
        // Events no longer pending (completed, dropped or evicted) start afresh.
        for (auto at = expected.begin(); at != expected.end();) {
            at = t.PendingSseEvents().count(at->first) ? std::next(at) : expected.erase(at);
        }
    }
    CheckPendingSseEvents(t, /*walkMarks=*/true);
    const std::vector<SseEventRecord>& events = t.Sse().SseEvents;
    for (size_t i = 1; i < events.size(); ++i) FUZZ_CHECK(events[i - 1].Number < events[i].Number);
    if (!events.empty()) {
        FUZZ_CHECK(t.Sse().SseFirstEventNumber == events.front().Number);
        FUZZ_CHECK(t.Sse().SseLastEventNumber == events.back().Number);
    }
    return 0;
}
