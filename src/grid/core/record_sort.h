#pragma once
// Ordering the records of one level by a report's sort columns.
#include <span>
#include <vector>

namespace velmora::ui {

class ReportModel;
class ReportRecord;
struct SortColumn;

// Sorts `level` by `order`: in each sort column number cells by value come
// first, then the other cells by caption ignoring ASCII case, then cells of a
// custom class as the cell source compares them (by caption where it does
// not); ties keep record order (the order `level` comes in). Sort entries
// naming no column are left out. Cells are read, and the bulk of the sorting
// done, on up to `workers` threads. Memory-safe whatever the source's
// comparison answers.
void SortRecords(const ReportModel& model, const std::vector<SortColumn>& order, std::span<ReportRecord*> level,
                 int workers);

}  // namespace velmora::ui
