// The stand-in's traffic generator: the same settings make the same bytes,
// every transaction keeps the engine's duties, and a run covers every kind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "rules/default_rules.h"
#include "traffic_generator.h"
#include "views/core/content_tree.h"

using namespace velmora::rules;
using velmora::platform::ContainsNoCase;
using namespace velmora::sim;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Runs a fresh generator on a copy of the settings with Count set, draining Next() until it yields
// nothing. The caller's settings stay unchanged, so one settings value can feed several runs.
std::vector<SourceTransaction> Generate(GeneratorSettings settings, uint64_t count) {
    settings.Count = count;
    TrafficGenerator generator(settings);
    std::vector<SourceTransaction> out;
    while (std::optional<SourceTransaction> t = generator.Next()) out.push_back(std::move(*t));
    return out;
}

// Joins the payloads of the part's non-WebSocket blocks in block order. A part made only of
// WebSocket frames gives an empty string.
std::string Body(const MessagePart& part) {
    std::string bytes;
    for (const ContentBlock& block : part.Blocks) {
        if (!block.IsWebSocket) bytes.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    }
    return bytes;
}

// The head up to its first CRLF. With no CRLF, find returns npos and substr keeps the whole
// string.
std::string FirstLine(const std::string& head) { return head.substr(0, head.find("\r\n")); }

// The size of `bytes` in gzip form at zlib's fastest level.
size_t GzipSize(const std::string& bytes) {
    z_stream stream{};
    // Window bits 15 + 16 make zlib write a gzip header and trailer rather than a zlib wrapper. A
    // result of 0 stands for failure here, both at init and when deflate does not finish.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    // deflateBound is an upper bound for a one-shot compression, so the single deflate call with
    // Z_FINISH has room to reach Z_STREAM_END.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // total_out counts every byte written, including the gzip header and trailer.
    const size_t size = stream.total_out;
    deflateEnd(&stream);
    return done ? size : 0;
}

// Decodes one direction's compressed messages in order, as a receiver keeping
// the window from message to message does.
class Inflater {
public:
    // Negative window bits select raw deflate with no header. The one stream_ lives across Message
    // calls, so back-references into earlier messages of the same direction still resolve.
    Inflater() { inflateInit2(&stream_, -15); }
    ~Inflater() { inflateEnd(&stream_); }
    bool Message(std::string compressed, std::string& out) {
        // Each compressed message arrives without the four bytes that close a sync flush.
        // Appending them again lets inflate finish the message on a byte boundary.
        compressed.append("\x00\x00\xff\xff", 4);
        stream_.next_in = reinterpret_cast<Bytef*>(compressed.data());
        stream_.avail_in = static_cast<uInt>(compressed.size());
        out.clear();
        // Output is drained through a 64 KiB buffer. Z_BUF_ERROR only means no progress was
        // possible, so it is accepted; any other non-OK result is a decode failure.
        char buffer[65536];
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(buffer);
            stream_.avail_out = sizeof buffer;
            const int result = inflate(&stream_, Z_SYNC_FLUSH);
            if (result != Z_OK && result != Z_BUF_ERROR) return false;
            out.append(buffer, sizeof buffer - stream_.avail_out);
        } while (stream_.avail_out == 0 || stream_.avail_in != 0);
        return true;
    }

private:
    z_stream stream_{};
};

// The same seed must give identical heads, bodies and end times at every index. Seed 78 must
// change at least one request head.
TEST(TrafficGenerator, SameSettingsMakeTheSameTransactions) {
    GeneratorSettings settings;
    settings.Seed = 77;
    const std::vector<SourceTransaction> a = Generate(settings, 60);
    const std::vector<SourceTransaction> b = Generate(settings, 60);
    settings.Seed = 78;
    const std::vector<SourceTransaction> c = Generate(settings, 60);
    ASSERT_EQ(a.size(), 60u);
    ASSERT_EQ(b.size(), 60u);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Item->Request.Header, b[i].Item->Request.Header);
        EXPECT_EQ(Body(a[i].Item->Response), Body(b[i].Item->Response));
        EXPECT_EQ(a[i].Item->Timings.recvEnd, b[i].Item->Timings.recvEnd);
        // One differing index is enough, so a few identical heads across the two seeds are
        // allowed.
        differs |= a[i].Item->Request.Header != c[i].Item->Request.Header;
    }
    EXPECT_TRUE(differs);
}

// The duties the engine keeps for the program, checked on every transaction
// of long runs of each size mix.
TEST(TrafficGenerator, EveryTransactionKeepsTheEngineDuties) {
    // Large runs use 60 transactions and the other mixes 400.
    for (const SizeMix sizes : {SizeMix::Small, SizeMix::Mixed, SizeMix::Large}) {
        SCOPED_TRACE(static_cast<int>(sizes));
        // The set gathers, for each non-SSE response, whether it was gzip-encoded. Every mix must
        // show both values by the end.
        std::set<bool> encodings;  // compressed and plain bodies both came
        GeneratorSettings settings;
        settings.Seed = 5;
        settings.Sizes = sizes;
        settings.InboundPercent = 30;
        const uint64_t count = sizes == SizeMix::Large ? 60 : 400;
        for (const SourceTransaction& t : Generate(settings, count)) {
            const SessionItem& item = *t.Item;
            SCOPED_TRACE(item.Url);
            const std::string& request = item.Request.Header;
            ASSERT_GE(request.size(), 4u);
            EXPECT_EQ(request.substr(request.size() - 4), "\r\n\r\n");
            // Only the first line feed is checked: it must sit right after the first carriage
            // return. For "GET / HTTP/1.1\nHost", find("\r\n") is npos, npos + 1 wraps to 0, and
            // the check fails against 14.
            EXPECT_EQ(request.find('\n'), request.find("\r\n") + 1) << "a bare line feed";
            // Requests in origin form carry a Host line.
            if (request.find(" /") < request.find("\r\n")) {
                EXPECT_TRUE(request.find("\r\nHost: ") != std::string::npos ||
                            request.find("\r\nhost: ") != std::string::npos);
            }
            EXPECT_FALSE(t.ProcessName.empty());
            EXPECT_NE(item.ConnectionId, 0u);
            const TimingBlock& times = item.Timings;
            EXPECT_GT(times.sendStart, 0);
            EXPECT_LE(times.sendStart, times.sendEnd);
            // A conStart of 0 means no connect phase is recorded, so its order is not checked.
            if (times.conStart != 0) {
                EXPECT_LE(times.conEnd, times.sendStart);
            }
            if (!item.Response.Header.empty()) {
                const std::string& response = item.Response.Header;
                EXPECT_EQ(response.substr(response.size() - 4), "\r\n\r\n");
                // StatusCode holds the whole status line of the response head.
                EXPECT_EQ(item.StatusCode, FirstLine(response));
                if (!item.IsWebsocket) {  // frames raise the sending end past the answer
                    EXPECT_LE(times.sendEnd, times.recvStart);
                }
                EXPECT_LE(times.recvStart, times.recvEnd);
            }
            // The bodies are handed over decoded: their byte totals reach the
            // unzipped sizes; a compressed one tells its encoding and its
            // smaller wire size in the head and the raw size (the event
            // stream's sizes are its captured bytes).
            EXPECT_EQ(item.Request.ContentSizeRaw, Body(item.Request).size());
            EXPECT_EQ(item.Request.ContentSizeUnzip, Body(item.Request).size());
            if (item.IsSse) {
                // For an event stream, the raw size is the captured byte count. That count must
                // equal the sum of each event's wire bytes, the events must be numbered 1, 2, 3…,
                // and the total must match the list length.
                EXPECT_EQ(item.Response.ContentSizeRaw, static_cast<uint64_t>(item.Sse().SseCapturedBytes));
                uint64_t captured = 0;
                for (size_t n = 0; n < item.Sse().SseEvents.size(); ++n) {
                    EXPECT_EQ(item.Sse().SseEvents[n].Number, static_cast<int32_t>(n + 1));
                    captured += SseEventWireBytes(item.Sse().SseEvents[n]);
                }
                EXPECT_EQ(captured, static_cast<uint64_t>(item.Sse().SseCapturedBytes));
                EXPECT_EQ(item.Sse().SseTotalEvents, static_cast<int32_t>(item.Sse().SseEvents.size()));
            } else {
                const MessagePart& response = item.Response;
                EXPECT_EQ(response.ContentSizeUnzip, Body(response).size());
                // The match needs a CRLF on both sides and ignores case, so it must find a whole
                // header line.
                const bool encoded = ContainsNoCase(response.Header, "\r\ncontent-encoding: gzip\r\n");
                if (encoded) {
                    EXPECT_LT(response.ContentSizeRaw, response.ContentSizeUnzip);
                    EXPECT_GT(response.ContentSizeRaw, 0u);
                    // A long body's size is told from its start: within 10% of its gzip form.
                    const double gzipped = static_cast<double>(GzipSize(Body(response)));
                    // Our own gzip at the fastest level is the yardstick. If the body gzips to
                    // 2000 bytes, ContentSizeRaw must lie between 1800 and 2200.
                    EXPECT_NEAR(static_cast<double>(response.ContentSizeRaw), gzipped, gzipped * 0.1);
                } else {
                    EXPECT_EQ(response.ContentSizeRaw, response.ContentSizeUnzip);
                }
                // Content-Length must state the wire size, not the decoded one. gRPC, WebSocket
                // and head-less items are exempt.
                if (!item.IsGrpc && !item.IsWebsocket && !response.Header.empty()) {
                    EXPECT_TRUE(ContainsNoCase(response.Header, "\r\ncontent-length: " +
                                                                    std::to_string(response.ContentSizeRaw) + "\r\n"))
                        << response.Header;
                }
                encodings.insert(encoded);
            }
            // Within each part, every non-WebSocket block is at most kBodyChunkBytes long, and
            // PacketIds run 1, 2, 3… starting again for each part.
            for (const MessagePart* part : {&item.Request, &item.Response}) {
                int32_t packet = 0;
                for (const ContentBlock& block : part->Blocks) {
                    if (block.IsWebSocket) continue;
                    EXPECT_LE(block.Length, kBodyChunkBytes);
                    EXPECT_EQ(block.PacketId, ++packet);
                }
            }
            // gRPC records hold the message without its 5-byte prefix.
            if (item.IsGrpc) {
                // This walks the request body as a chain of prefixed messages. The first prefix
                // byte must equal the record's Compressed flag, and the record's Size, not the
                // prefix, decides the step. With messages of 3 and 10 bytes, at goes 0, 8, 23, and
                // the body must be exactly 23 bytes.
                const std::string body = Body(item.Request);
                size_t at = 0;
                for (const GrpcMessageRecord& message : item.Grpc().RequestGrpcMessages) {
                    ASSERT_LE(at + 5, body.size());
                    EXPECT_EQ(static_cast<uint32_t>(body[at]), message.Compressed);
                    EXPECT_EQ(body.substr(at + 5, message.Size), message.Payload);
                    at += 5 + message.Size;
                }
                EXPECT_EQ(at, body.size());
                EXPECT_EQ(item.Grpc().RequestGrpcMessageCount, static_cast<int32_t>(item.Grpc().RequestGrpcMessages.size()));
            }
        }
        EXPECT_EQ(encodings, (std::set<bool>{false, true}));
    }
}

// Every JSON body and event the generator makes, fresh (small) or cut from
// the stock it keeps for large ones, is a whole document of whole items,
// padded to its size with blanks only.
TEST(TrafficGenerator, JsonBodiesAndEventsAreWholeDocumentsOfWholeItems) {
    for (const SizeMix sizes : {SizeMix::Small, SizeMix::Large}) {
        SCOPED_TRACE(static_cast<int>(sizes));
        GeneratorSettings settings;
        settings.Seed = 11;
        settings.Sizes = sizes;
        int checked = 0;
        // The lambda parses a text as one JSON document with nothing after it. The root holds only
        // "items", and each entry has four members, the fourth named "score"; a text of 128 bytes
        // or more must hold at least one entry. checked counts the texts that pass.
        const auto check = [&checked](const std::string& text) {
            if (text.size() < 12) return;  // no room for the brackets: cut as they come
            SCOPED_TRACE(text.substr(0, 80));
            velmora::ui::TreeNode root;
            std::string_view rest;
            ASSERT_TRUE(velmora::ui::ReadPlainJsonTree(text, root, velmora::ui::JsonRealText::Tree, &rest));
            EXPECT_TRUE(rest.empty());
            ASSERT_EQ(root.Children.size(), 1u);
            const velmora::ui::TreeNode& items = *root.Children[0];
            EXPECT_EQ(items.Name, "items");
            EXPECT_TRUE(!items.Children.empty() || text.size() < 128) << "no item in a body with room for one";
            for (const auto& entry : items.Children) {
                ASSERT_EQ(entry->Children.size(), 4u);
                EXPECT_EQ(entry->Children[3]->Name, "score");
            }
            ++checked;
        };
        for (const SourceTransaction& t : Generate(settings, sizes == SizeMix::Large ? 8 : 200)) {
            const SessionItem& item = *t.Item;
            if (ContainsNoCase(item.Request.Header, "\r\ncontent-type: application/json\r\n"))
                check(Body(item.Request));
            const std::string& response = item.Response.Header;
            // Only statuses beginning with " 20" are checked, so error bodies are left out.
            if (ContainsNoCase(response, "\r\ncontent-type: application/json\r\n") && FirstLine(response).find(" 20") != std::string::npos)
                check(Body(item.Response));
            for (const SseEventRecord& event : item.Sse().SseEvents) check(event.Data);
        }
        // Enough texts must have been checked: more than 4 in the large run and more than 100 in
        // the small one.
        EXPECT_GT(checked, sizes == SizeMix::Large ? 4 : 100);
    }
}

TEST(TrafficGenerator, WebSocketMessagesDecodeAndCountTheirWireBytes) {
    GeneratorSettings settings;
    settings.Seed = 9;
    // With only the third entry set, every block of every part must be a WebSocket frame, which
    // the loop below asserts.
    settings.Protocols = {0, 0, 1, 0, 0, 0};
    int compressedFragmented = 0;
    for (const SourceTransaction& t : Generate(settings, 40)) {
        const SessionItem& item = *t.Item;
        const bool negotiated = item.Response.Header.find("permessage-deflate") != std::string::npos;
        for (const MessagePart* part : {&item.Request, &item.Response}) {
            const bool fromClient = part == &item.Request;
            // Each direction gets its own Inflater, since each direction keeps its own window.
            Inflater inflater;
            uint64_t wire = 0;
            bool inMessage = false;
            bool compressed = false;
            int frames = 0;
            std::string message;
            for (const ContentBlock& frame : part->Blocks) {
                ASSERT_TRUE(frame.IsWebSocket);
                // Client frames must be masked and server frames unmasked. Every frame, control
                // frames included, adds its wire size to the total checked at the end of the part.
                EXPECT_EQ(frame.Masked, fromClient ? 1 : 0);
                wire += WebSocketFrameWireBytes(frame.Length, fromClient);
                // Control frames must be final and take no part in message assembly. They may come
                // between fragments and leave inMessage as it is.
                if (frame.OpCode >= kWebSocketFirstControlOpCode) {
                    EXPECT_TRUE(frame.Final);
                    continue;
                }
                // Compress is set on a message's first frame only.
                if (frame.OpCode == kWebSocketContinuationOpCode) {
                    EXPECT_TRUE(inMessage);
                    EXPECT_EQ(frame.Compress, 0);
                } else {
                    EXPECT_FALSE(inMessage);
                    compressed = frame.Compress;
                    EXPECT_TRUE(!compressed || negotiated);
                    message.clear();
                    frames = 0;
                }
                message.append(reinterpret_cast<const char*>(frame.Payload.get()), frame.Length);
                ++frames;
                inMessage = !frame.Final;
                // A message is decoded once its final frame arrives, and only if its first frame
                // set Compress. compressedFragmented counts the compressed messages that spanned
                // more than one frame.
                if (frame.Final && compressed) {
                    std::string decoded;
                    EXPECT_TRUE(inflater.Message(message, decoded));
                    EXPECT_FALSE(decoded.empty());
                    compressedFragmented += frames > 1;
                }
            }
            // A part may not end in the middle of a fragmented message.
            EXPECT_FALSE(inMessage);
            EXPECT_EQ(part->WebSocketBytesOnWire, wire);
        }
    }
    EXPECT_GT(compressedFragmented, 5);
}

// A run of the default mix holds everything the end-to-end test relies on.
TEST(TrafficGenerator, DefaultMixCoversEveryKind) {
    GeneratorSettings settings;
    settings.Seed = 3;
    std::set<std::string> seen;
    // Counts HTTP/2 transactions per connection id; a count above 1 shows that streams share a
    // connection.
    std::map<uint32_t, int> streamsPerHttp2Connection;
    for (const SourceTransaction& t : Generate(settings, 300)) {
        const SessionItem& item = *t.Item;
        if (item.IsWebsocket) seen.insert("websocket");
        if (item.IsGrpc) seen.insert("grpc");
        if (item.IsSse) seen.insert("sse");
        if (!item.IsClient) seen.insert("inbound");
        // rfind at position 0 is a prefix test on the URL.
        if (item.Url.rfind(kFailedConnectionLabel, 0) == 0) seen.insert("failed");
        if (item.ProtocolVersion == kProtocolHttp11) seen.insert("http1");
        if (item.ProtocolVersion == kProtocolHttp2) ++streamsPerHttp2Connection[item.ConnectionId];
        if (item.Response.Blocks.size() > 1) seen.insert("several chunk messages");
        if (!t.Notifications.empty()) seen.insert("notification");
        // A gzip body is seen as a raw size that differs from the unzipped one; event streams are
        // excluded, since their raw size is the captured bytes.
        if (item.Response.ContentSizeUnzip != item.Response.ContentSizeRaw && !item.IsSse) seen.insert("gzip");
    }
    for (const auto& [connection, streams] : streamsPerHttp2Connection)
        if (streams > 1) seen.insert("shared http2 connection");
    // Each label comes from this list, so equality means every one of the ten kinds appeared at
    // least once.
    EXPECT_EQ(seen, (std::set<std::string>{"websocket", "grpc", "sse", "inbound", "failed", "http1", "notification",
                                           "several chunk messages", "gzip", "shared http2 connection"}));
}

}  // namespace
