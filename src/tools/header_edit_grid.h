#pragma once
// A header-edit grid (CPropertyGridControl in header-edit mode) filled from
// and read into plain rows (tools/core/header_edit_rows.h).
#include <vector>

#include "tools/core/header_edit_rows.h"

namespace velmora::ui {

class CPropertyGridControl;

// Shows `rows` in `grid`, one grid row each, in order.
void ShowHeaderEditRows(CPropertyGridControl& grid, const std::vector<HeaderEditRow>& rows);

// The grid's rows in display order, after the edits in progress are written
// back. A cell that still shows what `shown` (the rows last shown) put there
// gives those bytes; an edited cell gives its text as typed.
std::vector<HeaderEditRow> ReadHeaderEditRows(CPropertyGridControl& grid, const std::vector<HeaderEditRow>& shown);

}  // namespace velmora::ui
