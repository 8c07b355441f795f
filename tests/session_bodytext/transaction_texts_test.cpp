/*
 * Checks the per-transaction helpers: the duration, the gRPC test, protocol and ALPN texts, gRPC
 * status and call names, the presence of metadata, and the TrimCopy and Ellipsize string helpers.
 * Each test sets only the SessionItem fields it needs and leaves the rest default-constructed. The
 * expectations therefore also show what an untouched item gives. Each helper that takes an item
 * pointer is also called with nullptr and must return an empty, false or zero result.
 */
#include "session/transaction_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/white_space.h"

using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::link;

namespace {


// Duration is recvEnd minus sendStart in milliseconds, turned into seconds, and 0 whenever recvEnd
// is 0, whatever sendStart holds. The INT64_MIN to INT64_MAX row expects (2^64 − 1) / 1000. That
// holds only if the difference is taken without wrapping in 64-bit signed arithmetic.
TEST(TransactionTextsTest, DurationSeconds) {
    struct Case {
        int64_t sendStart, recvEnd;
        double seconds;
    };
    const Case cases[] = {
        {1000, 0, 0},
        {-5000, 0, 0},
        {1000, 3500, 2.5},
        {1000, 1000, 0},
        {0x100000000LL, 0x100000000LL + 1, 0.001},   // beyond 32 bits
        {INT64_MIN, INT64_MAX, 18446744073709551.615},  // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sendStart << " to " << c.recvEnd);
        SessionItem t;
        t.Timings.sendStart = c.sendStart;
        t.Timings.recvEnd = c.recvEnd;
        EXPECT_DOUBLE_EQ(GetDurationSeconds(&t), c.seconds);
    }
    EXPECT_EQ(GetDurationSeconds(nullptr), 0);
}

// Setting IsGrpc, a service, method, status or message, or recording a gRPC message on either side
// is enough on its own. An encoding, an accept-encoding or a positive message count counts only
// alongside a sign. A sign is an application/grpc Content-Type in either head, or a grpc-status or
// grpc-message line in the response metadata or trailers. The rows with a negative count, two
// blanks after the colon, or grpc-status only in request metadata all give false.
TEST(TransactionTextsTest, IsGrpcTransaction) {
    using Change = std::function<void(SessionItem&)>;
    // Puts an application/grpc+proto Content-Type in the request head. The rows below pair it with
    // one other field each, to show which fields need a sign.
    const auto sign = [](SessionItem& t) {
        t.Request.Header = "POST /svc/M HTTP/2\r\nContent-Type: application/grpc+proto\r\n\r\n";
    };
    struct Case {
        const char* name;
        Change change;
        bool grpc;
    };
    const Case cases[] = {
        {"nothing", [](SessionItem&) {}, false},
        {"IsGrpc", [](SessionItem& t) { t.IsGrpc = 2; }, true},
        {"service", [](SessionItem& t) { t.EditGrpc().GrpcService = "pkg.Svc"; }, true},
        {"method", [](SessionItem& t) { t.EditGrpc().GrpcMethod = "Get"; }, true},
        {"status", [](SessionItem& t) { t.EditGrpc().GrpcStatus = "0"; }, true},
        {"message", [](SessionItem& t) { t.EditGrpc().GrpcMessage = "ok"; }, true},
        {"request messages", [](SessionItem& t) { t.FindOrAddGrpcMessage(0, 1); }, true},
        {"response messages", [](SessionItem& t) { t.FindOrAddGrpcMessage(1, 1); }, true},
        {"sign alone", sign, false},
        {"data alone", [](SessionItem& t) { t.EditGrpc().GrpcEncoding = "gzip"; t.EditGrpc().RequestGrpcMessageCount = 3; }, false},
        {"sign and encoding", [&](SessionItem& t) { sign(t); t.EditGrpc().GrpcEncoding = "gzip"; }, true},
        {"sign and accept-encoding", [&](SessionItem& t) { sign(t); t.EditGrpc().GrpcAcceptEncoding = "identity"; }, true},
        {"sign and request count", [&](SessionItem& t) { sign(t); t.EditGrpc().RequestGrpcMessageCount = 1; }, true},
        {"sign and response count", [&](SessionItem& t) { sign(t); t.EditGrpc().ResponseGrpcMessageCount = 1; }, true},
        {"negative count", [&](SessionItem& t) { sign(t); t.EditGrpc().ResponseGrpcMessageCount = -1; }, false},
        {"response head sign",
         [](SessionItem& t) {
             t.Response.Header = "HTTP/2 200\r\nCONTENT-TYPE: APPLICATION/GRPC\r\n\r\n";
             t.EditGrpc().ResponseGrpcMessageCount = 1;
         },
         true},
        {"two blanks after the colon",
         [](SessionItem& t) {
             t.Request.Header = "POST / HTTP/2\r\ncontent-type:  application/grpc\r\n\r\n";
             t.EditGrpc().RequestGrpcMessageCount = 1;
         },
         false},
        {"grpc-status in metadata",
         [](SessionItem& t) { t.EditGrpc().ResponseMetadataRaw = "Grpc-Status: 0\r\n"; t.EditGrpc().GrpcEncoding = "gzip"; }, true},
        {"grpc-message in trailers",
         [](SessionItem& t) { t.EditGrpc().TrailersRaw = "grpc-message: x\r\n"; t.EditGrpc().RequestGrpcMessageCount = 2; }, true},
        {"grpc-status in request metadata only",
         [](SessionItem& t) { t.EditGrpc().RequestMetadataRaw = "grpc-status: 0\r\n"; t.EditGrpc().GrpcEncoding = "gzip"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionItem t;
        // Each row starts from a fresh item, so only the fields its lambda sets can decide the
        // result.
        c.change(t);
        EXPECT_EQ(IsGrpcTransaction(&t), c.grpc);
    }
    EXPECT_FALSE(IsGrpcTransaction(nullptr));
}

// ProtocolVersion 10, 11, 20 and 30 give text, while 0, 12 and -1 give empty. NormalizeAlpn trims
// and lower-cases, folding h2 and http/2.0 into http/2 and h3 and http/3.0 into http/3, and leaves
// others such as h2c and spdy/3.1 only lower-cased. AlpnEquals compares the normalized forms, so
// two blank values are equal.
TEST(TransactionTextsTest, ProtocolVersionTextAndAlpn) {
    const std::pair<int32_t, const char*> versions[] = {
        {10, "HTTP/1.0"}, {11, "HTTP/1.1"}, {20, "HTTP/2"}, {30, "HTTP/3"}, {0, ""}, {12, ""}, {-1, ""}};
    for (const auto& [version, text] : versions) {
        SessionItem t;
        t.ProtocolVersion = version;
        EXPECT_EQ(GetProtocolVersionText(&t), text) << version;
    }
    EXPECT_EQ(GetProtocolVersionText(nullptr), "");

    struct Case {
        const char* alpn;
        const char* normal;
    };
    const Case cases[] = {
        {" H2 ", "http/2"},     {"http/2", "http/2"}, {"HTTP/2.0", "http/2"}, {"h3", "http/3"},
        {"Http/3", "http/3"},   {"http/3.0", "http/3"}, {"HTTP/1.1", "http/1.1"}, {"h2c", "h2c"},
        {"\t\r\n", ""},         {"SPDY/3.1", "spdy/3.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeAlpn(c.alpn), c.normal) << c.alpn;

    EXPECT_TRUE(AlpnEquals("HTTP/2", "h2"));
    EXPECT_TRUE(AlpnEquals("h3 ", "HTTP/3.0"));
    EXPECT_TRUE(AlpnEquals("", " "));
    EXPECT_FALSE(AlpnEquals("HTTP/1.1", "h2"));
    EXPECT_FALSE(AlpnEquals("http/2", "http/3"));
}

// A value that is all digits after trimming is read as a number whatever its leading zeros. 0
// gives OK, 1 to 16 give the code name with the number in parentheses, and larger numbers, even
// past 64 bits, give STATUS_ followed by the digits. Text with a sign or an inner blank comes back
// trimmed and otherwise unchanged.
TEST(TransactionTextsTest, GrpcStatusText) {
    struct Case {
        std::string status;
        std::string text;
    };
    const Case cases[] = {
        {" 0 ", "OK"},
        {"0000", "OK"},
        {"1", "CANCELLED (1)"},
        {"5", "NOT_FOUND (5)"},
        {"007", "PERMISSION_DENIED (7)"},
        {"14", "UNAVAILABLE (14)"},
        {"16", "UNAUTHENTICATED (16)"},
        {"17", "STATUS_17"},
        {"4294967296", "STATUS_4294967296"},
        {"18446744073709551616", "STATUS_18446744073709551616"},  // past 64 bits
        {std::string(40, '9'), "STATUS_" + std::string(40, '9')},
        {"-1", "-1"},
        {" +3", "+3"},
        {" OK \r\n", "OK"},
        {"1 2", "1 2"},
        {"", ""},
        {" \t", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetGrpcStatusText(c.status), c.text) << c.status;
}

// The status text is the trimmed status line, then ' / gRPC ' and the gRPC status text when that
// status is not blank. When the line is empty, it is 'gRPC ' and the status text alone. A status
// that is not a number, such as broken, is shown as given.
TEST(TransactionTextsTest, StatusText) {
    struct Case {
        const char* statusLine;
        const char* grpcStatus;
        const char* text;
    };
    const Case cases[] = {
        {"", "0", "gRPC OK"},
        {"HTTP/2 200", "5", "HTTP/2 200 / gRPC NOT_FOUND (5)"},
        {" HTTP/1.1 404 Not Found\r\n", "", "HTTP/1.1 404 Not Found"},
        {"HTTP/2 200", " ", "HTTP/2 200"},
        {"", "", ""},
        {"HTTP/2 500", "broken", "HTTP/2 500 / gRPC broken"},
    };
    for (const Case& c : cases) {
        SessionItem t;
        t.StatusCode = c.statusLine;
        t.EditGrpc().GrpcStatus = c.grpcStatus;  // no other gRPC sign is needed
        EXPECT_EQ(GetStatusText(&t), c.text) << c.statusLine << " | " << c.grpcStatus;
    }
    EXPECT_EQ(GetStatusText(nullptr), "");
}

// The call name is the trimmed service and method joined by '/', or whichever one is non-empty. An
// item with no gRPC sign at all gives empty.
TEST(TransactionTextsTest, GrpcCallName) {
    struct Case {
        int32_t isGrpc;
        const char* service;
        const char* method;
        const char* name;
    };
    const Case cases[] = {
        {1, " pkg.Svc ", " Get ", "pkg.Svc/Get"},
        {1, "pkg.Svc", "", "pkg.Svc"},
        {1, "", "Get", "Get"},
        {1, "", "", ""},
        {0, "pkg.Svc", "", "pkg.Svc"},  // the service alone makes it gRPC
    };
    for (const Case& c : cases) {
        SessionItem t;
        t.IsGrpc = c.isGrpc;
        t.EditGrpc().GrpcService = c.service;
        t.EditGrpc().GrpcMethod = c.method;
        EXPECT_EQ(GetGrpcCallName(&t), c.name);
    }
    SessionItem plain;
    EXPECT_EQ(GetGrpcCallName(&plain), "");
    EXPECT_EQ(GetGrpcCallName(nullptr), "");
}

// A line counts as metadata when it is not blank and does not start, after leading blanks, with
// ':'. So text holding only pseudo-headers or blank lines gives false.
TEST(TransactionTextsTest, MetadataTests) {
    struct Case {
        const char* metadata;
        bool has;
    };
    const Case cases[] = {
        {"", false},
        {"\r\n\r\n", false},
        {" \t\r\n", false},
        {":path: /svc/M\r\n:authority: h\r\n", false},
        {"  :method: POST\n", false},
        {":path: /x\r\nx-trace: 1\r\n", true},
        {"x-trace: 1", true},  // a last line without a break counts
        {"\r\n  user-agent: g", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.metadata)));
        SessionItem t;
        t.EditGrpc().RequestMetadataRaw = c.metadata;
        EXPECT_EQ(HasRequestMetadata(&t), c.has);
        EXPECT_FALSE(HasResponseMetadata(&t));
        // Moving the same text to the response side checks that each helper reads only its own
        // side's raw metadata.
        std::swap(t.EditGrpc().RequestMetadataRaw, t.EditGrpc().ResponseMetadataRaw);
        EXPECT_EQ(HasResponseMetadata(&t), c.has);
        EXPECT_FALSE(HasRequestMetadata(&t));
    }
    EXPECT_FALSE(HasRequestMetadata(nullptr));
    EXPECT_FALSE(HasResponseMetadata(nullptr));
}

// TrimCopy strips space, tab, LF, VT, FF and CR from both ends and keeps a byte above 0x7F.
// Ellipsize keeps strings of up to 96 characters and cuts longer ones to 93 plus '...', giving 96
// in all, which is the limit each side of the transaction caption follows.
TEST(TransactionTextsTest, TrimCopyAndEllipsize) {
    EXPECT_EQ(TrimCopy(" \t\n\v\f\rA b\xA0\r\n\v\f\t "), "A b\xA0");
    EXPECT_EQ(TrimCopy("\v\f"), "");

    EXPECT_EQ(Ellipsize(std::string(95, 'a')), std::string(95, 'a'));
    EXPECT_EQ(Ellipsize(std::string(96, 'a')), std::string(96, 'a'));
    EXPECT_EQ(Ellipsize(std::string(96, 'a') + "b"), std::string(93, 'a') + "...");
    const std::string summary = "GET /" + std::string(195, 'x');
    const std::string shown = Ellipsize(summary);
    EXPECT_EQ(shown.size(), 96u);
    EXPECT_EQ(shown, summary.substr(0, 93) + "...");
    EXPECT_EQ(Ellipsize(""), "");
}

}  // namespace
