#include "views/core/preview_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace velmora::ui;

namespace {

// Texts on both sides of the in-place room, zero bytes included, each taken
// through a copy, a move and assignments over a text held the other way.
TEST(PreviewStringTest, TextsInPlaceAndOnTheHeapSurviveCopiesMovesAndAssignments) {
    constexpr size_t kRoom = PreviewString::kInPlaceBytes;
    const std::string texts[] = {
        "",
        "tick",
        std::string("a\0b", 3),
        std::string(kRoom, 'x'),
        std::string(kRoom + 1, 'y'),
        std::string(5000, 'z') + std::string(1, '\0') + "end",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const bool onHeap = text.size() > kRoom;
        const PreviewString made(text);
        EXPECT_EQ(made, text);
        EXPECT_EQ(made.OnHeap(), onHeap);

        PreviewString copy(made);
        EXPECT_EQ(copy, text);
        PreviewString moved(std::move(copy));
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from preview is empty

        for (const std::string& before : texts) {
            PreviewString assigned(before);
            assigned = made;
            EXPECT_EQ(assigned, text);
            EXPECT_EQ(assigned.OnHeap(), onHeap);
            PreviewString moveAssigned(before);
            moveAssigned = PreviewString(text);
            EXPECT_EQ(moveAssigned, text);
        }
    }
}

// A text assigned from a part of the same string's bytes, in place and on
// the heap, in both directions across the room.
TEST(PreviewStringTest, APartOfItsOwnTextIsAssignedWhole) {
    constexpr size_t kRoom = PreviewString::kInPlaceBytes;
    const struct {
        std::string text;
        size_t from, count;
    } cases[] = {
        {"0123456789", 3, 5},
        {std::string(kRoom + 40, 'h') + "tail", kRoom + 40, 4},        // heap to in place
        {std::string(3 * kRoom, 'h') + "tail", kRoom, 2 * kRoom + 4},  // heap to heap
    };
    for (const auto& c : cases) {
        PreviewString text(c.text);
        text = text.View().substr(c.from, c.count);
        EXPECT_EQ(text, c.text.substr(c.from, c.count));
        EXPECT_EQ(text.OnHeap(), c.count > kRoom);
    }
    PreviewString cleared(std::string(kRoom + 1, 'c'));
    cleared.clear();
    EXPECT_TRUE(cleared.empty());
    EXPECT_FALSE(cleared.OnHeap());
}

}  // namespace
