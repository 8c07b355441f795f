/*
 * Computes the size and duration of one session and the statistics over the finished sessions, and
 * tracks which rows a chart last showed. ComputeChartStats builds on SessionSize and
 * SessionDuration. ChartFeed::Shown records a shown set after a build, and Wants compares the next
 * offer against that record to decide on a rebuild.
 */
#include "tools/core/chart_stats.h"

#include <algorithm>

#include "grid/core/grid_row_entry.h"
#include "session/http_transaction.h"

namespace velmora::ui {

int64_t SessionSize(const session::HttpTransaction& transaction) { return transaction.GetTotalSize(); }

int64_t SessionDuration(const session::HttpTransaction& transaction) {
    const link::TimingBlock& t = transaction.Timings;
    // The difference passes through seconds and back; for example, 1234 ms becomes 1.234 s, then
    // is multiplied back up and truncated toward zero.
    const double seconds = static_cast<double>(TimeDifference(t.recvEnd, t.sendStart)) / 1000.0;
    return static_cast<int64_t>(seconds * 1000.0);
}

ChartStats ComputeChartStats(const std::vector<const GridRowEntry*>& rows) {
    ChartStats stats;
    bool first = true;
    for (const GridRowEntry* row : rows) {
        if (row == nullptr || row->transaction == nullptr) continue;
        const session::HttpTransaction& transaction = *row->transaction;
        const link::TimingBlock& t = transaction.Timings;
        if (t.recvEnd == 0) continue;
        // A running value of 0 is replaced by any later send start. For example, send starts of 0,
        // 500 and 300 give 0, then 500, then 300.
        if (first || stats.earliestSendStart == 0 || t.sendStart < stats.earliestSendStart)
            stats.earliestSendStart = t.sendStart;
        if (first || t.recvEnd > stats.latestReceiveEnd) stats.latestReceiveEnd = t.recvEnd;
        const int64_t size = SessionSize(transaction);
        stats.largestSize = std::max(stats.largestSize, size);
        stats.totalSize += size;
        // Both directions count here, although the durations chart draws only outbound sessions.
        stats.longestDuration = std::max(stats.longestDuration, SessionDuration(transaction));
        first = false;
    }
    return stats;
}

namespace {

// A null row maps to id 0, so it matches a recorded 0.
uint32_t OfferedRowId(const GridRowEntry* row) { return row != nullptr ? row->transactionId : 0; }

}  // namespace

bool ChartFeed::Wants(const std::vector<const GridRowEntry*>& offered, bool offeredOutbound) const {
    // A different count or direction always asks for a rebuild. Without id comparison, an equal
    // count with the same direction keeps the chart.
    if (offered.size() != shownCount || offeredOutbound != outbound) return true;
    if (!comparesIds) return false;
    return !std::equal(offered.begin(), offered.end(), shownIds.begin(), shownIds.end(),
                       [](const GridRowEntry* row, uint32_t id) { return OfferedRowId(row) == id; });
}

void ChartFeed::Shown(const std::vector<const GridRowEntry*>& rows, bool shownOutbound) {
    shownCount = rows.size();
    outbound = shownOutbound;
    shownIds.clear();
    // shownIds stays empty when ids are not compared, and Wants never reads it then.
    if (!comparesIds) return;
    shownIds.reserve(rows.size());
    for (const GridRowEntry* row : rows) shownIds.push_back(OfferedRowId(row));
}

}  // namespace velmora::ui
