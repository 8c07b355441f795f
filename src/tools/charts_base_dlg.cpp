/*
 * Draws a chart as a report grid. The paint manager replaces value-column cells with the bar fills
 * and labels that the ChartReport computes. The report control hosts the grid and sizes the label
 * column from footer text widths. The dialog owns the model, the chart and a refresh timer.
 * ShowRecords tells the feed about the rows and rebuilds the chart between BeginUpdate and
 * EndUpdate, after which the view refits its columns. A double-click selects the row's transaction
 * in the main window. A right-click opens a row menu whose values are lent to the main window
 * while it runs.
 */
#include "tools/charts_base_dlg.h"

#include <wx/dcclient.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <optional>

#include "grid/core/report_view_geometry.h"  // ReportCellPadding
#include "grid/handler_command.h"
#include "panes/core/main_ids.h"
#include "tools/core/chart_row_menu.h"
#include "tools/core/chart_pane_layout.h"
#include "widgets/core/dpi.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/popup_menu.h"
#include "widgets/resource_images.h"
#include "widgets/themed_button.h"
#include "widgets/themed_report.h"
#include "widgets/themed_tooltip.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

// ---- Paint manager ----------------------------------------------------------------

void CChartsPaintManager::SetLabelTheme(ThemeId theme) {
    labelColor_ = theme == ThemeId::Dark ? kChartLabelColorDark : kChartLabelColorLight;
}

void CChartsPaintManager::DrawCell(wxDC& dc, const ReportCellPaint& cell) {
    // Only value-column cells of records that have a bar are drawn as bars; every other cell,
    // including column headers without a record, uses the base drawing.
    if (cell.record == nullptr || cell.item != report_.ValueColumn() || report_.BarOf(*cell.record) == nullptr) {
        ReportPaintManager::DrawCell(dc, cell);
        return;
    }
    const wxRect& r = cell.rect;
    // BarRect holds edges, not a size: a cell at x 10 with width 90 gives left 10 and right 100.
    const BarRect bounds{r.x, r.y, r.x + r.width, r.y + r.height};
    wxDCClipper clip(dc, r);
    for (const ChartPaintStep& step : report_.PaintBar(*cell.record, bounds)) {
        // Within the cell: nothing outside it shows, and no coordinate gets large.
        const int left = std::max(step.rect.left, bounds.left), right = std::min(step.rect.right, bounds.right);
        const int top = std::max(step.rect.top, bounds.top), bottom = std::min(step.rect.bottom, bounds.bottom);
        if (step.kind == ChartPaintStep::Kind::Fill) {
            // A fill that is clipped away entirely is skipped instead of being drawn with a zero
            // or negative size.
            if (right <= left || bottom <= top) continue;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ToWxColour(step.color)));
            dc.DrawRectangle(left, top, right - left, bottom - top);
        } else {
            // A label is skipped only when it lies wholly to the left or right of the cell. Its
            // placement is then left to FitChartLabel with the unclipped rect.
            if (step.rect.left >= bounds.right || step.rect.right <= bounds.left) continue;
            dc.SetFont(GetTextFont());
            dc.SetTextForeground(ToWxColour(labelColor_));
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            const wxString text = wxString::FromUTF8(step.text);
            // A label wider than its room is drawn whole, over the bar if need be.
            const BarRect at = FitChartLabel(step.rect, dc.GetTextExtent(text).x, bounds);
            dc.DrawLabel(text, wxRect(at.left, at.top, at.right - at.left, at.bottom - at.top),
                         wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        }
    }
}

// ---- View -------------------------------------------------------------------------

CChartsReportControl::CChartsReportControl(ReportModel& model, const ChartReport& report)
    : model_(model), chart_(report) {}

bool CChartsReportControl::CreateView(wxWindow* parent, wxWindowID id, wxEvtHandler* owner) {
    if (!Create(parent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxBORDER_NONE)) return false;
    auto* report = new CGrid(this, &model_);
    // The grid takes the view's id, so its notifications carry kChartViewId, which the dialog
    // binds OnGridNotify to.
    if (!report->Create(this, id, owner, wxPoint(0, 0), GetClientSize())) {
        delete report;
        return false;
    }
    // The columns share the view's width in the ratio of their widths.
    report->SetAutoSizeColumns(true);
    auto manager = std::make_unique<CChartsPaintManager>(chart_);
    // A raw pointer is kept for SetLabelTheme. After the move the grid owns the manager, so the
    // pointer is valid as long as report_ is.
    paintManager_ = manager.get();
    report->SetPaintManager(std::move(manager));
    report_ = report;
    Bind(wxEVT_SIZE, &CChartsReportControl::OnSize, this);
    return true;
}

void CChartsReportControl::ApplyTheme(ThemeId theme) {
    if (report_ == nullptr) return;
    report_->GetPaintManager().SetTheme(theme);
    paintManager_->SetLabelTheme(theme);
    report_->SetEmptyText(wxString::FromUTF8(kChartEmptyText));
    ApplyReportControlTheme(report_);
    report_->SetReportTextColor(theme == ThemeId::Dark ? kChartLabelColorDark : kChartLabelColorLight);
    // The host's background follows the grid's background colour for the same theme.
    SetBackgroundColour(ToWxColour(report_->GetPaintManager().Colors().Back()));
}

void CChartsReportControl::OnSize(wxSizeEvent& event) {
    // The label width is recomputed from the new client width before the grid takes that size.
    FitLabelColumn();
    if (report_ != nullptr) report_->SetSize(GetClientSize());
    event.Skip();
}

void CChartsReportControl::OnChartRebuilt() {
    // Column 0 is the label column. Nothing is refit when either column is missing or both ids
    // name the same column.
    const ReportColumn* label = model_.FindColumn(0);
    const ReportColumn* value = model_.FindColumn(chart_.ValueColumn());
    if (label == nullptr || value == nullptr || label == value) return;
    // The widths the rebuild gave the columns are kept as the parts that ChartLabelColumnWidth
    // divides the client width by on every later resize.
    labelParts_ = label->GetWidth();
    valueParts_ = value->GetWidth();
    FitLabelColumn();
}

void CChartsReportControl::FitLabelColumn() {
    ReportColumn* label = model_.FindColumn(0);
    // A value column at index 0 or below means there is no separate column to share the width
    // with, so nothing is refit.
    if (report_ == nullptr || paintManager_ == nullptr || label == nullptr || chart_.ValueColumn() <= 0) return;
    const wxFont bold = paintManager_->GetTextFont().Bold();
    // The widest summary text of column `item`, with the cell's padding; 0 for none.
    const auto widestOf = [&](int item) {
        int widest = 0;
        // Only the footer summary rows are measured, in the bold text font that summaries are
        // measured with here.
        for (const ReportRecord* summary : model_.GetPinnedRecords(RecordPin::Footer)) {
            int width = 0, height = 0;
            report_->GetTextExtent(wxString::FromUTF8(model_.GetCaption(*summary, item)), &width, &height, nullptr,
                                   nullptr, &bold);
            widest = std::max(widest, width);
        }
        // Padding is added on both sides at the logical DPI: a widest text of 80 becomes 80 plus
        // twice the padding. A result of 0 means there was no measurable text.
        return widest > 0 ? widest + 2 * ReportCellPadding(kLogicalDpi) : 0;
    };
    // Automatic sizing is turned off so that the grid does not replace the width set here.
    label->SetAutoSize(false);
    label->SetWidth(
        ChartLabelColumnWidth(GetClientSize().x, labelParts_, valueParts_, widestOf(0), widestOf(chart_.ValueColumn())));
}

// ---- Dialog -----------------------------------------------------------------------

CChartsBaseDlg::CChartsBaseDlg(wxWindow* mainWindow, IPaneApplication* application, TransactionLookup lookup)
    : CPaneBaseDlg(kTemplateId, mainWindow, application), chart_(model_, std::move(lookup), this) {
    // Ticks come to this window under kChartRefreshTimerId, which BuildControls binds OnTimer to.
    refreshTimer_.SetOwner(this, kChartRefreshTimerId);
}

CChartsBaseDlg::~CChartsBaseDlg() {
    // Stopped first, so that no tick reaches OnTimer during teardown.
    refreshTimer_.Stop();
    // The view draws the model and the chart, which go before the window's
    // own destruction would reach its children.
    DestroyChildren();
    // The children are gone, so these are cleared and later null checks skip them.
    view_ = nullptr;
    refreshButton_ = nullptr;
}

bool CChartsBaseDlg::BuildControls() {
    auto* view = new CChartsReportControl(model_, chart_);
    // On failure the view is destroyed and view_ stays null. The pane is still built with only the
    // refresh button, and every use of view_ checks it for null.
    if (view->CreateView(this, kChartViewId, this)) {
        view_ = view;
    } else {
        view->Destroy();
    }
    refreshButton_ = new CThemedButton(this, kChartRefreshButtonId, wxString());
    SetThemedToolTip(refreshButton_, kChartRefreshTooltip);
    Bind(wxEVT_SIZE, &CChartsBaseDlg::OnSize, this);
    Bind(wxEVT_BUTTON, &CChartsBaseDlg::OnRefresh, this, kChartRefreshButtonId);
    Bind(wxEVT_TIMER, &CChartsBaseDlg::OnTimer, this, kChartRefreshTimerId);
    Bind(wxEVT_GRID_NOTIFY, &CChartsBaseDlg::OnGridNotify, this, kChartViewId);
    Bind(wxEVT_DESTROY, &CChartsBaseDlg::OnDestroyWindow, this);
    OnThemeChanged();
    LayoutChartPane();
    return true;
}

void CChartsBaseDlg::OnThemeChanged() {
    // Without a native window there is nothing to colour. BuildControls calls this again once the
    // controls exist.
    if (GetHandle() == nullptr) return;
    UpdateThemeColors();
    const ThemeId theme = PaneTheme();
    if (view_ != nullptr) view_->ApplyTheme(theme);
    if (refreshButton_ != nullptr) {
        refreshButton_->SetPalette(ThemedIconButtonPaletteFor(theme));
        refreshButton_->SetIcon(LoadPngIcon(theme == ThemeId::Dark ? kChartRefreshIconDark : kChartRefreshIconLight));
    }
    Refresh();
}

void CChartsBaseDlg::LayoutChartPane() {
    if (GetHandle() == nullptr) return;
    const wxSize client = GetClientSize();
    // GTK lays out in logical pixels: the run-time resolution is 96 on both axes.
    const ChartPaneLayout layout = ::velmora::ui::LayoutChartPane({0, 0, client.x, client.y}, kLogicalDpi, kLogicalDpi);
    if (refreshButton_ != nullptr)
        refreshButton_->SetSize(layout.button.x, layout.button.y, layout.button.width, layout.button.height);
    if (view_ != nullptr) view_->SetSize(layout.view.x, layout.view.y, layout.view.width, layout.view.height);
}

void CChartsBaseDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    LayoutChartPane();
}

void CChartsBaseDlg::OnDestroyWindow(wxWindowDestroyEvent& event) {
    event.Skip();
    // Destroy events of child windows can arrive here too. Only the pane's own destruction stops
    // the timer and clears the pointers.
    if (event.GetEventObject() != this) return;
    refreshTimer_.Stop();
    view_ = nullptr;
    refreshButton_ = nullptr;
}

void CChartsBaseDlg::ShowRecord(const GridRowEntry* row, bool outboundRow) {
    // A null row, or one without a transaction, shows an empty chart.
    if (row != nullptr && row->transaction != nullptr) {
        ShowRecords({row}, outboundRow);
    } else {
        ShowRecords({}, outboundRow);
    }
}

void CChartsBaseDlg::ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outboundRows) {
    outbound = outboundRows;
    // The feed learns of the rows before the chart is rebuilt from them.
    feed_.Shown(rows, outboundRows);
    RebuildChart(rows);
}

bool CChartsBaseDlg::WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outboundRows) {
    return feed_.Wants(rows, outboundRows);
}

void CChartsBaseDlg::RebuildChart(const std::vector<const GridRowEntry*>& rows) {
    CGrid* report = view_ != nullptr ? view_->Report() : nullptr;
    // Bracketing the rebuild and the column refit applies them to the grid as one update. Both
    // calls are skipped when the view is missing.
    if (report != nullptr) report->BeginUpdate();
    chart_.Rebuild(rows, [this](const std::vector<const GridRowEntry*>& given) { BuildRows(given); },
                   IsSortAscending());
    if (view_ != nullptr) view_->OnChartRebuilt();
    if (report != nullptr) report->EndUpdate();
}

intptr_t CChartsBaseDlg::SendToMain(uint32_t number, uintptr_t wParam, intptr_t lParam) {
    // The application's main window is preferred. Without an application, the pane's own route is
    // used.
    if (IPaneApplication* application = Application()) return application->SendToMainWindow(number, wParam, lParam);
    return SendToMainWindow(number, wParam, lParam);
}

void CChartsBaseDlg::OnRefresh(wxCommandEvent&) {
    wxWindow* host = GetParent();
    // The host's id is needed for the message, and the button is needed to show the press.
    if (host == nullptr || MainWindow() == nullptr || refreshButton_ == nullptr) return;
    refreshButton_->SetChecked(true);
    refreshButton_->Refresh();
    // The button shows as pressed until the one-shot timer fires after refreshPressedMs_. The
    // message names the host pane by its window id.
    refreshTimer_.StartOnce(refreshPressedMs_);
    SendToMain(WM_REFRESH_CHART_PANE, static_cast<uintptr_t>(host->GetId()), 0);
}

void CChartsBaseDlg::OnTimer(wxTimerEvent&) {
    refreshTimer_.Stop();
    if (refreshButton_ == nullptr) return;
    refreshButton_->SetChecked(false);
    refreshButton_->Refresh();
}

void CChartsBaseDlg::OnGridNotify(GridNotifyEvent& event) {
    if (event.code == GridNotifyCode::RightClick) {
        if (event.row == nullptr || view_ == nullptr || view_->Report() == nullptr) return;
        // A kind of 0 means no menu.
        if (const int kind = GetContextMenuKind(); kind != 0)
            ShowChartRowMenu(static_cast<const ReportRecord*>(event.row), kind, wxGetMousePosition());
        return;
    }
    if (event.code != GridNotifyCode::DoubleClick || event.row == nullptr) return;
    const auto& record = *static_cast<const ReportRecord*>(event.row);
    // A session gone from the store is not selected.
    if (chart_.TransactionOf(record) == nullptr) return;
    // The main window receives the record's transaction id in wParam.
    SendToMain(WM_SELECT_TRANSACTION, chart_.TransactionIdOf(record), 0);
}

void CChartsBaseDlg::ShowChartRowMenu(const ReportRecord* record, int kind, const wxPoint& screenPoint) {
    CGrid* report = view_ != nullptr ? view_->Report() : nullptr;
    if (report == nullptr) return;
    std::optional<ChartRowMenu> menu = PrepareChartRowMenu(chart_, record, kind);
    if (!menu) return;
    // The menu runs its own event loop: the chart may be rebuilt meanwhile
    // (the menu took its values before), and the main window may go.
    wxWeakRef<wxWindow> main = MainWindow();
    // Looked up through the weak reference on every call, so a main window destroyed during the
    // menu gives null instead of a dangling pointer.
    const auto host = [&main] { return dynamic_cast<IChartRuleValuesHost*>(main.get()); };
    if (IChartRuleValuesHost* values = host()) values->SetChartRuleValues(menu->values);
    // The menu is placed in the grid's client coordinates, converted from the mouse's screen
    // position.
    const wxPoint at = report->ScreenToClient(screenPoint);
    const std::optional<int> chosen = ShowPopupMenu(report, std::move(menu->items), at.x, at.y);
    // Only a chosen item sends its command, to the main window as it is after the menu closes.
    if (chosen) SendCommandToHandler(main.get(), *chosen);
    // The lent values are cleared after the menu closes, whether or not an item was chosen.
    if (IChartRuleValuesHost* values = host()) values->ClearChartRuleValues();
}

}  // namespace velmora::ui
