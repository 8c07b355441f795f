/*
 * Runs the session commands of the grids' menus and ribbon over the window's selected or displayed
 * rows. Free helpers do the pure work: pulling a field from rows, finding the next bookmark with
 * wrap-around, building save-dialog offers and filters, and choosing which records to write as
 * files. SessionCommands then joins them to the window's seam. Each command reads the rows when it
 * runs, and commands that open a dialog take or check their data again after it closes.
 */
#include "shell/core/session_commands.h"

#include <algorithm>
#include <cctype>

#include "grid/core/folder_exports.h"
#include "session/body_text.h"
#include "session/content_extension.h"
#include "session/http_transaction.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr char kAllFilesFilter[] = "|All files (*)|*";  // GTK's "*.*" matches only names with a dot
constexpr char kNoBodyExtension[] = "data";

// "Caption (*.ext)|*.ext" and all files.
std::string Filters(std::string_view caption, std::string_view extension) {
    // For example, Filters("XML files", "xml") gives "XML files (*.xml)|*.xml|All files (*)|*".
    const std::string pattern = "*." + std::string(extension);
    return std::string(caption) + " (" + pattern + ")|" + pattern + kAllFilesFilter;
}

}  // namespace

const std::string& RowFieldOf(const HttpTransaction& transaction, RowField field) {
    switch (field) {
    case RowField::ContentType: return transaction.ResponseContentType;
    case RowField::Domain: return transaction.ServerName;
    case RowField::IpAddress: return transaction.IpAddr;
    // Url falls out of the switch, so it is also the result for any other value.
    case RowField::Url: break;
    }
    return transaction.Url;
}

std::optional<std::string> JoinRowFields(const std::vector<GridRowEntry>& rows, RowField field) {
    std::optional<std::string> joined;
    for (const HttpTransaction* transaction : TransactionsOfRows(rows)) {
        // Fields are joined with CRLF and no trailing break, so two rows "a" and "b" give
        // "a\r\nb"; with no transaction rows the result stays nullopt.
        if (joined) *joined += kLineBreak;
        else joined.emplace();
        *joined += RowFieldOf(*transaction, field);
    }
    return joined;
}

std::vector<HttpTransaction*> TransactionsOfRows(const std::vector<GridRowEntry>& rows) {
    std::vector<HttpTransaction*> transactions;
    transactions.reserve(rows.size());
    for (const GridRowEntry& row : rows)
        if (row.transaction != nullptr && row.transactionId != kConnectionRowId) transactions.push_back(row.transaction);
    return transactions;
}

std::string HeadsText(const SessionItem& transaction) {
    return transaction.Request.Header + kLineBreak + transaction.Response.Header;
}

// One selected row does not count as a selection, so an export then covers every row.
bool ExportsSelection(size_t selectedRows) { return selectedRows >= 2; }

std::optional<size_t> FindNextBookmark(const std::vector<GridRowEntry>& rows, int focused,
                                       const StoredLookup& stored) {
    // The bookmark flag is read from the stored record found by id, not from the row's own
    // pointer.
    const auto bookmarked = [&](size_t index) {
        const GridRowEntry& row = rows[index];
        if (row.transaction == nullptr || row.transactionId == kConnectionRowId) return false;
        const HttpTransaction* record = stored(row.transactionId);
        return record != nullptr && record->IsBookmarked != 0;
    };
    // The focused row itself is checked in neither loop. For example, with 5 rows and focus 3, row
    // 4 is searched first, then rows 0 to 2. With no focus (-1) every row is searched once.
    const size_t start = focused < 0 ? 0 : static_cast<size_t>(focused) + 1;
    for (size_t i = start; i < rows.size(); ++i)
        if (bookmarked(i)) return i;
    // A focus past the last row is clamped, so the second loop stays within bounds.
    const size_t end = focused < 0 ? 0 : std::min(static_cast<size_t>(focused), rows.size());
    for (size_t i = 0; i < end; ++i)
        if (bookmarked(i)) return i;
    return std::nullopt;
}

SaveFileOffer BodyFileOffer(int side, std::string_view head) {
    // A head with no known content type gets the "data" extension.
    const std::string extension = GetContentFileExtension(head, kNoBodyExtension);
    std::string caption = extension;
    std::transform(caption.begin(), caption.end(), caption.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Any side other than kRequestBodySide is treated as the response.
    const bool request = side == kRequestBodySide;
    return {request ? "Save Request Body" : "Save Response Body",
            std::string(request ? "request_content." : "response_content.") + extension,
            Filters(caption + " files", extension)};
}

SaveFileOffer ExportFileOffer(SessionFileFormat format, std::string_view baseName) {
    const std::string base(baseName);
    switch (format) {
    case SessionFileFormat::Xml: return {"Export as XML", base + ".xml", Filters("XML files", "xml")};
    case SessionFileFormat::Json: return {"Export as JSON", base + ".json", Filters("JSON files", "json")};
    // Tsv falls out of the switch, so it is also the result for any other value.
    case SessionFileFormat::Tsv: break;
    }
    return {"Export as Tab-Separated Text", base + ".tsv", Filters("Tab-separated text", "tsv")};
}

std::vector<HttpTransaction*> RecordsToWriteAsFiles(std::vector<HttpTransaction*> records, bool bySendStart) {
    // Stable: records sent at the same moment keep their order.
    if (bySendStart) std::stable_sort(records.begin(), records.end(), IsSentEarlier);
    std::erase_if(records, [](const HttpTransaction* record) {
        // Null records, and records whose request and response both have a raw size of 0, are
        // never written.
        return record == nullptr || (record->Request.ContentSizeRaw == 0 && record->Response.ContentSizeRaw == 0);
    });
    return records;
}

// ---- SessionCommands ------------------------------------------------------------

HttpTransaction* SessionCommands::SelectedStoredTransaction() const {
    const std::vector<GridRowEntry> rows = window_.SelectedRows();
    if (rows.empty()) return nullptr;
    const GridRowEntry& first = rows.front();
    // Only the first selected row counts, and it must be a transaction row; the record is then
    // looked up in the store by its id.
    if (first.transaction == nullptr || first.transactionId == kConnectionRowId) return nullptr;
    return window_.FindTransaction(first.transactionId);
}

void SessionCommands::OnSendToComposer() {
    const std::vector<GridRowEntry> rows = window_.SelectedRows();
    if (rows.empty() || rows.front().transaction == nullptr || rows.front().transactionId == kConnectionRowId)
        return;
    // The composer opens with the first selected row, provided that row is a transaction row.
    window_.ShowComposer(&rows.front(), window_.IsOutboundActive());
}

void SessionCommands::OnOpenComposer() { window_.ShowComposer(nullptr, window_.IsOutboundActive()); }

void SessionCommands::OnCopyField(RowField field) {
    // Nothing reaches the clipboard when the selection holds no transaction row.
    if (const std::optional<std::string> text = JoinRowFields(window_.SelectedRows(), field)) window_.CopyText(*text);
}

void SessionCommands::OnCopyRows() {
    if (window_.HasActiveGrid()) window_.CopyGridRows();
}

void SessionCommands::OnCopyHeads() {
    if (const HttpTransaction* transaction = SelectedStoredTransaction()) window_.CopyText(HeadsText(*transaction));
}

void SessionCommands::OnCopyBody(int side) {
    if (const HttpTransaction* transaction = SelectedStoredTransaction())
        CopyBodyToClipboard(side == kRequestBodySide ? transaction->Request : transaction->Response);
}

void SessionCommands::CopyBodyToClipboard(const MessagePart& part) {
    // The image copy is attempted for every body; the text copy follows only for a text body whose
    // text is not empty.
    window_.CopyImageBody(part);
    if (!part.IsText()) return;
    const std::string text = GetContentText(part);
    if (!text.empty()) window_.CopyText(text);
}

void SessionCommands::OnSaveBody(int side) { SaveBodyAs(side); }

void SessionCommands::SaveBodyAs(int side) {
    const HttpTransaction* transaction = SelectedStoredTransaction();
    if (transaction == nullptr) return;
    const MessagePart& part = side == kRequestBodySide ? transaction->Request : transaction->Response;
    const SaveFileOffer offer = BodyFileOffer(side, part.Header);
    // The path starts as the proposed file name, and the dialog may replace it.
    std::string path = offer.fileName;
    if (!window_.ChooseFileToSave(offer, path)) return;
    // The record may have been cleared away while the dialog was open.
    if (window_.FindTransaction(transaction->Id) != transaction) return;
    window_.SaveBody(*transaction, side, path);
}

void SessionCommands::OnToggleBookmark() {
    HttpTransaction* transaction = SelectedStoredTransaction();
    if (transaction == nullptr) return;
    // Toggling either way also clears the comment; the icon cell is redrawn and the record queued
    // as changed.
    transaction->IsBookmarked = transaction->IsBookmarked != 0 ? 0 : 1;
    transaction->Comment.clear();
    window_.UpdateIconCell(*transaction);
    window_.QueueChangedRecord(*transaction);
}

void SessionCommands::OnNextBookmark() {
    if (!window_.HasActiveGrid()) return;
    int focused = -1;
    // DisplayedRows also sets `focused`, which stays -1 when no row has focus.
    const std::vector<GridRowEntry> rows = window_.DisplayedRows(focused);
    const std::optional<size_t> next =
        FindNextBookmark(rows, focused, [this](uint32_t id) { return window_.FindTransaction(id); });
    if (next) window_.FocusRow(rows[*next]);
}

void SessionCommands::OnClearBookmarks() {
    // Every stored record is visited, but only bookmarked ones are changed.
    for (HttpTransaction* transaction : window_.StoredTransactions()) {
        if (transaction->IsBookmarked == 0) continue;
        transaction->IsBookmarked = 0;
        transaction->Comment.clear();
        window_.UpdateIconCell(*transaction);
    }
    window_.UpdateStatusBar();
}

std::vector<GridRowEntry> SessionCommands::RowsToExport() const {
    std::vector<GridRowEntry> rows = window_.SelectedRows();
    // Here the selection is counted with its connection rows.
    return ExportsSelection(rows.size()) ? rows : window_.AllRows();
}

std::vector<HttpTransaction*> SessionCommands::RecordsToExport() const {
    // Here only transaction rows count toward the two needed, so two rows of which one is a
    // connection row export every stored record.
    std::vector<HttpTransaction*> records = TransactionsOfRows(window_.SelectedRows());
    return ExportsSelection(records.size()) ? records : window_.StoredTransactions();
}

void SessionCommands::OnExportWorkbook() {
    if (window_.HasActiveGrid()) window_.ExportWorkbook(RowsToExport());
}

void SessionCommands::OnExportTable(SessionFileFormat format, std::string_view baseName) {
    // TSV needs the active grid; it is checked before the dialog and again after it, since the
    // grid can go while the dialog is open.
    if (format == SessionFileFormat::Tsv && !window_.HasActiveGrid()) return;
    const SaveFileOffer offer = ExportFileOffer(format, baseName);
    std::string path = offer.fileName;
    if (!window_.ChooseFileToSave(offer, path)) return;
    // Traffic may have come in while the dialog was open: the rows are taken now.
    switch (format) {
    case SessionFileFormat::Xml: window_.ExportXml(RecordsToExport(), path); return;
    case SessionFileFormat::Json: window_.ExportJson(RecordsToExport(), path); return;
    case SessionFileFormat::Tsv:
        if (window_.HasActiveGrid()) window_.ExportTsv(RowsToExport(), path);
        return;
    }
}

void SessionCommands::OnExportToFolder(bool bodies) {
    std::string folder;
    if (!window_.BrowseForFolder(folder)) return;
    ExportProblems problems;
    // For bodies the records are also ordered by send start; for a folder tree they keep their
    // order. Records with neither body are skipped either way.
    for (const HttpTransaction* record : RecordsToWriteAsFiles(RecordsToExport(), bodies)) {
        if (bodies) window_.ExportBodies(*record, folder, problems);
        else window_.ExportFolderTree(*record, folder, problems);
    }
    // Problems from every record are gathered and reported together, once.
    window_.ReportExportProblems(problems);
}

}  // namespace velmora::ui
