#include "shell/core/log_folder_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "formats/log_folder.h"
#include "platform/diag_log.h"
#include "shell/core/transaction_store.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::link;

namespace {

void LogImportFailure(std::string_view folderPrefix, uint32_t number, const char* error) {
    const std::string path = TransactionFilePath(folderPrefix, number, kDetailsFileSuffix);
    platform::LogDiagnostic("Log-folder import: %s: %s", path.c_str(), error);
}

void LogFileLoss(std::string_view folderPrefix, uint32_t number, std::string_view suffix, const char* why) {
    const std::string path = TransactionFilePath(folderPrefix, number, suffix);
    platform::LogDiagnostic("Log-folder import: %s: %s", path.c_str(), why);
}

constexpr const char* kRefusedText = "not read: a symbolic link, named pipe, device or socket is in the file's place";

std::string CountedLine(int32_t count, const std::string& one, const std::string& many) {
    if (count <= 0) return {};
    return "\n" + (count == 1 ? one : std::to_string(count) + many);
}

}  // namespace

uint64_t LogImportBodyLimitBytes() { return kMemoryLimitBytes; }

std::string DescribeLogImportLosses(const LogImportLosses& losses) {
    const std::string bodyLimit = std::to_string(LogImportBodyLimitBytes() >> 20) + " MiB";
    const std::string detailsLimit = std::to_string(kDetailsFileSizeLimit >> 20) + " MiB";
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

LogFolderListing ListLogFolder(const std::string& folder) {
    LogFolderListing listing;
    EnumerateDetailsFiles(folder, listing.Paths);
    std::sort(listing.Paths.begin(), listing.Paths.end(), CompareLogFilePaths);
    for (const std::string& path : listing.Paths) {
        uint32_t number = 0;
        std::string prefix;
        if (!SplitDetailsFilePath(number, path, prefix)) continue;
        DetailsMap map;
        const DetailsFileRead read = LoadDetailsFile(prefix, number, map);
        if (read != DetailsFileRead::Read && read != DetailsFileRead::ReadFailed) continue;
        TransactionDetails details;
        ReadDetailsFile(map, 0, false, details);
        const int64_t start = details.Timings.sendStart;
        if (details.IsClient == 0 || start <= 0) continue;
        if (listing.EarliestOutboundStart && *listing.EarliestOutboundStart <= start) continue;
        if (!TransactionFileHasBytes(prefix, number, kRequestHeaderFileSuffix)) continue;
        listing.EarliestOutboundStart = start;
    }
    return listing;
}

LogFolderImporter::LogFolderImporter(HttpReaderEvents& sink, ModalPresenter& presenter, void* parent)
    : sink_(sink), presenter_(presenter), parent_(parent) {}

bool LogFolderImporter::ImportLogFolder(const std::string& folder) { return ImportLogFolder(ListLogFolder(folder)); }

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
    for (uint64_t done = 0; done < total && !cancelled;) {
        uint32_t number = 0;
        std::string prefix;
        if (SplitDetailsFilePath(number, listing.Paths[done], prefix) && ImportTransaction(prefix, number)) ++imported;
        ++done;
        cancelled = progress && !progress(done, total);
    }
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

TransactionFile LogFolderImporter::ReadCounted(const std::string& folderPrefix, uint32_t number, std::string_view suffix,
                                               bool& lost) {
    const bool body = suffix == kRequestContentFileSuffix || suffix == kResponseContentFileSuffix;
    TransactionFile file = ReadTransactionFileChecked(folderPrefix, number, suffix,
                                                      body ? LogImportBodyLimitBytes() : kTransactionFileSizeLimit);
    switch (file.Status) {
    case TransactionFileStatus::Read:
    case TransactionFileStatus::Missing:
        return file;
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
    return file;
}

bool LogFolderImporter::ImportTransaction(const std::string& folderPrefix, uint32_t number) {
    bool delivered = false;
    bool lost = false;
    try {
        DetailsMap map;
        const DetailsFileRead read = LoadDetailsFile(folderPrefix, number, map);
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
        const TransactionFile requestHead = ReadCounted(folderPrefix, number, kRequestHeaderFileSuffix, lost);
        const TransactionFile requestBody = ReadCounted(folderPrefix, number, kRequestContentFileSuffix, lost);
        const TransactionFile responseHead = ReadCounted(folderPrefix, number, kResponseHeaderFileSuffix, lost);
        const TransactionFile responseBody = ReadCounted(folderPrefix, number, kResponseContentFileSuffix, lost);
        const TransactionFile requestMetadata = ReadCounted(folderPrefix, number, kRequestMetadataFileSuffix, lost);
        const TransactionFile responseMetadata = ReadCounted(folderPrefix, number, kResponseMetadataFileSuffix, lost);
        const TransactionFile trailers = ReadCounted(folderPrefix, number, kResponseTrailersFileSuffix, lost);
        if (lost) ++failures_;

        TransactionDetails details;
        ReadDetailsFile(map, requestBody.Size, !responseHead.Content.empty(), details);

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
        if (!lost) ++failures_;
        ++losses_.Unreadable;
        LogImportFailure(folderPrefix, number, "out of memory");
        return false;
    }
    return delivered;
}

void LogFolderImporter::DeliverCounted(const std::string& folderPrefix, uint32_t number, std::string_view body,
                                       bool isRequest, bool& lost) {
    if (DeliverContent(number, body, isRequest)) return;
    ++losses_.CutBodies;
    LogFileLoss(folderPrefix, number, isRequest ? kRequestContentFileSuffix : kResponseContentFileSuffix,
                "cut: the body did not fit in memory");
    if (!lost) ++failures_;
    lost = true;
}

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

void LogFolderImporter::ShowMessage(std::string_view text) {
    ModalRequest request;
    request.kind = ModalKind::ProgramBox;
    request.text = std::string(text);
    request.iconKind = MB_ICONINFORMATION;
    request.parent = parent_;
    RunModal(request, presenter_);
}

LogFolderListing& LogFolderImport::Listing(const std::string& folder) {
    if (!listing_ || listedFolder_ != folder) {
        listing_ = ListLogFolder(folder);
        listedFolder_ = folder;
    }
    return *listing_;
}

int64_t LogFolderImport::SmallestOutboundSendStart(const std::string& folder) {
    return Listing(folder).EarliestOutboundStart.value_or(0);
}

size_t LogFolderImport::TransactionCount(const std::string& folder) { return Listing(folder).Paths.size(); }

void LogFolderImport::Import(const std::string& folder, const ReadProgress& progress) {
    const LogFolderListing listing = std::move(Listing(folder));
    listing_.reset();
    importer_.ImportLogFolder(listing, progress);
}

}  // namespace velmora::ui
