/*
 * Tests how the gRPC stream view is built from one HttpTransaction. BuildGrpcStreamView numbers
 * the captured request messages first and the response messages after them. FormatGrpcPayload
 * picks each item's preview, pretty, raw and hex texts and its preferred tab. The item-row
 * builders, the status parser, the call summary and AddMetadataRows produce the grouped name/value
 * rows. Message builds the records, and ExpectRows compares whole row lists as a single text.
 */
#include "views/core/grpc_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/transaction_texts.h"
#include "views/core/json_text.h"
#include "views/core/stream_text.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

// Defaults describe an uncompressed, parsed message with no encoding. Size is taken from the
// payload length, so the compressed cases overwrite Size afterwards to declare more bytes than
// were captured.
GrpcMessageRecord Message(uint32_t number, std::string payload, uint32_t compressed = 0, uint32_t parsed = 1,
                          std::string encoding = {}) {
    GrpcMessageRecord m;
    m.Number = number;
    // Size is read before the payload is moved into the record. Reading it after the move would
    // measure a moved-from string.
    m.Size = static_cast<uint32_t>(payload.size());
    m.Compressed = compressed;
    m.ParseSucceeded = parsed;
    m.Encoding = std::move(encoding);
    m.Payload = std::move(payload);
    return m;
}

using Rows = std::vector<StreamDetailRow>;

std::string Describe(const Rows& rows) {
    std::string text;
    for (const StreamDetailRow& row : rows) {
        // The group is printed as its integer value, so a row in the wrong group shows up as a
        // changed number. The newline after each row keeps long lists aligned in a failure
        // message.
        text += row.Name + " = " + row.Value + " [" + std::to_string(static_cast<int>(row.Group)) + "]\n";
    }
    return text;
}

// Rows compared as one text, so that a failure shows both lists whole.
void ExpectRows(const Rows& actual, const Rows& expected) { EXPECT_EQ(Describe(actual), Describe(expected)); }

// Short aliases keep the expected-row tables below readable. Each one stands for the
// StreamRowGroup it is initialised with.
constexpr StreamRowGroup G = StreamRowGroup::General;
constexpr StreamRowGroup Rq = StreamRowGroup::Request;
constexpr StreamRowGroup Rs = StreamRowGroup::Response;
constexpr StreamRowGroup Tr = StreamRowGroup::Trailers;

// With a null transaction the protocol is still "gRPC", and there are no items and no summary
// rows. A gRPC transaction with a service and method but no messages gets only the RPC row, joined
// as service/method. Its response head is never copied into the view.
TEST(GrpcStreamTest, ViewWithoutTransactionOrMessages) {
    const StreamView none = BuildGrpcStreamView(nullptr);
    EXPECT_EQ(none.Protocol, "gRPC");
    EXPECT_TRUE(none.Items.empty() && none.CallSummary.empty());
    EXPECT_TRUE(BuildGrpcCallSummary(nullptr).empty());

    HttpTransaction t;
    t.IsGrpc = 1;
    t.EditGrpc().GrpcService = "pkg.Greeter";
    t.EditGrpc().GrpcMethod = "Hello";
    // The response has a head here only to show that ResponseHead stays empty and that both block
    // counts stay zero.
    t.Response.Header = "HTTP/2 200\r\n\r\n";
    const StreamView view = BuildGrpcStreamView(&t);
    EXPECT_EQ(view.Protocol, "gRPC");
    EXPECT_TRUE(view.Items.empty());
    ExpectRows(view.CallSummary, {{"RPC", "pkg.Greeter/Hello", G}});
    EXPECT_EQ(view.RequestBlockCount, 0);
    EXPECT_EQ(view.ResponseBlockCount, 0);
    EXPECT_TRUE(view.ResponseHead.empty());
}

// Offsets are the message side's start minus the base, divided by 1000 and shown with three
// decimals. Here the base is sendStart (10'000), so requests show 0.000 and the response shows
// (12'250 - 10'000) / 1000 = 2.250. Response numbering continues after the requests, so the
// response is item 3.
TEST(GrpcStreamTest, RequestMessagesThenResponseMessagesNumberedOnWithTheirSidesOffsets) {
    HttpTransaction t;
    t.IsGrpc = 1;
    t.Timings.sendStart = 10'000;
    t.Timings.recvStart = 12'250;
    t.EditGrpc().RequestGrpcMessages.Edit() = {Message(1, "a"), Message(2, "bb")};
    t.EditGrpc().ResponseGrpcMessages.Edit() = {Message(1, "ccc")};
    // Heads of the transaction's parts are never the view's.
    t.Request.AppendChunk(1, "x", 1, 10'000);
    t.Response.Header = "HTTP/2 200\r\n\r\n";

    const StreamView view = BuildGrpcStreamView(&t);
    ASSERT_EQ(view.Items.size(), 3u);
    const struct {
        int number;
        std::string_view type, category, caption;
        StreamDirection direction;
        const char* bytes;
        const char* offset;
    } expected[] = {
        {1, "Request", kGrpcRequestCategory, kSentCaption, StreamDirection::Sent, "1", "0.000"},
        {2, "Request", kGrpcRequestCategory, kSentCaption, StreamDirection::Sent, "2", "0.000"},
        {3, "Response", kGrpcResponseCategory, kReceivedCaption, StreamDirection::Received, "3", "2.250"},
    };
    // Every item arrives with DetailsReady set and a null Details pointer, while its rows are
    // already filled in.
    for (size_t i = 0; i < 3; ++i) {
        const StreamDisplayItem& item = view.Items[i];
        EXPECT_EQ(item.Number, expected[i].number);
        EXPECT_EQ(item.TypeText, expected[i].type);
        EXPECT_EQ(item.CategoryText, expected[i].category);
        EXPECT_EQ(item.DirectionCaption, expected[i].caption);
        EXPECT_EQ(item.Direction, expected[i].direction);
        EXPECT_EQ(item.BytesText, expected[i].bytes);
        EXPECT_EQ(item.OffsetText, expected[i].offset);
        EXPECT_TRUE(item.DetailsReady);
        EXPECT_EQ(item.Details, nullptr);
    }
    EXPECT_NE(kGrpcRequestCategory, kGrpcResponseCategory);
    EXPECT_EQ(view.RequestBlockCount, 0);
    EXPECT_EQ(view.ResponseBlockCount, 0);
    EXPECT_TRUE(view.ResponseHead.empty());

    // The capture's zero time is the base when there is one.
    t.Timings.captureStart = 9'000;
    // When captureStart is non-zero it replaces sendStart as the base: (10'000 - 9'000) / 1000 =
    // 1.000.
    EXPECT_EQ(BuildGrpcStreamView(&t).Items[0].OffsetText, "1.000");
    // Without any base no message has an offset, nor an offset row.
    t.Timings.captureStart = 0;
    // With both captureStart and sendStart at zero there is no base. The response then loses its
    // offset too, even though recvStart is still 12'250.
    t.Timings.sendStart = 0;
    for (const StreamDisplayItem& item : BuildGrpcStreamView(&t).Items) {
        EXPECT_EQ(item.OffsetText, "");
        for (const StreamDetailRow& row : item.Rows) EXPECT_NE(row.Name, kOffsetRowCaption);
    }
}

// Each case pins all of FormatGrpcPayload's outputs. A compressed but unparsed payload is
// described by its declared Size (2048 shows as 2.0 KB). A zero byte, a 0x01 control byte or DEL
// within the first 1024 bytes makes the payload show as "(protobuf N B)" on the Hex tab. The same
// bytes after 1024 do not. A trailing zero byte instead cuts the pretty and raw text at that
// point. Only a JSON object or array sets IsJson and is pretty-printed, while bare numbers,
// strings and invalid UTF-8 remain plain text.
TEST(GrpcStreamTest, PayloadTexts) {
    const std::string printable1024(1024, 'p');
    const std::string json = "{\"b\":[1,2],\"a\":\"x\"}";
    const struct Case {
        const char* name;
        GrpcMessageRecord message;
        std::string preview, pretty, raw;
        bool hexDumped;  // Hex is FormatHexDump of the payload, else empty
        DetailTab tab;
        bool isJson;
    } cases[] = {
        {"compressed, not parsed", [] { auto m = Message(1, "abc", 1, 0); m.Size = 2048; return m; }(),
         "(compressed 2.0 KB)", "(compressed 2.0 KB)", "", true, DetailTab::Hex, false},
        {"compressed, not parsed, nothing captured", [] { auto m = Message(1, "", 1, 0); m.Size = 5; return m; }(),
         "(compressed 5 B)", "(compressed 5 B)", "", true, DetailTab::Hex, false},
        {"compressed and parsed is shown", Message(1, "plain", 1, 1), "plain", "plain", "plain", true,
         DetailTab::Pretty, false},
        {"empty", Message(1, ""), "(empty)", "(empty)", "", false, DetailTab::Pretty, false},
        {"zero byte", Message(1, std::string("ab\0c", 4)), "(protobuf 4 B)", "(protobuf 4 B)", "", true,
         DetailTab::Hex, false},
        {"control byte", Message(1, "\x01" "abc"), "(protobuf 4 B)", "(protobuf 4 B)", "", true, DetailTab::Hex,
         false},
        {"DEL", Message(1, "ab\x7f"), "(protobuf 3 B)", "(protobuf 3 B)", "", true, DetailTab::Hex, false},
        {"control byte last of the tested", Message(1, std::string(1023, 'p') + "\x02"), "(protobuf 1.0 KB)",
         "(protobuf 1.0 KB)", "", true, DetailTab::Hex, false},
        {"white-space controls", Message(1, "a\tb\r\nc\vd\fe"), "a b c\vd\fe", "a\tb\r\nc\vd\fe", "a\tb\r\nc\vd\fe",
         true, DetailTab::Pretty, false},
        {"zero byte after the tested bytes ends the text", Message(1, printable1024 + std::string("\0tail", 5)),
         std::string(MakePreviewText(printable1024)), printable1024, printable1024, true, DetailTab::Pretty, false},
        {"control byte after the tested bytes", Message(1, printable1024 + "\x01"),
         std::string(MakePreviewText(printable1024 + "\x01")), printable1024 + "\x01", printable1024 + "\x01", true,
         DetailTab::Pretty, false},
        {"UTF-8 text", Message(1, "gr\xc3\xbc\xc3\x9f"), "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f",
         "gr\xc3\xbc\xc3\x9f", true, DetailTab::Pretty, false},
        {"JSON object", Message(1, json), json, TryFormatJson(json).text, json, true, DetailTab::Pretty, true},
        {"JSON array", Message(1, "[1, 2]"), "[1, 2]", "[ 1, 2 ]\n", "[1, 2]", true, DetailTab::Pretty, true},
        {"JSON number", Message(1, "42"), "42", "42", "42", true, DetailTab::Pretty, false},
        {"JSON string", Message(1, "\"s\""), "\"s\"", "\"s\"", "\"s\"", true, DetailTab::Pretty, false},
        {"not UTF-8", Message(1, "{\"a\":\"\xff\"}"), "{\"a\":\"\xff\"}", "{\"a\":\"\xff\"}", "{\"a\":\"\xff\"}",
         true, DetailTab::Pretty, false},
    };
    // SCOPED_TRACE labels any failure inside the loop with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamDisplayItem item;
        FormatGrpcPayload(item, c.message);
        EXPECT_EQ(item.PreviewText, c.preview);
        EXPECT_EQ(item.Payload.Pretty, c.pretty);
        EXPECT_EQ(item.Payload.Raw, c.raw);
        // Whenever a hex dump is expected it covers the whole payload, including bytes past a
        // cut-off text.
        EXPECT_EQ(item.Payload.Hex, c.hexDumped ? FormatHexDump(c.message.Payload) : "");
        EXPECT_EQ(item.PreferredTab, c.tab);
        EXPECT_EQ(item.Payload.IsJson, c.isJson);
    }
    // The formatted object really is the styled layout.
    EXPECT_EQ(TryFormatJson(json).text, "{\n   \"a\" : \"x\",\n   \"b\" : [ 1, 2 ]\n}\n");
    // Case 1 is checked again against the constant itself. This shows that a compressed payload
    // with no captured bytes gets kNoDataText as its hex text.
    StreamDisplayItem noBytes;
    FormatGrpcPayload(noBytes, cases[1].message);
    EXPECT_EQ(noBytes.Payload.Hex, kNoDataText);
}

TEST(GrpcStreamTest, ItemRowsInOrderWithTheirGroups) {
    const struct Case {
        const char* name;
        bool response;
        GrpcMessageRecord message;
        std::string requestMetadata, responseMetadata;
        Rows expected;
    } cases[] = {
        {"request, encoding shown while its metadata is blank", false, Message(4, "abc", 1, 1, "gzip"), "",
         "user-agent: x",
         {{"Direction", "Sent", Rq}, {"Type", "Request", G}, {"Offset", "0.500", G}, {"Bytes", "3", Rq},
          {"Compressed", "Yes", Rq}, {"Encoding", "gzip", Rq}, {"Message index", "4", Rq}}},
        {"request metadata of pseudo-headers only is blank", false, Message(4, "abc", 0, 1, "gzip"),
         ":path: /a\r\n :method: POST\r\n", "",
         {{"Direction", "Sent", Rq}, {"Type", "Request", G}, {"Offset", "0.500", G}, {"Bytes", "3", Rq},
          {"Compressed", "No", Rq}, {"Encoding", "gzip", Rq}, {"Message index", "4", Rq}}},
        {"request with metadata: no encoding row", false, Message(4, "abc", 1, 1, "gzip"), "user-agent: x", "",
         {{"Direction", "Sent", Rq}, {"Type", "Request", G}, {"Offset", "0.500", G}, {"Bytes", "3", Rq},
          {"Compressed", "Yes", Rq}, {"Message index", "4", Rq}}},
        {"response, its own metadata decides", true, Message(9, "abcd", 0, 1, "br"), "user-agent: x", "",
         {{"Direction", "Recv", Rs}, {"Type", "Response", G}, {"Offset", "1.500", G}, {"Bytes", "4", Rs},
          {"Compressed", "No", Rs}, {"Encoding", "br", Rs}, {"Message index", "9", Rs}}},
        {"response without an encoding", true, Message(9, "abcd", 0, 1, ""), "", "",
         {{"Direction", "Recv", Rs}, {"Type", "Response", G}, {"Offset", "1.500", G}, {"Bytes", "4", Rs},
          {"Compressed", "No", Rs}, {"Message index", "9", Rs}}},
        {"response, metadata present", true, Message(9, "abcd", 0, 1, "br"), "", "content-type: application/grpc",
         {{"Direction", "Recv", Rs}, {"Type", "Response", G}, {"Offset", "1.500", G}, {"Bytes", "4", Rs},
          {"Compressed", "No", Rs}, {"Message index", "9", Rs}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        t.Timings.sendStart = 2'000;
        t.Timings.recvStart = 3'000;
        t.Timings.captureStart = 1'500;
        t.EditGrpc().RequestMetadataRaw = c.requestMetadata;
        t.EditGrpc().ResponseMetadataRaw = c.responseMetadata;
        const StreamDisplayItem item =
            c.response ? BuildGrpcResponseItem(c.message, 2, &t) : BuildGrpcRequestItem(c.message, 2, &t);
        EXPECT_EQ(item.Number, 2);
        ExpectRows(item.Rows, c.expected);
    }
}

// Codes 0 to 16 map to the standard gRPC status names, and other numbers become STATUS_n.
// GrpcStatus is trimmed, and leading zeros are accepted. When it is not a plain non-negative
// number that fits in an int ("abc", "+5", "-1", 99999999999), the trailers' grpc-status value is
// used instead, matched in any case. If that also fails the code is -1, the formatted text is
// empty, and the summary row shows the trimmed raw status; a blank status gives no row at all.
TEST(GrpcStreamTest, StatusCodeAndItsText) {
    static const char* const kNames[] = {
        "OK",      "CANCELLED",    "UNKNOWN",       "INVALID_ARGUMENT", "DEADLINE_EXCEEDED", "NOT_FOUND",
        "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",
        "OUT_OF_RANGE", "UNIMPLEMENTED", "INTERNAL", "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"};
    for (int code = 0; code <= 16; ++code) {
        HttpTransaction t;
        t.EditGrpc().GrpcStatus = std::to_string(code);
        EXPECT_EQ(GetGrpcStatusCode(&t), code);
        EXPECT_EQ(FormatGrpcStatus(&t), std::to_string(code) + " " + kNames[code]);
    }

    const struct Case {
        const char* status;
        const char* trailers;
        int code;
        const char* formatted;
        const char* row;  // the summary's "gRPC Status" row; null for none
    } cases[] = {
        {"14", "", 14, "14 UNAVAILABLE", "14 UNAVAILABLE"},
        {"20", "", 20, "20 STATUS_20", "20 STATUS_20"},
        {" \t7\r\n", "", 7, "7 PERMISSION_DENIED", "7 PERMISSION_DENIED"},
        {"007", "", 7, "7 PERMISSION_DENIED", "7 PERMISSION_DENIED"},
        {"2147483647", "", 2147483647, "2147483647 STATUS_2147483647", "2147483647 STATUS_2147483647"},
        // Not a number: the trailers' status line, in any case and place.
        {"abc", "Grpc-Status: 5\r\n", 5, "5 NOT_FOUND", "5 NOT_FOUND"},
        {"", "x-a: 1\r\nGRPC-STATUS:   9  \r\ngrpc-message: m\r\n", 9, "9 FAILED_PRECONDITION",
         "9 FAILED_PRECONDITION"},
        {"+5", "x-trace: 1\nx-grpc-status: 4", 4, "4 DEADLINE_EXCEEDED", "4 DEADLINE_EXCEEDED"},
        {"-1", "grpc-status: 21\n", 21, "21 STATUS_21", "21 STATUS_21"},
        // A trailers value that is no number.
        {"oops", "grpc-status: x\r\n", -1, "", "oops"},
        {"", "grpc-status: 1 2\r\n", -1, "", nullptr},
        // Neither usable.
        {"  late  ", "", -1, "", "late"},
        {"99999999999", "x: y", -1, "", "99999999999"},
        {" ", "", -1, "", nullptr},
        {"", "", -1, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " | " + c.trailers);
        HttpTransaction t;
        t.IsGrpc = 1;
        t.EditGrpc().GrpcStatus = c.status;
        t.EditGrpc().TrailersRaw = c.trailers;
        EXPECT_EQ(GetGrpcStatusCode(&t), c.code);
        EXPECT_EQ(FormatGrpcStatus(&t), c.formatted);
        Rows statusRows;
        for (const StreamDetailRow& row : BuildGrpcCallSummary(&t)) {
            if (row.Name == "gRPC Status") statusRows.push_back(row);
        }
        if (c.row) {
            ExpectRows(statusRows, {{"gRPC Status", c.row, Rs}});
        } else {
            EXPECT_TRUE(statusRows.empty());
        }
    }
    // A null transaction gives -1 and an empty text rather than failing.
    EXPECT_EQ(GetGrpcStatusCode(nullptr), -1);
    EXPECT_EQ(FormatGrpcStatus(nullptr), "");
    // The grids' form of the same table is unchanged.
    EXPECT_EQ(GetGrpcStatusText("0"), "OK");
    EXPECT_EQ(GetGrpcStatusText("14"), "UNAVAILABLE (14)");
    EXPECT_EQ(GetGrpcStatusText("17"), "STATUS_17");
    EXPECT_EQ(GetGrpcStatusName(16), "UNAUTHENTICATED");
    EXPECT_EQ(GetGrpcStatusName(17), "");
    EXPECT_EQ(GetGrpcStatusName(-1), "");
}

// The summary runs in a fixed order: ids, RPC, request counts, request metadata, status and
// message, response counts, response metadata, declared trailers, then trailer rows. A message
// count is the larger of the declared and captured counts: 1 declared with 2 captured shows 2, and
// 5 declared with 1 captured shows 5. Engine x-exhdr request lines become pseudo names, and
// x-exhdr-scheme is dropped. Status and message lines are skipped on the response and trailer
// sides. Trailer declarations on the response are lowercased and collected into a single
// Trailers-group row.
TEST(GrpcStreamTest, CallSummaryRows) {
    // Everything present: ids, RPC, counts, metadata on both sides, status,
    // message and trailers.
    HttpTransaction full;
    full.IsGrpc = 1;
    full.Version = "HTTP/2";
    full.NegotiatedAlpn = "h2";
    full.ConnectionId = 7;
    full.StreamId = 3;
    full.EditGrpc().GrpcService = " pkg.Svc ";
    full.EditGrpc().GrpcMethod = "Call";
    full.EditGrpc().GrpcStatus = "0";
    full.EditGrpc().GrpcMessage = " all done ";
    full.EditGrpc().GrpcEncoding = "gzip";  // not shown: the request has metadata
    full.EditGrpc().GrpcAcceptEncoding = "gzip";
    full.EditGrpc().RequestGrpcMessageCount = 1;  // fewer declared than captured
    full.EditGrpc().RequestGrpcMessages.Edit() = {Message(1, "a"), Message(2, "b")};
    full.EditGrpc().ResponseGrpcMessageCount = 5;  // more declared than captured
    full.EditGrpc().ResponseGrpcMessages.Edit() = {Message(1, "c")};
    full.EditGrpc().RequestMetadataRaw =
        ":authority: host\r\nx-exhdr-path: /pkg.Svc/Call\r\nX-Exhdr-Method: POST\r\nx-exhdr-authority: host\r\n"
        "x-exhdr-scheme: https\r\nuser-agent: grpc-go/1.6\r\n\r\nlonely line\r\n  \r\nanother one\r\n"
        "grpc-timeout: 1S\r\nTrailer: kept as a row here\r\n";
    full.EditGrpc().ResponseMetadataRaw =
        "content-type: application/grpc\nTrailer: Grpc-Status, Grpc-Message\ntrailers: X-Extra\ntrailer:\n"
        "grpc-status: 0\nGrpc-Message: hidden\nx-exhdr-path: /hidden\nx-exhdr-other: 1\nno colon here\n";
    full.EditGrpc().TrailersRaw = "grpc-status: 0\r\ngrpc-message: all done\r\nx-trace: abc\r\nstray\r\n:status: 200\r\n";
    ExpectRows(BuildGrpcCallSummary(&full), {
                                                {"Protocol", "HTTP/2", G},
                                                {"Connection ID", "7", G},
                                                {"Stream ID", "3", G},
                                                {"RPC", "pkg.Svc/Call", G},
                                                {"Request Messages", "2", Rq},
                                                {"Request Captured Payloads", "2", Rq},
                                                {":path", "/pkg.Svc/Call", Rq},
                                                {":method", "POST", Rq},
                                                {":authority", "host", Rq},
                                                {"user-agent", "grpc-go/1.6", Rq},
                                                {"Metadata 1", "lonely line", Rq},
                                                {"Metadata 2", "another one", Rq},
                                                {"grpc-timeout", "1S", Rq},
                                                {"Trailer", "kept as a row here", Rq},
                                                {"gRPC Status", "0 OK", Rs},
                                                {"gRPC Message", "all done", Rs},
                                                {"Response Messages", "5", Rs},
                                                {"Response Captured Payloads", "1", Rs},
                                                {"content-type", "application/grpc", Rs},
                                                {"Metadata 1", "no colon here", Rs},
                                                {"Declared Trailers", "grpc-status, grpc-message, x-extra", Tr},
                                                {"x-trace", "abc", Tr},
                                                {"Metadata 1", "stray", Tr},
                                            });

    // Nothing but the encodings: no ids, no RPC, no counts, blank metadata.
    HttpTransaction bare;
    // With no request metadata beyond pseudo-headers, the trimmed Encoding row and the
    // Accept-Encoding row appear. An empty Version gives no Protocol row.
    bare.EditGrpc().GrpcEncoding = " gzip ";
    bare.EditGrpc().GrpcAcceptEncoding = "identity,gzip";
    bare.EditGrpc().RequestMetadataRaw = ":path: /x\r\n";
    bare.EditGrpc().ResponseMetadataRaw = " \r\n";
    ExpectRows(BuildGrpcCallSummary(&bare), {{"Encoding", "gzip", Rq}, {"Accept-Encoding", "identity,gzip", Rq}});

    // Declared counts without captured payloads.
    HttpTransaction counted;
    // A declared count with no captured payloads gives a count row but no captured-payloads row. A
    // response count of zero gives no row.
    counted.EditGrpc().RequestGrpcMessageCount = 3;
    counted.EditGrpc().ResponseGrpcMessageCount = 0;
    ExpectRows(BuildGrpcCallSummary(&counted), {{"Request Messages", "3", Rq}});
}

// AddMetadataRows appends to the rows it is given. Values are trimmed and keep every colon after
// the first one. Pseudo-header lines are dropped, even after leading blanks. skipStatus drops only
// grpc-status and grpc-message, in any case. Engine x-exhdr names become :authority or :path only
// in the Request group, and are hidden elsewhere. With collect set, Trailer and Trailers values
// are lowercased, joined with ", " and added last as one Trailers-group row, whatever group was
// passed.
TEST(GrpcStreamTest, MetadataRows) {
    const struct Case {
        const char* name;
        std::string text;
        StreamRowGroup group;
        bool skipStatus, collect;
        Rows expected;
    } cases[] = {
        {"LF line ends", "a: 1\nb:2\n", Rs, false, false, {{"a", "1", Rs}, {"b", "2", Rs}}},
        {"CR LF line ends, one CR dropped", "a: 1\r\nb:2\r\r\n", Rs, false, false, {{"a", "1", Rs}, {"b", "2", Rs}}},
        {"value keeps its colons", "x-url:  http://h:80/p \r\n", Rq, false, false, {{"x-url", "http://h:80/p", Rq}}},
        {"pseudo-headers and empty lines dropped", "\r\n:status: 200\r\n\t :path: /\r\n\r\nk: v", Rs, false, false,
         {{"k", "v", Rs}}},
        {"status lines kept unless skipped", "grpc-status: 0\r\nGRPC-MESSAGE: m\r\n", Tr, false, false,
         {{"grpc-status", "0", Tr}, {"GRPC-MESSAGE", "m", Tr}}},
        {"status lines skipped", "grpc-status: 0\r\nGRPC-MESSAGE: m\r\ngrpc-status-details-bin: AA\r\n", Tr, true,
         false, {{"grpc-status-details-bin", "AA", Tr}}},
        {"engine pseudo names in the request group", "x-exhdr-authority: h\r\nX-EXHDR-PATH: /p\r\nx-exhdr-x: 1",
         Rq, false, false, {{":authority", "h", Rq}, {":path", "/p", Rq}}},
        {"engine names hidden elsewhere", "x-exhdr-authority: h\r\nx-exhdr-method: GET\r\nx-exhdr-x: 1\r\nk: v", Tr,
         false, false, {{"k", "v", Tr}}},
        {"unnamed lines counted", "one\r\nk: v\r\ntwo words\r\n", G, false, false,
         {{"Metadata 1", "one", G}, {"k", "v", G}, {"Metadata 2", "two words", G}}},
        {"declared trailers collected after the rows", "Trailer: A, B\r\nk: v\r\nTRAILERS: C\r\nTrailer:  \r\n", Rs,
         false, true, {{"k", "v", Rs}, {"Declared Trailers", "a, b, c", Tr}}},
        {"trailer lines without collecting are rows", "Trailer: A", Rs, false, false, {{"Trailer", "A", Rs}}},
        {"blank text", " \r\n\t", Rs, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pre-existing "before" row proves the call appends rather than replaces.
        Rows rows = {{"before", "x", G}};
        AddMetadataRows(rows, c.text, c.group, c.skipStatus, c.collect);
        Rows expected = {{"before", "x", G}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        ExpectRows(rows, expected);
    }
    // The unnamed-line counter starts again with every call.
    Rows rows;
    // Each call restarts the count of unnamed lines, so the second call numbers "three" as
    // Metadata 1 again.
    AddMetadataRows(rows, "one\ntwo", Rq, false, false);
    AddMetadataRows(rows, "three", Rs, false, false);
    ExpectRows(rows, {{"Metadata 1", "one", Rq}, {"Metadata 2", "two", Rq}, {"Metadata 1", "three", Rs}});
}

}  // namespace
