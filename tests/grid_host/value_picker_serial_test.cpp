// Close requests of value pickers name the picker by a serial number.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "grid/core/value_picker_serial.h"

namespace {

using velmora::ui::IsCloseRequestFor;
using velmora::ui::NextValuePickerSerial;

// Four threads each draw 10000 serials at once, each into its own vector so no container is
// shared. Merging them into a set must keep all 40000 values, which proves no serial was handed
// out twice across threads, and none of them may be zero.
TEST(ValuePickerSerial, NeverRepeatsNorGivesZero) {
    constexpr int kThreads = 4;
    constexpr int kEach = 10000;
    std::vector<std::vector<uint64_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kEach; ++i) taken[t].push_back(NextValuePickerSerial());
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<uint64_t> all;
    for (const auto& serials : taken) all.insert(serials.begin(), serials.end());
    EXPECT_EQ(all.size(), size_t{kThreads * kEach});
    EXPECT_EQ(all.count(0), 0u);
}

// Two serials drawn in turn stand for a replaced picker and the one now open. A close request
// matches only the current serial, and zero on both sides, meaning no picker is open, is never a
// match.
TEST(ValuePickerSerial, AStaleRequestLeavesTheNewPickerOpen) {
    const uint64_t old = NextValuePickerSerial();
    const uint64_t current = NextValuePickerSerial();
    EXPECT_TRUE(IsCloseRequestFor(current, current));
    EXPECT_FALSE(IsCloseRequestFor(current, old));
    EXPECT_FALSE(IsCloseRequestFor(0, 0));  // no picker open
}

}  // namespace
