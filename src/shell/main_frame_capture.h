#pragma once
// The main window's side of the capture commands (shell/core/capture_control.h):
// its grids, panes, dialogs and wait cursor as the commands drive them, and
// the commands it binds.
#include <functional>
#include <map>
#include <memory>

#include "shell/core/capture_control.h"
#include "shell/core/log_folder_import.h"

namespace velmora::ui {

class CGridControl;
class CMainFrame;

class CMainFrameCapture final : private ICaptureWindow {
public:
    explicit CMainFrameCapture(CMainFrame& frame);
    CMainFrameCapture(const CMainFrameCapture&) = delete;
    CMainFrameCapture& operator=(const CMainFrameCapture&) = delete;

    CaptureControl& Control() { return control_; }
    // The window as the commands see it (the rule handling drives it too).
    ICaptureWindow& Window() { return *this; }
    // The commands it handles, by command id.
    std::map<int, std::function<void()>> Commands();
    // The log-folder import (not owned) in place of the window's own; null:
    // none, the command does nothing.
    void SetLogFolderImporter(ILogFolderImport* importer) { importer_ = importer; }

private:
    // A sessions grid as the commands drive it.
    class GridOps : public ICaptureGrid {
    public:
        CGridControl* grid = nullptr;
        void SetEmptyText(const std::string& text) override;
        void ClearGrid() override;
        void ClearAllRows() override;
        void AddTransactions(const std::vector<session::HttpTransaction*>& records,
                             const session::CaptureTotals& totals) override;
        void RemoveTransaction(session::HttpTransaction* transaction) override;
        void SuspendRedraw() override;
        void ResumeRedraw() override;
        void CancelScheduledRefresh() override;
        bool HasActiveFilter() const override;
        void RepopulateKeepSelection() override;
        void RepopulateKeepTopRow() override;
        void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override;
        bool GetFocusAfterRemoval(uint32_t& id) const override;
        void FocusTransaction(uint32_t id) override;
        void UpdateIconCell(session::HttpTransaction* transaction) override;
        void ClearHighlightingCache() override;
        void ApplyHighlighting(session::HttpTransaction* transaction) override;
        void ApplyHighlightingToList(std::span<session::HttpTransaction* const> transactions) override;
        void ShowHighlightingTheme() override;
    };

    // ICaptureWindow.
    ICaptureGrid* CaptureGrid(SessionGrid which) override;
    std::optional<SessionGrid> ActiveGrid() const override;
    ICaptureGrid* StructureGrid() override;
    bool IsStructureVisible() const override;
    void SetTabStripVisible(bool visible) override;
    void HandOverHitCounts(HitCountList list) override;
    void ReleasePanes() override;
    void UpdateStatusBar() override;
    void ShowStatusMessage(const std::string& text) override;
    void RefreshChartPanes() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    ModalAnswer RunModal(const ModalRequest& request) override;
    std::unique_ptr<ProgressDisplay> BeginProgress(const ProgressRequest& request) override;
    ILogFolderImport* LogFolderImporter() override { return importer_; }

    CMainFrame& frame_;
    GridOps outbound_;
    GridOps inbound_;
    GridOps structure_;  // over the structure pane's grid while it exists
    // Fed into the window's engine slots, its messages over the window.
    LogFolderImport ownImporter_;
    ILogFolderImport* importer_ = &ownImporter_;
    CaptureControl control_;
};

}  // namespace velmora::ui
