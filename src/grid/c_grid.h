#pragma once
// The report control of every grid: a window of our own that draws a
// ReportModel virtually (only the rows on screen are asked for cells), with a
// header, a band above it for the owner's windows, pinned header and footer
// rows, a tree column, row icons, vertical scrolling by rows and horizontal by
// pixels through its own bars or outside ones, keyboard navigation and an
// update bracket, the mouse (selection, header sort, move and resize, item
// buttons, the hot row, click-through), tooltips, notices to its owner and
// copying. Its logic lives in ReportViewGeometry, ReportKeyNavigator,
// HitTestReport and ReportMouseController.
#include <wx/bitmap.h>
#include <wx/scrolbar.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "grid/core/report_notice.h"
#include "grid/core/report_view_hit_test.h"
#include "grid/core/report_view_mouse.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/report_view_keys.h"
#include "grid/report_paint_manager.h"
#include "widgets/themed_report.h"
#include "widgets/pointer_tooltip.h"
#include "widgets/themed_tooltip.h"

namespace velmora::ui {

// A scroll bar outside the grid: CThemedScrollBar, wxScrollBar or any control
// with their interface.
class OutsideScrollBar {
public:
    virtual ~OutsideScrollBar() = default;
    virtual wxWindow* GetWindow() const = 0;
    virtual int GetThumbPosition() const = 0;
    virtual void SetScrollbar(int position, int thumbSize, int range, int pageSize) = 0;
};

template <class Bar>
class OutsideScrollBarOf : public OutsideScrollBar {
public:
    explicit OutsideScrollBarOf(Bar* bar) : bar_(bar) {}
    wxWindow* GetWindow() const override { return bar_; }
    int GetThumbPosition() const override { return bar_->GetThumbPosition(); }
    void SetScrollbar(int position, int thumbSize, int range, int pageSize) override {
        bar_->SetScrollbar(position, thumbSize, range, pageSize, true);
    }

private:
    Bar* bar_;
};

// The view's key for a toolkit key code (the keypad's too); none for a key
// the view does not move by.
std::optional<ReportViewKey> ReportViewKeyOf(int keyCode);

class CGrid : public wxWindow, public IThemedReportControl {
public:
    // `observer` (may be null) hears of every layout pass; it must outlive the
    // grid. `model` (may be null: the grid's own) is the model drawn; an
    // outside one must outlive the grid.
    explicit CGrid(LayoutObserver* observer = nullptr, ReportModel* model = nullptr);
    ~CGrid() override;

    // `owner` receives the Delete command and the notices; null: the parent.
    bool Create(wxWindow* parent, wxWindowID id, wxEvtHandler* owner = nullptr,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    ReportModel& GetModel() { return model_; }
    const ReportModel& GetModel() const { return model_; }
    wxEvtHandler* GetNotifyOwner() const;

    // ---- Painting -------------------------------------------------------------
    ReportPaintManager& GetPaintManager() { return *paintManager_; }
    const ReportPaintManager& GetPaintManager() const { return *paintManager_; }
    // Null keeps the current one.
    void SetPaintManager(std::unique_ptr<ReportPaintManager> manager);
    // Images drawn at the row-icon size by the cells' icon index.
    void SetRowIcons(std::vector<wxBitmap> icons);
    const std::vector<wxBitmap>& GetRowIcons() const { return icons_; }
    void SetEmptyText(const wxString& text);
    const wxString& GetEmptyText() const { return emptyText_; }
    // Draws the part of the control within `update` (client coordinates).
    void PaintTo(wxDC& dc, const wxRect& update);
    // Paint passes that drew, for tests and measurements.
    int GetPaintCount() const { return paintCount_; }

    // ---- Band above the header ------------------------------------------------
    void SetBandHeight(int height);
    void ShowBand(bool show);
    bool IsBandShown() const { return bandShown_; }
    wxRect GetBandRect() const;

    // ---- Layout ----------------------------------------------------------------
    // Measures, fits the columns (auto-size mode), places the scroll bars and
    // calls the observer. Inside an update bracket it waits for the end.
    void AdjustLayout();
    int GetLayoutCount() const { return layoutCount_; }
    // Populates the model's rows and lays out.
    void Populate();
    const ReportViewGeometry& GetGeometry() const { return geometry_; }
    // Lays out and repaints; the owner calls it after it added, removed,
    // moved, showed, hid or resized columns.
    void RefreshLayout();
    void SetAutoSizeColumns(bool on);
    bool GetAutoSizeColumns() const { return autoSize_; }

    // ---- Update bracket --------------------------------------------------------
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return updateDepth_ > 0; }

    // ---- Scrolling --------------------------------------------------------------
    void ScrollToRow(int topRow);
    int GetTopRow() const { return geometry_.GetTopRow(); }
    void ScrollToX(int x);
    // Puts an outside bar in place of the grid's own for one direction
    // (wxVERTICAL or wxHORIZONTAL); null gives the own bar back. A bar
    // destroyed before the grid gives the direction back to the own bar.
    template <class Bar>
    void SetOutsideScrollBar(int orientation, Bar* bar) {
        InstallOutsideBar(orientation, bar ? std::make_unique<OutsideScrollBarOf<Bar>>(bar) : nullptr);
    }
    // Called after every update of the scroll bars.
    void SetScrollBarsChangedHook(std::function<void()> hook) { barsHook_ = std::move(hook); }

    // ---- Keys --------------------------------------------------------------------
    // Handles a key as the window's key handler does (Delete removes the
    // selection, Ctrl+F opens the find window); false when it was left to
    // others. A derived grid may follow up what the view did.
    virtual bool HandleKey(int keyCode, bool shift, bool ctrl);
    ReportKeyNavigator& GetNavigator() { return navigator_; }
    // Tells the owner that the selection changed (a key or a click does so
    // itself; others that select rows call it).
    void NotifySelectionChanged();

    // ---- Mouse, notices and tooltips ------------------------------------------------
    // What lies under a point of the client area (wxWindow::HitTest answers for the window as a whole).
    ReportHitInfo HitTestPoint(int x, int y) const;
    ReportMouseController& GetMouse() { return mouse_; }
    // A quick click on a row is handled where the button went down.
    void SetClickThrough(bool on) { mouse_.ClickThrough = on; }
    bool GetClickThrough() const { return mouse_.ClickThrough; }
    // The item buttons as the last paint placed them.
    const ItemButtonPlacements& GetItemButtonPlacements() const { return buttons_; }
    // Repaints the record's row when it is on screen and the cell's button
    // `buttonId` was last drawn with another caption (or not at all); true
    // when the row is to be repainted.
    bool RefreshChangedButton(const ReportRecord& record, int item, int buttonId, const std::string& caption);
    // The tooltip for a point, and the one the control shows now.
    ReportToolTip FindToolTip(int x, int y) const;
    const ReportToolTip& GetShownToolTip() const { return shownTip_; }
    // The window that shows that tip once the pointer rests (null before Create).
    const CPointerToolTip* GetPointerToolTip() const { return pointerTip_.get(); }
    // The last right click on the rows (none before the first).
    const ReportNotice& GetLastRightClick() const { return lastRightClick_; }
    // The caption of the cell under the last right click; false when it was on none.
    bool GetClickedItemCaption(wxString& text) const;
    // Releases the mouse when the control holds it; harmless otherwise.
    void ReleaseMouseCapture();
    // The selected rows as text (captions of the shown columns joined by TAB,
    // rows by CR LF) to the clipboard; false when the clipboard cannot be opened.
    bool CopySelection();

    // ---- IThemedReportControl -----------------------------------------------------
    ToolTipContext* GetToolTipContext() override { return &tips_; }
    wxFont GetReportFont() const override { return paintManager_->GetTextFont(); }
    void SetReportTextColor(COLORREF color) override;
    // Takes the current theme's palette.
    void ApplyTheme();

    bool AcceptsFocus() const override { return true; }

protected:
    wxSize DoGetBestClientSize() const override { return {200, 100}; }

private:
    void InstallOutsideBar(int orientation, std::unique_ptr<OutsideScrollBar> bar);
    void UpdateScrollBars();
    // The window's own bar of `orientation`, set only when it would change.
    void SetOwnScrollbar(int orientation, int position, int thumb, int range);
    void Invalidate();
    void SyncGeometry();
    void SendNotice(const ReportNotice& notice);
    ReportHitContext HitContext() const;
    // Applies what the mouse controller asks of the window.
    void ApplyMouseResult(const ReportMouseResult& result);
    void ShowToolTipAt(int x, int y);
    void DrawItemButtons(wxDC& dc, ReportRecord& record, int item, ReportCellPaint& cell);
    void ScrollFromBar(int orientation, int position);

    void DrawHeader(wxDC& dc, const wxRect& update);
    void DrawRow(wxDC& dc, ReportRecord& record, const ViewRect& rowRect, const wxRect& update,
                 const std::vector<const ReportColumn*>& columns);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnScrollWin(wxScrollWinEvent& event);
    void OnOutsideScroll(wxScrollEvent& event);

    LayoutObserver* observer_;
    wxEvtHandler* owner_ = nullptr;
    ReportModel ownModel_;
    ReportModel& model_;
    std::unique_ptr<ReportPaintManager> paintManager_;
    ReportViewGeometry geometry_;
    ReportKeyNavigator navigator_;
    ReportMouseController mouse_{model_, navigator_};
    ItemButtonPlacements buttons_;
    ReportNotice lastRightClick_;
    ReportToolTip shownTip_;
    std::unique_ptr<CPointerToolTip> pointerTip_;
    std::vector<ItemButton> buttonBuffer_;
    std::vector<ItemButtonPaint> buttonPaints_;
    std::vector<wxBitmap> icons_;
    wxString emptyText_;
    ToolTipContext tips_;
    std::function<void()> barsHook_;
    std::unique_ptr<OutsideScrollBar> outsideBars_[2];  // vertical, horizontal
    wxWeakRef<wxWindow> outsideWindows_[2];             // their windows while they live
    // What the own bars were last set to, and what they read back as then.
    struct OwnBarState {
        int set[3] = {-1, -1, -1};   // position, thumb, range asked for
        int read[3] = {-1, -1, -1};  // position, thumb, range read back
    };
    OwnBarState ownBars_[2];  // vertical, horizontal

    int bandHeight_ = 0;
    bool bandShown_ = false;
    bool autoSize_ = false;
    int updateDepth_ = 0;
    bool layoutPending_ = false;
    int layoutCount_ = 0;
    int paintCount_ = 0;
    std::string captionBuffer_;
};

}  // namespace velmora::ui
