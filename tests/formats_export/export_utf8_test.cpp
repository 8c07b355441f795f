#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "platform/base64.h"
#include "session/http_transaction.h"
#include "export_fixture.h"

using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::link;

namespace {

using export_test::IsStrictUtf8;

// Bytes as they come from the engine, and what the JSON strings must hold:
// valid sequences unchanged, every other byte as the code point of its value
// (two UTF-8 bytes), no neighbour lost.
const struct {
    const char* name;
    std::string bytes;
    std::string expected;
} kStringCases[] = {
    {"Latin-1 letter", "caf\xE9", "caf\xC3\xA9"},
    {"Latin-1 before a quote", "\xE9\"x\\", "\xC3\xA9\"x\\"},  // the lead must not swallow the quote
    {"valid two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"truncated three-byte sequence", "\xE2\x82" "A", "\xC3\xA2\xC2\x82" "A"},
    {"truncated at the end", "ab\xF0\x9F\x98", "ab\xC3\xB0\xC2\x9F\xC2\x98"},
    {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
    {"overlong three-byte", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
    {"encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
    {"lone continuation and 0xFF", "\x80x\xFF", "\xC2\x80x\xC3\xBF"},
    {"NUL kept", std::string("a\0\xE9", 3), std::string("a\0\xC3\xA9", 4)},
};

// Every case goes through the heads, the URL, names, metadata and event
// texts; the printed JSON passes a strict UTF-8 check and a strict parse,
// and every string reads back as expected, with each writer the export may
// use.
TEST(ExportUtf8, StringsAreValidUtf8WithEveryInvalidByteKept) {
    for (const auto& c : kStringCases) {
        SCOPED_TRACE(c.name);
        auto t = export_test::MakeFullTransaction();
        t->User = c.bytes;
        t->Url = c.bytes;
        t->UrlPath = c.bytes;
        t->Comment = c.bytes;
        t->StatusCode = c.bytes;
        t->Request.Header = c.bytes;
        t->Response.Header = c.bytes;
        t->EditGrpc().RequestMetadataRaw = c.bytes;
        t->EditGrpc().TrailersRaw = c.bytes;
        t->EditSse().SseLastEventId = c.bytes;
        t->EditGrpc().RequestGrpcMessages.Edit()[0].Encoding = c.bytes;
        t->EditSse().SseEvents.Edit()[0].EventId = c.bytes;
        t->EditSse().SseEvents.Edit()[0].EventType = c.bytes;
        t->EditSse().SseEvents.Edit()[0].Data = c.bytes;

        Json::Value object(Json::objectValue);
        ASSERT_TRUE(t->WriteExportJson(object, nullptr));
        for (const std::string& text : {export_test::PrintStyled(object), export_test::PrintStream(object, true),
                                        export_test::PrintStream(object, false)}) {
            ASSERT_TRUE(IsStrictUtf8(text));
            const Json::Value read = export_test::ParseStrict(text);
            for (const Json::Value* value :
                 {&read["user"], &read["url"], &read["urlPath"], &read["comment"], &read["status"],
                  &read["sseLastEventId"], &read["request"]["header"], &read["request"]["metadataRaw"],
                  &read["request"]["grpcMessages"][0]["encoding"], &read["response"]["header"],
                  &read["response"]["statusCode"], &read["response"]["trailersRaw"],
                  &read["response"]["sseEvents"][0]["eventId"], &read["response"]["sseEvents"][0]["eventType"],
                  &read["response"]["sseEvents"][0]["data"]}) {
                EXPECT_EQ(value->asString(), c.expected);
            }
        }
    }
}

// A body goes in as text only when it is text-like and valid UTF-8; any
// other body goes in Base64 and decodes to its exact bytes.
TEST(ExportUtf8, BodiesAsTextOnlyWhenValidUtf8) {
    const struct {
        const char* name;
        std::string payload;
        bool asText;
    } cases[] = {
        {"ASCII", "hello", true},
        {"valid UTF-8", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", true},
        {"NUL inside valid UTF-8", std::string("a\0b", 3), true},
        {"text-like Latin-1", "gr\xFC\xDF dich", false},
        {"truncated sequence at the end", "euro \xE2\x82", false},
        {"overlong", "x\xC0\xAFy", false},
        {"encoded surrogate", "\xED\xB0\x80", false},
        {"control bytes", "\x01\x02\x03", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = export_test::MakeMinimalTransaction();
        export_test::AddChunk(t->Response, 1, c.payload, 10);
        Json::Value object(Json::objectValue);
        ASSERT_TRUE(t->WriteExportJson(object, nullptr));
        const std::string text = export_test::PrintStream(object, true);
        ASSERT_TRUE(IsStrictUtf8(text));
        const Json::Value block = export_test::ParseStrict(text)["response"]["content"][0];
        EXPECT_EQ(block["isText"].asBool(), c.asText);
        EXPECT_EQ(block["payloadBase64"].asBool(), !c.asText);
        const std::string content = block["content"].asString();
        EXPECT_EQ(c.asText ? content : Base64Decode(content), c.payload);
    }
}

}  // namespace
