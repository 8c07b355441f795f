/*
 * Serves a chart's rows and footer summaries to a ReportModel as its cell source. Each record's
 * key is an index plus one into rows_ for data records or into summaries_ for footer records, and
 * the record's pin tells which vector to read. Rebuild clears everything and lets the caller's
 * buildRows add columns and rows while building_ holds back their records. It then adds those
 * records in sorted order, followed by the footer summaries. Captions, tooltips and comparisons
 * read the Row back through RowOf or SummaryOf, and session texts come from the lookup and the
 * IChartRowTexts at call time.
 */
#include "tools/core/chart_report.h"

#include <algorithm>

#include "grid/core/grid_row_entry.h"
#include "grid/core/report_model.h"
#include "session/http_transaction.h"
#include "widgets/core/cell_format.h"

namespace velmora::ui {

namespace {

// Keys are shifted by one so that index 0 never becomes a null key, which RowOf and SummaryOf
// treat as no row.
void* KeyOf(size_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1); }
// The inverse of KeyOf, meaningful only for a key that KeyOf made.
size_t IndexOf(const ReportRecord& record) { return reinterpret_cast<uintptr_t>(record.GetKey()) - 1; }

// The texts of a chart that gives none of its own.
class DefaultChartRowTexts final : public IChartRowTexts {};
// Used when texts_ is null; its SessionLabel is the base one, the URL.
const DefaultChartRowTexts kDefaultTexts;

}  // namespace

std::string IChartRowTexts::SessionLabel(const session::HttpTransaction& transaction) const {
    return transaction.Url;
}

ChartReport::ChartReport(ReportModel& model, TransactionLookup lookup, const IChartRowTexts* texts)
    : model_(model), lookup_(std::move(lookup)), texts_(texts) {
    model_.SetCellSource(this);
}

ChartReport::~ChartReport() {
    // Unregisters only if the model still points here, so another source set on the same model
    // later is left in place.
    if (model_.GetCellSource() == this) model_.SetCellSource(nullptr);
}

void ChartReport::Clear() {
    // stats_ is left as it is; Rebuild resets it itself.
    rows_.clear();
    labels_.clear();
    timelines_.clear();
    summaries_.clear();
}

void ChartReport::Rebuild(const std::vector<const GridRowEntry*>& rows,
                          const std::function<void(const std::vector<const GridRowEntry*>&)>& buildRows,
                          bool ascending) {
    model_.SetFooterRowsShown(false);
    model_.SetFooterRowsPinned(false);
    model_.RemoveAllRecords();
    model_.RemoveAllColumns();
    Clear();
    stats_ = {};
    // With no rows the model is populated empty: no columns, no records and no summary rows.
    if (rows.empty()) {
        model_.Populate();
        return;
    }
    stats_ = ComputeChartStats(rows);
    // While building_ is set, AddRow only stores rows, so that AddRecordsSorted can add all of
    // their records in one sorted pass.
    building_ = true;
    if (buildRows) buildRows(rows);
    building_ = false;
    AddRecordsSorted(ascending);
    model_.SetFooterRowsShown(true);
    model_.SetFooterRowsPinned(true);
    // Summary keys index summaries_ from 0, the same numbers as data keys; only the footer pin
    // keeps the two apart.
    AddSummaryRow(kChartCountCaption, static_cast<double>(rows.size()), "%.0f");
    // The difference is divided by 1000 to show seconds, so a difference of 2500 shows as 2.500.
    AddSummaryRow(kChartTimeCaption,
                  static_cast<double>(TimeDifference(stats_.latestReceiveEnd, stats_.earliestSendStart)) / 1000.0, "%.3f");
    // Bytes are divided by 1024, so 3072 bytes show as 3.000 KB.
    AddSummaryRow(kChartSizeCaption, static_cast<double>(stats_.totalSize) / 1024.0, "%.3f");
    if (ReportColumn* label = model_.FindColumn(0)) label->SetSortable(false);
    // The records came in the order the sort by the value column gives, so
    // the populate keeps it; the sort column is set after it for the header
    // and the populates to come.
    model_.ClearSortOrder();
    model_.Populate();
    // Skipped when ValueColumn gives -1.
    if (const int value = ValueColumn(); value >= 0) model_.SetSortColumn(value, ascending);
}

int64_t ChartReport::SortKeyOf(const Row& row) const {
    // Matches what CompareCells compares between two timeline rows or between two plain bar rows.
    return row.timeline != kNone ? timelines_[row.timeline].Timing().sendStart : row.bar.Value();
}

void ChartReport::AddRecordsSorted(bool ascending) {
    // Indices are sorted rather than rows, so keys stays aligned with rows_ and each key is read
    // by index.
    std::vector<uint32_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    // As the bar cells compare (CompareCells), ties in record order.
    std::vector<int64_t> keys(rows_.size());
    // Keys are computed once, so no comparison has to reach into timelines_.
    for (size_t i = 0; i < rows_.size(); ++i) keys[i] = SortKeyOf(rows_[i]);
    // stable_sort keeps equal keys in the order buildRows added them, in either direction; keys 5,
    // 3, 5 in descending order give rows 0, 2, 1.
    if (ascending) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
    }
    for (uint32_t index : order) model_.AddRecord(KeyOf(index));
}

ReportColumn* ChartReport::AddColumn(std::string_view caption, int width) {
    // Appends at the end, so the last column added becomes the value column.
    return model_.AddColumn(model_.GetColumnCount(), caption, width);
}

int ChartReport::ValueColumn() const {
    // The value column is whichever column sits last; the result is its item index, not its
    // position.
    const ReportColumn* column = model_.GetColumn(model_.GetColumnCount() - 1);
    return column ? column->GetItemIndex() : -1;
}

void ChartReport::AddRow(uint32_t transactionId, uint32_t label, uint32_t timeline, const CChartReportRecordItem& bar) {
    rows_.push_back({transactionId, label, timeline, bar});
    // Outside a rebuild the record is added at once, in arrival order, with no sorting.
    if (!building_) model_.AddRecord(KeyOf(rows_.size() - 1));
}

void ChartReport::AddSessionRow(uint32_t transactionId, const CChartReportRecordItem& bar) {
    AddRow(transactionId, kNone, kNone, bar);
}

void ChartReport::AddSessionRow(uint32_t transactionId, const CChartTimelineReportRecordItem& bar) {
    // The timeline is stored in timelines_ and its base part in the row's bar, so BarOf also
    // answers for timeline rows.
    timelines_.push_back(bar);
    AddRow(transactionId, kNone, static_cast<uint32_t>(timelines_.size() - 1), bar);
}

void ChartReport::AddLabelRow(std::string label, const CChartReportRecordItem& bar) {
    labels_.push_back(std::move(label));
    // Label rows carry transaction id 0, so they have no transaction and no tooltip.
    AddRow(0, static_cast<uint32_t>(labels_.size() - 1), kNone, bar);
}

void ChartReport::AddLabelRow(std::string label, const CChartTimelineReportRecordItem& bar) {
    labels_.push_back(std::move(label));
    timelines_.push_back(bar);
    AddRow(0, static_cast<uint32_t>(labels_.size() - 1), static_cast<uint32_t>(timelines_.size() - 1), bar);
}

void ChartReport::AddSummaryRow(std::string_view caption, double value, const char* format) {
    summaries_.push_back({std::string(caption), value, format});
    ReportRecord* record = model_.AddPinnedRecord(KeyOf(summaries_.size() - 1), RecordPin::Footer);
    if (record != nullptr) model_.SetRowStyle(*record, CellStyle{kDefaultCellColor, true});
}

const ChartReport::Row* ChartReport::RowOf(const ReportRecord& record) const {
    // Pinned records and null keys are not data rows, and an index past rows_ gives null as well.
    if (record.GetPin() != RecordPin::None || record.GetKey() == nullptr) return nullptr;
    const size_t index = IndexOf(record);
    return index < rows_.size() ? &rows_[index] : nullptr;
}

const ChartReport::Summary* ChartReport::SummaryOf(const ReportRecord& record) const {
    // Only footer-pinned records are summaries; the same bounds check applies.
    if (record.GetPin() != RecordPin::Footer || record.GetKey() == nullptr) return nullptr;
    const size_t index = IndexOf(record);
    return index < summaries_.size() ? &summaries_[index] : nullptr;
}

uint32_t ChartReport::TransactionIdOf(const ReportRecord& record) const {
    const Row* row = RowOf(record);
    return row ? row->transactionId : 0;
}

const session::HttpTransaction* ChartReport::TransactionOf(const ReportRecord& record) const {
    const uint32_t id = TransactionIdOf(record);
    // Id 0 marks a row without a session, and without a lookup nothing is found.
    return id != 0 && lookup_ ? lookup_(id) : nullptr;
}

const CChartReportRecordItem* ChartReport::BarOf(const ReportRecord& record) const {
    const Row* row = RowOf(record);
    return row ? &row->bar : nullptr;
}

const CChartTimelineReportRecordItem* ChartReport::TimelineBarOf(const ReportRecord& record) const {
    const Row* row = RowOf(record);
    return row && row->timeline != kNone ? &timelines_[row->timeline] : nullptr;
}

std::vector<ChartPaintStep> ChartReport::PaintBar(const ReportRecord& record, const BarRect& cell) const {
    // Timeline rows are tried first, because their base bar alone would paint only a plain bar.
    if (const CChartTimelineReportRecordItem* timeline = TimelineBarOf(record)) return timeline->Paint(cell);
    if (const CChartReportRecordItem* bar = BarOf(record)) return bar->Paint(cell);
    return {};
}

CellClass ChartReport::GetCellClass(const ReportRecord& record, int item) const {
    const bool value = item == ValueColumn();
    // Only the label column and the value column have content; every other column reports no
    // class.
    if (item != 0 && !value) return CellClass::None;
    // Data rows get text and a bar cell; summaries get text and a number.
    if (RowOf(record)) return item == 0 ? CellClass::Text : kChartBarCellClass;
    if (SummaryOf(record)) return item == 0 ? CellClass::Text : CellClass::Number;
    return CellClass::None;
}

void ChartReport::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    out.clear();
    if (item != 0 && item != ValueColumn()) return;
    if (const Row* row = RowOf(record)) {
        if (item != 0) {
            // The value column shows the label text of the timeline when the row has one, or else
            // of the bar.
            out = row->timeline != kNone ? timelines_[row->timeline].LabelText() : row->bar.LabelText();
        } else if (row->label != kNone) {
            out = labels_[row->label];
        } else if (const session::HttpTransaction* transaction = TransactionOf(record)) {
            // The session's label is made now from the live transaction; a session no longer found
            // leaves the caption empty.
            out = (texts_ ? texts_ : &kDefaultTexts)->SessionLabel(*transaction);
        }
    } else if (const Summary* summary = SummaryOf(record)) {
        // The label column shows the caption; the value column shows the value through its format.
        out = item == 0 ? summary->caption : FormatNumberValue(summary->format, summary->value);
    }
}

double ChartReport::GetNumber(const ReportRecord& record, int item) const {
    const Summary* summary = SummaryOf(record);
    // The item != 0 test keeps a one-column chart, whose value column is item 0, from returning
    // the number in its label cell.
    return summary && item != 0 && item == ValueColumn() ? summary->value : 0;
}

std::string ChartReport::GetTooltip(const ReportRecord& record, int item) const {
    const session::HttpTransaction* transaction = TransactionOf(record);
    if (transaction == nullptr) return {};
    // The label column always gets the double-click hint; the value column asks the chart's texts
    // and gets nothing without them.
    if (item == 0) return kChartSelectTooltip;
    if (item == ValueColumn() && texts_) return texts_->SessionBarTooltip(*transaction);
    return {};
}

std::optional<int> ChartReport::CompareCells(const ReportRecord& a, const ReportRecord& b, int item) const {
    const Row* rowA = RowOf(a);
    const Row* rowB = RowOf(b);
    // The item is not looked at, so every column compares by the bars; records that are not data
    // rows compare equal.
    if (rowA == nullptr || rowB == nullptr) return 0;
    if (rowA->timeline != kNone) {
        // A timeline row against a plain bar row compares equal.
        if (rowB->timeline == kNone) return 0;
        return timelines_[rowA->timeline].Compare(timelines_[rowB->timeline]);
    }
    return rowA->bar.Compare(rowB->bar);
}

// Keeps the vectors in step with the model when it drops all of its records.
void ChartReport::OnAllRecordsRemoved() { Clear(); }

}  // namespace velmora::ui
