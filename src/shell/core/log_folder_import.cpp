#include "shell/core/log_folder_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "formats/log_folder.h"
#include "platform/diag_log.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::link;

namespace {

// Whether the file opens and holds at least one byte, read without loading it.
bool FileHasBytes(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool hasByte = std::fgetc(file) != EOF;
    std::fclose(file);
    return hasByte;
}

void LogImportFailure(std::string_view folderPrefix, uint32_t number, const char* error) {
    const std::string path = TransactionFilePath(folderPrefix, number, kDetailsFileSuffix);
    platform::LogDiagnostic("Log-folder import: %s: %s", path.c_str(), error);
}

}  // namespace

LogFolderListing ListLogFolder(const std::string& folder) {
    LogFolderListing listing;
    EnumerateDetailsFiles(folder, listing.Paths);
    std::sort(listing.Paths.begin(), listing.Paths.end(), CompareLogFilePaths);
    for (const std::string& path : listing.Paths) {
        uint32_t number = 0;
        std::string prefix;
        if (!SplitDetailsFilePath(number, path, prefix)) continue;
        DetailsMap map;
        if (LoadDetailsFile(prefix, number, map) == DetailsFileRead::NotOpened) continue;
        TransactionDetails details;
        ReadDetailsFile(map, 0, false, details);
        const int64_t start = details.Timings.sendStart;
        if (details.IsClient == 0 || start <= 0) continue;
        if (listing.EarliestOutboundStart && *listing.EarliestOutboundStart <= start) continue;
        if (!FileHasBytes(TransactionFilePath(prefix, number, kRequestHeaderFileSuffix))) continue;
        listing.EarliestOutboundStart = start;
    }
    return listing;
}

LogFolderImporter::LogFolderImporter(HttpReaderEvents& sink, ModalPresenter& presenter, void* parent)
    : sink_(sink), presenter_(presenter), parent_(parent) {}

bool LogFolderImporter::ImportLogFolder(const std::string& folder) { return ImportLogFolder(ListLogFolder(folder)); }

bool LogFolderImporter::ImportLogFolder(const LogFolderListing& listing) {
    failures_ = 0;
    if (listing.Paths.empty()) {
        ShowMessage(kLogImportNothingFound);
        return false;
    }
    size_t imported = 0;
    for (const std::string& path : listing.Paths) {
        uint32_t number = 0;
        std::string prefix;
        if (SplitDetailsFilePath(number, path, prefix) && ImportTransaction(prefix, number)) ++imported;
    }
    if (failures_ > 0) {
        ShowMessage(kLogImportIncomplete);
        return false;
    }
    if (imported == 0) {
        ShowMessage(kLogImportNothingImported);
        return false;
    }
    return true;
}

bool LogFolderImporter::ImportTransaction(const std::string& folderPrefix, uint32_t number) {
    bool delivered = false;
    try {
        DetailsMap map;
        const DetailsFileRead read = LoadDetailsFile(folderPrefix, number, map);
        if (read == DetailsFileRead::NotOpened) return false;
        if (read == DetailsFileRead::ReadFailed) {
            ++failures_;
            LogImportFailure(folderPrefix, number, "the details file could not be read");
            return false;
        }
        const std::string requestHead = ReadTransactionFile(folderPrefix, number, kRequestHeaderFileSuffix);
        const std::string requestBody = ReadTransactionFile(folderPrefix, number, kRequestContentFileSuffix);
        const std::string responseHead = ReadTransactionFile(folderPrefix, number, kResponseHeaderFileSuffix);
        const std::string responseBody = ReadTransactionFile(folderPrefix, number, kResponseContentFileSuffix);
        const std::string requestMetadata = ReadTransactionFile(folderPrefix, number, kRequestMetadataFileSuffix);
        const std::string responseMetadata = ReadTransactionFile(folderPrefix, number, kResponseMetadataFileSuffix);
        const std::string trailers = ReadTransactionFile(folderPrefix, number, kResponseTrailersFileSuffix);

        TransactionDetails details;
        ReadDetailsFile(map, requestBody.size(), !responseHead.empty(), details);

        if (!requestHead.empty()) {
            RequestHeadersRecord r;
            r.Head.TransactionId = number;
            r.Head.Timing = details.Timings;
            r.User = details.User;
            r.ProcessName = details.App;
            r.Is64bit = static_cast<uint32_t>(details.Is64Bit);
            r.IsClient = static_cast<uint32_t>(details.IsClient);
            r.IpAddr = details.IpAddr;
            r.Url = details.Url;
            r.RequestHead = requestHead;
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
            r.MetadataRaw = requestMetadata;
            r.GrpcMessageCount = static_cast<uint32_t>(details.RequestMessageCount);
            sink_.OnRequestHeaders(r);
            DeliverContent(number, requestBody, true);
            delivered = true;
        }
        if (!responseHead.empty()) {
            ResponseHeadersRecord r;
            r.Head.TransactionId = number;
            r.Head.Timing = details.Timings;
            r.StatusCode = details.Status;
            r.ResponseHead = responseHead;
            r.ContentSizeRaw = static_cast<uint32_t>(details.ResponseRawSize);
            r.ContentSizeUnzip = static_cast<uint32_t>(details.ResponseUnzipSize);
            r.StreamId = details.StreamId;
            r.GrpcStatus = details.GrpcStatus;
            r.GrpcMessage = details.GrpcMessage;
            r.MetadataRaw = responseMetadata;
            r.TrailersRaw = trailers;
            r.GrpcMessageCount = static_cast<uint32_t>(details.ResponseMessageCount);
            sink_.OnResponseHeaders(r);
            DeliverContent(number, responseBody, false);
            delivered = true;
        }
    } catch (const std::bad_alloc&) {
        ++failures_;
        LogImportFailure(folderPrefix, number, "out of memory");
        return false;
    }
    return delivered;
}

void LogFolderImporter::DeliverContent(uint32_t id, std::string_view body, bool isRequest) {
    if (body.empty()) return;
    BodyChunkRecord chunk;
    chunk.Head.TransactionId = id;
    if (!chunk.Data.Allocate(static_cast<uint32_t>(std::min<size_t>(body.size(), kLogImportSliceBytes))))
        throw std::bad_alloc();
    for (size_t at = 0; at < body.size(); at += kLogImportSliceBytes) {
        const uint32_t length = static_cast<uint32_t>(std::min<size_t>(kLogImportSliceBytes, body.size() - at));
        std::memcpy(chunk.Data.Data.get(), body.data() + at, length);
        chunk.Data.Length = length;
        chunk.Length = length;
        if (isRequest) sink_.OnRequestContent(chunk);
        else sink_.OnResponseContent(chunk);
    }
}

void LogFolderImporter::ShowMessage(std::string_view text) {
    ModalRequest request;
    request.kind = ModalKind::ProgramBox;
    request.text = std::string(text);
    request.iconKind = MB_ICONINFORMATION;
    request.parent = parent_;
    RunModal(request, presenter_);
}

int64_t LogFolderImport::SmallestOutboundSendStart(const std::string& folder) {
    listing_ = ListLogFolder(folder);
    listedFolder_ = folder;
    return listing_->EarliestOutboundStart.value_or(0);
}

void LogFolderImport::Import(const std::string& folder) {
    if (!listing_ || listedFolder_ != folder) {
        listing_ = ListLogFolder(folder);
        listedFolder_ = folder;
    }
    const LogFolderListing listing = std::move(*listing_);
    listing_.reset();
    importer_.ImportLogFolder(listing);
}

}  // namespace velmora::ui
