/*
 * Fills a chart report with the columns, rows and bar tooltips of the five charts. Each Build
 * function first adds a label column and a value column. It then walks the rows it is given, skips
 * any without a finished transaction, and adds either a session row keyed by the transaction id or
 * a label row. Bars are scaled against values read from chart.Stats() (largest size, longest
 * duration, earliest send start, latest receive end) rather than worked out here. The domains and
 * types charts share one grouping pass that sums session sizes per key, and the duration and
 * timeline tooltips share one block of phase lines.
 */
#include "tools/core/chart_rows.h"

#include <algorithm>
#include <functional>

#include "grid/core/session_grid_columns.h"
#include "session/http_transaction.h"
#include "tools/core/chart_bars.h"
#include "tools/core/chart_groups.h"
#include "tools/core/chart_report.h"
#include "tools/core/chart_stats.h"
#include "widgets/core/cell_format.h"

namespace velmora::ui {

namespace {

using session::HttpTransaction;

// Widths of the two columns every Build function adds: the label column first, then the value
// column.
constexpr int kLabelColumnWidth = 50;
constexpr int kValueColumnWidth = 80;

// The row's transaction when its response has ended; null otherwise.
const HttpTransaction* FinishedTransaction(const GridRowEntry* row) {
    // A receive end of 0 means the response is still awaited. A null row and a row without a
    // transaction also give null, so every caller can skip all three cases with one check.
    if (row == nullptr || row->transaction == nullptr || row->transaction->Timings.recvEnd == 0) return nullptr;
    return row->transaction;
}

void AddColumns(ChartReport& chart, std::string_view label, std::string_view value) {
    chart.AddColumn(label, kLabelColumnWidth);
    chart.AddColumn(value, kValueColumnWidth);
}

// The byte count is divided by 1024 in double precision and printed with three decimals; for
// example, 1536 bytes gives "caption: 1.500 KB".
std::string KilobytesLine(std::string_view caption, int64_t bytes) {
    return std::string(caption) + ": " + FormatLabelValue("%.3f KB", static_cast<double>(bytes) / 1024.0, 0);
}

// TimeDifference wraps in 64 bits, so a `to` earlier than `from` yields a negative label instead
// of an overflow.
std::string MillisecondsLine(std::string_view caption, int64_t to, int64_t from) {
    return std::string(caption) + ": " + MillisecondsLabel(TimeDifference(to, from));
}

// Connect, send, the server's wait and receive, one line each.
std::string PhaseLines(const link::TimingBlock& t) {
    // The server's wait runs from send end to receive start. When it is zero or negative,
    // kNoWaitLabel is shown instead; for example, sendEnd 100 and recvStart 100 give 0, which
    // shows as the no-wait label.
    const int64_t wait = TimeDifference(t.recvStart, t.sendEnd);
    return MillisecondsLine("Connect", t.conEnd, t.conStart) + "\n" + MillisecondsLine("Send", t.sendEnd, t.sendStart) +
           "\nServer wait: " + (wait > 0 ? MillisecondsLabel(wait) : std::string(kNoWaitLabel)) + "\n" +
           MillisecondsLine("Receive", t.recvEnd, t.recvStart);
}

// AccumulateChartGroup returns the group's total after each add, so `largest` follows the totals
// as they grow and every group bar is scaled against the biggest total seen.
void BuildGroupRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows, std::string_view caption,
                    const std::function<const std::string&(const HttpTransaction&)>& keyOf) {
    AddColumns(chart, caption, kSizeCaption);
    ChartGroups groups;
    int64_t largest = 0;
    for (const GridRowEntry* row : rows) {
        const HttpTransaction* transaction = FinishedTransaction(row);
        if (transaction == nullptr) continue;
        const std::string& key = keyOf(*transaction);
        const ChartGroup& group =
            AccumulateChartGroup(groups, key.empty() ? kEmptyChartKey : std::string_view(key), SessionSize(*transaction));
        largest = std::max(largest, group.total);
    }
    // The group's count fills the "(%d)" of kGroupBarFormat next to the summed size.
    for (const ChartGroup& group : groups.Groups())
        chart.AddLabelRow(group.key, CChartReportRecordItem(group.total, group.count, 0, largest, BarLabelKind::Size,
                                                            kGroupBarFormat));
}

}  // namespace

void BuildSizeRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows) {
    AddColumns(chart, kUrlCaption, kSizeCaption);
    // The scale comes from the chart's statistics and is not recomputed from these rows.
    const int64_t largest = chart.Stats().largestSize;
    for (const GridRowEntry* row : rows) {
        if (const HttpTransaction* transaction = FinishedTransaction(row))
            chart.AddSessionRow(row->transactionId, CChartReportRecordItem(SessionSize(*transaction), 0, 0, largest,
                                                                           BarLabelKind::Size, kSizeBarFormat));
    }
}

void BuildDurationRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows) {
    AddColumns(chart, kUrlCaption, kDurationCaption);
    // The longest of every finished session, inbound ones included.
    const int64_t longest = chart.Stats().longestDuration;
    for (const GridRowEntry* row : rows) {
        const HttpTransaction* transaction = FinishedTransaction(row);
        // Only outbound sessions get a bar. Because the scale includes inbound sessions, a long
        // inbound session shortens every drawn bar.
        if (transaction == nullptr || transaction->IsClient == 0) continue;
        chart.AddSessionRow(row->transactionId, CChartReportRecordItem(SessionDuration(*transaction), 0, 0, longest,
                                                                       BarLabelKind::Plain, kDurationBarFormat));
    }
}

void BuildDomainRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows) {
    BuildGroupRows(chart, rows, kDomainCaption,
                   [](const HttpTransaction& t) -> const std::string& { return t.ServerName; });
}

void BuildTypeRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows) {
    BuildGroupRows(chart, rows, kTypeCaption,
                   [](const HttpTransaction& t) -> const std::string& { return t.ResponseContentType; });
}

void BuildTimelineRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows) {
    AddColumns(chart, kUrlCaption, kTimelineCaption);
    // Exactly one row breaks that session into its phases. Zero rows or several rows take the loop
    // below, so an empty list leaves only the two columns.
    if (rows.size() == 1) {
        const HttpTransaction* transaction = FinishedTransaction(rows.front());
        if (transaction == nullptr || transaction->IsClient == 0) return;
        const link::TimingBlock& t = transaction->Timings;
        // When connect end equals connect start, no connect time was recorded, so the Connecting
        // and Waiting to send rows are left out.
        if (t.conEnd != t.conStart) {
            chart.AddLabelRow(kPhaseConnectCaption, CChartTimelineReportRecordItem(t, TimelinePhase::Connect));
            chart.AddLabelRow(kPhaseConnectionWaitCaption,
                              CChartTimelineReportRecordItem(t, TimelinePhase::ConnectionWait));
        }
        chart.AddLabelRow(kPhaseSendCaption, CChartTimelineReportRecordItem(t, TimelinePhase::Send));
        chart.AddLabelRow(kPhaseServerWaitCaption, CChartTimelineReportRecordItem(t, TimelinePhase::ServerWait));
        chart.AddLabelRow(kPhaseReceiveCaption, CChartTimelineReportRecordItem(t, TimelinePhase::Receive));
        return;
    }
    const ChartStats& stats = chart.Stats();
    for (const GridRowEntry* row : rows) {
        const HttpTransaction* transaction = FinishedTransaction(row);
        if (transaction == nullptr || transaction->IsClient == 0) continue;
        // Every bar is placed on one shared axis, from the earliest send start to the latest
        // receive end of the chart's statistics.
        chart.AddSessionRow(row->transactionId,
                            CChartTimelineReportRecordItem(transaction->Timings, stats.earliestSendStart,
                                                           stats.latestReceiveEnd));
    }
}

// The head sizes are the stored head strings' lengths. Total comes from SessionSize, which also
// counts WebSocket bytes, so the first four lines need not add up to it.
std::string FormatSizeTooltip(const HttpTransaction& t) {
    return KilobytesLine("Request head", static_cast<int64_t>(t.Request.Header.size())) + "\n" +
           KilobytesLine("Request content", t.Request.ContentSizeRaw) + "\n" +
           KilobytesLine("Response head", static_cast<int64_t>(t.Response.Header.size())) + "\n" +
           KilobytesLine("Response content", t.Response.ContentSizeRaw) + "\n" + KilobytesLine("Total", SessionSize(t));
}

std::string FormatDurationTooltip(const HttpTransaction& t) { return PhaseLines(t.Timings); }

// Total runs from the start the timeline item defines, up to the receive end. Offset is this send
// start minus the chart's earliest send start, so the earliest session shows 0.
std::string FormatTimelineTooltip(const HttpTransaction& transaction, int64_t earliestSendStart) {
    const link::TimingBlock& t = transaction.Timings;
    return PhaseLines(t) + "\n" + MillisecondsLine("Total", t.recvEnd, CChartTimelineReportRecordItem::StartOf(t)) +
           "\n-----\n" + MillisecondsLine("Offset", t.sendStart, earliestSendStart);
}

}  // namespace velmora::ui
