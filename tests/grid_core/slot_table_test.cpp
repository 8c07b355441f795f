// The flat slot table answers as a node-based map does through long runs of
// insertions, removals and look-ups, above all where many keys share a home
// and runs wrap past the table's end, so that each removal shifts a run back.
#include "grid/core/slot_table.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace slottabletest {

using velmora::ui::SlotTable;

struct Slot {
    uint32_t key = 0;
    uint32_t value = 0;
    size_t hash = 0;
    bool used = false;
};

template <size_t MinCapacity, size_t LoadPercent>
struct Traits {
    static bool IsFree(const Slot& slot) { return !slot.used; }
    static size_t HashOf(const Slot& slot) { return slot.hash; }
    static constexpr size_t kMinCapacity = MinCapacity;
    static constexpr size_t kLoadPercent = LoadPercent;
};

struct Spread {
    const char* name;
    size_t (*hash)(uint32_t key);
    uint32_t keys;  // fewer where every key shares a run, so checking it stays cheap
};

// Hashes from well spread to one home for every key: the poorer ones make
// the long runs (and runs that wrap from the last slot to the first) where
// an erase must move the right followers back.
const Spread kSpreads[] = {
    {"spread", [](uint32_t key) { return static_cast<size_t>(key * 0x9E3779B97F4A7C15ull); }, 300},
    {"sixteen keys a home", [](uint32_t key) { return static_cast<size_t>(key / 16); }, 300},
    {"homes in the last four slots", [](uint32_t key) { return ~size_t{0} - key % 4; }, 100},
    {"one home", [](uint32_t) { return size_t{5}; }, 60},
};

template <size_t MinCapacity, size_t LoadPercent>
void RunAgainstANodeMap(const Spread& spread) {
    const uint32_t keys = spread.keys;
    SCOPED_TRACE(spread.name);
    SlotTable<Slot, Traits<MinCapacity, LoadPercent>> table;
    std::unordered_map<uint32_t, uint32_t> expected;
    std::mt19937 random(11);
    const auto find = [&](uint32_t key) {
        return table.Find(spread.hash(key), [key](const Slot& slot) { return slot.key == key; });
    };
    // The first key found wrongly (absent, present or with another value), or -1.
    const auto firstWrongKey = [&]() -> int64_t {
        for (uint32_t key = 0; key < keys; ++key) {
            const Slot* slot = find(key);
            const auto it = expected.find(key);
            if ((slot != nullptr) != (it != expected.end()) || (slot != nullptr && slot->value != it->second))
                return key;
        }
        return -1;
    };
    for (int step = 0; step < 8000; ++step) {
        const uint32_t key = random() % keys;
        const uint32_t value = random();
        const Slot fresh{key, value, spread.hash(key), true};
        switch (random() % 4) {
        case 0: {
            const auto [slot, added] =
                table.FindOrInsert(fresh.hash, [key](const Slot& each) { return each.key == key; }, fresh);
            ASSERT_EQ(added, expected.count(key) == 0) << "key " << key;
            if (added) expected[key] = value;
            ASSERT_EQ(slot->value, expected[key]) << "key " << key;
            break;
        }
        case 1:
            if (expected.count(key) != 0) break;
            table.Insert(fresh);
            expected[key] = value;
            break;
        case 2: {
            Slot* slot = find(key);
            ASSERT_EQ(slot != nullptr, expected.count(key) != 0) << "key " << key;
            if (slot == nullptr) break;
            table.Erase(slot);
            expected.erase(key);
            // Every key of the run the removal shifted is still found.
            ASSERT_EQ(firstWrongKey(), -1) << "after erasing key " << key;
            break;
        }
        default: {
            const Slot* slot = find(key);
            const auto it = expected.find(key);
            ASSERT_EQ(slot != nullptr, it != expected.end()) << "key " << key;
            if (slot != nullptr) ASSERT_EQ(slot->value, it->second) << "key " << key;
        }
        }
        ASSERT_EQ(table.Size(), expected.size());
        ASSERT_LE(table.Size() * 100, table.Capacity() * LoadPercent);
    }
    ASSERT_EQ(firstWrongKey(), -1);
    // Emptied one by one from the front of the key range (the heads of the
    // runs first), then refilled after Clear and after Release.
    for (uint32_t key = 0; key < keys; ++key) {
        if (Slot* slot = find(key)) table.Erase(slot);
    }
    EXPECT_EQ(table.Size(), 0u);
    for (uint32_t key = 0; key < keys; ++key) ASSERT_EQ(find(key), nullptr) << "key " << key;
    const size_t capacity = table.Capacity();
    table.Insert({1, 10, spread.hash(1), true});
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Capacity(), capacity);
    EXPECT_EQ(find(1), nullptr);
    table.Insert({2, 20, spread.hash(2), true});
    table.Release();
    EXPECT_EQ(table.Capacity(), 0u);
    EXPECT_EQ(find(2), nullptr);
    table.Insert({3, 30, spread.hash(3), true});
    ASSERT_NE(find(3), nullptr);
    EXPECT_EQ(find(3)->value, 30u);
    // Filled, then Reset small: empty at the size a new table takes, and
    // growing again from there.
    for (uint32_t key = 0; key < keys; ++key) {
        if (key != 3) table.Insert({key, key, spread.hash(key), true});
    }
    table.Reset(1);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Capacity(), MinCapacity);
    for (uint32_t key = 0; key < keys; ++key) ASSERT_EQ(find(key), nullptr) << "key " << key;
    for (uint32_t key = 0; key < keys; ++key) table.Insert({key, key + 1, spread.hash(key), true});
    for (uint32_t key = 0; key < keys; ++key) {
        ASSERT_NE(find(key), nullptr) << "key " << key;
        ASSERT_EQ(find(key)->value, key + 1) << "key " << key;
    }
    EXPECT_EQ(table.Size(), keys);
}

TEST(SlotTableTest, AnswersAsANodeMapThroughInsertionsRemovalsAndLookUps) {
    for (const Spread& spread : kSpreads) {
        {
            SCOPED_TRACE("half full at most, growing from 8 slots");
            RunAgainstANodeMap<8, 50>(spread);
        }
        {
            SCOPED_TRACE("three quarters full at most, growing from 4 slots");
            RunAgainstANodeMap<4, 75>(spread);
        }
    }
}

// Tables of megabytes lie in mappings kept for reuse, which may come back
// holding an earlier table's slots: a new table (grown, reserved, moved) holds
// only its own keys.
TEST(SlotTableTest, ALargeTableHoldsOnlyItsOwnKeysInStorageAnEarlierOneHad) {
    using Table = SlotTable<Slot, Traits<8, 50>>;
    constexpr uint32_t kKeys = 40000;  // megabytes of slots
    const auto hash = kSpreads[0].hash;
    const auto find = [&](const Table& table, uint32_t key) {
        return table.Find(hash(key), [key](const Slot& slot) { return slot.key == key; });
    };
    const auto fill = [&](Table& table, uint32_t from, uint32_t value) {
        for (uint32_t key = from; key < from + kKeys; ++key) table.Insert({key, value, hash(key), true});
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "grown slot by slot" : "reserved");
        Table first;
        if (round == 1) first.Reserve(kKeys);
        fill(first, 0, 1);
        first.Release();
        // The second table takes the storage the first gave back.
        Table second;
        if (round == 1) second.Reserve(kKeys);
        fill(second, kKeys, 2);
        ASSERT_EQ(second.Size(), kKeys);
        for (uint32_t key = 0; key < 2 * kKeys; ++key) {
            const Slot* slot = find(second, key);
            ASSERT_EQ(slot != nullptr, key >= kKeys) << "key " << key;
            if (slot != nullptr) ASSERT_EQ(slot->value, 2u) << "key " << key;
        }
        // Moved whole; the table moved from is empty and fills again.
        Table moved(std::move(second));
        EXPECT_EQ(second.Size(), 0u);
        EXPECT_EQ(second.Capacity(), 0u);
        EXPECT_EQ(find(second, kKeys), nullptr);
        Table assigned;
        assigned.Insert({7, 7, hash(7), true});
        assigned = std::move(moved);
        EXPECT_EQ(assigned.Size(), kKeys);
        EXPECT_EQ(find(assigned, 7), nullptr);
        ASSERT_NE(find(assigned, 2 * kKeys - 1), nullptr);
        EXPECT_EQ(find(assigned, 2 * kKeys - 1)->value, 2u);
        second.Insert({5, 5, hash(5), true});
        ASSERT_NE(find(second, 5), nullptr);
        EXPECT_EQ(second.Size(), 1u);
    }
}

// A removal in one run whose slots wrap from the last slot to the first: a
// follower moves back when the hole lies on its probe path, even past one
// that stays at its own home.
TEST(SlotTableTest, ARemovalInAWrappingRunMovesTheFollowersWhoseProbePassesTheHole) {
    SlotTable<Slot, Traits<8, 75>> table;
    table.Reserve(6);
    ASSERT_EQ(table.Capacity(), 8u);
    // Homes by key; probing puts key 1 in slot 6, 2 in 7, 3 in 0, 4 in 1 (its
    // home) and 5 in 2.
    const size_t homes[] = {0, 6, 6, 7, 1, 6};
    for (uint32_t key = 1; key <= 5; ++key) table.Insert({key, key * 10, homes[key], true});
    const auto find = [&](uint32_t key) {
        return table.Find(homes[key], [key](const Slot& slot) { return slot.key == key; });
    };
    const Slot* const slot6 = find(1);  // key 1 sits at its home, slot 6
    ASSERT_NE(slot6, nullptr);
    const auto slotOf = [&](uint32_t key) { return find(key) - slot6 + 6; };
    ASSERT_EQ(slotOf(2), 7);
    ASSERT_EQ(slotOf(5), 2);
    table.Erase(find(2));
    EXPECT_EQ(find(2), nullptr);
    EXPECT_EQ(table.Size(), 4u);
    for (uint32_t key : {1u, 3u, 4u, 5u}) {
        ASSERT_NE(find(key), nullptr) << "key " << key;
        EXPECT_EQ(find(key)->value, key * 10) << "key " << key;
    }
    EXPECT_EQ(slotOf(3), 7);  // back to its home
    EXPECT_EQ(slotOf(4), 1);  // at its home: stays
    EXPECT_EQ(slotOf(5), 0);  // past key 4 into key 3's old slot
}

}  // namespace slottabletest
