#include "views/core/chunked_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velmora::ui;

namespace {

// Small chunks, so that a few elements cross several chunk boundaries.
using Small = ChunkedVector<std::string, 4>;

// Slabs of four of Small's chunks, from the heap and counted; every third
// one asked for is refused, so that a list's chunks come from slabs and from
// the heap by turns.
struct CountedSlabs {
    static constexpr size_t kBytes = 4 * 4 * sizeof(std::string);
    static inline int asked = 0;
    static inline int held = 0;
    static bool Used() { return true; }
    static void* Take() noexcept {
        if (++asked % 3 == 0) return nullptr;
        ++held;
        return ::operator new(kBytes);
    }
    static void GiveBack(void* slab) noexcept {
        --held;
        ::operator delete(slab);
    }
};
using Slabbed = ChunkedVector<std::string, 4, CountedSlabs>;

template <typename List>
std::vector<std::string> Contents(const List& list) {
    return {list.begin(), list.end()};
}

// Longer than a string holds in place: an element destroyed twice or never
// shows in the sanitizer build.
std::string Value(int i) { return "item " + std::to_string(i) + std::string(20, 'x'); }

template <typename List>
class ChunkedVectorLayoutTest : public testing::Test {};
using Layouts = testing::Types<Small, Slabbed>;
TYPED_TEST_SUITE(ChunkedVectorLayoutTest, Layouts);

TYPED_TEST(ChunkedVectorLayoutTest, AppendsLeaveTheHeldElementsWhereTheyAre) {
    TypeParam list;
    std::vector<const std::string*> addresses;
    for (int i = 0; i < 50; ++i) {
        addresses.push_back(&list.emplace_back(Value(i)));
        for (int j = 0; j <= i; ++j) {
            ASSERT_EQ(&list[static_cast<size_t>(j)], addresses[static_cast<size_t>(j)]) << j << " after " << i;
        }
    }
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], Value(static_cast<int>(i)));
}

// Every operation on a std::vector and on the chunked list, side by side,
// with the contents compared by index and by iteration after each.
TYPED_TEST(ChunkedVectorLayoutTest, RandomOperationsKeepTheContentsOfAVector) {
    std::mt19937 random(101);
    TypeParam list;
    std::vector<std::string> model;
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = random() % 10;
        if (op < 5 || model.empty()) {
            const std::string value = Value(step);
            list.push_back(value);
            model.push_back(value);
        } else if (op < 7) {
            list.pop_back();
            model.pop_back();
        } else if (op < 9) {
            const size_t first = random() % model.size();
            const size_t last = first + random() % (model.size() - first + 1);
            const auto at = list.erase(list.begin() + static_cast<std::ptrdiff_t>(first),
                                       list.begin() + static_cast<std::ptrdiff_t>(last));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(first),
                        model.begin() + static_cast<std::ptrdiff_t>(last));
            EXPECT_EQ(at - list.begin(), static_cast<std::ptrdiff_t>(first));
        } else {
            TypeParam copy(list);
            list = std::move(copy);
        }
        ASSERT_EQ(list.size(), model.size()) << step;
        ASSERT_EQ(list.empty(), model.empty());
        ASSERT_EQ(Contents(list), model) << step;
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[i], model[i]) << step << " at " << i;
        if (!model.empty()) {
            ASSERT_EQ(list.front(), model.front());
            ASSERT_EQ(list.back(), model.back());
        }
    }
}

// A long list carves its chunks from slabs, side by side, takes a chunk
// from the heap when no slab is to be had, and gives every slab back.
TEST(ChunkedVectorTest, LongListsCarveChunksFromSlabsAndGiveEachBack) {
    CountedSlabs::asked = 0;
    {
        Slabbed list;
        for (int i = 0; i < 4; ++i) list.push_back(Value(i));
        EXPECT_EQ(CountedSlabs::asked, 0) << "a list of one chunk holds no slab";
        for (int i = 4; i < 100; ++i) list.push_back(Value(i));
        // Chunk 0 from the heap, 1 to 4 from the first slab.
        EXPECT_EQ(&list[4] + 4, &list[8]);
        EXPECT_EQ(&list[4] + 12, &list[16]);
        EXPECT_GE(CountedSlabs::asked, 3) << "a slab was refused along the way";
        // Shrinking and growing across slab edges and refused slabs.
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 23; ++i) list.pop_back();
            for (int i = 77; i < 100; ++i) list.push_back(Value(i + round));
            ASSERT_EQ(list.size(), 100u);
            EXPECT_EQ(list[60], Value(60));
            EXPECT_EQ(list[99], Value(99 + round));
        }
        Slabbed moved = std::move(list);
        list = moved;
        EXPECT_EQ(Contents(list), Contents(moved));
        moved.clear();
        moved.push_back(Value(7));
        EXPECT_EQ(Contents(moved), std::vector<std::string>{Value(7)});
        EXPECT_GT(CountedSlabs::held, 0);
    }
    EXPECT_EQ(CountedSlabs::held, 0);
}

TEST(ChunkedVectorTest, CopiesAreIndependentAndMovesEmptyTheSource) {
    Small list{"a", "b", "c", "d", "e", "f"};
    Small copy = list;
    copy[0] = "changed";
    copy.push_back("g");
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(copy.size(), 7u);

    const std::string* second = &list[1];
    Small moved = std::move(list);
    EXPECT_EQ(&moved[1], second) << "a move takes the chunks as they are";
    EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved list is empty
    list = {"x"};
    EXPECT_EQ(Contents(list), std::vector<std::string>{"x"});

    EXPECT_EQ(moved.at(5), "f");
    EXPECT_THROW(moved.at(6), std::out_of_range);
    const Small& constant = moved;
    EXPECT_EQ(std::count(constant.begin(), constant.end(), "c"), 1);
    EXPECT_EQ(constant.end() - constant.begin(), 6);
}

}  // namespace
