#pragma once
// The synthetic traffic of the engine stand-in: HTTP/1.1 and HTTP/2 requests
// in both directions, WebSocket conversations, gRPC calls, Server-Sent-Events
// streams and failed connections, with bodies of a chosen size mix. Given the
// same settings it makes the same transactions, byte for byte, so tests run a
// generator of their own and compare what arrived with what it computes.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "source_transaction.h"

namespace velmora::sim {

// How large bodies, frames, gRPC messages and events are.
enum class SizeMix {
    Small,  // bodies up to a few KiB, nothing spans a packet
    Mixed,  // mostly small; about one in seven medium (to 256 KiB), a few large (to 4 MiB)
    Large,  // bodies from 64 KiB to 4 MiB, frames and messages to 256 KiB
};

// The kinds of transaction the generator makes; the weights of the mix.
struct ProtocolMix {
    uint32_t Http1 = 40;      // HTTP/1.1 (and plain HTTP) on keep-alive connections
    uint32_t Http2 = 30;      // HTTP/2 streams sharing connections
    uint32_t WebSocket = 8;   // an upgrade and a conversation of frames
    uint32_t Grpc = 10;       // unary and streaming calls over HTTP/2
    uint32_t Sse = 8;         // an event stream, its summary and final state
    uint32_t Failed = 4;      // a connection that could not be made

    uint32_t Total() const { return Http1 + Http2 + WebSocket + Grpc + Sse + Failed; }
};

struct GeneratorSettings {
    uint64_t Seed = 1;
    uint64_t Count = 0;           // transactions to make; 0: no end
    double Rate = 20;             // transactions a second; 0: as fast as the channel takes them
    SizeMix Sizes = SizeMix::Mixed;
    ProtocolMix Protocols;
    uint32_t InboundPercent = 10;  // share of HTTP/1.1 and HTTP/2 requests served by a local process
    uint32_t NotifyPercent = 5;    // share of transactions that raise a notification of type 2, 3 or 4
};

class TrafficGenerator {
public:
    explicit TrafficGenerator(const GeneratorSettings& settings);
    ~TrafficGenerator();
    TrafficGenerator(const TrafficGenerator&) = delete;
    TrafficGenerator& operator=(const TrafficGenerator&) = delete;

    // The next transaction; nothing once Count were made.
    std::optional<SourceTransaction> Next();
    uint64_t Made() const { return made_; }

    struct Connection;
    class Deflater;
    class Gzipper;

private:
    enum class Kind { Http1, Http2, WebSocket, Grpc, Sse, Failed };

    Kind PickKind();
    uint32_t Uniform(uint32_t low, uint32_t high);  // inclusive
    bool Chance(uint32_t percent);
    uint32_t BodySize(bool request);
    uint32_t PieceSize();  // a frame, gRPC message or event

    void MakeHttp(SourceTransaction& t, bool http2);
    void MakeWebSocket(SourceTransaction& t);
    void MakeGrpc(SourceTransaction& t);
    void MakeSse(SourceTransaction& t);
    void MakeFailed(SourceTransaction& t);
    // A new or reused connection to `host` (the local server's address for
    // inbound requests): fills the process, connection and protocol facts of
    // the record, its connecting times (none on a reused connection) and its
    // sending start. `reuse` allows an open connection.
    void Connect(SourceTransaction& t, const std::string& host, const std::string& address, bool http2,
                 bool inbound, bool reuse);
    void AddNotifications(SourceTransaction& t);
    // The body as blocks of at most kBodyChunkBytes, numbered from 1, their
    // times spread from `from` to `to`.
    void SplitBody(session::MessagePart& part, std::string_view body, int64_t from, int64_t to);
    // The size of `body` gzipped, told from its first part for a long body.
    uint32_t GzippedSize(std::string_view body);
    // Contents of exactly `size` bytes.
    std::string JsonText(uint32_t size);
    std::string PlainText(uint32_t size);
    std::string BinaryBytes(uint32_t size);

    GeneratorSettings settings_;
    std::mt19937_64 random_;
    uint64_t made_ = 0;
    int64_t clock_ = 1000000;  // the generator's own milliseconds
    uint32_t nextConnectionId_ = 1;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::unique_ptr<Gzipper> gzip_;
    // The permessage-deflate compressors of a WebSocket conversation, one a direction.
    std::unique_ptr<Deflater> clientDeflater_;
    std::unique_ptr<Deflater> serverDeflater_;
};

}  // namespace velmora::sim
