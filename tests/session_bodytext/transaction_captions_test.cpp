// The texts that need the transaction's display strings or its total size.
#include <gtest/gtest.h>

#include "session/transaction_texts.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

// Throughput is the byte total divided by the seconds between sendStart and recvEnd, which are in
// milliseconds, so 500 gives 0.5 s. The total is both header lengths plus both raw content sizes
// plus both WebSocket byte counts: 100 + 50 + 200 + 1000 = 1350, and 1350 / 0.5 = 2700.
// ContentSizeUnzip is not part of it.
TEST(TransactionCaptionsTest, ThroughputDividesTheTotalSizeByTheDuration) {
    HttpTransaction t;
    t.Request.Header = std::string(100, 'h');
    t.Request.ContentSizeRaw = 50;
    t.Response.Header = std::string(200, 'h');
    t.Response.ContentSizeRaw = 1000;
    t.Response.ContentSizeUnzip = 99999;  // never counted
    t.Timings.sendStart = 5000;

    // A zero recvEnd gives 0 even though sendStart is set.
    t.Timings.recvEnd = 0;
    EXPECT_EQ(GetThroughput(&t), 0);  // unfinished, whatever the send start
    t.Timings.recvEnd = 5000;
    EXPECT_EQ(GetThroughput(&t), 0);  // no time passed
    t.Timings.recvEnd = 5500;
    EXPECT_DOUBLE_EQ(GetThroughput(&t), 1350 / 0.5);

    // Sizes near 2^31 on every count do not wrap.
    t.Request.ContentSizeRaw = t.Response.ContentSizeRaw = 0x7FFFFFFF;
    // Four counts of 0x7FFFFFFF plus 300 header bytes exceed 32 bits. The expected value over the
    // 1 s from 5000 to 6000 therefore holds only if the sum is formed in a wider type.
    t.Request.WebSocketBytesOnWire = t.Response.WebSocketBytesOnWire = 0x7FFFFFFF;
    t.Timings.recvEnd = 6000;
    EXPECT_DOUBLE_EQ(GetThroughput(&t), 300.0 + 4.0 * 0x7FFFFFFF);
    EXPECT_EQ(GetThroughput(nullptr), 0);
}

// The version word from the status line comes first, and the ALPN is appended in parentheses only
// when it names a different protocol, so h2 beside HTTP/2 is dropped. With no version word,
// ProtocolVersion supplies the version. With neither, the trimmed ALPN stands alone.
TEST(TransactionCaptionsTest, ProtocolText) {
    struct Case {
        const char* version;
        int32_t protocolVersion;
        const char* alpn;
        const char* text;
    };
    const Case cases[] = {
        {"HTTP/1.1", 0, "http/1.1", "HTTP/1.1"},
        {"HTTP/1.1", 0, "h2", "HTTP/1.1 (h2)"},
        {" HTTP/2 ", 0, " H2 ", "HTTP/2"},
        {"", 20, "h2", "HTTP/2"},          // the version from ProtocolVersion
        {"", 30, "", "HTTP/3"},
        {"", 11, "h2", "HTTP/1.1 (h2)"},
        {"", 0, " h2 ", "h2"},             // no version: the ALPN alone, trimmed
        {"", 0, "", ""},
        {"HTTP/1.0", 20, "", "HTTP/1.0"},  // the status line's word wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " | " << c.protocolVersion << " | " << c.alpn);
        HttpTransaction t;
        t.Version = c.version;
        t.ProtocolVersion = c.protocolVersion;
        t.NegotiatedAlpn = c.alpn;
        EXPECT_EQ(GetProtocolText(&t), c.text);
    }
    EXPECT_EQ(GetProtocolText(nullptr), "");
}

// The summary is the trimmed method and a blank, when there is a method, then the trimmed path
// with the extra text appended unchanged. A blank extra is left out. When path and extra are both
// blank, the summary is the URL alone and untrimmed, or empty if the URL is blank. The caption
// appends '  ->  ' and the status text when there is one, and uses Request for an empty summary.
TEST(TransactionCaptionsTest, RequestSummaryAndCaption) {
    struct Case {
        const char* method;
        const char* path;
        const char* extra;
        const char* url;
        const char* statusLine;
        const char* grpcStatus;
        const char* summary;
        const char* caption;
    };
    const Case cases[] = {
        {"GET", "/a", "?b=1", "http://h/a?b=1", "HTTP/1.1 200 OK", "", "GET /a?b=1", "GET /a?b=1  ->  HTTP/1.1 200 OK"},
        {" POST ", " /a ", " ?b ", "", "", "", "POST /a ?b ", "POST /a ?b "},
        {"", "/a", "", "", "", "", "/a", "/a"},
        {"GET", "/a", " \t", "", "", "", "GET /a", "GET /a"},  // a blank extra is left out
        {"GET", "", "?q", "http://h?q", "", "", "GET ?q", "GET ?q"},       // the extra alone is a path
        {"GET", " ", "", " http://h ", "", "", " http://h ", " http://h "},  // neither: the URL as it is
        {"GET", "", "", " \r\n", "", "", "", "Request"},
        {"", "", "", "", "", "14", "", "Request  ->  gRPC UNAVAILABLE (14)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        HttpTransaction t;
        t.Method = c.method;
        t.UrlPath = c.path;
        t.ExtraInfo = c.extra;
        t.Url = c.url;
        t.StatusCode = c.statusLine;
        t.EditGrpc().GrpcStatus = c.grpcStatus;
        EXPECT_EQ(GetRequestSummary(&t), c.summary);
        EXPECT_EQ(GetTransactionCaption(&t), c.caption);
    }

    // Both sides are cut on their own.
    HttpTransaction t;
    t.Method = "GET";
    // "GET " plus a 196-character path makes a 200-character summary, and the status line is 13 +
    // 100 = 113 characters. Each exceeds 96, so each is cut to 93 characters plus '...' before the
    // two are joined.
    t.UrlPath = "/" + std::string(195, 'p');
    t.StatusCode = "HTTP/1.1 200 " + std::string(100, 's');
    const std::string summary = GetRequestSummary(&t);
    ASSERT_EQ(summary.size(), 200u);
    EXPECT_EQ(GetTransactionCaption(&t),
              summary.substr(0, 93) + "...  ->  " + t.StatusCode.substr(0, 93) + "...");
    EXPECT_EQ(GetRequestSummary(nullptr), "");
    EXPECT_EQ(GetTransactionCaption(nullptr), "");
}

// The caption is 'Connection #' and the unsigned id, then in brackets the version text from
// ProtocolVersion, or plain HTTP when there is none. The trimmed ALPN follows after a comma unless
// it matches that version. Last comes the trimmed server name, or the trimmed IP address when no
// server name is set.
TEST(TransactionCaptionsTest, ConnectionCaption) {
    struct Case {
        uint32_t connection;
        int32_t protocolVersion;
        const char* alpn;
        const char* server;
        const char* ip;
        const char* caption;
    };
    const Case cases[] = {
        {7, 20, "h2", "", "", "Connection #7  [HTTP/2]"},
        {7, 0, "http/1.1", "", "", "Connection #7  [HTTP, http/1.1]"},
        {8, 11, " h2 ", " example.com:8443 ", "10.0.0.1", "Connection #8  [HTTP/1.1, h2]  example.com:8443"},
        {9, 30, "", "", " 10.0.0.1 ", "Connection #9  [HTTP/3]  10.0.0.1"},
        {4294967295u, 10, "HTTP/1.0", "h", "", "Connection #4294967295  [HTTP/1.0]  h"},
    };
    for (const Case& c : cases) {
        HttpTransaction t;
        t.ConnectionId = c.connection;
        t.ProtocolVersion = c.protocolVersion;
        t.NegotiatedAlpn = c.alpn;
        t.ServerName = c.server;
        t.IpAddr = c.ip;
        EXPECT_EQ(GetConnectionCaption(&t), c.caption);
    }
    EXPECT_EQ(GetConnectionCaption(nullptr), "");
}

}  // namespace
