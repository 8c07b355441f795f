#pragma once
// The order in which Tab walks the fields of a pane: as the eye reads them,
// rows from the top down and each row from left to right.
#include <cstddef>
#include <optional>
#include <vector>

namespace velmora::ui {

// Where a field lies, in any one coordinate system shared by all fields.
struct FieldRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The indices of `fields` in reading order. A row starts with the highest
// field not yet placed; every field whose top lies above that field's middle
// joins the row (a tall editor and the buttons beside it form one row). A row
// is read from left to right, fields in one column from the top down.
std::vector<size_t> ReadingOrder(const std::vector<FieldRect>& fields);

// The field Tab (forward) or Shift+Tab moves to from `current` (an index of
// `fields`, none when the focus is on no field): the next or previous one in
// reading order, after the last the first and before the first the last.
// None when there is no field.
std::optional<size_t> NextField(const std::vector<FieldRect>& fields, std::optional<size_t> current, bool forward);

}  // namespace velmora::ui
