#pragma once
// The rows of a header-edit grid (the modifier rule editor's two lists of
// header changes) as plain texts: what a grid shows for a list, and the list
// its rows give back.
#include <cstddef>
#include <string>
#include <vector>

#include "rules/rule_records.h"

namespace velmora::ui {

// One grid row: the action cell, the header-name cell and the value cell.
struct HeaderEditRow {
    std::string action;
    std::string header;
    std::string value;

    bool operator==(const HeaderEditRow&) const = default;
};

// A header-edit grid always offers at least this many rows to type into.
inline constexpr size_t kHeaderEditGridMinRows = 50;

// The rows that show `list`: one per change, in order, then empty rows up to
// kHeaderEditGridMinRows.
std::vector<HeaderEditRow> FillHeaderEditGrid(const std::vector<rules::HeaderEdit>& list);

// The changes the rows give, in order: each cell without blanks at either end;
// a row without an action or a header is dropped; one trailing colon leaves the
// header (after the trim, so a blank before it stays). The value may be empty
// and the action any text.
std::vector<rules::HeaderEdit> ReadHeaderEditGrid(const std::vector<HeaderEditRow>& rows);

}  // namespace velmora::ui
