#pragma once
// The stream-messages pane (pane 1032): the messages of the selected
// WebSocket, Server-Sent-Events or gRPC session with the type, direction and
// search filters above the list and the Info, Pretty, Raw and Hex details
// below it. The rules are StreamPaneLogic's (views/core/stream_pane.h); this
// is the window side. The detail tabs are a tab strip only: the info grid
// and the one text view, which serves the three text tabs, lie below it.
//
// The pane is its own window, made anew each time the docking pane is shown.
#include <wx/aui/auibook.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "grid/core/layout_observer.h"
#include "panes/core/pane_application.h"
#include "panes/pane_base.h"
#include "views/core/stream_pane.h"
#include "views/core/stream_pane_layout.h"
#include "views/core/stream_row_cells.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

class CEditWithIcon;
class CMyPropertyGrid;
class CMyComboBox;
class CStreamMessagesGrid;
class CSyntaxEditControl;
class CThemedScrollBar;

class CPaneMessagesEvents : public wxPanel,
                            public CPaneBase,
                            public IThemedWindow,
                            public LayoutObserver,
                            private IStreamPaneWindows {
public:
    static constexpr int kTypeFilterId = 4300;
    static constexpr int kDirectionFilterId = 4301;
    static constexpr int kSearchId = 4302;
    static constexpr int kListId = 4303;
    static constexpr int kListBarId = 4304;
    static constexpr int kInfoGridId = 4305;
    static constexpr int kTextViewId = 4306;
    static constexpr int kTabsId = 4307;
    static constexpr int kRefreshTimerId = 4310;

    // `findTransaction` answers the refresh timer with the store's record of
    // an id (null once it was freed).
    // `application` counts the kinds of stream shown.
    CPaneMessagesEvents(IPaneApplication& application,
                        std::function<session::HttpTransaction*(uint32_t)> findTransaction);
    ~CPaneMessagesEvents() override;

    // CPaneBase.
    bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) override;
    void DestroyPane() override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override;
    void ShowRecord(const GridRowEntry* row, bool outbound) override;

    // What the main window calls before it frees records.
    void CancelPendingRefresh() { logic_.CancelPendingRefresh(); }
    void ClearStream() { logic_.ClearStream(); }
    session::HttpTransaction* ShownTransaction() const { return logic_.ShownTransaction(); }
    uint32_t ShownTransactionId() const { return logic_.ShownTransactionId(); }

    // The theme: every child re-themed, the detail keys forgotten.
    void ApplyTheme();
    void OnThemeChanged() override { ApplyTheme(); }
    // LayoutObserver: places the children.
    void OnLayoutChanged() override { LayoutChildren(); }

    // For owners and tests.
    const StreamPaneLogic& Logic() const { return logic_; }
    StreamPaneLogic& Logic() { return logic_; }
    bool Outbound() const { return outbound_; }
    CMyComboBox* TypeFilter() const { return typeCombo_; }
    CMyComboBox* DirectionFilter() const { return directionCombo_; }
    CEditWithIcon* SearchBox() const { return search_; }
    CStreamMessagesGrid* List() const { return list_; }
    CThemedScrollBar* ListBar() const { return listBar_; }
    wxAuiNotebook* Tabs() const { return tabs_; }
    CMyPropertyGrid* InfoGrid() const { return info_; }
    CSyntaxEditControl* TextView() const { return text_; }
    bool IsRefreshTimerRunning() const { return timer_.IsRunning(); }
    // The texts of the list row showing item `number`, column by column;
    // empty when no row shows it.
    std::vector<std::string> RowTexts(int number) const;
    // Timer passes and their times, for the benchmark.
    int RefreshPasses() const { return refreshPasses_; }

private:
    // IStreamPaneWindows.
    bool HasWindow() const override { return created_; }
    bool HasList() const override { return list_ != nullptr; }
    void RemoveAllRows() override;
    void AddRow(const StreamDisplayItem& item) override;
    void CommitRows() override;
    int FocusedRowNumber() const override;
    bool FocusRowByNumber(int number) override;
    bool FocusFirstRow() override;
    bool IsFilterDropDownOpen() const override;
    void SetTypeFilterEntries(const std::vector<std::string>& entries) override;
    bool HasInfoGrid() const override { return info_ != nullptr; }
    void ShowInfo(const std::vector<StreamInfoCategory>& categories) override;
    void SelectDetailTab(DetailTab tab) override;
    bool HasTextView() const override { return text_ != nullptr; }
    bool IsTextViewShown() const override;
    void SetTextViewShown(bool shown) override;
    void ClearText() override;
    void SetText(std::string_view text, session::LexerKind kind, bool hideHexToggle) override;
    void StartRefreshTimer() override { timer_.StartOnce(StreamPaneLogic::kRefreshMs); }
    void StopRefreshTimer() override { timer_.Stop(); }
    session::HttpTransaction* FindTransaction(uint32_t id) const override;
    void MarkStreamSeen(StreamKind kind) override;

    void CreateChildren();
    void CreateColumns();
    void FocusRecord(ReportRecord* record);
    void LayoutChildren();
    StreamFilter ReadFilter() const;

    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnDropDownClosed(wxCommandEvent& event);
    void OnListNotify(wxEvent& event);
    void OnTabChanged(wxAuiNotebookEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);

    StreamPaneLogic logic_{*this};
    IPaneApplication& application_;
    std::function<session::HttpTransaction*(uint32_t)> findTransaction_;
    StreamRowCells cells_;
    bool created_ = false;
    bool outbound_ = false;
    wxTimer timer_;
    int refreshPasses_ = 0;

    // Valid while the window lives.
    CMyComboBox* typeCombo_ = nullptr;
    CMyComboBox* directionCombo_ = nullptr;
    CEditWithIcon* search_ = nullptr;
    CStreamMessagesGrid* list_ = nullptr;
    CThemedScrollBar* listBar_ = nullptr;
    wxAuiNotebook* tabs_ = nullptr;
    CMyPropertyGrid* info_ = nullptr;
    std::set<std::string> closedInfoCategories_;  // captions of the categories the user closed
    CSyntaxEditControl* text_ = nullptr;
    bool laying_ = false;       // LayoutChildren is running
    bool rowsRemoved_ = false;  // the rows were removed since the last commit
};

}  // namespace velmora::ui
