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

std::vector<std::string> Contents(const Small& list) { return {list.begin(), list.end()}; }

TEST(ChunkedVectorTest, AppendsLeaveTheHeldElementsWhereTheyAre) {
    Small list;
    std::vector<const std::string*> addresses;
    for (int i = 0; i < 50; ++i) {
        addresses.push_back(&list.emplace_back("item " + std::to_string(i) + std::string(20, 'x')));
        for (int j = 0; j <= i; ++j) {
            ASSERT_EQ(&list[static_cast<size_t>(j)], addresses[static_cast<size_t>(j)]) << j << " after " << i;
        }
    }
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], "item " + std::to_string(i) + std::string(20, 'x'));
}

// Every operation on a std::vector and on the chunked list, side by side,
// with the contents compared by index and by iteration after each.
TEST(ChunkedVectorTest, RandomOperationsKeepTheContentsOfAVector) {
    std::mt19937 random(101);
    Small list;
    std::vector<std::string> model;
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = random() % 10;
        if (op < 5 || model.empty()) {
            const std::string value = std::to_string(step);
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
            Small copy(list);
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
