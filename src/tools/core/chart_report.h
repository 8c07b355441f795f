#pragma once
// A chart's report without its window: the cell source of its rows and
// summary rows over a ReportModel, and the rebuild that every chart pane runs
// when it is handed rows.
//
// A chart row keeps numbers only: the bar cell's values and, for a row of one
// session, the session's transaction id. The texts (the session's URL, the
// bar's label, the tooltips) are made when the report asks for them, so a
// chart over a million sessions holds no million strings; a session found no
// more by its id shows empty texts and is not selected by a double click.
// Group and phase rows carry a label of their own.
//
// Columns: item 0 is the label column, the last one the value column, which
// holds the bar cells and sorts by them (ties keep record order). A rebuild
// adds the records already in that order, so its populate sorts nothing and
// a chart of a million rows compares no cells through the model. Summary
// rows are the model's footer records, pinned below the rows: a bold caption
// and a bold number shown through its format.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/cell_source.h"
#include "tools/core/chart_bars.h"
#include "tools/core/chart_stats.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

class ReportModel;
class ReportColumn;

// Texts of our own.
inline constexpr const char* kChartEmptyText = "Select one or more sessions in the list to chart them.";
inline constexpr const char* kChartSelectTooltip = "Double-click to select this session in the sessions grid";
inline constexpr const char* kChartCountCaption = "Number of sessions";
inline constexpr const char* kChartTimeCaption = "Total time (seconds)";
inline constexpr const char* kChartSizeCaption = "Total size (KB)";

// The bar cells' class in the value column.
inline constexpr CellClass kChartBarCellClass = CellClass::Custom;

// Finds a transaction by its id; null when it is gone.
using TransactionLookup = std::function<const session::HttpTransaction*(uint32_t id)>;

// Texts a chart gives its rows when they are drawn.
class IChartRowTexts {
public:
    // The label of a row of one session (the URL by default).
    virtual std::string SessionLabel(const session::HttpTransaction& transaction) const;
    // The bar cell's tooltip of a row of one session (none by default).
    virtual std::string SessionBarTooltip(const session::HttpTransaction& transaction) const { return {}; }

protected:
    ~IChartRowTexts() = default;
};

class ChartReport final : public CellSource {
public:
    // `model` and `texts` (may be null: the defaults) must outlive the report;
    // the report makes itself the model's cell source.
    ChartReport(ReportModel& model, TransactionLookup lookup, const IChartRowTexts* texts = nullptr);
    ~ChartReport() override;
    ChartReport(const ChartReport&) = delete;
    ChartReport& operator=(const ChartReport&) = delete;

    ReportModel& Model() const { return model_; }
    const ChartStats& Stats() const { return stats_; }

    // Clears the report and, with rows, rebuilds it: the statistics, the
    // columns and rows from `buildRows`, three summary rows (the number of
    // every row given, the time from the earliest send start to the latest
    // receive end in seconds, the total size in KB), then the rows sorted by
    // the value column in the given direction, the label column not sortable.
    void Rebuild(const std::vector<const GridRowEntry*>& rows,
                 const std::function<void(const std::vector<const GridRowEntry*>&)>& buildRows, bool ascending);

    // ---- What buildRows adds ------------------------------------------------
    // A column after the others.
    ReportColumn* AddColumn(std::string_view caption, int width);
    // A row of one session: its URL (or the chart's session label) and a bar.
    void AddSessionRow(uint32_t transactionId, const CChartReportRecordItem& bar);
    // A row of one session with its timing bar.
    void AddSessionRow(uint32_t transactionId, const CChartTimelineReportRecordItem& bar);
    // A row of its own label (a group, a phase) and a bar.
    void AddLabelRow(std::string label, const CChartReportRecordItem& bar);
    void AddLabelRow(std::string label, const CChartTimelineReportRecordItem& bar);
    // A bold footer row: the caption and the value through `format`.
    void AddSummaryRow(std::string_view caption, double value, const char* format);

    // ---- Reading a record ----------------------------------------------------
    // The transaction id of a session row; 0 for any other record.
    uint32_t TransactionIdOf(const ReportRecord& record) const;
    // The transaction of a session row while it exists; null otherwise.
    const session::HttpTransaction* TransactionOf(const ReportRecord& record) const;
    // The bar of a data row; null for a summary row.
    const CChartReportRecordItem* BarOf(const ReportRecord& record) const;
    // The timeline bar of a timeline row; null otherwise.
    const CChartTimelineReportRecordItem* TimelineBarOf(const ReportRecord& record) const;
    // What drawing the record's bar cell into `cell` paints; empty for a
    // record without a bar.
    std::vector<ChartPaintStep> PaintBar(const ReportRecord& record, const BarRect& cell) const;
    // The item index of the value column; -1 without columns.
    int ValueColumn() const;

    // ---- CellSource -----------------------------------------------------------
    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    double GetNumber(const ReportRecord& record, int item) const override;
    std::string GetTooltip(const ReportRecord& record, int item) const override;
    std::optional<int> CompareCells(const ReportRecord& a, const ReportRecord& b, int item) const override;
    void OnAllRecordsRemoved() override;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Row {
        uint32_t transactionId;  // 0: not a session row
        uint32_t label;          // index in labels_, or kNone
        uint32_t timeline;       // index in timelines_, or kNone
        CChartReportRecordItem bar;
    };
    struct Summary {
        std::string caption;
        double value;
        const char* format;
    };

    void AddRow(uint32_t transactionId, uint32_t label, uint32_t timeline, const CChartReportRecordItem& bar);
    // The value a row's bar cell sorts by: a timeline's send start, another bar's value.
    int64_t SortKeyOf(const Row& row) const;
    // The records of the rows built, in the order of the value column's sort.
    void AddRecordsSorted(bool ascending);
    const Row* RowOf(const ReportRecord& record) const;
    const Summary* SummaryOf(const ReportRecord& record) const;
    void Clear();

    ReportModel& model_;
    TransactionLookup lookup_;
    const IChartRowTexts* texts_;
    ChartStats stats_;
    std::vector<Row> rows_;
    std::vector<std::string> labels_;
    std::vector<CChartTimelineReportRecordItem> timelines_;
    std::vector<Summary> summaries_;
    bool building_ = false;  // rows wait for AddRecordsSorted
};

}  // namespace velmora::ui
