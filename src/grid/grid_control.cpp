/*
 * Hosts a report view inside a plain child window and forwards most grid operations to Core().
 * CreateGridWindow creates the host window, binds its size, focus, destroy, show and timer events,
 * and gives it a one-shot refresh timer. It then creates a CGrid over the core's model, adds the
 * columns, loads the saved state, populates, and may put a filter strip into the report's band.
 * Most methods change the core first and then refresh the report only when report_ is non-null, so
 * they still run when the report is missing. Destroy events clear window_, report_ and
 * bandOccupant_. Deferred refreshes are arbitrated by refresh_ together with the timer and the
 * show events.
 */
#include "grid/grid_control.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <algorithm>

#include "grid/c_grid.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/sessions_grid_host.h"
#include "grid/direction_grids.h"
#include "grid/filter_strip.h"
#include "grid/grid_report_paint_manager.h"
#include "platform/resources.h"
#include "widgets/core/theme.h"
#include "widgets/resource_images.h"
#include "widgets/themed_report.h"

namespace velmora::ui {
using namespace velmora::session;

wxDEFINE_EVENT(wxEVT_GRID_NOTIFY, GridNotifyEvent);

namespace {

constexpr int kLightRowIcons = 142;
constexpr int kDarkRowIcons = 311;

// A function-local static is built on first use, so registration works no matter the order of
// static initialisation.
GridFactory& RegisteredFactory() {
    static GridFactory factory;
    return factory;
}

}  // namespace

// A registered factory takes over every kind. Without one, the built-in switch is used, and a kind
// it does not list yields null.
std::unique_ptr<CGridControl> MakeGridControl(GridKind kind) {
    if (RegisteredFactory()) return RegisteredFactory()(kind);
    switch (kind) {
    case GridKind::Stream: return std::make_unique<CGridStream>();
    case GridKind::Server: return std::make_unique<CGridServer>();
    }
    return nullptr;
}

// Registering an empty factory brings back the built-in choice.
void SetGridFactory(GridFactory factory) { RegisteredFactory() = std::move(factory); }

// ---- Window --------------------------------------------------------------------------

CGridControl::~CGridControl() { DestroyGridWindow(); }

void CGridControl::DestroyGridWindow() {
    // The windows may outlive the grid (a parent that destroys its children
    // later): the report draws the core's model, so it goes first.
    if (window_ == nullptr) return;
    // The pointer is copied because Unbind nulls window_. Unbinding before Destroy keeps
    // OnWindowDestroy from running on this object during the teardown.
    wxWindow* window = window_;
    Unbind();
    window->Destroy();
}

void CGridControl::Unbind() {
    if (window_ == nullptr) return;
    window_->Unbind(wxEVT_SIZE, &CGridControl::OnSize, this);
    window_->Unbind(wxEVT_SET_FOCUS, &CGridControl::OnFocus, this);
    window_->Unbind(wxEVT_DESTROY, &CGridControl::OnWindowDestroy, this);
    window_->Unbind(wxEVT_SHOW, &CGridControl::OnShow, this);
    window_->Unbind(wxEVT_TIMER, &CGridControl::OnRefreshTimer, this);
    // The timer sends to the window: it goes with it.
    refreshTimer_.reset();
    // Pending refresh state is dropped together with the timer, so no refresh stays owed to a
    // window that is gone.
    refresh_.Cancel();
    // The report and the band occupant are children of the window, so their pointers are cleared
    // with it.
    window_ = nullptr;
    report_ = nullptr;
    bandOccupant_ = nullptr;
}

// False is returned only when a window already exists or there is no parent. A report that fails
// to create still yields true, with report_ left null.
bool CGridControl::CreateGridWindow(wxWindow* parent, wxEvtHandler* owner, int id) {
    if (window_ != nullptr || parent == nullptr) return false;
    window_ = new wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    window_->Bind(wxEVT_SIZE, &CGridControl::OnSize, this);
    window_->Bind(wxEVT_SET_FOCUS, &CGridControl::OnFocus, this);
    window_->Bind(wxEVT_DESTROY, &CGridControl::OnWindowDestroy, this);
    window_->Bind(wxEVT_SHOW, &CGridControl::OnShow, this);
    window_->Bind(wxEVT_TIMER, &CGridControl::OnRefreshTimer, this);
    // The timer sends to window_ under kGridRefreshTimerId, which OnRefreshTimer uses to tell its
    // own events from others.
    refreshTimer_ = std::make_unique<wxTimer>(window_, kGridRefreshTimerId);

    auto* report = new CGrid(this, &Core().Model());
    if (!report->Create(window_, id, owner)) {
        delete report;
        return true;  // the view stands without its report
    }
    report_ = report;
    report_->SetPaintManager(std::make_unique<CGridReportPaintManager>(GetTheme()));
    report_->SetRowIcons(LoadRowIcons());
    // A row whose chip text changed is repainted when it is on screen.
    Core().SetChipTextSink([this](const ReportRecord& record, int item, const std::string& chipText) {
        if (report_ != nullptr) report_->RefreshChangedButton(record, item, kStreamMessagesButtonId, chipText);
    });
    report_->SetClickThrough(true);
    report_->ShowBand(true);  // the filter strip's place
    // The order matters: columns exist before the saved state is applied to them, and the rows are
    // populated before the strip is placed and repopulates.
    CreateColumns();
    LoadGridState();
    report_->Populate();
    if (UsesFilterStrip()) CreateFilterStrip();
    return true;
}

void CGridControl::CreateFilterStrip() {
    auto* strip = new CGridQuickFilter;
    if (!strip->Create(report_)) {
        delete strip;
        return;
    }
    // The band height is set from the strip before placement, so PlaceBandOccupant sizes the strip
    // to a band that already fits it.
    report_->SetBandHeight(strip->GetPreferredHeight());
    SetBandOccupant(strip);
    strip->OnPickerClosed(0);  // lays the bar out and repopulates
}

// The result is null when the band holds nothing or holds a window of another type.
CGridQuickFilter* CGridControl::GetFilterStrip() const { return dynamic_cast<CGridQuickFilter*>(bandOccupant_); }

bool CGridControl::HasFilterStrip() const { return GetFilterStrip() != nullptr; }

void CGridControl::SetFilteredCount(bool anyFilterEnabled, int hiddenCount) {
    if (CGridQuickFilter* strip = GetFilterStrip(); strip != nullptr && strip->Bar() != nullptr)
        strip->Bar()->SetFilteredCount(anyFilterEnabled, hiddenCount);
}

void CGridControl::OnValuePickerClosed(uint64_t serial) {
    if (CGridQuickFilter* strip = GetFilterStrip()) strip->OnPickerClosed(serial);
}

void CGridControl::OnWindowDestroy(wxWindowDestroyEvent& event) {
    // The event is skipped so other handlers still see the destruction. Each tracked pointer is
    // cleared only when it is the object being destroyed, and the host window's own destruction
    // unbinds everything.
    event.Skip();
    if (event.GetEventObject() == bandOccupant_) bandOccupant_ = nullptr;
    if (event.GetEventObject() == report_) report_ = nullptr;
    if (event.GetEventObject() == window_) Unbind();
}

void CGridControl::OnSize(wxSizeEvent& event) {
    event.Skip();
    // The report fills the host's whole client area, and the band occupant follows the report's
    // new band rect.
    if (report_ != nullptr) report_->SetSize(window_->GetClientSize());
    PlaceBandOccupant();
}

void CGridControl::OnFocus(wxFocusEvent& event) {
    event.Skip();
    if (report_ != nullptr) report_->SetFocus();
}

void CGridControl::SetBandOccupant(wxWindow* occupant) {
    bandOccupant_ = occupant;
    // The destroy binding lets OnWindowDestroy clear bandOccupant_ when the occupant is destroyed
    // on its own.
    if (occupant != nullptr) occupant->Bind(wxEVT_DESTROY, &CGridControl::OnWindowDestroy, this);
    PlaceBandOccupant();
}

void CGridControl::OnLayoutChanged() {
    if (report_ == nullptr || !report_->IsBandShown()) return;
    const int width = report_->GetBandRect().GetWidth();
    // Re-placing happens only when the width changed since the last placement; for example, a band
    // of 800 recorded as bandWidth_ 800 is left alone.
    if (width == bandWidth_) return;
    PlaceBandOccupant();
}

void CGridControl::PlaceBandOccupant() {
    if (report_ == nullptr) return;
    const wxRect band = report_->GetBandRect();
    bandWidth_ = band.GetWidth();
    if (bandOccupant_ != nullptr) bandOccupant_->SetSize(band);
}

std::vector<wxBitmap> CGridControl::LoadRowIcons() {
    const wxImage strip = LoadResourceImage(
        platform::PngResourceName(GetTheme() == ThemeId::Dark ? kDarkRowIcons : kLightRowIcons));
    std::vector<wxBitmap> icons;
    if (!strip.IsOk()) return icons;
    // The image is cut into tiles of kRowIconSize from the left, and a trailing partial tile is
    // dropped. For example, a strip of width three tiles plus 5 pixels yields three icons. The
    // tile height is clamped to the image height, and an image that fails to load gives no icons.
    for (int x = 0; x + kRowIconSize <= strip.GetWidth(); x += kRowIconSize) {
        icons.emplace_back(strip.GetSubImage(wxRect(x, 0, kRowIconSize, std::min(kRowIconSize, strip.GetHeight()))));
    }
    return icons;
}

void CGridControl::ApplyTheme() {
    if (report_ == nullptr) return;
    // A new paint manager and a new icon set are built for the current theme. The strip then
    // retakes its font, and its bar recolours.
    report_->SetPaintManager(std::make_unique<CGridReportPaintManager>(GetTheme()));
    report_->SetRowIcons(LoadRowIcons());
    report_->ApplyTheme();  // the common report colours
    if (CGridQuickFilter* strip = GetFilterStrip()) {
        strip->AttachPaintManager();
        if (strip->Bar() != nullptr) strip->Bar()->OnThemeChanged();
    }
}

const ReportModel* CGridControl::GetReportModel() const { return &Core().Model(); }

// ---- Layout in the profile -------------------------------------------------------------

void CGridControl::SaveGridState() {
    if (profile_ != nullptr) Core().SaveGridState(*profile_);
}

void CGridControl::LoadGridState() {
    if (profile_ != nullptr) Core().LoadGridState(*profile_);
    if (report_ != nullptr) report_->RefreshLayout();
}

void CGridControl::ResetColumns() {
    // The column changes run inside the update bracket, so the layout is redone once at EndUpdate.
    // The rows are repopulated after the bracket under the cleared sort order.
    BeginUpdate();
    ReportModel& model = Core().Model();
    // The icon column, when present, is made visible at its fixed width and moved to the first
    // position before the defaults apply.
    if (ReportColumn* icon = Core().GetIconColumn()) {
        icon->SetVisible(true);
        icon->SetWidth(kIconColumnWidth);
        model.MoveColumn(icon->GetItemIndex(), 0);
    }
    model.ClearSortOrder();
    ApplyDefaultColumns();
    if (report_ != nullptr) report_->RefreshLayout();  // laid out when the bracket ends
    EndUpdate();
    Populate();
}

void CGridControl::SetAutoSizeColumns(bool on) {
    if (report_ != nullptr) report_->SetAutoSizeColumns(on);
}

bool CGridControl::GetAutoSizeColumns() const { return report_ != nullptr && report_->GetAutoSizeColumns(); }

// The mode is stored as an int, and any non-zero value counts as on.
bool CGridControl::GetConnectionTreeMode() const { return Core().ConnectionTreeMode != 0; }

void CGridControl::SetConnectionTreeMode(bool on) { Core().ConnectionTreeMode = on ? 1 : 0; }

// ---- Rows -------------------------------------------------------------------------------

void CGridControl::AddTransactions(const std::vector<HttpTransaction*>* first,
                                   const std::vector<HttpTransaction*>* second, const CaptureTotals& totals) {
    Core().AddTransactions(first, second, &totals);
}

void CGridControl::RemoveTransaction(HttpTransaction* transaction) { Core().RemoveTransaction(transaction); }

void CGridControl::ClearGrid() {
    ForgetPointerRows();
    Core().ClearGrid();
    if (report_ != nullptr) report_->Populate();
}

void CGridControl::ClearAllRows() {
    ForgetPointerRows();
    Core().ClearAllRows();
    if (report_ != nullptr) report_->Populate();
}

void CGridControl::ForgetPointerRows() {
    // Clearing frees every record at once: the report's mouse must not keep
    // the hot or pressed one.
    if (report_ == nullptr) return;
    report_->GetMouse().CaptureLost();
    report_->GetMouse().Leave();
}

void CGridControl::RepopulateKeepSelection(const std::vector<GridRowEntry>* entries) {
    RepopulateKeepingSelection(Core(), entries);
    // The layout is refreshed after repopulating, because the row count may have changed.
    if (report_ != nullptr) report_->RefreshLayout();
}

void CGridControl::ScheduleRefresh(int milliseconds) {
    // The timer starts only when refresh_ accepts the schedule. The delay is at least 1 ms, so a
    // request of 0 waits 1 ms.
    if (refreshTimer_ == nullptr || !refresh_.Schedule()) return;
    refreshTimer_->StartOnce(std::max(milliseconds, 1));
}

void CGridControl::CancelScheduledRefresh() {
    // The timer is stopped only when refresh_ reports that it cancelled something.
    if (refresh_.Cancel() && refreshTimer_ != nullptr) refreshTimer_->Stop();
}

void CGridControl::OnRefreshTimer(wxTimerEvent& event) {
    // Timer events with other ids are skipped on unchanged. The one-shot timer is stopped, and
    // refresh_ decides from the grid's visibility whether to refresh now.
    if (event.GetId() != kGridRefreshTimerId) {
        event.Skip();
        return;
    }
    if (refreshTimer_ != nullptr) refreshTimer_->Stop();
    if (refresh_.TimerFired(IsGridShown())) RefreshNow();
}

void CGridControl::OnShow(wxShowEvent& event) {
    event.Skip();
    // A refresh that was put off while the grid was hidden is done as soon as it is shown.
    if (event.IsShown() && refresh_.Shown()) RefreshNow();
}

bool CGridControl::IsGridShown() const { return report_ != nullptr && report_->IsShownOnScreen(); }

void CGridControl::RefreshIfVisible() {
    // refresh_ either allows the refresh now or records it as owed for OnShow or the timer.
    if (refresh_.RefreshNowOrOwe(IsGridShown())) ApplyRefresh(ChooseRefresh(Core().Model(), false));
}

void CGridControl::RefreshNow() { ApplyRefresh(ChooseRefresh(Core().Model(), true)); }

void CGridControl::ApplyRefresh(RefreshAction action) {
    switch (action) {
    // Repopulate returns early because RepopulateKeepSelection already refreshes the layout.
    // Resort and Relayout both end in the single RefreshLayout below.
    case RefreshAction::Repopulate: RepopulateKeepSelection(nullptr); return;
    case RefreshAction::Resort: ResortKeepingSelection(Core().Model()); break;
    case RefreshAction::Relayout: break;
    }
    if (report_ != nullptr) report_->RefreshLayout();
}

void CGridControl::ApplyHighlighting(HttpTransaction* transaction) { Core().ApplyHighlighting(transaction); }

void CGridControl::ApplyHighlightingToList(std::span<HttpTransaction* const> transactions) {
    Core().ApplyHighlightingToList(transactions);
}

void CGridControl::ClearHighlightingCache() { Core().ClearHighlightingCache(); }

void CGridControl::ShowHighlightingTheme() { Core().ShowHighlightingTheme(); }

void CGridControl::GetSelectedTransactions(std::vector<GridRowEntry>& out) const {
    CollectSelectedEntries(Core(), out);
}

void CGridControl::GetAllTransactions(std::vector<GridRowEntry>& out) const { CollectAllEntries(Core(), out); }

void CGridControl::GetDisplayedRows(std::vector<GridRowEntry>& out, int& focused) const {
    CollectDisplayedRows(Core(), out, focused);
}

void CGridControl::SelectAllRows() {
    SelectEveryRecord(Core().Model());
    if (report_ != nullptr) report_->Refresh();
}

const GridRowEntry* CGridControl::GetRowEntry(const void* row) const {
    return Core().GetRowEntry(static_cast<const ReportRecord*>(row));
}

const void* CGridControl::FindRecord(uint32_t transactionId) const { return Core().FindRecord(transactionId); }

void CGridControl::FocusRecord(const void* row, bool ensureVisible) {
    // The row arrives as an opaque pointer and is cast back to the report's record type. A record
    // that FocusShownRecord rejects leaves the view untouched.
    auto* record = const_cast<ReportRecord*>(static_cast<const ReportRecord*>(row));
    ReportModel& model = Core().Model();
    if (!FocusShownRecord(model, record)) return;
    if (report_ == nullptr) return;
    report_->RefreshLayout();  // expanding may have added rows
    if (ensureVisible) {
        // The report scrolls to the top row that TopRowShowing derives from the record's index,
        // the current top row and the page height.
        report_->ScrollToRow(TopRowShowing(model.GetRowIndex(record), report_->GetTopRow(),
                                           report_->GetGeometry().GetPageRows()));
    }
}

void CGridControl::SelectTransactions(const std::vector<uint32_t>& ids) {
    if (SelectTransactionRows(Core(), ids) && report_ != nullptr) report_->Refresh();
}

bool CGridControl::GetFocusAfterRemoval(uint32_t& id) const { return FindFocusAfterRemoval(Core(), id); }

void CGridControl::UpdateIconCell(HttpTransaction* transaction) { Core().UpdateIconCell(transaction); }

bool CGridControl::GetClickedItemCaption(wxString& text) const {
    return report_ != nullptr && report_->GetClickedItemCaption(text);
}

// ---- The report ---------------------------------------------------------------------------

void CGridControl::BeginUpdate() {
    if (report_ != nullptr) report_->BeginUpdate();
}

void CGridControl::EndUpdate() {
    if (report_ != nullptr) report_->EndUpdate();
}

void CGridControl::Populate() {
    // Without a report, the model is populated directly, so row counts and filters still follow
    // the core.
    if (report_ != nullptr) {
        report_->Populate();
    } else {
        Core().Model().Populate();
    }
}

int CGridControl::GetRowCount() const { return Core().Model().GetRowCount(); }

void CGridControl::ClearSelection() {
    Core().Model().ClearSelection();
    if (report_ != nullptr) report_->Refresh();
}

void CGridControl::CopySelection() {
    if (report_ != nullptr) report_->CopySelection();
}

void CGridControl::SetEmptyText(const wxString& text) {
    if (report_ != nullptr) report_->SetEmptyText(text);
}

// The qualified name calls the free function over the model rather than this member of the same
// name.
bool CGridControl::IsWordFilterActive() const { return velmora::ui::IsWordFilterActive(Core().Model()); }

bool CGridControl::IsValueFilterActive() const { return velmora::ui::IsValueFilterActive(Core().Model()); }

}  // namespace velmora::ui
