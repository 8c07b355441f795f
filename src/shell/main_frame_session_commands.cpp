// The session commands as the main window runs them: the active grid's rows,
// the store's records, both grids' icon cells, the composer pane and the
// clipboard.
#include "shell/main_frame_session_commands.h"

#include <wx/aui/auibook.h>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "session/http_transaction.h"
#include "shell/main_frame.h"
#include "views/image_decoding.h"
#include "widgets/active_find_window.h"
#include "widgets/shell_services.h"

namespace velmora::ui {
using namespace velmora::session;

CMainFrameSessionCommands::CMainFrameSessionCommands(CMainFrame& frame) : frame_(frame) {}

// Most entries forward to SessionCommands; copying the clicked cell, find, find next, select all
// and clearing are handled here since they need the frame's own state.
std::map<int, std::function<void()>> CMainFrameSessionCommands::Handlers() {
    // The handlers keep raw pointers to this object and its commands, so the returned map must not
    // be run after this object is gone.
    SessionCommands* c = &commands_;
    // Called when an export runs, not when the map is built, so the file name follows the frame's
    // name at that time.
    const auto baseName = [this] { return frame_.ExportBaseName().utf8_string(); };
    return {
        {cmd::SendToComposer, [c] { c->OnSendToComposer(); }},
        {cmd::ShowComposer, [c] { c->OnOpenComposer(); }},
        {cmd::CopyUrls, [c] { c->OnCopyField(RowField::Url); }},
        {cmd::CopyContentTypes, [c] { c->OnCopyField(RowField::ContentType); }},
        {cmd::CopyDomains, [c] { c->OnCopyField(RowField::Domain); }},
        {cmd::CopyIpAddresses, [c] { c->OnCopyField(RowField::IpAddress); }},
        {cmd::CopyRows, [c] { c->OnCopyRows(); }},
        {cmd::CopyHeads, [c] { c->OnCopyHeads(); }},
        {cmd::CopyRequestBody, [c] { c->OnCopyBody(kRequestBodySide); }},
        {cmd::CopyResponseBody, [c] { c->OnCopyBody(kResponseBodySide); }},
        {cmd::CopyCell, [this] { CopyClickedCell(); }},
        {cmd::SaveRequestBody, [c] { c->OnSaveBody(kRequestBodySide); }},
        {cmd::SaveResponseBody, [c] { c->OnSaveBody(kResponseBodySide); }},
        {cmd::ToggleBookmark, [c] { c->OnToggleBookmark(); }},
        {cmd::NextBookmark, [c] { c->OnNextBookmark(); }},
        {cmd::ClearBookmarks, [c] { c->OnClearBookmarks(); }},
        {cmd::Find, [this] { OpenFindWindow(); }},
        {cmd::FindNext, [this] { FindNext(); }},
        {cmd::SelectAll, [this] { SelectAll(); }},
        {cmd::ClearSessions, [this] { ClearSessions(); }},
        {cmd::ExportSpreadsheet, [c] { c->OnExportWorkbook(); }},
        {cmd::ExportXml, [c, baseName] { c->OnExportTable(SessionFileFormat::Xml, baseName()); }},
        {cmd::ExportJson, [c, baseName] { c->OnExportTable(SessionFileFormat::Json, baseName()); }},
        {cmd::ExportTsv, [c, baseName] { c->OnExportTable(SessionFileFormat::Tsv, baseName()); }},
        {cmd::ExportBodies, [c] { c->OnExportToFolder(true); }},
        {cmd::ExportFolderTree, [c] { c->OnExportToFolder(false); }},
    };
}

CGridControl* CMainFrameSessionCommands::ActiveGrid() const { return frame_.GetActiveGrid(); }

void CMainFrameSessionCommands::CopyClickedCell() {
    // Copies nothing unless the last right click found a cell caption.
    if (frame_.HasClickedCellText()) CopyTextToClipboard(frame_.ClickedCellText().utf8_string(), &frame_);
}

void CMainFrameSessionCommands::SelectAll() {
    CGridControl* grid = ActiveGrid();
    if (grid == nullptr) return;
    grid->SelectAllRows();
    NoteSelectionChanged();
}

// The panes follow a selection the commands made as they follow the user's.
void CMainFrameSessionCommands::NoteSelectionChanged() {
    // The count of selected rows is read back from the frame after the change.
    frame_.Scheduler().OnSelectionChanged(static_cast<int>(frame_.GetSelectedRows().size()));
}

void CMainFrameSessionCommands::OpenFindWindow() {
    // Made once with the frame as parent; its lookup keeps a reference to the store, not a copy,
    // and asks it afresh for each id.
    if (!findWindow_) {
        const TransactionStore& store = frame_.Store();
        findWindow_ = new CFindGridContentDlg(
            &frame_, [&store](uint32_t id) -> const HttpTransaction* { return store.FindTransaction(id); });
        findWindow_->Centre();
    }
    // Set on every open, so the window searches the grid that is active now, which may be null.
    findWindow_->SetGrid(ActiveGrid());
    MakeActiveFindWindow(findWindow_);
    findWindow_->Show();
    findWindow_->Raise();
    findWindow_->Edit()->SetFocus();
}

void CMainFrameSessionCommands::FindNext() {
    // With no window yet, or an empty search box, this opens the window instead of searching.
    if (findWindow_ && !findWindow_->Edit()->GetValue().empty()) findWindow_->FindNext();
    else OpenFindWindow();
}

void CMainFrameSessionCommands::ClearSessions() {
    frame_.ClearSessions();
    // The search is reset after the frame's clear, so it does not resume from a cleared row.
    if (findWindow_) findWindow_->ResetSearch();
}

bool CMainFrameSessionCommands::HasActiveGrid() const { return ActiveGrid() != nullptr; }

std::vector<GridRowEntry> CMainFrameSessionCommands::SelectedRows() const { return frame_.GetSelectedRows(); }

std::vector<GridRowEntry> CMainFrameSessionCommands::AllRows() const {
    std::vector<GridRowEntry> rows;
    if (const CGridControl* grid = ActiveGrid()) grid->GetAllTransactions(rows);
    return rows;
}

std::vector<GridRowEntry> CMainFrameSessionCommands::DisplayedRows(int& focused) const {
    std::vector<GridRowEntry> rows;
    // focused stays -1 when there is no active grid, and rows stay empty.
    focused = -1;
    if (const CGridControl* grid = ActiveGrid()) grid->GetDisplayedRows(rows, focused);
    return rows;
}

// The row becomes the focused and the one selected row.
void CMainFrameSessionCommands::FocusRow(const GridRowEntry& row) {
    CGridControl* grid = ActiveGrid();
    if (grid == nullptr) return;
    // Focus comes first, then selection by transaction id, then the scheduler hears of the change.
    grid->FocusRecord(row.row, true);
    grid->SelectTransactions({row.transactionId});
    NoteSelectionChanged();
}

bool CMainFrameSessionCommands::IsOutboundActive() const {
    // The outbound grid is the session tabs' first page; with no tabs this answers false.
    return frame_.SessionTabs() != nullptr && frame_.SessionTabs()->GetSelection() == 0;
}

HttpTransaction* CMainFrameSessionCommands::FindTransaction(uint32_t id) const {
    return frame_.Store().FindTransaction(id);
}

std::vector<HttpTransaction*> CMainFrameSessionCommands::StoredTransactions() const {
    std::vector<HttpTransaction*> records;
    // The pointers are borrowed: the store keeps ownership.
    records.reserve(frame_.Store().Count());
    for (const auto& record : frame_.Store().Transactions()) records.push_back(record.get());
    return records;
}

void CMainFrameSessionCommands::UpdateIconCell(HttpTransaction& transaction) {
    // Both grids are updated, skipping any that does not exist, so the icon changes wherever the
    // row is shown.
    for (CGridControl* grid : {frame_.OutboundGrid(), frame_.InboundGrid()})
        if (grid != nullptr) grid->UpdateIconCell(&transaction);
}

void CMainFrameSessionCommands::QueueChangedRecord(HttpTransaction& transaction) {
    frame_.Scheduler().QueueTransactionRow(&transaction, false, 0);
}

void CMainFrameSessionCommands::UpdateStatusBar() { frame_.UpdateStatusBar(); }

void CMainFrameSessionCommands::ShowComposer(const GridRowEntry* row, bool outbound) {
    // The pane is shown before the dialog is looked up; without a composer dialog the record is
    // not shown.
    frame_.ShowToolPane(ToInt(PaneId::Composer));
    if (CHttpSubmitterDlg* composer = frame_.ToolDialog<CHttpSubmitterDlg>()) composer->ShowRecord(row, outbound);
}

void CMainFrame::AttachComposer(PaneId pane) {
    // Only the composer pane is handled; the capture check is a callback, so the composer reads
    // the state each time it asks.
    if (pane != PaneId::Composer) return;
    if (CHttpSubmitterDlg* composer = ToolDialog<CHttpSubmitterDlg>()) {
        composer->SetCaptureStoppedCheck([this] { return IsCaptureStopped(); });
        composer->UseEngineClient(&client_);
    }
}

void CMainFrameSessionCommands::CopyText(std::string_view text) { CopyTextToClipboard(text, &frame_); }

void CMainFrameSessionCommands::CopyImageBody(const MessagePart& part) {
    // Non-image bodies and images that decode to nothing leave the clipboard untouched.
    if (!IsImageContentType(part.Header)) return;
    const ImageFrame image = DecodeImage(part.Header, part);
    if (!image.IsEmpty()) CopyImageToClipboard(image.Image(), &frame_);
}

void CMainFrameSessionCommands::CopyGridRows() {
    if (CGridControl* grid = ActiveGrid()) grid->CopySelection();
}

}  // namespace velmora::ui
