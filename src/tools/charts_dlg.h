#pragma once
// The five chart panes on the chart base (charts_base_dlg.h); what each draws
// is in tools/core/chart_rows.h.
//
// The largest and longest sessions, the content types and the domains take
// every row of the active sessions grid and sort their bars largest first; a
// right click on one of their rows offers highlighting rules for the row
// (tools/core/chart_row_menu.h). The timeline takes the selection: the phases
// of one session, or the sessions as a waterfall in the order they were sent.
#include <string>
#include <vector>

#include "tools/charts_base_dlg.h"
#include "tools/core/chart_rows.h"

namespace velmora::ui {

class CChartSizesDlg final : public CChartsBaseDlg {
public:
    CChartSizesDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup);
    std::string GetSettingsSection() const override { return "Settings\\ChartSizes"; }
    std::string SessionBarTooltip(const session::HttpTransaction& transaction) const override;

protected:
    void BuildRows(const std::vector<const GridRowEntry*>& rows) override;
    int GetContextMenuKind() const override { return kSessionChartMenu; }
};

class CChartDurationsDlg final : public CChartsBaseDlg {
public:
    CChartDurationsDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup);
    std::string GetSettingsSection() const override { return "Settings\\ChartDurations"; }
    std::string SessionBarTooltip(const session::HttpTransaction& transaction) const override;

protected:
    void BuildRows(const std::vector<const GridRowEntry*>& rows) override;
    int GetContextMenuKind() const override { return kSessionChartMenu; }
};

class CChartTypesDlg final : public CChartsBaseDlg {
public:
    CChartTypesDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup);
    std::string GetSettingsSection() const override { return "Settings\\ChartTypes"; }

protected:
    void BuildRows(const std::vector<const GridRowEntry*>& rows) override;
    int GetContextMenuKind() const override { return kTypeChartMenu; }
};

class CChartDomainsDlg final : public CChartsBaseDlg {
public:
    CChartDomainsDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup);
    std::string GetSettingsSection() const override { return "Settings\\ChartDomains"; }

protected:
    void BuildRows(const std::vector<const GridRowEntry*>& rows) override;
    int GetContextMenuKind() const override { return kDomainChartMenu; }
};

class CChartTimelineDlg final : public CChartsBaseDlg {
public:
    CChartTimelineDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup);
    std::string GetSettingsSection() const override { return "Settings\\ChartTimeline"; }
    std::string SessionBarTooltip(const session::HttpTransaction& transaction) const override;

protected:
    void BuildRows(const std::vector<const GridRowEntry*>& rows) override;
    bool IsSortAscending() const override { return true; }
};

}  // namespace velmora::ui
