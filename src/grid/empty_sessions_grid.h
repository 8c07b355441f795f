/*
 * Stands in for a sessions grid with no rows. Almost every grid call has an empty body or answers
 * with null, zero or false, while the auto-size and tree-mode flags are only kept and given back.
 * Its single window is made by CreateGridWindow and owned by its parent. ApplyTheme, SetEmptyText
 * and RefreshIfVisible ask that window to repaint.
 */
#pragma once
// A sessions grid without rows: it holds its place in the sessions tab and
// draws only its empty-list text, until the real grids are registered.
#include "grid/grid_control.h"

class wxPaintEvent;
class wxWindow;
class wxWindowDestroyEvent;

namespace velmora::ui {

// Every member that calls into the window, apart from the paint handler bound to it, first checks
// window_ for null, since the parent may destroy the window while the grid lives.
class CEmptySessionsGrid : public CGridControl {
public:
    ~CEmptySessionsGrid() override;

    bool CreateGridWindow(wxWindow* parent, wxEvtHandler* owner, int id) override;
    // Null before CreateGridWindow succeeds and again after the window is destroyed.
    wxWindow* GetWindow() const override { return window_; }

    void AddTransaction(session::HttpTransaction*, const session::CaptureTotals&) override {}
    void AddTransactions(const std::vector<session::HttpTransaction*>*, const std::vector<session::HttpTransaction*>*,
                         const session::CaptureTotals&) override {}
    void UpdateTransaction(session::HttpTransaction*, int32_t) override {}
    void RemoveTransaction(session::HttpTransaction*) override {}
    void ClearGrid() override {}
    void ClearAllRows() override {}
    void RepopulateKeepSelection(const std::vector<GridRowEntry>*) override {}
    void ScheduleRefresh(int) override {}
    void CancelScheduledRefresh() override {}
    void RefreshIfVisible() override;

    void ResetColumns() override {}
    // These flags change nothing that is drawn; they only round-trip, so a caller reading them
    // back sees what it set.
    void SetAutoSizeColumns(bool on) override { autoSize_ = on; }
    bool GetAutoSizeColumns() const override { return autoSize_; }
    bool GetConnectionTreeMode() const override { return treeMode_; }
    void SetConnectionTreeMode(bool on) override { treeMode_ = on; }
    void SaveGridState() override {}
    void ApplyTheme() override;
    void ApplyHighlighting(session::HttpTransaction*) override {}
    void ClearHighlightingCache() override {}

    void GetSelectedTransactions(std::vector<GridRowEntry>&) const override {}
    void GetAllTransactions(std::vector<GridRowEntry>&) const override {}
    // With no rows, no entry, record or focus target is ever found.
    const GridRowEntry* GetRowEntry(const void*) const override { return nullptr; }
    const void* FindRecord(uint32_t) const override { return nullptr; }
    void FocusRecord(const void*, bool) override {}
    void SelectTransactions(const std::vector<uint32_t>&) override {}
    // False: there is no row left to focus after a removal.
    bool GetFocusAfterRemoval(uint32_t&) const override { return false; }
    void UpdateIconCell(session::HttpTransaction*) override {}
    bool GetClickedItemCaption(wxString&) const override { return false; }

    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Populate() override {}
    int GetRowCount() const override { return 0; }
    void ClearSelection() override {}
    void CopySelection() override {}
    void SetEmptyText(const wxString& text) override;
    // Not an override: gives the text as last set through SetEmptyText, empty until then.
    const wxString& GetEmptyText() const { return emptyText_; }
    bool IsWordFilterActive() const override { return false; }
    bool IsValueFilterActive() const override { return false; }
    bool HasFilterStrip() const override { return false; }
    void SetFilteredCount(bool, int) override {}

private:
    void OnPaint(wxPaintEvent& event);
    void OnWindowDestroy(wxWindowDestroyEvent& event);

    // OnWindowDestroy clears this; the grid itself never deletes the window.
    wxWindow* window_ = nullptr;  // owned by its parent
    wxString emptyText_;
    bool autoSize_ = false;
    bool treeMode_ = false;
};

}  // namespace velmora::ui
