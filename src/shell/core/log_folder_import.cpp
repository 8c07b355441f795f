/*
 * Imports a folder of logged transactions by listing its details files, reading each transaction's
 * other files and handing them to a sink as request and response records. ListLogFolder sorts the
 * paths and records what enumeration saw of each transaction's files. It also reads the details
 * files in parallel chunks to find the earliest outbound send start, keeping their texts within a
 * byte budget so the import need not read them again. ImportLogFolder walks the listing in order
 * through LogReadAhead, whose worker threads read ahead but hand transactions over strictly by
 * index. DeliverTransaction then reads deferred large files, counts each loss into failures_ and
 * losses_, and emits the records; both counters are reset per import and summarised in the closing
 * message.
 */
#include "shell/core/log_folder_import.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#include "formats/log_folder.h"
#include "grid/core/parallel_chunks.h"
#include "platform/diag_log.h"
#include "platform/process_info.h"
#include "platform/regular_file.h"
#include "shell/core/transaction_store.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::link;

namespace {

// Logs against the details file's path, for failures of the details file or of the whole
// transaction.
void LogImportFailure(std::string_view folderPrefix, uint32_t number, const char* error) {
    const std::string path = TransactionFilePath(folderPrefix, number, kDetailsFileSuffix);
    platform::LogDiagnostic("Log-folder import: %s: %s", path.c_str(), error);
}

// Logs against the path of the one lost file, picked by `suffix`, while the rest of the
// transaction may still be delivered.
void LogFileLoss(std::string_view folderPrefix, uint32_t number, std::string_view suffix, const char* why) {
    const std::string path = TransactionFilePath(folderPrefix, number, suffix);
    platform::LogDiagnostic("Log-folder import: %s: %s", path.c_str(), why);
}

// The static_assert below keeps this text ending with the wording the platform's regular-file
// opener uses, so both report a refused file alike.
constexpr const char* kRefusedText = "not read: a symbolic link, named pipe, device or socket is in the file's place";
// Every other opener of named files refuses with the same words.
static_assert(std::string_view(kRefusedText).ends_with(velmora::platform::kNotRegularFileText));

// Empty for a zero or negative count; otherwise a line break and either the singular sentence or
// the count followed by the plural tail. For example, count 3 gives "\n3 files were skipped: ...".
std::string CountedLine(int32_t count, const std::string& one, const std::string& many) {
    if (count <= 0) return {};
    return "\n" + (count == 1 ? one : std::to_string(count) + many);
}

// A transaction's files other than the details file, in the order they are read.
constexpr std::array<std::string_view, 7> kOtherFileSuffixes = {
    kRequestHeaderFileSuffix,   kRequestContentFileSuffix,   kResponseHeaderFileSuffix,  kResponseContentFileSuffix,
    kRequestMetadataFileSuffix, kResponseMetadataFileSuffix, kResponseTrailersFileSuffix,
};
// Indexes into kOtherFileSuffixes and LogTransactionFiles::files; the order must match that
// array's entries one for one.
enum OtherFile : size_t { kRequestHead, kRequestBody, kResponseHead, kResponseBody, kRequestMetadata,
                          kResponseMetadata, kTrailers };

bool IsBodySuffix(std::string_view suffix) {
    return suffix == kRequestContentFileSuffix || suffix == kResponseContentFileSuffix;
}

// The size from which a file is left out.
uint64_t FileSizeLimit(std::string_view suffix) {
    // Bodies are capped by the import's body limit; every other file by kTransactionFileSizeLimit.
    return IsBodySuffix(suffix) ? LogImportBodyLimitBytes() : kTransactionFileSizeLimit;
}

// Reading ahead holds at most this many transactions beyond the one being
// delivered, and stops taking new ones while they hold this many bytes; a
// file of kReadAheadFileBytes or more is read when its transaction's turn
// comes, by the thread that delivers it.
constexpr size_t kReadAheadTransactions = 256;
// 64 MiB and 4 MiB. kNoReadAheadLimit defers nothing: min(limit, max) is the file's own limit, and
// `aheadLimit < limit` never holds.
constexpr uint64_t kReadAheadHeldBytes = uint64_t{64} << 20;
constexpr uint64_t kReadAheadFileBytes = uint64_t{4} << 20;
constexpr uint64_t kNoReadAheadLimit = std::numeric_limits<uint64_t>::max();

// The listing reads details files on several threads only this many at least
// for each.
constexpr size_t kListingPathsPerThread = 64;

}  // namespace

// The state of one transaction as read by a reader thread, or inline, and passed to
// DeliverTransaction, which completes and consumes it.
struct LogTransactionFiles {
    bool detailsDone = false;  // LoadDetailsFile returned
    DetailsFileRead detailsRead = DetailsFileRead::NotOpened;
    DetailsMap map;
    std::array<TransactionFile, kOtherFileSuffixes.size()> files;
    // Files left for the delivering thread: too large to read ahead.
    std::array<bool, kOtherFileSuffixes.size()> readLater{};
    // Kept current after each file so that, after an allocation failure, DeliverTransaction counts
    // only the files that were actually reached.
    size_t filesRead = 0;      // files[0, filesRead) were read (or left for later)
    bool outOfMemory = false;  // reading stopped there: memory ran out
    // Parsed during reading only when nothing was deferred; otherwise DeliverTransaction parses it
    // once the deferred files are in.
    std::optional<TransactionDetails> details;  // read when every file was
    // Added to LogReadAhead::heldBytes_ when the slot is filled and subtracted when it is taken.
    uint64_t heldBytes = 0;                     // the files' contents
    ListedTransactionFiles listed;              // what the listing saw of them
};

namespace {

// What the listing saw of paths[index]'s transaction files.
ListedTransactionFiles ListedFiles(const LogFolderListing& listing, size_t index) {
    // The listing's Files may be shorter than Paths; a missing entry becomes a default
    // ListedTransactionFiles.
    return index < listing.Files.size() ? listing.Files[index] : ListedTransactionFiles{};
}

// Reads the transaction's files; one of `aheadLimit` bytes or more (below its
// own limit) is left for later. `listedDetails`, when given, is the details
// file's text as the listing read it: that file is not read again. Safe on
// any thread: nothing is counted or logged here.
LogTransactionFiles ReadLogTransaction(const std::string& prefix, uint32_t number, uint64_t aheadLimit,
                                       ListedTransactionFiles listed, const std::string* listedDetails = nullptr) {
    LogTransactionFiles read;
    read.listed = listed;
    try {
        // A details text kept by the listing is parsed directly, so the file is not opened a
        // second time.
        if (listedDetails != nullptr) {
            AddDetailsLines(*listedDetails, read.map);
            read.detailsRead = DetailsFileRead::Read;
        } else {
            read.detailsRead = LoadDetailsFile(prefix, number, read.map, listed);
        }
        read.detailsDone = true;
        // When the details file was not read, no other file is touched: files stay default and
        // filesRead stays 0.
        if (read.detailsRead != DetailsFileRead::Read) return read;
        bool whole = true;
        for (size_t i = 0; i < kOtherFileSuffixes.size(); ++i) {
            const uint64_t limit = FileSizeLimit(kOtherFileSuffixes[i]);
            TransactionFile file =
                ReadTransactionFileChecked(prefix, number, kOtherFileSuffixes[i], std::min(limit, aheadLimit), listed);
            if (file.Status == TransactionFileStatus::TooLarge && aheadLimit < limit) {
                read.readLater[i] = true;
                whole = false;
                // The deferred entry is reset to a default file so it holds no bytes while it
                // waits in the window.
                file = TransactionFile{};
            }
            read.heldBytes += file.Content.size();
            read.files[i] = std::move(file);
            read.filesRead = i + 1;
        }
        // The parse needs the request body's size and whether a response head exists, which is why
        // it waits for every file.
        if (whole) {
            TransactionDetails details;
            ReadDetailsFile(read.map, read.files[kRequestBody].Size, !read.files[kResponseHead].Content.empty(),
                            details);
            read.details = std::move(details);
        }
    } catch (const std::bad_alloc&) {
        read.outOfMemory = true;
    }
    return read;
}

// ReadLogTransaction for a listed details file's path; nothing for a path
// that names none.
LogTransactionFiles ReadListed(const LogFolderListing& listing, size_t index, uint64_t aheadLimit) {
    const std::string& path = listing.Paths[index];
    uint32_t number = 0;
    std::string prefix;
    // Splitting the path can allocate; a failure there is marked outOfMemory so Take retries. An
    // unparsable path returns a default, whose details state is NotOpened.
    try {
        if (!SplitDetailsFilePath(number, path, prefix)) return {};
    } catch (const std::bad_alloc&) {
        LogTransactionFiles read;
        read.outOfMemory = true;
        return read;
    }
    // Details may be shorter than Paths, and an empty optional means the listing did not keep that
    // text.
    const std::optional<std::string>* details = index < listing.Details.size() ? &listing.Details[index] : nullptr;
    return ReadLogTransaction(prefix, number, aheadLimit, ListedFiles(listing, index),
                              details != nullptr && *details ? &**details : nullptr);
}

// The smallest positive send start among paths[begin, end) as ListLogFolder
// takes it; keeps in details[begin, end) the texts of the files read whole,
// while `keptBytes` stays within its bound.
std::optional<int64_t> EarliestOutboundStart(const LogFolderListing& listing, size_t begin, size_t end,
                                             std::vector<std::optional<std::string>>& kept, uint64_t keptBytes) {
    std::optional<int64_t> earliest;
    // Reused across iterations; after its contents are moved into `kept` it is reset to an empty
    // string before the next read.
    std::string text;
    for (size_t i = begin; i < end; ++i) {
        uint32_t number = 0;
        std::string prefix;
        if (!SplitDetailsFilePath(number, listing.Paths[i], prefix)) continue;
        const ListedTransactionFiles listed = ListedFiles(listing, i);
        const DetailsFileRead read = LoadDetailsFileText(prefix, number, text, listed);
        // A text whose read failed is still parsed for its start, but only fully read texts are
        // kept.
        if (read != DetailsFileRead::Read && read != DetailsFileRead::ReadFailed) continue;
        DetailsMap map;
        AddDetailsLines(text, map);
        // `keptBytes` is this chunk's own share, decremented locally. A text larger than what
        // remains is dropped, and import reads that file again.
        if (read == DetailsFileRead::Read && text.size() <= keptBytes) {
            keptBytes -= text.size();
            kept[i] = std::move(text);
            text = std::string();
        }
        TransactionDetails details;
        // Only timings and the client flag are needed here, so the body size and response-head
        // flag are given as 0 and false.
        ReadDetailsFile(map, 0, false, details);
        const int64_t start = details.Timings.sendStart;
        if (details.IsClient == 0 || start <= 0) continue;
        // The cheaper check comes first, so the request header file is only probed for a start
        // that would lower the minimum.
        if (earliest && *earliest <= start) continue;
        // Only a transaction whose request header file has bytes is counted as sent.
        if (!TransactionFileHasBytes(prefix, number, kRequestHeaderFileSuffix, listed)) continue;
        earliest = start;
    }
    return earliest;
}

// Reads the listed transactions on a few threads ahead of their delivery and
// hands them over in listing order. Without threads, each is read when taken.
class LogReadAhead {
public:
    // With fewer than two paths, or when no thread can be started, threads_ stays empty and Take
    // reads each transaction inline. Thread creation stops at the first failure, keeping any
    // threads already started.
    LogReadAhead(const LogFolderListing& listing, unsigned threads) : listing_(listing) {
        if (listing.Paths.size() < 2) threads = 0;
        slots_.resize(threads > 0 ? kReadAheadTransactions : 0);
        for (unsigned i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { Read(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // Readers finish the transaction they are reading, see stopping_ at their next wait and
    // return. The listing is held by reference, so it must outlive this object.
    ~LogReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    LogReadAhead(const LogReadAhead&) = delete;
    LogReadAhead& operator=(const LogReadAhead&) = delete;

    // The transaction of paths[index]; every index is taken once, in order.
    // What the readers could not read for want of memory is read again here.
    LogTransactionFiles Take(size_t index) {
        if (threads_.empty()) return ReadListed(listing_, index, kNoReadAheadLimit);
        std::unique_lock lock(mutex_);
        // At most slots_.size() indices are claimed beyond taken_, so no two untaken transactions
        // share a slot.
        std::optional<LogTransactionFiles>& slot = slots_[index % slots_.size()];
        // Ends once a reader claims this index; readers claim in order, and the next-taken index
        // is always allowed, so this cannot wait forever.
        ready_.wait(lock, [&] { return slot.has_value(); });
        LogTransactionFiles read = std::move(*slot);
        slot.reset();
        heldBytes_ -= read.heldBytes;
        taken_ = index + 1;
        // Waiting readers are woken together once half the window is free
        // again, not for each transaction taken.
        const bool wake = waitingReaders_ > 0 &&
                          (claimed_ == taken_ || (claimed_ - taken_ <= slots_.size() / 2 &&
                                                  heldBytes_ <= kReadAheadHeldBytes / 2));
        // Unlocking before notifying lets woken readers take the mutex at once.
        lock.unlock();
        if (wake) room_.notify_all();
        // The partial read is released first, then the whole transaction is read on this thread
        // with no read-ahead limit.
        if (read.outOfMemory) {
            read = LogTransactionFiles{};
            read = ReadListed(listing_, index, kNoReadAheadLimit);
        }
        return read;
    }

private:
    void Read() {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                // The transaction next taken may always be read: it holds up the rest.
                ++waitingReaders_;
                // A reader may claim once all are claimed or the object is stopping, or when the
                // window has room and either the held bytes are under 64 MiB or the claim is the
                // index Take waits for next.
                room_.wait(lock, [&] {
                    return stopping_ || claimed_ >= listing_.Paths.size() ||
                           (claimed_ < taken_ + slots_.size() && (heldBytes_ < kReadAheadHeldBytes || claimed_ == taken_));
                });
                --waitingReaders_;
                if (stopping_ || claimed_ >= listing_.Paths.size()) return;
                index = claimed_++;
            }
            // Read outside the lock with the 4 MiB read-ahead cap, so large files are left for the
            // delivering thread.
            LogTransactionFiles read = ReadListed(listing_, index, kReadAheadFileBytes);
            {
                const std::lock_guard lock(mutex_);
                heldBytes_ += read.heldBytes;
                slots_[index % slots_.size()] = std::move(read);
            }
            // Only the one taking thread waits on ready_, so waking one waiter is enough.
            ready_.notify_one();
        }
    }

    const LogFolderListing& listing_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a slot was filled (the taking thread waits)
    std::condition_variable room_;   // a slot was taken, or the readers stop
    std::vector<std::optional<LogTransactionFiles>> slots_;  // index % size
    size_t claimed_ = 0;  // the next index a reader takes on
    size_t taken_ = 0;    // the next index taken
    // The bytes held in filled, untaken slots.
    uint64_t heldBytes_ = 0;
    // Lets Take skip notifying room_ when no reader is waiting.
    unsigned waitingReaders_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

// The body limit is the shared memory limit, so a larger body is left out rather than held.
uint64_t LogImportBodyLimitBytes() { return kMemoryLimitBytes; }

std::string DescribeLogImportLosses(const LogImportLosses& losses) {
    // Limits are shown in whole MiB, truncated by the shift.
    const std::string bodyLimit = std::to_string(LogImportBodyLimitBytes() >> 20) + " MiB";
    const std::string detailsLimit = std::to_string(kDetailsFileSizeLimit >> 20) + " MiB";
    // Lines follow a fixed order, each starting with a line break; the text is empty when nothing
    // was lost.
    std::string text;
    text += CountedLine(losses.RefusedFiles, "1 file was skipped: it is a symbolic link, named pipe, device or socket.",
                        " files were skipped: they are symbolic links, named pipes, devices or sockets.");
    text += CountedLine(losses.OversizedDetails, "1 details file of " + detailsLimit + " or more was skipped.",
                        " details files of " + detailsLimit + " or more were skipped.");
    text += CountedLine(losses.OmittedBodies,
                        "1 body of " + bodyLimit + " or more was left out; its transaction has no body.",
                        " bodies of " + bodyLimit + " or more were left out; their transactions have no body.");
    text += CountedLine(losses.Unreadable, "1 transaction could not be read or did not fit in memory.",
                        " transactions could not be read or did not fit in memory.");
    text += CountedLine(losses.CutBodies, "1 body did not fit in memory; its transaction keeps only its start.",
                        " bodies did not fit in memory; their transactions keep only their start.");
    return text;
}

unsigned LogImportReadingThreads() {
    // One processor is left to the rest of the program, within 1 to 4 threads. For example, 8
    // processors give 4 and 1 processor gives 1.
    return static_cast<unsigned>(std::clamp(velmora::platform::UsableProcessorCount() - 1, 1, 4));
}

LogFolderListing ListLogFolder(const std::string& folder, unsigned readingThreads) {
    LogFolderListing listing;
    LogFolderIndex index;
    // The index records the transaction files seen while enumerating, so later reads can skip
    // files that do not exist.
    EnumerateDetailsFiles(folder, listing.Paths, &index);
    // Sorting comes before Files and Details are filled, so every index matches the sorted Paths.
    SortLogFilePaths(listing.Paths);
    const size_t count = listing.Paths.size();
    listing.Files.resize(count);
    std::string prefix;
    for (size_t i = 0; i < count; ++i) {
        uint32_t number = 0;
        // A path that does not split keeps a default entry.
        if (SplitDetailsFilePath(number, listing.Paths[i], prefix)) listing.Files[i] = index.Find(prefix, number);
    }
    // Each part gets at least 64 paths. For example, 1000 paths with 3 threads gives min(4, 15) =
    // 4 parts, and 100 paths gives 1. Fewer than 64 paths gives 0 parts, but `earliest` still has
    // one entry.
    const size_t parts = std::min<size_t>(size_t{1} + readingThreads, count / kListingPathsPerThread);
    std::vector<std::optional<int64_t>> earliest(std::max<size_t>(parts, 1));
    listing.Details.resize(count);
    RunInChunks(count, static_cast<int>(parts), [&](size_t begin, size_t end, int chunk) {
        earliest[static_cast<size_t>(chunk)] =
            EarliestOutboundStart(listing, begin, end, listing.Details, kListingDetailsBytes / earliest.size());
    });
    // The listing's start is the minimum over the chunks that found one.
    for (const std::optional<int64_t>& start : earliest) {
        if (start && (!listing.EarliestOutboundStart || *start < *listing.EarliestOutboundStart))
            listing.EarliestOutboundStart = start;
    }
    return listing;
}

LogFolderImporter::LogFolderImporter(HttpReaderEvents& sink, ModalPresenter& presenter, void* parent)
    : sink_(sink), presenter_(presenter), parent_(parent) {}

bool LogFolderImporter::ImportLogFolder(const std::string& folder) { return ImportLogFolder(ListLogFolder(folder)); }

// Counters are reset here, so every message describes this import only.
bool LogFolderImporter::ImportLogFolder(const LogFolderListing& listing, const ReadProgress& progress) {
    failures_ = 0;
    losses_ = {};
    if (listing.Paths.empty()) {
        ShowMessage(kLogImportNothingFound);
        return false;
    }
    size_t imported = 0;
    bool cancelled = false;
    const uint64_t total = listing.Paths.size();
    {
        // The reader has its own scope so its threads are joined before any message is shown.
        LogReadAhead reader(listing, readingThreads_);
        for (uint64_t done = 0; done < total && !cancelled;) {
            uint32_t number = 0;
            std::string prefix;
            // Take is called for unnamed paths too, since the reader hands indices over strictly
            // in order.
            const bool named = SplitDetailsFilePath(number, listing.Paths[done], prefix);
            LogTransactionFiles files = reader.Take(done);
            if (named && DeliverTransaction(prefix, number, files)) ++imported;
            ++done;
            // Progress is reported after each transaction; a false return cancels, and an empty
            // callback never does.
            cancelled = progress && !progress(done, total);
        }
    }
    // A cancelled import with no failures ends silently, while failures are reported even after a
    // cancel.
    if (cancelled && failures_ == 0) return false;
    if (failures_ > 0) {
        ShowMessage(std::string(kLogImportIncomplete) + "\n" + DescribeLogImportLosses(losses_));
        return false;
    }
    if (imported == 0) {
        ShowMessage(kLogImportNothingImported);
        return false;
    }
    return true;
}

// Read and Missing are not losses. Every other status adds one loss, logs the file and sets
// `lost`, and an oversized non-body file counts as unreadable.
void LogFolderImporter::CountFile(const TransactionFile& file, const std::string& folderPrefix, uint32_t number,
                                  std::string_view suffix, bool& lost) {
    const bool body = IsBodySuffix(suffix);
    switch (file.Status) {
    case TransactionFileStatus::Read:
    case TransactionFileStatus::Missing:
        return;
    case TransactionFileStatus::Refused:
        ++losses_.RefusedFiles;
        LogFileLoss(folderPrefix, number, suffix, kRefusedText);
        break;
    case TransactionFileStatus::TooLarge:
        if (body) {
            ++losses_.OmittedBodies;
            LogFileLoss(folderPrefix, number, suffix, "left out: the body is too large to be held");
        } else {
            ++losses_.Unreadable;
            LogFileLoss(folderPrefix, number, suffix, "left out: the file is 4 GiB or larger");
        }
        break;
    case TransactionFileStatus::ReadFailed:
        ++losses_.Unreadable;
        LogFileLoss(folderPrefix, number, suffix, "the file could not be read");
        break;
    }
    lost = true;
}

// Reads synchronously with no listing information and no read-ahead limit, so nothing is deferred.
bool LogFolderImporter::ImportTransaction(const std::string& folderPrefix, uint32_t number) {
    LogTransactionFiles files = ReadLogTransaction(folderPrefix, number, kNoReadAheadLimit, {});
    return DeliverTransaction(folderPrefix, number, files);
}

bool LogFolderImporter::DeliverTransaction(const std::string& folderPrefix, uint32_t number,
                                           LogTransactionFiles& files) {
    bool delivered = false;
    bool lost = false;
    // Lets the allocation handler add a failure only when this transaction has not already added
    // one.
    const int32_t failuresBefore = failures_;  // a transaction counts once
    try {
        // Running out of memory before the details file was read leaves nothing usable, so it goes
        // straight to the out-of-memory path.
        if (files.outOfMemory && !files.detailsDone) throw std::bad_alloc();
        const DetailsFileRead read = files.detailsRead;
        // NotOpened means no details file was found; the transaction is skipped without being
        // counted.
        if (read == DetailsFileRead::NotOpened) return false;
        if (read != DetailsFileRead::Read) {
            ++failures_;
            if (read == DetailsFileRead::Refused) {
                ++losses_.RefusedFiles;
                LogImportFailure(folderPrefix, number, kRefusedText);
            } else if (read == DetailsFileRead::TooLarge) {
                ++losses_.OversizedDetails;
                LogImportFailure(folderPrefix, number, "not read: the details file is too large");
            } else {
                ++losses_.Unreadable;
                LogImportFailure(folderPrefix, number, "the details file could not be read");
            }
            return false;
        }
        // Deferred files are read now with their full limit. When reading had stopped on memory,
        // the files reached so far are counted before the rethrow below.
        for (size_t i = 0; i < files.filesRead; ++i) {
            const std::string_view suffix = kOtherFileSuffixes[i];
            if (files.readLater[i])
                files.files[i] =
                    ReadTransactionFileChecked(folderPrefix, number, suffix, FileSizeLimit(suffix), files.listed);
            CountFile(files.files[i], folderPrefix, number, suffix, lost);
        }
        if (files.outOfMemory) throw std::bad_alloc();
        // A transaction with lost files counts as one failure, and DeliverCounted checks `lost` so
        // it does not count again.
        if (lost) ++failures_;

        const TransactionFile& requestHead = files.files[kRequestHead];
        const TransactionFile& requestBody = files.files[kRequestBody];
        const TransactionFile& responseHead = files.files[kResponseHead];
        const TransactionFile& responseBody = files.files[kResponseBody];
        const TransactionFile& requestMetadata = files.files[kRequestMetadata];
        const TransactionFile& responseMetadata = files.files[kResponseMetadata];
        const TransactionFile& trailers = files.files[kTrailers];
        // This parse happens when files were deferred, now that the request body size and response
        // head are known.
        if (!files.details) {
            TransactionDetails parsed;
            ReadDetailsFile(files.map, requestBody.Size, !responseHead.Content.empty(), parsed);
            files.details = std::move(parsed);
        }
        const TransactionDetails& details = *files.details;

        // A request record, and then its body, is sent only when the request head has content.
        if (!requestHead.Content.empty()) {
            RequestHeadersRecord r;
            r.Head.TransactionId = number;
            r.Head.Timing = details.Timings;
            r.User = details.User;
            r.ProcessName = details.App;
            r.Is64bit = static_cast<uint32_t>(details.Is64Bit);
            r.IsClient = static_cast<uint32_t>(details.IsClient);
            r.IpAddr = details.IpAddr;
            r.Url = details.Url;
            r.RequestHead = requestHead.Content;
            // The sizes are cast to uint32_t, so larger values are truncated.
            r.ContentSizeRaw = static_cast<uint32_t>(details.RequestRawSize);
            r.ContentSizeUnzip = static_cast<uint32_t>(details.RequestUnzipSize);
            r.ConnectionId = details.ConnectionId;
            r.ProtocolVersion = static_cast<uint32_t>(details.ProtocolVersion);
            r.StreamId = details.StreamId;
            r.NegotiatedAlpn = details.NegotiatedAlpn;
            r.IsGrpc = static_cast<uint32_t>(details.IsGrpc);
            r.GrpcService = details.GrpcService;
            r.GrpcMethod = details.GrpcMethod;
            r.GrpcEncoding = details.GrpcEncoding;
            r.GrpcAcceptEncoding = details.GrpcAcceptEncoding;
            r.MetadataRaw = requestMetadata.Content;
            r.GrpcMessageCount = static_cast<uint32_t>(details.RequestMessageCount);
            sink_.OnRequestHeaders(r);
            DeliverCounted(folderPrefix, number, requestBody.Content, true, lost);
            delivered = true;
        }
        // A response record, and then its body, is sent only when the response head has content,
        // independently of the request.
        if (!responseHead.Content.empty()) {
            ResponseHeadersRecord r;
            r.Head.TransactionId = number;
            r.Head.Timing = details.Timings;
            r.StatusCode = details.Status;
            r.ResponseHead = responseHead.Content;
            r.ContentSizeRaw = static_cast<uint32_t>(details.ResponseRawSize);
            r.ContentSizeUnzip = static_cast<uint32_t>(details.ResponseUnzipSize);
            r.StreamId = details.StreamId;
            r.GrpcStatus = details.GrpcStatus;
            r.GrpcMessage = details.GrpcMessage;
            r.MetadataRaw = responseMetadata.Content;
            r.TrailersRaw = trailers.Content;
            r.GrpcMessageCount = static_cast<uint32_t>(details.ResponseMessageCount);
            sink_.OnResponseHeaders(r);
            DeliverCounted(folderPrefix, number, responseBody.Content, false, lost);
            delivered = true;
        }
    } catch (const std::bad_alloc&) {
        // One failure per transaction, plus an unreadable loss, whatever was counted before the
        // allocation failed.
        if (failures_ == failuresBefore) ++failures_;
        ++losses_.Unreadable;
        LogImportFailure(folderPrefix, number, "out of memory");
        return false;
    }
    // True when at least one header record was sent.
    return delivered;
}

// A body the sink stops accepting counts as cut; a failure is added only if the transaction had no
// loss yet.
void LogFolderImporter::DeliverCounted(const std::string& folderPrefix, uint32_t number, std::string_view body,
                                       bool isRequest, bool& lost) {
    if (DeliverContent(number, body, isRequest)) return;
    ++losses_.CutBodies;
    LogFileLoss(folderPrefix, number, isRequest ? kRequestContentFileSuffix : kResponseContentFileSuffix,
                "cut: the body did not fit in memory");
    if (!lost) ++failures_;
    lost = true;
}

// One buffer of at most one slice is allocated and reused for every slice. For example, a body of
// two and a half slices gives three chunks, the last half full. An empty body sends nothing and
// counts as delivered, and a failed allocation raises bad_alloc for DeliverTransaction to catch.
bool LogFolderImporter::DeliverContent(uint32_t id, std::string_view body, bool isRequest) {
    if (body.empty()) return true;
    BodyChunkRecord chunk;
    chunk.Head.TransactionId = id;
    if (!chunk.Data.Allocate(static_cast<uint32_t>(std::min<size_t>(body.size(), kLogImportSliceBytes))))
        throw std::bad_alloc();
    for (size_t at = 0; at < body.size(); at += kLogImportSliceBytes) {
        const uint32_t length = static_cast<uint32_t>(std::min<size_t>(kLogImportSliceBytes, body.size() - at));
        std::memcpy(chunk.Data.Data.get(), body.data() + at, length);
        chunk.Data.Length = length;
        chunk.Length = length;
        const bool kept = isRequest ? sink_.OnRequestContent(chunk) : sink_.OnResponseContent(chunk);
        if (!kept) return false;
    }
    return true;
}

// Every import message is shown as a modal information box over `parent_`.
void LogFolderImporter::ShowMessage(std::string_view text) {
    ModalRequest request;
    request.kind = ModalKind::ProgramBox;
    request.text = std::string(text);
    request.iconKind = MB_ICONINFORMATION;
    request.parent = parent_;
    RunModal(request, presenter_);
}

// The listing is rebuilt when none is held or when another folder is asked for.
LogFolderListing& LogFolderImport::Listing(const std::string& folder) {
    if (!listing_ || listedFolder_ != folder) {
        listing_ = ListLogFolder(folder);
        listedFolder_ = folder;
    }
    return *listing_;
}

// 0 when no transaction had an outbound send start.
int64_t LogFolderImport::SmallestOutboundSendStart(const std::string& folder) {
    return Listing(folder).EarliestOutboundStart.value_or(0);
}

size_t LogFolderImport::TransactionCount(const std::string& folder) { return Listing(folder).Paths.size(); }

// The cached listing is moved out and dropped, so the next query lists the folder again; the local
// copy lives for the whole import.
void LogFolderImport::Import(const std::string& folder, const ReadProgress& progress) {
    const LogFolderListing listing = std::move(Listing(folder));
    listing_.reset();
    importer_.ImportLogFolder(listing, progress);
}

}  // namespace velmora::ui
