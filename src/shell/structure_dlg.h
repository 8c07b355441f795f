#pragma once
// The structure pane (pane 1005): CStructureDlg, the pane dialog that holds
// the structure grid (grid/structure_grid.h) over its whole client area.
//
// The main window feeds the dialog while the pane is shown and rebuilds the
// tree (ShowDirection) when the pane is shown and when its sessions tab
// changes. A double click on a transaction asks the main window to select it
// (WM_SELECT_TRANSACTION with its id); one on a host or directory folds or
// unfolds it.
#include <functional>
#include <memory>
#include <vector>

#include "grid/structure_grid.h"
#include "panes/pane_base_dlg.h"
#include "shell/core/refresh_scheduler.h"

namespace velmora::ui {

class CStructureDlg final : public CPaneBaseDlg, public IStructureGrid {
public:
    static constexpr int kTemplateId = 179;
    CStructureDlg(wxWindow* mainWindow, IPaneApplication* application);
    ~CStructureDlg() override;

    std::string GetSettingsSection() const override { return "Settings\\Structure"; }
    void OnThemeChanged() override;
    // The pane does not follow the sessions grid's selection.
    void ShowRecords(const std::vector<const GridRowEntry*>&, bool) override {}

    // Null until the window is made and after it went.
    CGridStructure* Grid() const { return grid_.get(); }
    // Told each time the pane comes into view (the window made, or shown
    // again after it was hidden).
    void SetShownHandler(std::function<void()> handler) { shownHandler_ = std::move(handler); }
    // The dialog and its pane are on screen.
    bool IsPaneShown() const;
    void ShowDirection(const std::vector<session::HttpTransaction*>& transactions, int direction);

    // IStructureGrid: forwarded to the grid while it exists.
    void AddTransaction(session::HttpTransaction* transaction) override;
    void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) override;
    void ScheduleRefresh(int milliseconds) override;
    void CancelScheduledRefresh() override;
    void RepopulateKeepTopRow() override;

protected:
    bool BuildControls() override;

private:
    void OnSize(wxSizeEvent& event);
    void OnGridNotify(GridNotifyEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnDestroyWindow(wxWindowDestroyEvent& event);
    void PlaceGrid();
    void NoteShown();

    std::unique_ptr<CGridStructure> grid_;
    std::function<void()> shownHandler_;
    bool wasShown_ = false;
};

}  // namespace velmora::ui
