#pragma once
// Transactions for the export tests, and the JSON and UTF-8 checks they share.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "session/http_transaction.h"

using namespace velmora::session;

namespace export_test {

inline void AddChunk(MessagePart& part, int32_t packetId, const std::string& bytes, int64_t time) {
    ASSERT_GE(part.AppendChunk(packetId, bytes.data(), static_cast<uint32_t>(bytes.size()), time), 0);
}

inline void AddFrame(MessagePart& part, int32_t packetId, int32_t opCode, const std::string& bytes, int64_t time,
                     int32_t wire) {
    ASSERT_GE(part.AppendWebSocketFrame(packetId, opCode, 1, 0, 1, 1, bytes.data(),
                                        static_cast<uint32_t>(bytes.size()), time, wire),
              0);
}

// A finished HTTP/2 gRPC call that also carries SSE facts, a comment, an ALPN
// and every optional member of both forms; sendStart 5,000 and recvEnd 6,500.
inline std::unique_ptr<HttpTransaction> MakeFullTransaction() {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = 3000000000u;  // beyond the signed range
    t->ClientId = 2;
    t->ServerId = 0;
    t->ConnectionId = 9;
    t->StreamId = 5;
    t->ProtocolVersion = kProtocolHttp2;
    t->ProcessId = 777;
    t->User = "jane doe";
    t->App = "curl x64";
    t->Comment = "look";
    t->Is64bit = 1;
    t->IpAddr = "10.0.0.1";
    t->Url = "https://api.example.com:8443/pkg.Svc/Call?x=1";
    t->SetUrlDisplayStrings(t->Url);
    t->Method = "POST";
    t->Version = "HTTP/2";
    t->StatusCode = "HTTP/2 200 OK";
    t->RequestContentType = "application/grpc";
    t->ResponseContentType = "application/grpc+proto";
    t->NegotiatedAlpn = "h2";
    t->IsGrpc = 1;
    t->EditGrpc().GrpcService = "pkg.Svc";
    t->EditGrpc().GrpcMethod = "Call";
    t->EditGrpc().GrpcEncoding = "gzip";
    t->EditGrpc().GrpcAcceptEncoding = "gzip,identity";
    t->EditGrpc().GrpcStatus = "0";
    t->EditGrpc().GrpcMessage = "fine";
    t->EditGrpc().RequestMetadataRaw = "x-req: 1";
    t->EditGrpc().ResponseMetadataRaw = "x-resp: 2";
    t->EditGrpc().TrailersRaw = "grpc-status: 0";
    t->EditGrpc().RequestGrpcMessageCount = 1;
    t->EditGrpc().ResponseGrpcMessageCount = 2;
    t->IsError = 1;
    t->IsModified = 1;
    t->IsBookmarked = 1;
    t->IsSse = 1;
    t->EditSse().SseSummaryReceived = 1;
    t->EditSse().SseTotalEvents = 2;
    t->EditSse().SseFirstEventNumber = 1;
    t->EditSse().SseLastEventNumber = 2;
    t->EditSse().SseCapturedBytes = 5000000000;  // 64-bit
    t->EditSse().SseLastEventId = "e2";
    t->EditSse().SseCompletionReason = 3;        // with captured bytes: truncated
    t->EditSse().SseEndedCleanly = 1;
    t->EditSse().SseWasTruncated = 0;            // the stored form derives the flag
    t->Timings = {4000, 4100, 5000, 5200, 6000, 6500, 1, 2};

    GrpcMessageRecord message;
    message.Direction = 0;
    message.Number = 1;
    message.Size = 3;
    message.Compressed = 1;
    message.ParseSucceeded = 1;
    message.Encoding = "gzip";
    message.Payload = std::string("\x01\x02\x00", 3);
    t->EditGrpc().RequestGrpcMessages.push_back(message);
    message.Direction = 1;
    message.Encoding.clear();
    message.Payload.clear();
    message.Size = 0;
    t->EditGrpc().ResponseGrpcMessages.push_back(message);

    SseEventRecord event;
    event.Number = 1;
    event.StreamId = 5;
    event.HasEventId = 1;
    event.EventId = "e1";
    event.HasEventType = 1;
    event.EventType = "tick";
    event.Data = "one";
    event.Timing = 6100;
    t->EditSse().SseEvents.push_back(event);
    event.Number = 2;
    event.HasEventId = 0;
    event.EventId = "ignored";
    event.HasEventType = 0;
    event.EventType = "ignored";
    event.Data = "";
    t->EditSse().SseEvents.push_back(event);

    t->Request.Header = "POST /pkg.Svc/Call HTTP/2\r\nhost: api.example.com\r\n\r\n";
    t->Request.ContentSizeRaw = 10;
    t->Request.ContentSizeUnzip = 12;
    AddChunk(t->Request, 3, "hello body", 5100);
    t->Response.Header = "HTTP/2 200 OK\r\ncontent-type: application/grpc+proto\r\n\r\n";
    t->Response.ContentSizeRaw = 4;
    t->Response.ContentSizeUnzip = 4;
    AddChunk(t->Response, 4, std::string("\x00\x01\x02\x03", 4), 6200);
    return t;
}

// A plain HTTP/1.1 transaction with every optional member absent.
inline std::unique_ptr<HttpTransaction> MakeMinimalTransaction() {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = 1;
    t->ProtocolVersion = kProtocolHttp11;
    t->Url = "http://example.com/";
    t->SetUrlDisplayStrings(t->Url);
    t->Method = "GET";
    t->Request.Header = "GET / HTTP/1.1\r\n\r\n";
    return t;
}

// The JSON text as the exporter's writers print it: the styled writer of the
// sessions export and the stream writer with raw UTF-8 or \u escapes.
inline std::string PrintStyled(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

inline std::string PrintStream(const Json::Value& value, bool emitUtf8) {
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = emitUtf8;
    builder["indentation"] = "\t";
    return Json::writeString(builder, value);
}

// Parses with jsoncpp's strict settings; a parse error fails the test.
inline Json::Value ParseStrict(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// A strict UTF-8 check written from the code points: every sequence decodes
// to a value that needs exactly its length, is no surrogate and is at most
// U+10FFFF.
inline bool IsStrictUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length;
        uint32_t value;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = value << 6 | (next & 0x3F);
        }
        const uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace export_test
