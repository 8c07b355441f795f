// Long random chunk streams against a model of the reassembly, and the stored
// event list against the plain linear insertion it must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/http_transaction.h"
#include "sse_chunks.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

using sse_test::Chunk;

uint8_t ContentByte(int32_t number, uint32_t at) { return static_cast<uint8_t>(number * 131 + at * 7 + (at >> 8)); }

// The bytes [offset, offset + count) of an event's data.
std::string Content(int32_t number, uint32_t offset, uint32_t count) {
    std::string bytes(count, '\0');
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(ContentByte(number, offset + i));
    return bytes;
}

// One event the stream generator still has chunks of.
struct GeneratedEvent {
    int32_t number = 0;
    uint32_t length = 0;
    struct Piece {
        uint32_t offset, count;
        bool final;
    };
    std::vector<Piece> pieces;  // sent from the back
};

GeneratedEvent MakeEvent(int32_t number, std::mt19937& rng) {
    GeneratedEvent e;
    e.number = number;
    const uint32_t kind = rng() % 10;
    e.length = kind < 5 ? rng() % 2000 : kind < 9 ? 2000 + rng() % 60000 : 60000 + rng() % 240000;
    const uint32_t maxPiece = e.length < 4000 && rng() % 4 == 0 ? 64 : 24064;
    for (uint32_t at = 0; at < e.length;) {
        const uint32_t count = std::min(e.length - at, 1 + static_cast<uint32_t>(rng() % maxPiece));
        e.pieces.push_back({at, count, at + count == e.length});
        at += count;
    }
    if (e.pieces.empty()) e.pieces.push_back({0, 0, true});
    // Some pieces arrive twice, some overlap their neighbours.
    const size_t extra = rng() % 3;
    for (size_t i = 0; i < extra; ++i) {
        GeneratedEvent::Piece p = e.pieces[rng() % e.pieces.size()];
        if (p.offset >= 10) {
            p.offset -= 10;
            p.count += 10;
        }
        e.pieces.push_back(p);
    }
    std::shuffle(e.pieces.begin(), e.pieces.end(), rng);
    return e;
}

// What the model knows of an event the transaction holds as pending.
struct ModelEvent {
    std::vector<uint8_t> covered;
    uint32_t coveredBytes = 0;  // the ones in `covered`, counted as they are set
    uint32_t highestEnd = 0;
    int64_t finalEnd = -1;
};

TEST(SseRandomTest, LongChunkStreamsKeepBoundsAndCountEveryLostEvent) {
    // The last two streams hand their chunks over (AddSseEventChunkOwned).
    for (const auto& [seed, handOver] : {std::pair{1u, false}, {2u, false}, {3u, false}, {4u, false}, {5u, true},
                                         {6u, true}}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << (handOver ? ", chunks handed over" : ""));
        std::mt19937 rng(seed);
        HttpTransaction t;
        std::vector<GeneratedEvent> live;
        std::map<int32_t, ModelEvent> model;  // the events the transaction should hold
        int32_t nextNumber = 1;
        size_t target = 1;
        uint64_t lost = 0;
        uint64_t completed = 0;
        uint64_t overLimit = 0;
        uint64_t byteEvictions = 0;  // losses while fewer than 256 events were pending

        for (int call = 0; call < 25000; ++call) {
            if (call % 1500 == 0) target = rng() % 3 == 0 ? 1 + rng() % 400 : 1 + rng() % 40;
            while (live.size() < target) live.push_back(MakeEvent(nextNumber++, rng));
            const size_t pick = rng() % live.size();
            GeneratedEvent& e = live[pick];
            const GeneratedEvent::Piece piece = e.pieces.back();
            e.pieces.pop_back();
            const int32_t number = e.number;
            const uint32_t length = e.length;
            if (e.pieces.empty()) live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));

            const size_t before = t.PendingSseEvents().size();
            const bool existed = t.PendingSseEvents().count(number) != 0;
            const uint32_t droppedBefore = t.SseDroppedEvents();
            const std::string content = Content(number, piece.offset, piece.count);
            SseEventChunkRecord chunk = Chunk(number, piece.offset, content, piece.final);
            const bool done = handOver ? t.AddSseEventChunkOwned(std::move(chunk)) : t.AddSseEventChunk(chunk);

            // Bounds and the charge of what is pending.
            uint64_t dataBytes = 0;
            for (const auto& [n, partial] : t.PendingSseEvents()) {
                // The received map is made at the first gap and then marks
                // every byte; chunks kept as they came follow the data only
                // while there is none.
                ASSERT_TRUE(partial.ReceivedMap.empty() || partial.ReceivedMap.size() == partial.Data.size());
                ASSERT_TRUE(partial.ReceivedMap.empty() || partial.Pieces.empty());
                dataBytes += partial.HeldBytes();
            }
            ASSERT_EQ(t.PendingSseBytes(), 2 * dataBytes);
            ASSERT_LE(t.PendingSseBytes(), kMaxPendingSseBytes);
            ASSERT_LE(t.PendingSseEvents().size(), kMaxPendingSseEvents);

            // Every event that left the pending map without completing is counted.
            const uint64_t gone = before + (existed ? 0 : 1) - t.PendingSseEvents().size() - (done ? 1 : 0);
            ASSERT_EQ(t.SseDroppedEvents() - droppedBefore, gone);
            lost += gone;
            if (gone > 0 && before < kMaxPendingSseEvents && piece.offset + piece.count <= kMaxSseEventBytes) {
                ++byteEvictions;
            }

            // The model: forget events the transaction no longer holds, then
            // apply this chunk and predict its outcome.
            for (auto it = model.begin(); it != model.end();) {
                it = (it->first != number && t.PendingSseEvents().count(it->first) == 0) ? model.erase(it) : ++it;
            }
            if (!existed) model.erase(number);
            const uint32_t end = piece.offset + piece.count;
            if (end > kMaxSseEventBytes) {
                ASSERT_FALSE(done);
                ASSERT_EQ(t.PendingSseEvents().count(number), 0u);
                model.erase(number);
                ++overLimit;
                continue;
            }
            ModelEvent& m = model[number];
            if (m.covered.size() < end) m.covered.resize(end);
            for (uint32_t at = piece.offset; at < end; ++at) {
                m.coveredBytes += m.covered[at] == 0;
                m.covered[at] = 1;
            }
            if (piece.final) m.finalEnd = end;
            // No piece ends past the final one's end, so every byte below it is
            // there when as many are covered.
            ASSERT_TRUE(m.finalEnd < 0 || m.covered.size() == static_cast<size_t>(m.finalEnd));
            const bool complete = m.finalEnd >= 0 && m.coveredBytes == static_cast<uint32_t>(m.finalEnd);
            ASSERT_EQ(done, complete) << "event " << number << " chunk at " << piece.offset;
            if (done) {
                model.erase(number);
                ++completed;
                const auto stored = std::find_if(t.Sse().SseEvents.begin(), t.Sse().SseEvents.end(),
                                                 [&](const SseEventRecord& r) { return r.Number == number; });
                ASSERT_NE(stored, t.Sse().SseEvents.end());
                ASSERT_EQ(stored->Data, Content(number, 0, length));
                // Its left-over repeats are not sent.
                std::erase_if(live, [number](const GeneratedEvent& g) { return g.number == number; });
            } else {
                ASSERT_EQ(t.PendingSseEvents().count(number), 1u);
            }
        }
        EXPECT_EQ(t.SseDroppedEvents(), lost);
        EXPECT_EQ(static_cast<uint64_t>(t.Sse().SseTotalEvents), t.Sse().SseEvents.size());
        // The streams exercised every way of losing and finishing an event.
        EXPECT_GT(completed, 500u);
        EXPECT_GT(lost, 50u);
        EXPECT_GT(overLimit, 0u);
        EXPECT_GT(byteEvictions, 0u);
        EXPECT_TRUE(std::is_sorted(t.Sse().SseEvents.begin(), t.Sse().SseEvents.end(),
                                   [](const SseEventRecord& a, const SseEventRecord& b) { return a.Number < b.Number; }));
    }
}

// --- stored events ---------------------------------------------------------------

// The stored list as the linear insertion keeps it: walk from the front to the
// first event not below the new one.
struct LinearStore {
    std::vector<SseEventRecord> events;
    int32_t total = 0;
    int32_t first = 0;
    int32_t last = 0;
    std::string lastId;

    void Add(const SseEventRecord& e) {
        auto it = events.begin();
        while (it != events.end() && it->Number < e.Number) ++it;
        if (it == events.end() || it->Number != e.Number) {
            events.insert(it, e);
            ++total;
        } else {
            *it = e;
        }
        if (first <= 0 || first > e.Number) first = e.Number;
        if (e.Number > last) last = e.Number;
        if (e.HasEventId != 0) lastId = e.EventId;
    }
};

SseEventRecord Event(int32_t number, std::string data, bool hasId = false, std::string id = {}) {
    SseEventRecord e;
    e.Number = number;
    e.Data = std::move(data);
    e.HasEventId = hasId ? 1 : 0;
    e.EventId = std::move(id);
    return e;
}

void ExpectSameStore(const HttpTransaction& t, const LinearStore& ref) {
    ASSERT_EQ(t.Sse().SseEvents.size(), ref.events.size());
    for (size_t i = 0; i < ref.events.size(); ++i) {
        ASSERT_EQ(t.Sse().SseEvents[i].Number, ref.events[i].Number) << "at " << i;
        ASSERT_EQ(t.Sse().SseEvents[i].Data, ref.events[i].Data) << "at " << i;
    }
    ASSERT_EQ(t.Sse().SseTotalEvents, ref.total);
    ASSERT_EQ(t.Sse().SseFirstEventNumber, ref.first);
    ASSERT_EQ(t.Sse().SseLastEventNumber, ref.last);
    ASSERT_EQ(t.Sse().SseLastEventId, ref.lastId);
}

TEST(SseStoredEventsTest, InsertionKeepsAscendingOrderAndReplacesWithoutCounting) {
    HttpTransaction t;
    t.AddSseEvent(Event(5, "five", true, "id5"));
    t.AddSseEvent(Event(2, "two"));
    t.AddSseEvent(Event(9, "nine", false, "not an id"));
    t.AddSseEvent(Event(7, "seven", true, ""));
    ASSERT_EQ(t.Sse().SseEvents.size(), 4u);
    EXPECT_EQ(t.Sse().SseEvents[0].Number, 2);
    EXPECT_EQ(t.Sse().SseEvents[1].Number, 5);
    EXPECT_EQ(t.Sse().SseEvents[2].Number, 7);
    EXPECT_EQ(t.Sse().SseEvents[3].Number, 9);
    EXPECT_EQ(t.Sse().SseTotalEvents, 4);
    EXPECT_EQ(t.Sse().SseFirstEventNumber, 2);
    EXPECT_EQ(t.Sse().SseLastEventNumber, 9);
    EXPECT_EQ(t.Sse().SseLastEventId, "");  // an id may be empty

    t.AddSseEvent(Event(5, "FIVE", true, "again"));
    EXPECT_EQ(t.Sse().SseTotalEvents, 4);
    EXPECT_EQ(t.Sse().SseEvents[1].Data, "FIVE");
    EXPECT_EQ(t.Sse().SseLastEventId, "again");
}

TEST(SseStoredEventsTest, FastInsertionMatchesTheLinearOne) {
    enum class Start { Empty, Ascending, Unordered };
    for (Start start : {Start::Empty, Start::Ascending, Start::Unordered}) {
        for (uint32_t seed : {11u, 12u, 13u}) {
            SCOPED_TRACE(testing::Message() << "start " << static_cast<int>(start) << " seed " << seed);
            std::mt19937 rng(seed);
            HttpTransaction t;
            LinearStore ref;
            // Lists that other code filled: ascending with repeated numbers, or
            // in any order (a hand-edited session file).
            if (start != Start::Empty) {
                std::vector<int32_t> numbers;
                for (int i = 0; i < 200; ++i) numbers.push_back(static_cast<int32_t>(rng() % 300) - 20);
                if (start == Start::Ascending) std::sort(numbers.begin(), numbers.end());
                for (int32_t n : numbers) {
                    t.EditSse().SseEvents.push_back(Event(n, "loaded " + std::to_string(n)));
                    ref.events.push_back(Event(n, "loaded " + std::to_string(n)));
                }
                t.EditSse().SseTotalEvents = ref.total = 200;
                t.EditSse().SseFirstEventNumber = ref.first = -3;
            }
            for (int i = 0; i < 3000; ++i) {
                const uint32_t what = rng() % 100;
                if (what == 0) {
                    // Other code appends or clears behind the store's back.
                    const SseEventRecord e = Event(static_cast<int32_t>(rng() % 400), "appended");
                    t.EditSse().SseEvents.push_back(e);
                    ref.events.push_back(e);
                } else if (what == 1 && start == Start::Empty) {
                    t.EditSse().SseEvents.clear();
                    ref.events.clear();
                } else {
                    // Mostly in order, sometimes far back, sometimes a repeat.
                    const int32_t number = what < 70 ? ref.last + 1 + static_cast<int32_t>(rng() % 3)
                                                     : static_cast<int32_t>(rng() % 400) - 10;
                    const SseEventRecord e = Event(number, std::to_string(i), rng() % 4 == 0, "id" + std::to_string(i));
                    t.AddSseEvent(e);
                    ref.Add(e);
                }
                ExpectSameStore(t, ref);
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
