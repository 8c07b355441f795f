#pragma once
// The request view (pane 1011) and the response view (pane 1012): a tab strip
// over the selected session's side, whose tabs come and go with the session
// and of which only the one on top is filled. The rules are HttpViewPaneLogic's
// (views/core/http_view_tabs.h); this is the window side.
//
// The pane object is not its own window: the docking layer keeps it while its
// window is made again, so the last selected tab survives closing and
// reopening the pane.
#include <wx/aui/auibook.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "panes/core/pane_application.h"
#include "panes/pane_base.h"
#include "views/core/http_view_tabs.h"

class wxPanel;

namespace velmora::ui {

class CImageViewer;
class CPropertyGridControl;
class CSyntaxEditControl;
class CWebControlDlg;
class CXmlJsonViewer;

// The tab strip: a themed notebook whose pages are the tab windows, each
// page's window id being its tab id.
class CHttpViewTabControl : public wxAuiNotebook {
public:
    CHttpViewTabControl() = default;
    bool Create(wxWindow* parent, wxWindowID id, long tabPosition);

    std::vector<int> TabIds() const;
    std::optional<int> SelectedTabId() const;
    // The index of the first tab with `tabId`, -1 when none.
    int FindTabIndex(int tabId) const;
    // Puts the strip at the top (wxAUI_NB_TOP) or the bottom (wxAUI_NB_BOTTOM).
    void SetTabPosition(long tabPosition);

protected:
    int DoModifySelection(size_t n, bool events) override;
};

class CPaneHttpView : public wxEvtHandler, public CPaneBase, private IHttpViewWindows {
public:
    static constexpr int kTabTimerId = 1;
    static constexpr int kTabTimerMs = 150;
    // The command the text views' and trees' Save item sends to the pane.
    static constexpr int kSaveContentCommand = 33430;

    // `mainWindow` takes the save commands; `application` gives the layout
    // preset; `selectedRows` answers the tab timer with the active sessions
    // grid's selection.
    CPaneHttpView(ViewSide side, wxWindow* mainWindow, IPaneApplication& application,
                  std::function<std::vector<GridRowEntry>()> selectedRows);
    ~CPaneHttpView() override;

    // CPaneBase.
    bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) override;
    void DestroyPane() override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;
    void ShowRecord(const GridRowEntry* row, bool outbound) override;

    // The strip at the bottom (layout preset 0) or the top (preset 1).
    void ApplyTabPosition();
    // The docking pane was closed or hidden: the timer stops and the image
    // view frees its frames.
    void OnPaneHidden();
    void ApplyTheme();

    ViewSide Side() const { return logic_.Side(); }
    const HttpViewPaneLogic& Logic() const { return logic_; }
    // The shown row (a copy) and its transaction id, 0 when none.
    const GridRowEntry* ShownRow() const { return logic_.ShownRow(); }
    uint32_t ShownTransactionId() const { return logic_.ShownTransactionId(); }

    // The pane's window and its parts; null while there is no window (and a
    // tab window that could not be made).
    wxPanel* Window() const { return window_.get(); }
    CHttpViewTabControl* TabStrip() const { return window_ ? strip_ : nullptr; }
    wxWindow* TabWindow(int tabId) const;
    CWebControlDlg* HtmlView() const;
    CImageViewer* ImageView() const;
    bool IsTabTimerRunning() const { return timer_.IsRunning(); }

    // The text views' hex-view options as the last fill of each view read
    // them from the view.
    bool contentHexView = true;
    bool rawHexView = true;
    // A text view's hex-view option changed: the shown session is filled
    // again on the next tick of the tab timer (with the new option).
    void OnHexViewChanged();

    // The fills made so far: tab id and transaction id (0 without one).
    const std::vector<std::pair<int, uint32_t>>& Fills() const { return fills_; }
    int StatisticsFills() const { return statisticsFills_; }

private:
    // IHttpViewWindows.
    std::vector<int> StripTabs() const override;
    std::optional<int> SelectedTab() const override;
    bool HasTabWindow(int tabId) const override { return TabWindow(tabId) != nullptr; }
    void ApplyTabPlan(const TabStripPlan& plan) override;
    void FillTab(int tabId, const GridRowEntry* row) override;
    void ClearImage() override;
    void ShowSelectionStats(const std::vector<const GridRowEntry*>& rows) override;
    void StopTabTimer() override { timer_.Stop(); }
    void StartTabTimer() override;

    // The row's transaction, null without a row.
    static const session::HttpTransaction* TransactionOf(const GridRowEntry* row) {
        return row != nullptr ? row->transaction : nullptr;
    }
    // The name/value tabs (http_view_pane_grids.cpp).
    CPropertyGridControl* Grid(int tabId) const;
    void ShowHeaders(const GridRowEntry* row);
    void ShowTrailers(const GridRowEntry* row);
    void ShowCookies(const GridRowEntry* row);
    void ShowQueryParams(const GridRowEntry* row);
    void ShowFormParams(const GridRowEntry* row);
    // The body tabs (http_view_pane_bodies.cpp).
    void ShowContent(const GridRowEntry* row);
    void ShowRaw(const GridRowEntry* row);
    void ShowHtml(const GridRowEntry* row);
    void ShowTree(int tabId, const GridRowEntry* row);
    void ShowImage(const GridRowEntry* row);

    void CreateTabs();
    void InsertTab(int tabId);
    void OnTabChanged(wxAuiNotebookEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSaveContent(wxCommandEvent& event);

    HttpViewPaneLogic logic_;
    wxWindow* mainWindow_;
    IPaneApplication& application_;
    std::function<std::vector<GridRowEntry>()> selectedRows_;
    wxWeakRef<wxPanel> window_;
    CHttpViewTabControl* strip_ = nullptr;       // valid while window_ lives
    std::map<int, wxWindow*> tabWindows_;        // valid while window_ lives
    CSyntaxEditControl* contentView_ = nullptr;  // the text views, for their hex flags
    CSyntaxEditControl* rawView_ = nullptr;
    wxTimer timer_;
    bool applyingPlan_ = false;  // the strip's own selection events are not the user's
    bool unselected_ = false;    // a new strip before its first session
    std::vector<std::pair<int, uint32_t>> fills_;
    int statisticsFills_ = 0;
};

}  // namespace velmora::ui
