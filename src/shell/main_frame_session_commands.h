#pragma once
// The main window's side of the session commands (shell/core/session_commands.h):
// its grids, store, clipboard, dialogs and export writers as the commands
// drive them, and the commands it binds.
#include <type_traits>  // before wx/weakref.h, which needs it and does not include it

#include <wx/weakref.h>

#include <functional>
#include <map>

#include "grid/find_grid_content_dlg.h"

#include "shell/core/session_commands.h"

namespace velmora::ui {

class CGridControl;
class CMainFrame;

class CMainFrameSessionCommands : private ISessionCommandsWindow {
public:
    explicit CMainFrameSessionCommands(CMainFrame& frame);
    CMainFrameSessionCommands(const CMainFrameSessionCommands&) = delete;
    CMainFrameSessionCommands& operator=(const CMainFrameSessionCommands&) = delete;

    SessionCommands& Commands() { return commands_; }
    // The commands it handles, by command id.
    std::map<int, std::function<void()>> Handlers();
    // The sessions' find window once made; null before and after.
    CFindGridContentDlg* FindWindow() const { return findWindow_.get(); }

private:
    CGridControl* ActiveGrid() const;
    void CopyClickedCell();
    void SelectAll();
    void NoteSelectionChanged();
    // The find window: made on first use, given the active grid and shown
    // with the focus in its text box; Find next searches when the box holds
    // text, else opens it. Clearing the sessions starts the next search at
    // the first row.
    void OpenFindWindow();
    void FindNext();
    void ClearSessions();

    // ISessionCommandsWindow (main_frame_session_commands.cpp).
    bool HasActiveGrid() const override;
    std::vector<GridRowEntry> SelectedRows() const override;
    std::vector<GridRowEntry> AllRows() const override;
    std::vector<GridRowEntry> DisplayedRows(int& focused) const override;
    void FocusRow(const GridRowEntry& row) override;
    bool IsOutboundActive() const override;
    session::HttpTransaction* FindTransaction(uint32_t id) const override;
    std::vector<session::HttpTransaction*> StoredTransactions() const override;
    void UpdateIconCell(session::HttpTransaction& transaction) override;
    void QueueChangedRecord(session::HttpTransaction& transaction) override;
    void UpdateStatusBar() override;
    void ShowComposer(const GridRowEntry* row, bool outbound) override;
    void CopyText(std::string_view text) override;
    void CopyImageBody(const session::MessagePart& part) override;
    void CopyGridRows() override;
    // The dialogs and the writers (main_frame_exports.cpp).
    bool ChooseFileToSave(const SaveFileOffer& offer, std::string& path) override;
    bool BrowseForFolder(std::string& folder) override;
    void SaveBody(const session::HttpTransaction& transaction, int side, const std::string& path) override;
    void ExportWorkbook(const std::vector<GridRowEntry>& rows) override;
    void ExportTsv(const std::vector<GridRowEntry>& rows, const std::string& path) override;
    void ExportXml(const std::vector<session::HttpTransaction*>& records, const std::string& path) override;
    void ExportJson(const std::vector<session::HttpTransaction*>& records, const std::string& path) override;
    void ExportBodies(const session::HttpTransaction& record, const std::string& folder,
                      ExportProblems& problems) override;
    void ExportFolderTree(const session::HttpTransaction& record, const std::string& folder,
                          ExportProblems& problems) override;
    void ReportExportProblems(const ExportProblems& problems) override;

    CMainFrame& frame_;
    SessionCommands commands_{*this};
    // A child of the window, destroyed with it.
    wxWeakRef<CFindGridContentDlg> findWindow_;
};

}  // namespace velmora::ui
