#pragma once
// Importing an engine log folder: every transaction found below the chosen
// folder is handed to the main window's engine slots as live traffic is, in
// the order of its date, hour and numeric folder and its number; those that
// lie outside that layout follow in path order.
//
// Runs on the UI thread, synchronously; it pumps no events itself (a progress
// callback may). A few reading threads read the transactions' files ahead of
// their delivery, within a window of transactions and of bytes held; files
// too large for that window are read when their turn comes. Everything handed
// to the slots, counted, logged or reported to the progress happens on the
// calling thread, in listing order, as a reading on that thread alone would
// give it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/log_folder.h"
#include "link/http_reader_events.h"
#include "shell/core/capture_control.h"
#include "widgets/core/modal_seam.h"

namespace velmora::ui {

// The largest body slice handed to one content slot call.
inline constexpr uint32_t kLogImportSliceBytes = 24576;

// The three messages of an import.
inline constexpr std::string_view kLogImportNothingFound = "No valid log files were found in the selected folder.";
inline constexpr std::string_view kLogImportIncomplete =
    "Some log files could not be imported completely. See the Output window for details.";
inline constexpr std::string_view kLogImportNothingImported =
    "No valid log files could be imported from the selected folder.";

// A body file this large or larger is left out: the capture stops at this
// much memory anyway (a transaction keeps its heads).
uint64_t LogImportBodyLimitBytes();

// What an import left out, beyond the transactions that had nothing to give.
struct LogImportLosses {
    int32_t RefusedFiles = 0;      // links, named pipes, devices, sockets in a file's place
    int32_t OversizedDetails = 0;  // details files of kDetailsFileSizeLimit or more
    int32_t OmittedBodies = 0;     // bodies of LogImportBodyLimitBytes or more
    int32_t Unreadable = 0;        // read errors and transactions that did not fit in memory
    int32_t CutBodies = 0;         // bodies whose receiver could not keep every slice
    bool operator==(const LogImportLosses&) const = default;
};

// The lines that the closing message adds for `losses`, each beginning with a
// line break; empty when nothing was lost.
std::string DescribeLogImportLosses(const LogImportLosses& losses);

// A log folder's details files, in import order, and the smallest send start
// of its outbound transactions.
struct LogFolderListing {
    std::vector<std::string> Paths;
    // Beside each path, which of its transaction's files the walk saw; empty
    // when not known (every file is then looked for).
    std::vector<formats::ListedTransactionFiles> Files;
    // Beside each path, its details file's text as the listing read it whole,
    // so that the import need not read it again; none where it was not kept
    // (not read whole, or past kListingDetailsBytes in all): the import
    // reads that one itself. Empty when not known.
    std::vector<std::optional<std::string>> Details;
    // The smallest positive send start among the transactions with a non-zero
    // IsClient and a non-empty request head file; none when there is no such
    // transaction. Transactions come in folder order, not time order, so the
    // capture totals must start from this before the first one arrives, or
    // the earliest-start check drops every outbound transaction after a
    // later-starting one.
    std::optional<int64_t> EarliestOutboundStart;
};

// The most details text a listing keeps for its import, over all its files.
inline constexpr uint64_t kListingDetailsBytes = uint64_t{64} << 20;

// The reading threads an import uses by default: one fewer than the
// processors the process may run on, at least one and at most four.
unsigned LogImportReadingThreads();

// Finds and sorts the details files below `folder` and reads each details
// file once for the earliest outbound start (on up to `readingThreads`
// threads; 0 reads on the calling thread), keeping their texts for the
// import.
LogFolderListing ListLogFolder(const std::string& folder, unsigned readingThreads = LogImportReadingThreads());

// One transaction's files as a reading thread takes them, before anything is
// counted or handed on.
struct LogTransactionFiles;

class LogFolderImporter {
public:
    // `presenter` shows the messages (through RunModal, so tests script them);
    // `parent` is the window they belong to.
    LogFolderImporter(link::HttpReaderEvents& sink, ModalPresenter& presenter, void* parent = nullptr);

    // Lists and imports `folder`. True when at least one transaction was
    // delivered and none failed; false, after showing one of the three
    // messages, otherwise. The message goes on to say what was left out.
    bool ImportLogFolder(const std::string& folder);
    // The same over a listing already made (the command seeds the capture
    // totals from it first). `progress` (when set) hears the listed
    // transactions done of all after each one; when it returns false the
    // import stops there (false): what was delivered stays, and only a loss
    // before the stop is told (the "incomplete" message).
    bool ImportLogFolder(const LogFolderListing& listing, const formats::ReadProgress& progress = {});

    // How many threads read ahead of the delivery (0: the calling thread
    // reads each transaction when its turn comes). What is delivered,
    // counted, logged and shown is the same for any number.
    void SetReadingThreads(unsigned count) { readingThreads_ = count; }

    // Reads and delivers one transaction. True when at least one of its heads
    // was delivered. A details file that does not open gives false silently;
    // a read error or a refused allocation gives false, counts in Failures()
    // and writes one diagnostics line. A file that is refused (a link, a
    // pipe, a device, a socket, a details file past its size bound) or a body
    // left out for its size counts in Failures() and Losses() with one
    // diagnostics line each; the rest of the transaction is still delivered.
    bool ImportTransaction(const std::string& folderPrefix, uint32_t number);

    // Hands `body` to slot 7 (request) or 10 (response) in consecutive slices
    // of at most kLogImportSliceBytes, packet id 0 and time 0; nothing for an
    // empty body. Stops at the first slice the slot could not keep (false):
    // the slices before it stay with the transaction.
    bool DeliverContent(uint32_t id, std::string_view body, bool isRequest);

    // The transactions that lost something (a failure, a refused or
    // oversized file, a body left out); each also counts in Losses().
    int32_t Failures() const { return failures_; }
    const LogImportLosses& Losses() const { return losses_; }

private:
    void ShowMessage(std::string_view text);
    // Counts, logs and delivers what was read of one transaction; as
    // ImportTransaction.
    bool DeliverTransaction(const std::string& folderPrefix, uint32_t number, LogTransactionFiles& files);
    // Counts one of the transaction's files other than the details file: a
    // refused, oversized or unreadable one counts, is logged and sets `lost`.
    void CountFile(const formats::TransactionFile& file, const std::string& folderPrefix, uint32_t number,
                   std::string_view suffix, bool& lost);
    // Delivers a body and counts it as cut when the receiver did not keep it
    // whole; `lost` as for CountFile.
    void DeliverCounted(const std::string& folderPrefix, uint32_t number, std::string_view body, bool isRequest,
                        bool& lost);

    link::HttpReaderEvents& sink_;
    ModalPresenter& presenter_;
    void* parent_;
    unsigned readingThreads_ = LogImportReadingThreads();
    int32_t failures_ = 0;
    LogImportLosses losses_;
};

// The import command's importer: the folder is searched once, for the
// capture totals' seed and then for the import.
class LogFolderImport : public ILogFolderImport {
public:
    LogFolderImport(link::HttpReaderEvents& sink, ModalPresenter& presenter, void* parent = nullptr)
        : importer_(sink, presenter, parent) {}
    int64_t SmallestOutboundSendStart(const std::string& folder) override;
    size_t TransactionCount(const std::string& folder) override;
    void Import(const std::string& folder, const formats::ReadProgress& progress = {}) override;

private:
    // The listing of `folder`, made once for the calls before its import.
    LogFolderListing& Listing(const std::string& folder);

    LogFolderImporter importer_;
    std::optional<LogFolderListing> listing_;
    std::string listedFolder_;
};

}  // namespace velmora::ui
