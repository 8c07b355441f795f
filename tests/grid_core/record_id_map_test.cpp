// The flat id table answers as a node-based map does through long runs of
// assignments and removals, whatever the ids' spread.
#include "grid/core/record_id_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace recordidmaptest {

using velmora::ui::RecordIdMap;
using velmora::ui::ReportRecord;

// Distinct fake record addresses (never dereferenced).
ReportRecord* FakeRecord(uintptr_t n) { return reinterpret_cast<ReportRecord*>((n + 1) * 16); }

TEST(RecordIdMapTest, AnswersAsANodeMapThroughAssignmentsAndRemovals) {
    struct Spread {
        const char* name;
        uint32_t (*id)(uint32_t n);
    };
    const Spread spreads[] = {
        {"sequential", [](uint32_t n) { return n + 1; }},
        {"multiples of 4096", [](uint32_t n) { return n * 4096u; }},
        {"high ids", [](uint32_t n) { return 0xFFFFFFFFu - n; }},
        {"scattered", [](uint32_t n) { return n * 2654435761u; }},
    };
    for (const Spread& spread : spreads) {
        SCOPED_TRACE(spread.name);
        RecordIdMap map;
        std::unordered_map<uint32_t, ReportRecord*> expected;
        std::mt19937 random(7);
        constexpr uint32_t kIds = 3000;
        for (int step = 0; step < 60000; ++step) {
            const uint32_t id = spread.id(random() % kIds);
            ReportRecord* record = FakeRecord(random() % 5);
            switch (random() % 3) {
            case 0:
                map.Assign(id, record);
                expected[id] = record;
                break;
            case 1: {
                // Removal only while the id maps to that very record.
                const auto it = expected.find(id);
                const bool mapped = it != expected.end() && it->second == record;
                ASSERT_EQ(map.EraseIfMapped(id, record), mapped);
                if (mapped) expected.erase(it);
                break;
            }
            default: {
                const auto it = expected.find(id);
                ASSERT_EQ(map.Find(id), it == expected.end() ? nullptr : it->second) << "id " << id;
            }
            }
            ASSERT_EQ(map.Size(), expected.size());
        }
        // Every id still answers after the run (the removals' shifts kept
        // every remaining entry reachable).
        for (uint32_t n = 0; n < kIds; ++n) {
            const uint32_t id = spread.id(n);
            const auto it = expected.find(id);
            ASSERT_EQ(map.Find(id), it == expected.end() ? nullptr : it->second) << "id " << id;
        }
        // Emptied one by one, then cleared and used again.
        for (const auto& [id, record] : expected) ASSERT_TRUE(map.EraseIfMapped(id, record));
        EXPECT_EQ(map.Size(), 0u);
        for (uint32_t n = 0; n < kIds; ++n) EXPECT_EQ(map.Find(spread.id(n)), nullptr);
        map.Assign(spread.id(1), FakeRecord(1));
        map.Clear();
        EXPECT_EQ(map.Find(spread.id(1)), nullptr);
        map.Assign(spread.id(2), FakeRecord(2));
        EXPECT_EQ(map.Find(spread.id(2)), FakeRecord(2));
        EXPECT_EQ(map.Size(), 1u);

        // Filled, cleared and filled again to the same size (a rebuild): the
        // room stays, nothing of the first fill answers and all of the second does.
        map.Clear();
        for (uint32_t n = 0; n < kIds; ++n) map.Assign(spread.id(n), FakeRecord(n % 5));
        const size_t fullBytes = map.Bytes();
        map.Clear();
        EXPECT_EQ(map.Size(), 0u);
        EXPECT_EQ(map.Bytes(), fullBytes);
        EXPECT_EQ(map.Find(spread.id(kIds / 2)), nullptr);
        for (uint32_t n = 0; n < kIds; n += 2) map.Assign(spread.id(n), FakeRecord(n % 3));
        for (uint32_t n = 1; n < kIds; n += 2) map.Assign(spread.id(n), FakeRecord(n % 3));
        EXPECT_EQ(map.Bytes(), fullBytes);
        for (uint32_t n = 0; n < kIds; ++n) ASSERT_EQ(map.Find(spread.id(n)), FakeRecord(n % 3)) << "id " << spread.id(n);
        EXPECT_EQ(map.Size(), size_t{kIds});
    }
}

}  // namespace recordidmaptest
