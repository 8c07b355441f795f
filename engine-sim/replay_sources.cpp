// The replays: session files and engine log folders read through the core.
#include "replay_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "formats/log_folder.h"
#include "formats/session_file.h"

namespace velmora::sim {
using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

void SortBySendStart(std::vector<SourceTransaction>& transactions) {
    std::stable_sort(transactions.begin(), transactions.end(), [](const SourceTransaction& a, const SourceTransaction& b) {
        return a.Item->Timings.sendStart < b.Item->Timings.sendStart;
    });
}

// The body as blocks of at most kBodyChunkBytes, numbered from 1, at `time`.
void AppendBody(MessagePart& part, const std::string& body, int64_t time) {
    for (size_t at = 0, n = 1; at < body.size(); at += kBodyChunkBytes, ++n) {
        const size_t length = std::min<size_t>(kBodyChunkBytes, body.size() - at);
        part.AppendChunk(static_cast<int32_t>(n), body.data() + at, static_cast<uint32_t>(length), time);
    }
}

// One transaction of a log folder; nothing when it cannot be read or has no request head.
std::optional<SourceTransaction> ReadLogTransaction(const std::string& prefix, uint32_t number) {
    DetailsMap map;
    if (LoadDetailsFile(prefix, number, map) != DetailsFileRead::Read) return std::nullopt;
    SourceTransaction t;
    SessionItem& item = *t.Item;
    item.Request.Header = ReadTransactionFile(prefix, number, kRequestHeaderFileSuffix);
    if (item.Request.Header.empty()) return std::nullopt;
    const std::string requestBody = ReadTransactionFile(prefix, number, kRequestContentFileSuffix);
    item.Response.Header = ReadTransactionFile(prefix, number, kResponseHeaderFileSuffix);
    const std::string responseBody = ReadTransactionFile(prefix, number, kResponseContentFileSuffix);
    GrpcCallFields grpc;
    grpc.RequestMetadataRaw = ReadTransactionFile(prefix, number, kRequestMetadataFileSuffix);
    grpc.ResponseMetadataRaw = ReadTransactionFile(prefix, number, kResponseMetadataFileSuffix);
    grpc.TrailersRaw = ReadTransactionFile(prefix, number, kResponseTrailersFileSuffix);

    TransactionDetails details;
    ReadDetailsFile(map, requestBody.size(), !item.Response.Header.empty(), details);
    t.ProcessName = details.App;
    item.Url = details.Url;
    item.StatusCode = details.Status;
    item.User = details.User;
    item.App = details.App;
    item.IpAddr = details.IpAddr;
    item.Is64bit = details.Is64Bit;
    item.IsClient = details.IsClient;
    item.ConnectionId = details.ConnectionId;
    item.StreamId = details.StreamId;
    item.ProtocolVersion = details.ProtocolVersion;
    item.NegotiatedAlpn = details.NegotiatedAlpn;
    item.IsGrpc = details.IsGrpc;
    grpc.GrpcService = details.GrpcService;
    grpc.GrpcMethod = details.GrpcMethod;
    grpc.GrpcStatus = details.GrpcStatus;
    grpc.GrpcMessage = details.GrpcMessage;
    grpc.GrpcEncoding = details.GrpcEncoding;
    grpc.GrpcAcceptEncoding = details.GrpcAcceptEncoding;
    item.Request.ContentSizeRaw = static_cast<uint32_t>(details.RequestRawSize);
    item.Request.ContentSizeUnzip = static_cast<uint32_t>(details.RequestUnzipSize);
    item.Response.ContentSizeRaw = static_cast<uint32_t>(details.ResponseRawSize);
    item.Response.ContentSizeUnzip = static_cast<uint32_t>(details.ResponseUnzipSize);
    grpc.RequestGrpcMessageCount = details.RequestMessageCount;
    grpc.ResponseGrpcMessageCount = details.ResponseMessageCount;
    item.SetGrpc(std::move(grpc));
    item.Timings = details.Timings;
    AppendBody(item.Request, requestBody, item.Timings.sendEnd);
    AppendBody(item.Response, responseBody, item.Timings.recvEnd);
    return t;
}

}  // namespace

std::optional<std::vector<SourceTransaction>> LoadSessionReplay(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "no session file " + path;
        return std::nullopt;
    }
    std::vector<SessionItem*> items;
    std::string why;
    if (!LoadSessionFile(items, path, &why)) {
        error = "the session file " + path + " does not load: " + why;
        return std::nullopt;
    }
    std::vector<SourceTransaction> transactions;
    transactions.reserve(items.size());
    for (SessionItem*& item : items) {
        SourceTransaction t;
        t.Item.reset(item);
        item = nullptr;
        t.ProcessName = t.Item->App;
        transactions.push_back(std::move(t));
    }
    SortBySendStart(transactions);
    return transactions;
}

std::optional<std::vector<SourceTransaction>> LoadLogFolderReplay(const std::string& folder, std::string& error,
                                                                   size_t* skipped) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "no log folder " + folder;
        return std::nullopt;
    }
    std::vector<std::string> paths;
    EnumerateDetailsFiles(folder, paths);
    if (paths.empty()) {
        error = "no details files in the log folder " + folder;
        return std::nullopt;
    }
    std::sort(paths.begin(), paths.end(), CompareLogFilePaths);
    std::vector<SourceTransaction> transactions;
    size_t left = 0;
    for (const std::string& path : paths) {
        uint32_t number = 0;
        std::string prefix;
        std::optional<SourceTransaction> t;
        if (SplitDetailsFilePath(number, path, prefix)) {
            try {
                t = ReadLogTransaction(prefix, number);
            } catch (const std::bad_alloc&) {
                t.reset();
            }
        }
        if (t) transactions.push_back(std::move(*t));
        else ++left;
    }
    if (skipped) *skipped = left;
    if (transactions.empty()) {
        error = "no transaction of the log folder " + folder + " can be read";
        return std::nullopt;
    }
    SortBySendStart(transactions);
    return transactions;
}

std::optional<SourceTransaction> ReplaySource::Next() {
    if (next_ >= transactions_.size()) return std::nullopt;
    return std::move(transactions_[next_++]);
}

}  // namespace velmora::sim
