/*
 * The five chart panes differ only in how they fill the base's chart: each BuildRows hands
 * BuildingChart() and the offered rows to one builder of the chart rows code, while the base runs
 * the rest of each rebuild (statistics, summary rows, sort) around that call. The sizes, durations
 * and timeline panes also give a bar tooltip for a session. The tooltip only passes the session to
 * a formatter. The timeline's tooltip also reads the statistics of the last rebuild.
 */
#include "tools/charts_dlg.h"

#include "tools/core/chart_stats.h"

namespace velmora::ui {

// The lookup is moved on to the base, which finds a session again by its id when the chart draws
// or a row is double clicked.
CChartSizesDlg::CChartSizesDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup)
    : CChartsBaseDlg(mainWindow, application, std::move(lookup)) {}

std::string CChartSizesDlg::SessionBarTooltip(const session::HttpTransaction& transaction) const {
    return FormatSizeTooltip(transaction);
}

// The rows are read only during this call; the chart keeps what the builder adds, not the row
// pointers.
void CChartSizesDlg::BuildRows(const std::vector<const GridRowEntry*>& rows) { BuildSizeRows(BuildingChart(), rows); }

CChartDurationsDlg::CChartDurationsDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup)
    : CChartsBaseDlg(mainWindow, application, std::move(lookup)) {}

std::string CChartDurationsDlg::SessionBarTooltip(const session::HttpTransaction& transaction) const {
    return FormatDurationTooltip(transaction);
}

void CChartDurationsDlg::BuildRows(const std::vector<const GridRowEntry*>& rows) {
    BuildDurationRows(BuildingChart(), rows);
}

CChartTypesDlg::CChartTypesDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup)
    : CChartsBaseDlg(mainWindow, application, std::move(lookup)) {}

void CChartTypesDlg::BuildRows(const std::vector<const GridRowEntry*>& rows) { BuildTypeRows(BuildingChart(), rows); }

CChartDomainsDlg::CChartDomainsDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup)
    : CChartsBaseDlg(mainWindow, application, std::move(lookup)) {}

void CChartDomainsDlg::BuildRows(const std::vector<const GridRowEntry*>& rows) {
    BuildDomainRows(BuildingChart(), rows);
}

CChartTimelineDlg::CChartTimelineDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup)
    : CChartsBaseDlg(mainWindow, application, std::move(lookup)) {
    // Set in the constructor so that the very first WantsRecords already compares ids. Without it,
    // a new selection with as many sessions as the last one would be judged unchanged and the
    // timeline not rebuilt.
    CompareOfferedIds();
}

std::string CChartTimelineDlg::SessionBarTooltip(const session::HttpTransaction& transaction) const {
    // Stats() holds the statistics of the last rebuild, so the tooltip is measured from the
    // earliest send start among the rows last shown.
    return FormatTimelineTooltip(transaction, Stats().earliestSendStart);
}

void CChartTimelineDlg::BuildRows(const std::vector<const GridRowEntry*>& rows) {
    BuildTimelineRows(BuildingChart(), rows);
}

}  // namespace velmora::ui
