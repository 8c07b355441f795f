#pragma once
// What every chart pane works out from the rows it is given: the size and
// duration of one session, the statistics over the finished sessions, and
// whether an offer of rows from the main window is worth a rebuild.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

struct GridRowEntry;

// a - b as the 64-bit difference wraps: times come from the engine as they
// are, and a difference of two far-apart values stays defined.
constexpr int64_t TimeDifference(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Over the rows whose transaction has a receive end (0 while the response is
// still awaited); every value 0 when there is none.
struct ChartStats {
    int64_t earliestSendStart = 0;  // milliseconds
    int64_t latestReceiveEnd = 0;   // milliseconds
    int64_t largestSize = 0;        // bytes
    int64_t totalSize = 0;          // bytes
    int64_t longestDuration = 0;    // milliseconds
    friend bool operator==(const ChartStats&, const ChartStats&) = default;
};

// Both heads' lengths, raw body sizes and WebSocket bytes on the wire, in 64 bits.
int64_t SessionSize(const session::HttpTransaction& transaction);

// Receive end minus send start in milliseconds, taken through seconds and
// back in double precision and truncated toward zero.
int64_t SessionDuration(const session::HttpTransaction& transaction);

// The statistics of `rows` (null entries and entries without a transaction
// are skipped). The earliest send start is taken from the first counted row
// and replaced by an earlier one, or by any while the running value is 0.
ChartStats ComputeChartStats(const std::vector<const GridRowEntry*>& rows);

// The rows last shown: an offer is wanted when its count or its direction
// differs, so a tick of the main window's timer with nothing new keeps the
// chart. A feed that compares ids (the timeline, which shows the selection)
// also wants an offer of as many other sessions.
struct ChartFeed {
    size_t shownCount = 0;
    bool outbound = true;
    bool comparesIds = false;
    std::vector<uint32_t> shownIds;  // kept only when the feed compares ids

    bool Wants(const std::vector<const GridRowEntry*>& offered, bool offeredOutbound) const;
    void Shown(const std::vector<const GridRowEntry*>& rows, bool shownOutbound);
};

}  // namespace velmora::ui
