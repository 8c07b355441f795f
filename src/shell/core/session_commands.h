#pragma once
// The main window's commands on captured sessions that make no rules, free of
// any toolkit: the composer, the copies of fields, heads and bodies, saving a
// body, bookmarks, and the exports (which choose the rows and the file and
// hand them to the writers). The window side (main_frame_session_commands.cpp)
// gives the grids, the store, the clipboard, the dialogs and the writers
// through ISessionCommandsWindow.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/export_problem.h"
#include "grid/core/grid_row_entry.h"

namespace velmora::session {
struct HttpTransaction;
struct MessagePart;
struct SessionItem;
}  // namespace velmora::session

namespace velmora::ui {

// ---- the rules -------------------------------------------------------------

// The field of a row that a joined copy takes.
enum class RowField { Url, ContentType, Domain, IpAddress };
const std::string& RowFieldOf(const session::HttpTransaction& transaction, RowField field);

// The field of every row that has a transaction, in order, joined by CR LF
// (none after the last); none when no row has a transaction.
std::optional<std::string> JoinRowFields(const std::vector<GridRowEntry>& rows, RowField field);

// The transactions of the rows that have one, in order.
std::vector<session::HttpTransaction*> TransactionsOfRows(const std::vector<GridRowEntry>& rows);

// The request head, CR LF, the response head, as the record stores them.
std::string HeadsText(const session::SessionItem& transaction);

// Whether an export takes the selected rows: two or more; fewer export everything.
bool ExportsSelection(size_t selectedRows);

// Whether the row's record is stored (`stored` looks an id up in the store)
// and bookmarked.
using StoredLookup = std::function<session::HttpTransaction*(uint32_t id)>;
// The index of the next bookmarked row after `focused` (-1: none focused),
// wrapping to the rows before it; rows without a transaction and records not
// stored are skipped, and the focused row itself is never the answer.
std::optional<size_t> FindNextBookmark(const std::vector<GridRowEntry>& rows, int focused,
                                       const StoredLookup& stored);

// What a save-file dialog offers: the proposed name and the filters
// ("Caption|pattern|..."), the file's own type first, then all files.
struct SaveFileOffer {
    std::string title;
    std::string fileName;
    std::string wildcard;
};
// Body sides of the save-body command.
inline constexpr int kRequestBodySide = 0;
inline constexpr int kResponseBodySide = 1;
// "request_content." or "response_content." and the extension the side's
// head gives, "data" when it gives none.
SaveFileOffer BodyFileOffer(int side, std::string_view head);

enum class SessionFileFormat { Xml, Json, Tsv };
// `baseName` with the format's extension.
SaveFileOffer ExportFileOffer(SessionFileFormat format, std::string_view baseName);

// The records a folder export writes, in order: sorted by send start for the
// bodies export (`bySendStart`), as given for the folder tree; a record
// without raw body bytes on either side is left out.
std::vector<session::HttpTransaction*> RecordsToWriteAsFiles(std::vector<session::HttpTransaction*> records,
                                                             bool bySendStart);

// ---- the commands ----------------------------------------------------------

// What the commands need of the main window.
class ISessionCommandsWindow {
public:
    virtual ~ISessionCommandsWindow() = default;

    // The active sessions grid: whether there is one; its selected rows
    // (GetSelectedTransactions); all its rows (GetAllTransactions); its
    // displayed rows with the focused row's index (GetDisplayedRows);
    // focusing a row; and whether it is the outbound grid.
    virtual bool HasActiveGrid() const = 0;
    virtual std::vector<GridRowEntry> SelectedRows() const = 0;
    virtual std::vector<GridRowEntry> AllRows() const = 0;
    virtual std::vector<GridRowEntry> DisplayedRows(int& focused) const = 0;
    virtual void FocusRow(const GridRowEntry& row) = 0;
    virtual bool IsOutboundActive() const = 0;

    // The store: a record by id (null: not stored) and all records in order.
    virtual session::HttpTransaction* FindTransaction(uint32_t id) const = 0;
    virtual std::vector<session::HttpTransaction*> StoredTransactions() const = 0;
    // The record's icon cell in both grids; the record queued as changed
    // with byte delta 0; the status bar.
    virtual void UpdateIconCell(session::HttpTransaction& transaction) = 0;
    virtual void QueueChangedRecord(session::HttpTransaction& transaction) = 0;
    virtual void UpdateStatusBar() = 0;

    // Shows the composer pane and hands it the row (null: none).
    virtual void ShowComposer(const GridRowEntry* row, bool outbound) = 0;

    // The clipboard: a text; the part's body as an image when its head names
    // an image type and the body decodes (else nothing happens).
    virtual void CopyText(std::string_view text) = 0;
    virtual void CopyImageBody(const session::MessagePart& part) = 0;
    // The active grid's own copy of its selected rows.
    virtual void CopyGridRows() = 0;

    // The dialogs; false when cancelled.
    virtual bool ChooseFileToSave(const SaveFileOffer& offer, std::string& path) = 0;
    virtual bool BrowseForFolder(std::string& folder) = 0;

    // The writers; each tells the user of its own failures.
    virtual void SaveBody(const session::HttpTransaction& transaction, int side, const std::string& path) = 0;
    virtual void ExportWorkbook(const std::vector<GridRowEntry>& rows) = 0;
    virtual void ExportTsv(const std::vector<GridRowEntry>& rows, const std::string& path) = 0;
    virtual void ExportXml(const std::vector<session::HttpTransaction*>& records, const std::string& path) = 0;
    virtual void ExportJson(const std::vector<session::HttpTransaction*>& records, const std::string& path) = 0;
    virtual void ExportBodies(const session::HttpTransaction& record, const std::string& folder,
                              ExportProblems& problems) = 0;
    virtual void ExportFolderTree(const session::HttpTransaction& record, const std::string& folder,
                                  ExportProblems& problems) = 0;
    // Once after a folder export: the files that could not be written.
    virtual void ReportExportProblems(const ExportProblems& problems) = 0;
};

class SessionCommands {
public:
    explicit SessionCommands(ISessionCommandsWindow& window) : window_(window) {}

    // The composer with the selected session, or without a row.
    void OnSendToComposer();
    void OnOpenComposer();
    // A field of every selected row; nothing when no row has a transaction.
    void OnCopyField(RowField field);
    void OnCopyRows();
    void OnCopyHeads();
    void OnCopyBody(int side);
    void OnSaveBody(int side);
    void OnToggleBookmark();
    void OnNextBookmark();
    void OnClearBookmarks();
    void OnExportWorkbook();
    void OnExportTable(SessionFileFormat format, std::string_view baseName);
    // The bodies export (`bodies`) or the folder tree.
    void OnExportToFolder(bool bodies);

    // The selected session when its row is a transaction row whose id is
    // stored, else null.
    session::HttpTransaction* SelectedStoredTransaction() const;
    // The part as an image (when it is one), then as text (when it is text):
    // a part that is both ends as text.
    void CopyBodyToClipboard(const session::MessagePart& part);
    void SaveBodyAs(int side);

private:
    // The rows an export takes: the selection of two or more, else all rows.
    std::vector<GridRowEntry> RowsToExport() const;
    // The records likewise: those of the selection, else the store's.
    std::vector<session::HttpTransaction*> RecordsToExport() const;

    ISessionCommandsWindow& window_;
};

}  // namespace velmora::ui
