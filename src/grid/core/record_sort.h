#pragma once
// Ordering the records of one level by a report's sort columns.
#include <vector>

namespace velmora::ui {

class ReportModel;
class ReportRecord;
struct SortColumn;

// Sorts `level` by `order`: number cells by value and before any other cell
// of their column, custom cells as the cell source compares them, other cells
// by caption ignoring ASCII case; ties keep record order (the order `level`
// comes in). Sort
// entries naming no column are left out. Cells are read on up to `workers`
// threads. Memory-safe whatever the source's comparison answers.
void SortRecords(const ReportModel& model, const std::vector<SortColumn>& order, std::vector<ReportRecord*>& level,
                 int workers);

}  // namespace velmora::ui
