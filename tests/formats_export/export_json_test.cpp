/*
 * Checks the JSON that the exporter writes for a transaction and for its parts. Tables of keys,
 * jsoncpp types and an optional flag fix the exact member set: the full fixture must carry every
 * member, the minimal one only the required ones. Further tests trace derived figures such as
 * totals, offset, duration and speed, the shape of content-block, gRPC-message and SSE-event
 * objects, the byte order of printed keys, and that reals print the same under a decimal-comma
 * locale.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "session/http_transaction.h"
#include "formats/transaction_export.h"
#include "export_fixture.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::formats;
using namespace velmora::link;

namespace {

using export_test::MakeFullTransaction;
using export_test::MakeMinimalTransaction;

// The JSON types of the export: jsoncpp keeps a value's kind, so an unsigned
// member is a uintValue and an integer member an intValue whatever its value.
constexpr Json::ValueType U = Json::uintValue, I = Json::intValue, B = Json::booleanValue, R = Json::realValue,
                          S = Json::stringValue, O = Json::objectValue, A = Json::arrayValue;

// One expected key: its name, the jsoncpp type it must have, and whether the minimal transaction
// leaves it out.
struct Member {
    const char* key;
    Json::ValueType type;
    bool optional;  // absent from the minimal transaction
};

// The rows are in no particular order, because ExpectMembers sorts the keys before comparing; a
// new export member needs only a row here.
const Member kTopLevel[] = {
    {"id", U, false},           {"clientId", U, false},         {"serverId", U, false},
    {"connectionId", U, false}, {"streamId", U, false},         {"protocolVersion", I, false},
    {"processId", U, false},    {"user", S, false},             {"application", S, false},
    {"comment", S, true},       {"is64bit", B, false},          {"isClient", B, false},
    {"ip", S, false},           {"url", S, false},              {"status", S, false},
    {"isError", B, false},      {"isModified", B, false},       {"isWebsocket", B, false},
    {"isBookmarked", B, false}, {"scheme", S, false},           {"version", S, false},
    {"serverName", S, false},   {"urlPath", S, false},          {"extraInfo", S, false},
    {"method", S, false},       {"requestContentType", S, false}, {"responseContentType", S, false},
    {"totalSentSize", I, false}, {"totalRecvSize", I, false},   {"totalSize", I, false},
    {"contentSize", I, false},  {"offset", R, false},           {"duration", R, false},
    {"speed", R, false},        {"isGrpc", B, false},           {"negotiatedAlpn", S, true},
    {"isSse", B, false},        {"sseFinalResponseStateReceived", B, false},
    {"sseSummaryReceived", B, false}, {"sseTotalEvents", I, false}, {"sseFirstEventNumber", I, false},
    {"sseLastEventNumber", I, false}, {"sseCapturedBytes", I, false}, {"sseLastEventId", S, false},
    {"sseCompletionReason", U, false}, {"sseIssueFlags", U, false}, {"sseEndedCleanly", B, false},
    {"sseWasTruncated", B, false}, {"timings", O, false},       {"request", O, false},
    {"response", O, false},
};

// No timing member is optional: both fixtures must carry all six.
const Member kTimings[] = {{"conStart", I, false},  {"conEnd", I, false},    {"sendStart", I, false},
                           {"sendEnd", I, false},   {"recvStart", I, false}, {"recvEnd", I, false}};

// Only the request has the gRPC service, method and encodings; only the response has status,
// trailers and SSE events.
const Member kRequest[] = {
    {"contentSizeRaw", I, false}, {"contentSizeUnzip", I, false}, {"webSocketBytesOnWire", I, false},
    {"contentType", S, false},    {"grpcService", S, true},       {"grpcMethod", S, true},
    {"grpcEncoding", S, true},    {"grpcAcceptEncoding", S, true}, {"grpcMessageCount", I, true},
    {"header", S, false},         {"metadataRaw", S, true},       {"grpcMessages", A, true},
    {"content", A, false},
};

const Member kResponse[] = {
    {"statusCode", S, false},     {"contentSizeRaw", I, false}, {"contentSizeUnzip", I, false},
    {"webSocketBytesOnWire", I, false}, {"contentType", S, false}, {"grpcStatus", S, true},
    {"grpcMessage", S, true},     {"grpcMessageCount", I, true}, {"header", S, false},
    {"metadataRaw", S, true},     {"trailersRaw", S, true},     {"grpcMessages", A, true},
    {"content", A, false},        {"sseEvents", A, true},
};

// Checks that `object` holds exactly the members of the table (all of them,
// or only the required ones) with their types.
template <size_t N>
void ExpectMembers(const Json::Value& object, const Member (&table)[N], bool full, const char* what) {
    // SCOPED_TRACE tags each failure with the object being checked.
    SCOPED_TRACE(what);
    ASSERT_EQ(object.type(), Json::objectValue);
    std::vector<std::string> expected;
    for (const Member& m : table) {
        // In minimal mode an optional key must be absent, not merely allowed to be.
        if (!full && m.optional) {
            EXPECT_FALSE(object.isMember(m.key)) << m.key;
            continue;
        }
        expected.push_back(m.key);
        // The ASSERT leaves this helper at the first missing key.
        ASSERT_TRUE(object.isMember(m.key)) << m.key;
        EXPECT_EQ(object[m.key].type(), m.type) << m.key;
    }
    // jsoncpp returns member names in sorted key order, so sorting the expected list lets this
    // comparison also catch any extra member.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(object.getMemberNames(), expected);
}

// Fails the test when the exporter reports failure; a null totals pointer leaves the offset at 0.
Json::Value ExportJson(const HttpTransaction& t, const CaptureTotals* totals = nullptr) {
    Json::Value object(Json::objectValue);
    EXPECT_TRUE(t.WriteExportJson(object, totals));
    return object;
}

TEST(ExportJson, MembersAndTypes) {
    const Json::Value full = ExportJson(*MakeFullTransaction());
    ExpectMembers(full, kTopLevel, true, "full");
    ExpectMembers(full["timings"], kTimings, true, "full timings");
    ExpectMembers(full["request"], kRequest, true, "full request");
    ExpectMembers(full["response"], kResponse, true, "full response");

    const Json::Value minimal = ExportJson(*MakeMinimalTransaction());
    ExpectMembers(minimal, kTopLevel, false, "minimal");
    ExpectMembers(minimal["timings"], kTimings, false, "minimal timings");
    ExpectMembers(minimal["request"], kRequest, false, "minimal request");
    ExpectMembers(minimal["response"], kResponse, false, "minimal response");
    EXPECT_EQ(minimal["sseLastEventId"], "");  // present although empty
    // The content arrays exist but are empty when no block was added.
    EXPECT_EQ(minimal["request"]["content"].size(), 0u);
    EXPECT_EQ(minimal["response"]["content"].size(), 0u);
}

TEST(ExportJson, Values) {
    auto t = MakeFullTransaction();
    t->Response.ContentSizeRaw = 4000000000u;  // unsigned 32-bit fields keep their value
    t->EditSse().SseFirstEventNumber = -3;               // signed ones their sign
    // EarliestStart 2000 is the start that the offset is measured from.
    CaptureTotals totals;
    totals.EarliestStart = 2000;
    const Json::Value o = ExportJson(*t, &totals);

    // 3000000000 is above the int32 maximum, so it survives only as an unsigned value.
    EXPECT_EQ(o["id"].asUInt(), 3000000000u);
    EXPECT_EQ(o["protocolVersion"].asInt64(), 20);
    EXPECT_EQ(o["application"], "curl x64");
    EXPECT_EQ(o["ip"], "10.0.0.1");
    EXPECT_EQ(o["status"], "HTTP/2 200 OK");
    // serverName keeps the URL's port, and extraInfo holds its query.
    EXPECT_EQ(o["serverName"], "api.example.com:8443");
    EXPECT_EQ(o["extraInfo"], "?x=1");
    EXPECT_TRUE(o["isBookmarked"].asBool());
    EXPECT_FALSE(o["isWebsocket"].asBool());
    EXPECT_EQ(o["sseFirstEventNumber"].asInt64(), -3);
    EXPECT_EQ(o["sseCapturedBytes"].asInt64(), 5000000000);
    EXPECT_TRUE(o["sseWasTruncated"].asBool());  // derived: reason 3 with captured bytes
    EXPECT_EQ(o["sseCompletionReason"].asUInt(), 3u);

    // Sent is the request header length plus its 10-byte raw body; received is the response header
    // length plus the raw size 4000000000.
    const int64_t sent = int64_t(t->Request.Header.size()) + 10;
    const int64_t recv = int64_t(t->Response.Header.size()) + 4000000000;
    EXPECT_EQ(o["totalSentSize"].asInt64(), sent);
    EXPECT_EQ(o["totalRecvSize"].asInt64(), recv);
    EXPECT_EQ(o["totalSize"].asInt64(), sent + recv);
    // contentSize adds the two raw sizes: 10 + 4000000000 = 4000000010.
    EXPECT_EQ(o["contentSize"].asInt64(), 4000000010);
    // Offset is (sendStart 5000 − EarliestStart 2000) / 1000 = 3.0 s; duration is (recvEnd 6500 −
    // sendStart 5000) / 1000 = 1.5 s; speed divides the total bytes by that duration.
    EXPECT_EQ(o["offset"].asDouble(), 3.0);
    EXPECT_EQ(o["duration"].asDouble(), 1.5);
    EXPECT_EQ(o["speed"].asDouble(), double(sent + recv) / 1.5);

    const Json::Value& timings = o["timings"];
    EXPECT_EQ(timings["conStart"].asInt64(), 4000);
    EXPECT_EQ(timings["recvEnd"].asInt64(), 6500);

    const Json::Value& request = o["request"];
    EXPECT_EQ(request["contentSizeUnzip"].asInt64(), 12);
    EXPECT_EQ(request["grpcAcceptEncoding"], "gzip,identity");
    EXPECT_EQ(request["grpcMessageCount"].asInt64(), 1);
    EXPECT_EQ(request["header"], t->Request.Header);
    EXPECT_EQ(request["metadataRaw"], "x-req: 1");
    const Json::Value& response = o["response"];
    EXPECT_EQ(response["statusCode"], "HTTP/2 200 OK");
    EXPECT_EQ(response["contentSizeRaw"].asInt64(), 4000000000);
    EXPECT_EQ(response["contentType"], "application/grpc+proto");
    EXPECT_EQ(response["trailersRaw"], "grpc-status: 0");
    EXPECT_EQ(response["grpcMessageCount"].asInt64(), 2);

    // Without totals and while unfinished the figures are 0.
    t->Timings.recvEnd = 0;
    // With no totals and recvEnd 0, offset, duration and speed all fall to 0.
    const Json::Value running = ExportJson(*t);
    EXPECT_EQ(running["offset"].asDouble(), 0.0);
    EXPECT_EQ(running["duration"].asDouble(), 0.0);
    EXPECT_EQ(running["speed"].asDouble(), 0.0);
}

// Block, message and event objects: their members, types and conditions.
TEST(ExportJson, BlockMessageAndEventObjects) {
    // Four request blocks: a printable chunk, a chunk with control bytes, a text WebSocket frame,
    // and an empty chunk.
    auto t = MakeMinimalTransaction();
    export_test::AddChunk(t->Request, 1, "plain text", 11);
    export_test::AddChunk(t->Request, 2, std::string("\x7f\x01 binary", 9), 12);
    export_test::AddFrame(t->Request, 3, 1, "frame text", 13, 16);
    // A null pointer with length 0 must still append an empty chunk.
    ASSERT_GE(t->Request.AppendChunk(4, nullptr, 0, 14), 0);

    Json::Value blocks;
    ASSERT_TRUE(WriteContentBlocksJson(blocks, t->Request));
    ASSERT_EQ(blocks.size(), 4u);
    // This list is already in byte order, as getMemberNames returns it; the frame keys get sorted
    // after the frame-only ones are added.
    const std::vector<std::string> chunkKeys = {"content", "isText", "isWebSocket", "packetId", "payloadBase64",
                                                "timing"};
    std::vector<std::string> frameKeys = chunkKeys;
    frameKeys.insert(frameKeys.end(), {"compress", "final", "masked", "opCode", "payloadDecoded"});
    std::sort(frameKeys.begin(), frameKeys.end());

    const Json::Value& text = blocks[0];
    EXPECT_EQ(text.getMemberNames(), chunkKeys);
    // A printable chunk is stored as text, with payloadBase64 false.
    EXPECT_EQ(text["isText"], true);
    EXPECT_EQ(text["payloadBase64"], false);
    EXPECT_EQ(text["content"], "plain text");
    EXPECT_EQ(text["packetId"].type(), Json::intValue);
    EXPECT_EQ(text["timing"].asInt64(), 11);

    const Json::Value& binary = blocks[1];
    // The bytes 0x7f and 0x01 make this chunk binary, so its content holds Base64.
    EXPECT_EQ(binary["isText"], false);
    EXPECT_EQ(binary["payloadBase64"], true);
    EXPECT_EQ(Base64Decode(binary["content"].asString()), std::string("\x7f\x01 binary", 9));

    const Json::Value& frame = blocks[2];  // a text frame still goes in Base64
    EXPECT_EQ(frame.getMemberNames(), frameKeys);
    EXPECT_EQ(frame["isText"], false);
    EXPECT_EQ(frame["payloadBase64"], true);
    EXPECT_EQ(frame["isWebSocket"], true);
    EXPECT_EQ(frame["opCode"].asInt64(), 1);
    EXPECT_EQ(frame["final"], true);
    EXPECT_EQ(frame["compress"], false);
    EXPECT_EQ(frame["masked"], true);
    EXPECT_EQ(frame["payloadDecoded"], true);
    EXPECT_EQ(Base64Decode(frame["content"].asString()), "frame text");

    EXPECT_EQ(blocks[3]["content"], "");  // an empty chunk

    // The request message has an encoding and a 3-byte payload containing a zero byte, which is
    // read back through Base64.
    auto full = MakeFullTransaction();
    Json::Value messages;
    ASSERT_TRUE(WriteGrpcMessagesJson(messages, full->Grpc().RequestGrpcMessages));
    ASSERT_EQ(messages.size(), 1u);
    const std::vector<std::string> messageKeys = {"direction", "encoding",       "isCompressed", "number",
                                                  "parseSucceeded", "rawPayloadBase64", "size"};
    EXPECT_EQ(messages[0].getMemberNames(), messageKeys);
    EXPECT_EQ(messages[0]["size"].type(), Json::intValue);
    EXPECT_EQ(messages[0]["isCompressed"], true);
    EXPECT_EQ(Base64Decode(messages[0]["rawPayloadBase64"].asString()), std::string("\x01\x02\x00", 3));
    ASSERT_TRUE(WriteGrpcMessagesJson(messages, full->Grpc().ResponseGrpcMessages));  // replaces the array
    ASSERT_EQ(messages.size(), 1u);
    // The response message's encoding was cleared, so its key is left out.
    EXPECT_FALSE(messages[0].isMember("encoding"));
    EXPECT_EQ(messages[0]["rawPayloadBase64"], "");  // present for an empty payload
    EXPECT_EQ(messages[0]["direction"].asInt64(), 1);

    Json::Value events;
    // The second event's flags are 0, so its id and type strings are dropped even though they were
    // set.
    WriteSseEventsJson(events, full->Sse().SseEvents);
    ASSERT_EQ(events.size(), 2u);
    const std::vector<std::string> eventKeys = {"data",   "eventId",  "eventType", "hasEventId",
                                                "hasEventType", "number", "streamId",  "timing"};
    EXPECT_EQ(events[0].getMemberNames(), eventKeys);
    EXPECT_EQ(events[0]["streamId"].type(), Json::uintValue);
    EXPECT_EQ(events[0]["number"].type(), Json::intValue);
    EXPECT_EQ(events[0]["eventId"], "e1");
    EXPECT_EQ(events[0]["eventType"], "tick");
    EXPECT_EQ(events[0]["data"], "one");
    EXPECT_FALSE(events[1].isMember("eventId"));  // only when the flags say so
    EXPECT_FALSE(events[1].isMember("eventType"));
    EXPECT_EQ(events[1]["data"], "");
}

// The keys of every printed object come in byte order, whatever the order in
// which they were added.
TEST(ExportJson, PrintedKeysInByteOrder) {
    // With tab indentation a top-level key is a line starting with one tab and a quote; nested
    // keys carry more tabs and are skipped.
    const std::string text = export_test::PrintStream(ExportJson(*MakeFullTransaction()), true);
    std::vector<std::string> topLevel;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // On the last line end is npos, which moves start to the end and stops the loop.
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.size() > 2 && line[0] == '\t' && line[1] == '"') {
            topLevel.push_back(line.substr(2, line.find('"', 2) - 2));
        }
    }
    // Every top-level member must be found, and in sorted order.
    ASSERT_EQ(topLevel.size(), std::size(kTopLevel));
    EXPECT_TRUE(std::is_sorted(topLevel.begin(), topLevel.end()));
    const auto at = [&](const char* key) { return std::find(topLevel.begin(), topLevel.end(), key); };
    // application before clientId and extraInfo before id show that the order is by bytes, not by
    // the order in which keys were added.
    EXPECT_LT(at("application"), at("clientId"));
    EXPECT_GT(at("id"), at("extraInfo"));
}

// Reals print with a point, not the locale's comma, and read back the same.
TEST(ExportJson, RealsUnchangedUnderDecimalCommaLocale) {
    auto t = MakeFullTransaction();
    // sendStart 5001 makes duration (6500 − 5001) / 1000 = 1.499 and offset 3.001, values a
    // decimal comma would visibly change.
    t->Timings.sendStart = 5001;
    CaptureTotals totals;
    totals.EarliestStart = 2000;
    const Json::Value object = ExportJson(*t, &totals);
    const std::string styled = export_test::PrintStyled(object);
    const std::string stream = export_test::PrintStream(object, false);
    // The styled writer prints 1.499 with 17 significant digits as 1.4990000000000001; both texts
    // are taken before the locale changes.
    ASSERT_NE(styled.find("\"duration\" : 1.4990000000000001"), std::string::npos) << styled;

    testsupport::TestEnvironment env;
    testsupport::DecimalCommaLocale locale(env);
    // Skipped, not failed, when no decimal-comma locale can be set up.
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale installed and localedef could not make one";
    SCOPED_TRACE(locale.name());
    const Json::Value again = ExportJson(*t, &totals);
    // Under the comma locale both writers must print exactly the earlier text, and the strict
    // parser must read 3.001 back.
    EXPECT_EQ(export_test::PrintStyled(again), styled);
    EXPECT_EQ(export_test::PrintStream(again, false), stream);
    EXPECT_EQ(export_test::ParseStrict(styled)["offset"].asDouble(), 3.001);
}

}  // namespace
