#pragma once
// What each of the five charts draws, without a window: its two columns and
// its rows on a chart report (chart_report.h), and the tooltips of its bars.
//
// Only sessions whose response has ended (a receive end) are drawn; the
// summary rows still count every row given. The sizes chart draws one bar
// per session, the durations chart one per outbound session, the domains and
// types charts one per server name or response content type (chart_groups.h),
// an empty key shown as "[empty]". The timeline breaks one session into its
// phases, or draws several sessions as bars on one time axis.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/grid_row_entry.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

class ChartReport;

// The key of a group whose server name or content type is empty.
inline constexpr std::string_view kEmptyChartKey = "[empty]";
// The caption of the timeline's value column.
inline constexpr std::string_view kTimelineCaption = "Timeline";

// Labels of the bars.
inline constexpr const char* kSizeBarFormat = "%.1f kb";
inline constexpr const char* kGroupBarFormat = "%.1f kb (%d)";
inline constexpr const char* kDurationBarFormat = "%I64d ms";

// The captions of the timeline's phase rows.
inline constexpr const char* kPhaseConnectCaption = "Connecting";
inline constexpr const char* kPhaseConnectionWaitCaption = "Waiting to send";
inline constexpr const char* kPhaseSendCaption = "Sending";
inline constexpr const char* kPhaseServerWaitCaption = "Waiting for the response";
inline constexpr const char* kPhaseReceiveCaption = "Receiving";

// What a row's menu offers (chart_row_menu.h): 0 no menu.
inline constexpr int kNoChartMenu = 0;
inline constexpr int kSessionChartMenu = 1;
inline constexpr int kDomainChartMenu = 2;
inline constexpr int kTypeChartMenu = 3;

// Each adds its columns and rows to `chart` while it builds (ChartReport::Rebuild).
void BuildSizeRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows);
void BuildDurationRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows);
void BuildDomainRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows);
void BuildTypeRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows);
void BuildTimelineRows(ChartReport& chart, const std::vector<const GridRowEntry*>& rows);

// Five lines in KB with three decimals: both heads, both bodies and the
// session's size (WebSocket bytes included).
std::string FormatSizeTooltip(const session::HttpTransaction& transaction);
// Four lines in milliseconds: connect, send, the server's wait ("no wait"
// unless it is positive) and receive.
std::string FormatDurationTooltip(const session::HttpTransaction& transaction);
// Those four, the total from the session's start, a line of five hyphens and
// the offset of its send start from `earliestSendStart`.
std::string FormatTimelineTooltip(const session::HttpTransaction& transaction, int64_t earliestSendStart);

}  // namespace velmora::ui
