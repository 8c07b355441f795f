/*
 * Converts a rule's list of header edits to and from the grid's rows of three text cells. Filling
 * pads the list with empty rows up to the grid minimum. Reading trims each cell, skips incomplete
 * rows and strips one trailing colon from the header name.
 */
#include "tools/core/header_edit_rows.h"

#include <algorithm>

#include "platform/white_space.h"

namespace velmora::ui {

using platform::TrimCopy;

std::vector<HeaderEditRow> FillHeaderEditGrid(const std::vector<rules::HeaderEdit>& list) {
    std::vector<HeaderEditRow> rows;
    // Reserving the larger size up front means the padding resize below needs no second
    // allocation.
    rows.reserve(std::max(list.size(), kHeaderEditGridMinRows));
    for (const rules::HeaderEdit& edit : list) rows.push_back({edit.Action, edit.Regex, edit.Value});
    if (rows.size() < kHeaderEditGridMinRows) rows.resize(kHeaderEditGridMinRows);
    return rows;
}

std::vector<rules::HeaderEdit> ReadHeaderEditGrid(const std::vector<HeaderEditRow>& rows) {
    std::vector<rules::HeaderEdit> list;
    for (const HeaderEditRow& row : rows) {
        std::string action = TrimCopy(row.action);
        std::string header = TrimCopy(row.header);
        if (action.empty() || header.empty()) continue;
        if (header.back() == ':') header.pop_back();
        // The record takes header, value and action in that order, which differs from the row's
        // action-first cell order.
        list.push_back({std::move(header), TrimCopy(row.value), std::move(action)});
    }
    return list;
}

}  // namespace velmora::ui
