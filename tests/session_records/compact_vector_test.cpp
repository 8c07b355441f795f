/*
 * Runs CompactVector<Tracked> and std::vector<Tracked> through the same seeded random series of
 * appends, pops, resizes, reserves, clears, moved-in pushes and move round trips. After each step
 * it requires the two to match in size, capacity, emptiness and element values. Tracked counts
 * live instances, so a live count of exactly twice the model's size shows that no element is lost
 * or destroyed twice.
 */
#include "session/compact_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace velmora::session;

namespace {

// A move-only element that counts the live ones, so that a lost or doubled
// destruction shows in the count (and a leak in the sanitizer build).
struct Tracked {
    // Both containers share this counter. Each round begins by requiring zero, so anything left
    // over from the previous round fails at the next round's start.
    static inline int live = 0;
    std::unique_ptr<int> value;

    Tracked() { ++live; }
    explicit Tracked(int v) : value(std::make_unique<int>(v)) { ++live; }
    // The move leaves other.value null but still counts a new live object; the moved-from source
    // stays counted until its own destructor runs.
    Tracked(Tracked&& other) noexcept : value(std::move(other.value)) { ++live; }
    Tracked& operator=(Tracked&& other) noexcept {
        value = std::move(other.value);
        return *this;
    }
    ~Tracked() { --live; }
    // -1 marks an element with no value, either default made as resize makes them, or moved from.
    int Read() const { return value ? *value : -1; }
};

// Every operation on the vector and on std::vector alike: the same elements,
// the same sizes and the same capacities (what the heap is asked for).
TEST(CompactVectorTest, HoldsAndGrowsAsStdVector) {
    // The fixed seed makes the operation series the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(Tracked::live, 0);
        {
            CompactVector<Tracked> list;
            std::vector<Tracked> model;
            int next = 0;
            for (int step = 0; step < 400; ++step) {
                // op picks an operation by range: below 55 it appends, then come pops, resizes,
                // reserves, clears and pushes of a moved element, and the rest move the vector out
                // and back.
                const uint32_t op = random() % 100;
                if (op < 55) {
                    list.emplace_back(next);
                    model.emplace_back(next);
                    ++next;
                } else if (op < 65 && !model.empty()) {
                    list.pop_back();
                    model.pop_back();
                } else if (op < 75) {
                    // n is at most the size plus 7, so resize both shrinks and grows, adding up to
                    // 7 default elements.
                    const size_t n = random() % (model.size() + 8);
                    list.resize(n);
                    model.resize(n);
                } else if (op < 80) {
                    // n is at most twice the size plus 3, often below the capacity already held,
                    // where reserve must leave the capacity alone just as std::vector does.
                    const size_t n = random() % (2 * model.size() + 4);
                    list.reserve(n);
                    model.reserve(n);
                } else if (op < 83) {
                    list.clear();
                    model.clear();
                } else if (op < 88) {
                    Tracked pushed(next++);
                    // The model gets a fresh element with the same value, because pushed is moved
                    // into the list on the next line.
                    model.push_back(Tracked(pushed.Read()));
                    list.push_back(std::move(pushed));
                } else {
                    // Moved out and back: the source is left empty.
                    CompactVector<Tracked> moved(std::move(list));
                    ASSERT_TRUE(list.empty());
                    ASSERT_EQ(list.capacity(), 0u);
                    list = std::move(moved);
                }
                ASSERT_EQ(list.size(), model.size()) << "step " << step;
                ASSERT_EQ(list.capacity(), model.capacity()) << "step " << step;
                ASSERT_EQ(list.empty(), model.empty());
                for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[i].Read(), model[i].Read()) << i;
                // Each value lives once in each container, so the count is exactly twice the model
                // size. Step temporaries such as pushed are already destroyed at this point.
                ASSERT_EQ(Tracked::live, static_cast<int>(2 * model.size()));
            }
            if (!model.empty()) {
                EXPECT_EQ(list.back().Read(), model.back().Read());
                EXPECT_EQ(list.front().Read(), model.front().Read());
                EXPECT_EQ(list.at(model.size() - 1).Read(), model.back().Read());
                EXPECT_EQ(&*list.begin(), list.data());
                EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(model.size()));
            }
            // This also runs when the list is empty: at() with the size as index must throw
            // std::out_of_range.
            EXPECT_THROW(list.at(model.size()), std::out_of_range);
        }
    }
}

}  // namespace
