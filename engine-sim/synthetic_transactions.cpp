/*
 * Builds HttpTransaction records for tests and benchmarks by drawing transactions from a seeded
 * TrafficGenerator on the small size mix, copying each item's stored fields into a record, then
 * overwriting its id, client or server number, host, application and a few flags from a second
 * seeded stream. With KeepPayloads every record comes fresh from the generator and takes over its
 * body blocks, gRPC messages and events. Without it only the first kGeneratedRecords items are
 * drawn and kept, and later records copy them with their times shifted. Display fields are then
 * derived from the rewritten URL and heads.
 */
#include "synthetic_transactions.h"

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "session/engine_record_fields.h"
#include "session/head_text.h"
#include "session/session_item.h"
#include "traffic_generator.h"

namespace velmora::sim {
using namespace velmora::session;

namespace {

// Each record's URL gets host n drawn below this: n becomes "h<n>.site<n % 97>.test", so the 2000
// host names share 97 site names.
constexpr uint32_t kHostCount = 2000;
// Each record's application is drawn below this count, and ApplicationName turns the index into a
// name.
constexpr uint32_t kApplicationCount = 40;

// Response types of plain requests, one for each content category that a
// head decides (the stream categories come from the generator's streams).
constexpr std::array<std::string_view, 10> kResponseTypes{
    "application/json; charset=utf-8", "text/xml", "application/x-www-form-urlencoded", "text/html",
    "application/javascript", "text/css", "text/plain", "image/png", "application/octet-stream", ""};

std::string ApplicationName(uint32_t index) {
    std::string name = "app" + std::to_string(index) + ".exe";
    switch (index % 3) {
    case 0: return name + " x64";
    case 1: return name + " x86";
    default: return name;  // no architecture suffix
    }
}

// The URL with its host replaced by `host`; unchanged when it has no "://".
std::string WithHost(const std::string& url, const std::string& host) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of(":/?#", start);
    return url.substr(0, start) + host + (end == std::string::npos ? std::string() : url.substr(end));
}

// Records beyond this many are copies of the generator's with their own
// id, host, application and flags: the generator makes real bodies, which
// costs too much for the benchmarks' millions.
constexpr size_t kGeneratedRecords = 4096;

// Copies the head and the three size fields only; the blocks and ContentBytes are left to
// MovePayloads, so records made without payloads still tell their sizes.
void CopyPartHead(const MessagePart& from, MessagePart& to) {
    to.Header = from.Header;
    to.ContentSizeRaw = from.ContentSizeRaw;
    to.ContentSizeUnzip = from.ContentSizeUnzip;
    to.WebSocketBytesOnWire = from.WebSocketBytesOnWire;
}

// The stored fields of `item` into `record`, without the payloads (body
// blocks, gRPC messages, events).
void CopyItem(const SessionItem& item, HttpTransaction& record) {
    record.ConnectionId = item.ConnectionId;
    record.StreamId = item.StreamId;
    record.ProtocolVersion = item.ProtocolVersion;
    record.ProcessId = item.ProcessId;
    record.User = item.User;
    record.App = item.App;
    record.Is64bit = item.Is64bit;
    record.IsClient = item.IsClient;
    record.IpAddr = item.IpAddr;
    record.Url = item.Url;
    record.StatusCode = item.StatusCode;
    record.Comment = item.Comment;
    record.NegotiatedAlpn = item.NegotiatedAlpn;
    record.IsGrpc = item.IsGrpc;
    if (item.IsGrpcMade()) {  // the messages come with the payloads
        const GrpcCallFields& from = item.Grpc();
        GrpcCallFields& to = record.EditGrpc();
        to.GrpcService = from.GrpcService;
        to.GrpcMethod = from.GrpcMethod;
        to.GrpcStatus = from.GrpcStatus;
        to.GrpcMessage = from.GrpcMessage;
        to.GrpcEncoding = from.GrpcEncoding;
        to.GrpcAcceptEncoding = from.GrpcAcceptEncoding;
        to.RequestMetadataRaw = from.RequestMetadataRaw;
        to.ResponseMetadataRaw = from.ResponseMetadataRaw;
        to.TrailersRaw = from.TrailersRaw;
        to.RequestGrpcMessageCount = from.RequestGrpcMessageCount;
        to.ResponseGrpcMessageCount = from.ResponseGrpcMessageCount;
    }
    record.IsSse = item.IsSse;
    TakeSseSummaryFields(record, item);
    record.Timings = item.Timings;
    record.IsError = item.IsError;
    record.IsModified = item.IsModified;
    record.IsWebsocket = item.IsWebsocket;
    record.IsBookmarked = item.IsBookmarked;
    CopyPartHead(item.Request, record.Request);
    CopyPartHead(item.Response, record.Response);
}

// Moves rather than copies, leaving the item without its blocks, gRPC message lists and events. It
// is called only with KeepPayloads, where the item is dropped afterwards; the record's gRPC and
// SSE fields are made only when the item had made them.
void MovePayloads(SessionItem& item, HttpTransaction& record) {
    record.Request.Blocks = std::move(item.Request.Blocks);
    record.Request.ContentBytes = item.Request.ContentBytes;
    record.Response.Blocks = std::move(item.Response.Blocks);
    record.Response.ContentBytes = item.Response.ContentBytes;
    if (item.IsGrpcMade()) {
        record.EditGrpc().RequestGrpcMessages = std::move(item.EditGrpc().RequestGrpcMessages);
        record.EditGrpc().ResponseGrpcMessages = std::move(item.EditGrpc().ResponseGrpcMessages);
    }
    if (item.IsSseMade()) record.EditSse().SseEvents = std::move(item.EditSse().SseEvents);
}

}  // namespace

std::vector<std::unique_ptr<HttpTransaction>> MakeSyntheticTransactions(size_t count,
                                                                        const SyntheticOptions& options) {
    // Count stops the generator after `count` transactions, and SizeMix::Small keeps every body
    // and piece below the stock's cut size, so the generator's constructor builds no stock.
    GeneratorSettings settings;
    settings.Seed = options.Seed;
    settings.Count = count;
    settings.Rate = 0;
    settings.Sizes = SizeMix::Small;
    TrafficGenerator generator(settings);
    // A stream of its own, so the host, application and flag draws here leave the generator's
    // traffic for the same seed unchanged.
    std::mt19937_64 random(options.Seed ^ 0x5eedu);
    // pick(n) draws from 0 to n-1.
    const auto pick = [&random](uint32_t below) { return static_cast<uint32_t>(random() % below); };

    std::vector<std::unique_ptr<HttpTransaction>> records;
    records.reserve(count);
    uint32_t clientNumber = 0;
    uint32_t serverNumber = 0;
    // The items later rounds copy from; filled only without KeepPayloads, where it holds at most
    // kGeneratedRecords items.
    std::vector<std::unique_ptr<SessionItem>> generated;
    while (records.size() < count) {
        auto record = std::make_unique<HttpTransaction>();
        const size_t index = records.size();
        if (options.KeepPayloads || index < kGeneratedRecords) {
            std::optional<SourceTransaction> source = generator.Next();
            // When the generator has no more, the loop ends and fewer than `count` records come
            // back.
            if (!source) break;
            CopyItem(*source->Item, *record);
            if (options.KeepPayloads) MovePayloads(*source->Item, *record);
            if (!options.KeepPayloads) generated.push_back(std::move(source->Item));
        } else {
            // A later round of the same traffic.
            CopyItem(*generated[index % generated.size()], *record);
            // Record i copies item i % size and its times move by 60000 per whole round: with 4096
            // items, record 5000 copies item 904 and its times move by 60000.
            const int64_t shift = static_cast<int64_t>(index / generated.size()) * 60000;
            for (int64_t* time : {&record->Timings.conStart, &record->Timings.conEnd, &record->Timings.sendStart,
                                  &record->Timings.sendEnd, &record->Timings.recvStart, &record->Timings.recvEnd}) {
                // Unset times stay 0, so a reused connection's missing connect times are not made
                // up.
                if (*time != 0) *time += shift;
            }
        }
        // Ids follow the record's position: FirstId, FirstId + 1, and so on, whatever the source
        // item held.
        record->Id = options.FirstId + static_cast<uint32_t>(records.size());
        // Client and server numbers count separately, each from 1, by the record's IsClient.
        if (record->IsClient != 0) {
            record->ClientId = ++clientNumber;
        } else {
            record->ServerId = ++serverNumber;
        }
        const uint32_t host = pick(kHostCount);
        // Failed connections, whose URL has no "://", keep their URL: WithHost leaves it
        // unchanged.
        record->Url = WithHost(record->Url, "h" + std::to_string(host) + ".site" + std::to_string(host % 97) + ".test");
        record->App = ApplicationName(pick(kApplicationCount));
        // Filled as the store fills them: the URL's parts, the method and the content types.
        record->SetUrlDisplayStrings(record->Url);
        record->Method = SplitRequestLine(record->Request.Header);
        record->RequestContentType = GetHeaderValue(record->Request.Header, "content-type:");
        record->ResponseContentType = GetHeaderValue(record->Response.Header, "content-type:");
        const bool connected = record->Url.find("://") != std::string::npos;  // failed connections have no URL
        // Plain HTTP responses get a type drawn from kResponseTypes over the head's own, so every
        // category including the empty type shows up; WebSocket, SSE and gRPC records keep the
        // type of their head.
        if (connected && record->IsWebsocket == 0 && record->IsSse == 0 && record->IsGrpc == 0) {
            record->ResponseContentType = std::string(kResponseTypes[pick(kResponseTypes.size())]);
        }
        // The three flag draws are independent: about one record in 50 is bookmarked with a
        // comment naming its id, one in 40 marked modified and one in 60 marked as an error.
        if (pick(50) == 0) {
            record->IsBookmarked = 1;
            record->Comment = "note " + std::to_string(record->Id);
        }
        if (pick(40) == 0) record->IsModified = 1;
        if (pick(60) == 0) record->IsError = 1;
        records.push_back(std::move(record));
    }
    return records;
}

// The pointers are borrowed from `records` and stay valid only while `records` owns them.
std::vector<HttpTransaction*> TransactionPointers(const std::vector<std::unique_ptr<HttpTransaction>>& records) {
    std::vector<HttpTransaction*> pointers;
    pointers.reserve(records.size());
    for (const auto& record : records) pointers.push_back(record.get());
    return pointers;
}

}  // namespace velmora::sim
