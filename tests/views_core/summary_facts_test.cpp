// The summary pane's facts without a window: the item operations, one
// session's facts over fixture transactions, and the totals of several.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/http_transaction.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"
#include "views/core/summary_facts.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

// The value of the item `caption` in `category`; "<absent>" when missing.
std::string ValueOf(const SummaryFactList& facts, const SummaryCategory& category, const std::string& caption) {
    // The first matching fact wins, so a repeated caption in one category would hide the later
    // one.
    for (const SummaryFact& fact : facts.Facts())
        if (fact.category == category && fact.caption == caption) return fact.value;
    return "<absent>";
}

bool HasCategory(const SummaryFactList& facts, const SummaryCategory& category) {
    for (const SummaryFact& fact : facts.Facts())
        if (fact.category == category) return true;
    return false;
}

// A category with a second name is a subcategory under the first, e.g. Compression under Response;
// ValueOf and HasCategory compare the whole category.
const SummaryCategory kGeneral{"General"};
const SummaryCategory kConnection{"Connection"};
const SummaryCategory kRequest{"Request"};
const SummaryCategory kResponse{"Response"};
const SummaryCategory kResponseCompression{"Response", "Compression"};
const SummaryCategory kRequestCompression{"Request", "Compression"};

// A zero int or empty text is left out unless forced, and a forced one shows as empty text. A KB
// value always appears with three decimals: 300 / 1024 = 0.29296875 gives "0.293". An optional KB
// of zero still adds its item, with empty text. Text bytes that are not UTF-8 come back as the
// code points of their values, so 0xE9 becomes C3 A9.
TEST(SummaryItems, ForcedEmptyAndNumberFormats) {
    SummaryFactList facts;
    const SummaryCategory c{"C"};
    facts.AddIntItem(c, "int zero", 0, false);
    facts.AddIntItem(c, "int zero forced", 0, true);
    facts.AddIntItem(c, "int", -42, false);
    // 4,000,000,000 is past the int32 range and still prints in full.
    facts.AddIntItem(c, "int wide", 4000000000LL, false);
    facts.AddTextItem(c, "text empty", "", false);
    facts.AddTextItem(c, "text empty forced", "", true);
    facts.AddTextItem(c, "text bytes", "caf\xE9", false);
    facts.AddKbItem(c, "kb zero", 0);
    facts.AddKbItem(c, "kb", 300.0 / 1024);
    facts.AddOptionalKbItem(0, c, "optional zero");
    facts.AddOptionalKbItem(2.5, c, "optional");
    const std::vector<SummaryFact> expected{
        {c, "int zero forced", ""},   {c, "int", "-42"},          {c, "int wide", "4000000000"},
        {c, "text empty forced", ""}, {c, "text bytes", "caf\xC3\xA9"}, {c, "kb zero", "0.000"},
        {c, "kb", "0.293"},           {c, "optional zero", ""},   {c, "optional", "2.500"},
    };
    EXPECT_EQ(facts.Facts(), expected);
    // A ratio has one decimal and a " %" suffix.
    EXPECT_EQ(SummaryRatioValue(70), "70.0 %");
}

// KB and ratio texts use the process locale's decimal separator. The test is skipped where no
// decimal-comma locale can be set.
TEST(SummaryItems, NumbersFollowTheProcessLocale) {
    const testsupport::TestEnvironment env;
    const testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(SummaryKbValue(1.5), "1,500");
    EXPECT_EQ(SummaryRatioValue(70), "70,0 %");
}

// Both heads, with a response body of `raw` bytes that unzip to `unzip`.
void Fill(HttpTransaction& t, uint32_t raw = 0, uint32_t unzip = 0) {
    t.ProcessId = 4242;
    t.App = "browser x64";
    t.IpAddr = "10.0.0.8";
    t.Method = "POST";
    t.Url = "https://example.org/upload";
    t.StatusCode = "HTTP/1.1 200 OK";
    // The summary is expected to trim and lowercase header values: "Text/Plain " reads as
    // "text/plain", image/PNG as image/png, and GZIP as gzip.
    t.Request.Header = "POST /upload HTTP/1.1\r\nContent-Type: Text/Plain \r\n\r\n";
    t.Request.ContentSizeRaw = 100;
    t.Request.ContentSizeUnzip = 100;
    t.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: image/PNG\r\nContent-Encoding: GZIP\r\n\r\n";
    t.Response.ContentSizeRaw = raw;
    t.Response.ContentSizeUnzip = unzip;
}

// Process ID and IP address are left out when zero or empty. Application is forced and stays, with
// empty text.
TEST(SummaryFacts, GeneralFactsLeaveOutZeroIdsAndEmptyAddresses) {
    HttpTransaction t;
    Fill(t, 300, 1000);
    t.Request.WebSocketBytesOnWire = 24;
    t.Response.WebSocketBytesOnWire = 1000;
    SummaryFactList facts = SessionSummaryFacts(t);
    EXPECT_EQ(ValueOf(facts, kGeneral, "Process ID"), "4242");
    EXPECT_EQ(ValueOf(facts, kGeneral, "IP address"), "10.0.0.8");
    // The total size adds both heads, both raw content sizes and both WebSocket wire byte counts,
    // then divides by 1024; the unzipped size of 1000 is not part of it.
    const double total = double(t.Request.Header.size() + 100 + 24 + t.Response.Header.size() + 300 + 1000) / 1024;
    EXPECT_EQ(ValueOf(facts, kGeneral, "Total size (KB)"), SummaryKbValue(total));

    t.ProcessId = 0;
    t.IpAddr.clear();
    t.App.clear();
    facts = SessionSummaryFacts(t);
    EXPECT_EQ(ValueOf(facts, kGeneral, "Process ID"), "<absent>");
    EXPECT_EQ(ValueOf(facts, kGeneral, "IP address"), "<absent>");
    EXPECT_EQ(ValueOf(facts, kGeneral, "Application"), "") << "forced";
}

// Traced from the cases: version 11 gives no Connection category; version 20 gives HTTP/2 even
// with stream 0; version 0 with a stream id and "h2" gives HTTP/2; version 30 gives HTTP/3 with a
// stream id but no category with stream 0. Within the category, a zero connection or stream id and
// an empty ALPN are left out, and 3,000,000,000 prints unsigned.
TEST(SummaryFacts, ConnectionCategoryByProtocolAndStream) {
    struct Case {
        int32_t version;
        uint32_t connection, stream;
        std::string alpn;
        std::string protocol;  // "<absent>": no connection category
        std::string connectionValue, streamValue, alpnValue;
    } const cases[] = {
        {11, 7, 0, "", "<absent>", "", "", ""},
        {20, 7, 0, "", "HTTP/2", "7", "<absent>", "<absent>"},
        {0, 0, 5, "h2", "HTTP/2", "<absent>", "5", "h2"},
        {30, 3000000000u, 9, "h3", "HTTP/3", "3000000000", "9", "h3"},
        {30, 1, 0, "h3", "<absent>", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.stream));
        HttpTransaction t;
        Fill(t);
        t.ProtocolVersion = c.version;
        t.ConnectionId = c.connection;
        t.StreamId = c.stream;
        t.NegotiatedAlpn = c.alpn;
        const SummaryFactList facts = SessionSummaryFacts(t);
        EXPECT_EQ(ValueOf(facts, kConnection, "Protocol"), c.protocol);
        if (c.protocol == "<absent>") {
            // For cases without the category, the remaining value fields are not checked.
            EXPECT_FALSE(HasCategory(facts, kConnection));
            continue;
        }
        EXPECT_EQ(ValueOf(facts, kConnection, "Connection ID"), c.connectionValue);
        EXPECT_EQ(ValueOf(facts, kConnection, "Stream ID"), c.streamValue);
        EXPECT_EQ(ValueOf(facts, kConnection, "ALPN"), c.alpnValue);
    }
}

// Compression items appear only when the unzipped size is nonzero and differs from the raw size.
// The ratio is (unzip - raw) / unzip: 300 -> 1000 gives 70.0 % and 2000 -> 1000 gives -100.0 %.
// The decompressed size is 1000 / 1024, shown as 0.977. With no response body the content type is
// left out, while the content size still shows "0.000".
TEST(SummaryFacts, SidesWithContentTypeAndCompressionByItsRule) {
    struct Case {
        uint32_t raw, unzip;
        std::string contentType, decompressed, ratio;  // "<absent>" when not shown
    } const cases[] = {
        {300, 1000, "image/png", "0.977", "70.0 %"},
        {300, 300, "image/png", "<absent>", "<absent>"},
        {300, 0, "image/png", "<absent>", "<absent>"},
        {0, 0, "<absent>", "<absent>", "<absent>"},
        {2000, 1000, "image/png", "0.977", "-100.0 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.raw) + " -> " + std::to_string(c.unzip));
        HttpTransaction t;
        Fill(t, c.raw, c.unzip);
        const SummaryFactList facts = SessionSummaryFacts(t);
        EXPECT_EQ(ValueOf(facts, kResponse, "Status"), "HTTP/1.1 200 OK");
        EXPECT_EQ(ValueOf(facts, kResponse, "Content size (KB)"), SummaryKbValue(c.raw / 1024.0));
        EXPECT_EQ(ValueOf(facts, kResponse, "Content type"), c.contentType);
        EXPECT_EQ(ValueOf(facts, kResponseCompression, "Decompressed size (KB)"), c.decompressed);
        EXPECT_EQ(ValueOf(facts, kResponseCompression, "Compression ratio"), c.ratio);
        if (c.ratio != "<absent>") { EXPECT_EQ(ValueOf(facts, kResponseCompression, "Content encoding"), "gzip"); }
    }
    HttpTransaction plain;
    Fill(plain);
    const SummaryFactList facts = SessionSummaryFacts(plain);
    EXPECT_EQ(ValueOf(facts, kRequest, "Method"), "POST");
    EXPECT_EQ(ValueOf(facts, kRequest, "URL"), "https://example.org/upload");
    EXPECT_EQ(ValueOf(facts, kRequest, "Content type"), "text/plain");
    EXPECT_EQ(ValueOf(facts, kRequest, "Head size (KB)"),
              SummaryKbValue(plain.Request.Header.size() / 1024.0));
    // The request's raw and unzipped sizes are both 100, so it has no compression subcategory.
    EXPECT_FALSE(HasCategory(facts, kRequestCompression));
    // The categories come in the grid's order.
    std::vector<SummaryCategory> order;
    // A category is recorded each time it differs from the previous fact's, which gives the order
    // in which categories appear.
    for (const SummaryFact& fact : facts.Facts())
        if (order.empty() || order.back() != fact.category) order.push_back(fact.category);
    EXPECT_EQ(order, (std::vector<SummaryCategory>{kGeneral, kRequest, kResponse}));
}

// Per transaction, sent is 100 + 412 = 512 bytes and received is 24 + 1000 = 1024. t[2] unzips to
// 3000, which adds 2000 to the unzipped total only.
TEST(SummaryTotals, EarliestStartLatestEndSumsAndCompression) {
    std::vector<HttpTransaction> t(4);
    const int64_t starts[] = {5000, 0, 7000, 6000};
    const int64_t ends[] = {9000, 12000, 8000, 0};
    for (size_t i = 0; i < t.size(); ++i) {
        t[i].Timings.sendStart = starts[i];
        t[i].Timings.recvEnd = ends[i];
        t[i].Request.Header = std::string(100, 'q');
        t[i].Request.ContentSizeRaw = 412;
        t[i].Response.Header = std::string(24, 'r');
        t[i].Response.ContentSizeRaw = 1000;
        t[i].Response.ContentSizeUnzip = 1000;
    }
    t[2].Response.ContentSizeUnzip = 3000;

    // A zero start in the middle resets the running value; the next start is taken.
    const std::vector<const HttpTransaction*> rows{&t[0], nullptr, &t[1], &t[2], &t[3]};
    // Rows counts every entry, null ones too, so 5. Starts go 5000, the null row skipped, then 0
    // resets, then 7000 and 6000, so 6000 is the earliest. The latest end is 12000, and t[3]'s end
    // of 0 does not lower it. (12000 - 6000) / 1000 = 6.0 seconds.
    const SummaryTotals totals = SumUpSessions(rows);
    EXPECT_EQ(totals.rows, 5);
    EXPECT_EQ(totals.earliestStart, 6000);
    EXPECT_EQ(totals.latestEnd, 12000);
    EXPECT_DOUBLE_EQ(totals.DurationSeconds(), 6.0);
    EXPECT_DOUBLE_EQ(totals.sent, 4 * 512.0);
    EXPECT_DOUBLE_EQ(totals.received, 4 * 1024.0);
    EXPECT_DOUBLE_EQ(totals.receivedUnzipped, 4 * 1024.0 + 2000);

    const SummaryFactList facts = TotalsSummaryFacts(totals);
    const SummaryCategory main{"Main"}, sizes{"Sizes"}, compression{"Sizes", "Compression"};
    // Sizes show in KB: 2048 / 1024 = 2.000 sent, 4.000 received and 6.000 in total. The ratio is
    // the 2000 extra bytes over the unzipped total.
    EXPECT_EQ(ValueOf(facts, main, "Requests"), "5");
    EXPECT_EQ(ValueOf(facts, main, "Total seconds"), "6.000");
    EXPECT_EQ(ValueOf(facts, sizes, "Sent (KB)"), "2.000");
    EXPECT_EQ(ValueOf(facts, sizes, "Received (KB)"), "4.000");
    EXPECT_EQ(ValueOf(facts, sizes, "Total (KB)"), "6.000");
    EXPECT_EQ(ValueOf(facts, compression, "Decompressed (KB)"), SummaryKbValue((4 * 1024.0 + 2000) / 1024));
    EXPECT_EQ(ValueOf(facts, compression, "Compression ratio"),
              SummaryRatioValue(2000 * 100 / (4 * 1024.0 + 2000)));

    // Without a difference, or with rows lacking transactions only: no
    // compression; the rows still count.
    t[2].Response.ContentSizeUnzip = 1000;
    EXPECT_FALSE(HasCategory(TotalsSummaryFacts(SumUpSessions(rows)), compression));
    // With only null rows the request count still shows 2, while duration and total size come out
    // as empty text.
    const SummaryFactList empty = TotalsSummaryFacts(SumUpSessions({nullptr, nullptr}));
    EXPECT_EQ(ValueOf(empty, main, "Requests"), "2");
    EXPECT_EQ(ValueOf(empty, main, "Total seconds"), "");
    EXPECT_EQ(ValueOf(empty, sizes, "Total (KB)"), "");
    EXPECT_FALSE(HasCategory(empty, compression));
}

}  // namespace
