#pragma once
// CChartsBaseDlg, the base of the chart panes: a pane dialog with a refresh
// button at its top right and the chart below it, a report of one row per
// bar with the value column drawn as bars and three summary rows pinned at
// the bottom (tools/core/chart_report.h).
//
// The main window hands a chart the rows of its sessions grid (ShowRecords,
// after WantsRecords, which wants them only when their count or direction
// changed, or for the timeline also the sessions); every call rebuilds the chart at once: the statistics, the
// derived chart's columns and rows (BuildRows), the summary rows and the
// sort. The rows are read during the call only: the chart keeps each
// session's transaction id, and finds the session again through the lookup
// the main window hands over when it draws, so a session removed meanwhile
// shows nothing and a double click on it does nothing. A double click on a
// session's row asks the main window to select it (WM_SELECT_TRANSACTION
// with the id); a right click on a row of a chart with a row menu shows it
// (ShowChartRowMenu). The refresh button asks the main window for the rows again
// (WM_REFRESH_CHART_PANE with the pane's id) and looks pressed until its
// timer releases it.
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/c_grid.h"
#include "grid/core/layout_observer.h"
#include "grid/core/report_model.h"
#include "grid/grid_control.h"
#include "panes/pane_base_dlg.h"
#include "tools/core/chart_report.h"

namespace velmora::ui {

class CThemedButton;

inline constexpr int kChartViewId = 1065;
inline constexpr int kChartRefreshButtonId = 1212;
inline constexpr int kChartRefreshTimerId = 1;
inline constexpr int kChartRefreshPressedMs = 140;
inline constexpr const char* kChartRefreshTooltip = "Refresh chart content";
inline constexpr int kChartRefreshIconLight = 312;
inline constexpr int kChartRefreshIconDark = 313;

// Draws the value column's cells as bars, every other cell as the report does.
class CChartsPaintManager final : public ReportPaintManager {
public:
    explicit CChartsPaintManager(const ChartReport& report) : report_(report) {}
    // The labels' colour follows the theme.
    void SetLabelTheme(ThemeId theme);
    void DrawCell(wxDC& dc, const ReportCellPaint& cell) override;

private:
    const ChartReport& report_;
    COLORREF labelColor_ = kChartLabelColorLight;
};

// The chart view: a window holding the chart's report control over its whole area.
class CChartsReportControl final : public wxWindow, private LayoutObserver {
public:
    // `model` and `report` must outlive the view.
    CChartsReportControl(ReportModel& model, const ChartReport& report);
    // Notices of the report go to `owner`. False when a window cannot be made.
    bool CreateView(wxWindow* parent, wxWindowID id, wxEvtHandler* owner);

    // Null before CreateView.
    CGrid* Report() const { return report_; }
    CChartsPaintManager* PaintManager() const { return paintManager_; }
    void ApplyTheme(ThemeId theme);
    // Called with the report's update open once the chart has made its
    // columns and rows anew: takes the columns' ratio and fits the label column.
    void OnChartRebuilt();

private:
    void OnLayoutChanged() override {}
    void OnSize(wxSizeEvent& event);
    // The label column as wide as ChartLabelColumnWidth asks for the view's
    // width and the summary captions and values in their bold font; the
    // value column fills the rest.
    void FitLabelColumn();

    ReportModel& model_;
    const ChartReport& chart_;
    CGrid* report_ = nullptr;
    CChartsPaintManager* paintManager_ = nullptr;  // owned by the report
    int labelParts_ = 1, valueParts_ = 1;          // the columns' widths as the chart made them
};

class CChartsBaseDlg : public CPaneBaseDlg, public IChartRowTexts {
public:
    static constexpr int kTemplateId = 173;
    // `lookup` finds a session by its id (the main window's store).
    CChartsBaseDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup);
    ~CChartsBaseDlg() override;

    void OnThemeChanged() override;
    // An entry with a transaction shows as one row; anything else as an empty chart.
    void ShowRecord(const GridRowEntry* row, bool outbound) override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;
    // Compares only: wanted when the count or the direction differs from those
    // last shown, or, in a chart that compares ids, the sessions do.
    bool WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;

    // Null until the window is made, and when the view could not be made.
    CChartsReportControl* View() const { return view_; }
    CThemedButton* RefreshButton() const { return refreshButton_; }
    const ChartReport& Chart() const { return chart_; }
    const ChartStats& Stats() const { return chart_.Stats(); }
    // How long the refresh button looks pressed (tests shorten it).
    void SetRefreshPressedMs(int milliseconds) { refreshPressedMs_ = milliseconds; }

    // Clears the chart and builds it again from `rows`.
    void RebuildChart(const std::vector<const GridRowEntry*>& rows);
    // Places the button and the view in the client area.
    void LayoutChartPane();
    // The row menu of `record` for menu kind `kind` at `screenPoint`, when the
    // row offers one (tools/core/chart_row_menu.h). The row's values are
    // handed to the main window (an IChartRuleValuesHost) before the menu
    // shows; the chosen command is raised at the main window, and the values
    // are cleared afterwards, whether or not one was chosen.
    void ShowChartRowMenu(const ReportRecord* record, int kind, const wxPoint& screenPoint);

protected:
    bool BuildControls() override;
    // Creates the columns and rows (ChartReport's Add operations on BuildingChart()).
    virtual void BuildRows(const std::vector<const GridRowEntry*>& rows) = 0;
    virtual bool IsSortAscending() const { return false; }
    // Which values a row's menu offers; 0 for no menu.
    virtual int GetContextMenuKind() const { return 0; }
    // The chart for BuildRows to add to.
    ChartReport& BuildingChart() { return chart_; }
    // Offers of as many rows are compared by their sessions too (the
    // timeline: a selection of the same size is another selection).
    void CompareOfferedIds() { feed_.comparesIds = true; }

private:
    void OnSize(wxSizeEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnGridNotify(GridNotifyEvent& event);
    void OnDestroyWindow(wxWindowDestroyEvent& event);
    intptr_t SendToMain(uint32_t number, uintptr_t wParam, intptr_t lParam);

    ReportModel model_;
    ChartReport chart_;
    ChartFeed feed_;
    CChartsReportControl* view_ = nullptr;
    CThemedButton* refreshButton_ = nullptr;
    wxTimer refreshTimer_;
    int refreshPressedMs_ = kChartRefreshPressedMs;
};

}  // namespace velmora::ui
