// The records the heads make: numbering, repeated ids, the capture totals and
// every field the two heads fill.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "store_fixture.h"

namespace storetest {
namespace {

using RecordsTest = StoreTest;

TEST_F(RecordsTest, NumbersCountPerDirectionFromAFreshStoreAndAfterAClear) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "fresh store" : "after a clear");
        const bool directions[] = {true, false, true, true, false};
        for (uint32_t i = 0; i < 5; ++i) store->OnRequestHeaders(RequestHead(10 + i, directions[i], 100 + i));
        // Outbound and inbound heads are numbered apart, each from 1, and the other number stays
        // 0. Example: the fourth head is the third outbound, so it gets (3, 0).
        const std::pair<uint32_t, uint32_t> expected[] = {{1, 0}, {0, 1}, {2, 0}, {3, 0}, {0, 2}};
        ASSERT_EQ(store->Count(), 5u);
        for (uint32_t i = 0; i < 5; ++i) {
            const HttpTransaction* t = store->FindTransaction(10 + i);
            ASSERT_NE(t, nullptr);
            // Records sit in the order their heads arrived.
            EXPECT_EQ(t, store->Transactions()[i].get());
            EXPECT_EQ(std::make_pair(t->ClientId, t->ServerId), expected[i]) << i;
        }
        EXPECT_EQ(store->ClientNumber(), 3);
        EXPECT_EQ(store->ServerNumber(), 2);
        // The second round expects numbering from 1 again, so Clear has to reset both counters as
        // well as the records.
        store->Clear();
        EXPECT_EQ(store->Count(), 0u);
        EXPECT_EQ(store->FindTransaction(10), nullptr);
    }
}

TEST_F(RecordsTest, ARepeatedIdMakesASecondRecordThatLaterEventsReach) {
    store->OnRequestHeaders(RequestHead(7, true, 100, "http://first.example/"));
    HttpTransaction* first = store->FindTransaction(7);
    store->OnRequestHeaders(RequestHead(7, true, 200, "http://second.example/"));
    ASSERT_EQ(store->Count(), 2u);
    // The id now finds the newer record, and later events by that id go to it.
    HttpTransaction* second = store->FindTransaction(7);
    ASSERT_NE(second, first);
    EXPECT_EQ(second, store->Transactions()[1].get());
    EXPECT_EQ(second->ClientId, 2u);

    store->OnTransactionModified(7);
    store->OnResponseHeaders(ResponseHead(7, 200, 250));
    EXPECT_EQ(second->IsModified, 0);  // the response head's flag replaces the notice's
    EXPECT_EQ(second->StatusCode, "HTTP/1.1 200 OK");
    EXPECT_EQ(first->IsModified, 0);
    EXPECT_TRUE(first->StatusCode.empty());
    // The older record keeps its own host, so the second head did not overwrite it.
    EXPECT_EQ(first->ServerName, "first.example");
    store->OnTransactionModified(7);
    EXPECT_EQ(second->IsModified, 1);
    EXPECT_EQ(first->IsModified, 0);
}

TEST_F(RecordsTest, RecordsStayWhereTheyAreWhileTheStoreGrows) {
    store->OnRequestHeaders(RequestHead(1, true, 100, "http://keep.example/a"));
    const HttpTransaction* first = store->FindTransaction(1);
    // first is held across 19,999 more heads and must still point at the same record, so the store
    // must never move records as it grows.
    for (uint32_t id = 2; id <= 20000; ++id) store->OnRequestHeaders(RequestHead(id, id % 3 != 0, 100 + id));
    ASSERT_EQ(store->Count(), 20000u);
    EXPECT_EQ(store->FindTransaction(1), first);
    EXPECT_EQ(store->Transactions()[0].get(), first);
    EXPECT_EQ(first->ServerName, "keep.example");
    // Id 15000 is the 15000th head, so it sits at index 14999.
    EXPECT_EQ(store->FindTransaction(15000), store->Transactions()[14999].get());
}

// Each id finds its newest record through the id table's growth and large
// removals, whatever the ids' spread; an id whose records were taken is not
// found. (A removal forgets all its ids at once, loading their slots ahead.)
TEST_F(RecordsTest, IdsFindTheirNewestRecordThroughGrowthAndLargeRemovals) {
    struct Spread {
        const char* name;
        uint32_t (*id)(uint32_t n);
    };
    // Sequential ids, repeated ids, widely spaced ids, ids near the top of the 32-bit range and
    // ids spread by a multiplier each load the id table differently.
    const Spread spreads[] = {
        {"sequential", [](uint32_t n) { return n + 1; }},
        {"each id twice", [](uint32_t n) { return n / 2 + 1; }},
        {"multiples of 4096", [](uint32_t n) { return (n + 1) * 4096u; }},
        {"high ids", [](uint32_t n) { return 0xFFFFFFFFu - n; }},
        {"scattered", [](uint32_t n) { return (n + 1) * 2654435761u; }},
    };
    for (const Spread& spread : spreads) {
        SCOPED_TRACE(spread.name);
        Restart();
        // A fixed seed, so each spread loses the same ids on every run.
        std::mt19937 random(11);
        uint32_t made = 0;
        // Three rounds of 3000 new heads, each followed by a removal, so later rounds add to a
        // table that has already lost ids.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 3000; ++i, ++made)
                store->OnRequestHeaders(RequestHead(spread.id(made), made % 3 != 0, 100 + made));
            // About two in five of the ids made so far, some of them taken before.
            std::vector<uint32_t> ids;
            for (uint32_t n = 0; n < made; ++n)
                if (random() % 5 < 2) ids.push_back(spread.id(n));
            // Sorted and deduplicated before TakeRecords; duplicates arise when the spread repeats
            // ids.
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            store->TakeRecords(ids);

            // The expected answer for each id is its last record in store order, since later
            // entries overwrite earlier ones in the map.
            std::unordered_map<uint32_t, const HttpTransaction*> newest;
            for (const auto& t : store->Transactions()) newest[t->Id] = t.get();
            for (uint32_t n = 0; n < made; ++n) {
                const uint32_t id = spread.id(n);
                const auto it = newest.find(id);
                ASSERT_EQ(store->FindTransaction(id), it == newest.end() ? nullptr : it->second) << "id " << id;
            }
            // A taken id must leave no record of it behind, older records with the same id
            // included.
            for (uint32_t id : ids) ASSERT_EQ(newest.count(id), 0u) << "id " << id;
        }
    }
}

// The capture count lives in the once-per-run block and reaches the profile
// when it enters another band.
TEST_F(RecordsTest, CountsOneCapturePerLiveRecordWritingTmCapOnABandChange) {
    store->OnRequestHeaders(RequestHead(1, true, 1000));
    EXPECT_EQ(flags.CaptureCount(), 1u);
    // The first capture is written to the profile at once.
    EXPECT_EQ(StoredNote("", "TmCap"), 1);
    // Not counted: a refused head, a replayed record, a response head.
    store->OnRequestHeaders(RequestHead(2, true, 999));
    store->SetReplaying(true);
    store->OnRequestHeaders(RequestHead(3, true, 1001));
    store->SetReplaying(false);
    store->OnResponseHeaders(ResponseHead(1, 1000, 1100));
    EXPECT_EQ(flags.CaptureCount(), 1u);
    // Ids 10 to 107 are 98 heads, half of them inbound, and the count goes from 1 to 99, so
    // inbound heads count as captures too.
    for (uint32_t id = 10; id < 108; ++id) store->OnRequestHeaders(RequestHead(id, id % 2 == 0, 2000));
    EXPECT_EQ(flags.CaptureCount(), 99u);
    // TmCap still reads 1 at a count of 99, so 99 lies in the same band as 1.
    EXPECT_EQ(StoredNote("", "TmCap"), 1);
    store->OnRequestHeaders(RequestHead(200, false, 2000));
    EXPECT_EQ(flags.CaptureCount(), 100u);
    // At 100 the count enters a new band and TmCap is rewritten with it.
    EXPECT_EQ(StoredNote("", "TmCap"), 100);
    // The band change also leaves a Stat value in the profile's root.
    EXPECT_FALSE(profile.GetString("", "Stat").empty());
}

struct Head {
    bool isRequest;
    uint32_t id;
    bool isClient;  // requests
    int64_t sendStart;
    int64_t recvEnd;  // responses
    uint32_t rawSize;
};

struct Expected {
    size_t records;
    int64_t sent, received, earliest, latest;
    Log rows;  // what the last head queued
};

TEST_F(RecordsTest, CaptureTotalsAsATable) {
    // The head sizes are read from the builders, so the expected byte counts follow the fixture's
    // head text.
    const int64_t requestHead = static_cast<int64_t>(RequestHead(0, true, 0).RequestHead.size());
    const int64_t responseHead = static_cast<int64_t>(ResponseHead(0, 0, 0).ResponseHead.size());
    const uint32_t big = std::numeric_limits<uint32_t>::max();
    // Example: for the case with a response, sent is the request head plus 10, received the
    // response head plus 40, and the last row's delta is the response head plus 40; a head timed
    // before the earliest start of 5000, such as 4999 or a response sending at 4000, adds nothing;
    // inbound heads add no bytes yet still queue their row.
    struct Case {
        const char* name;
        std::vector<Head> heads;
        Expected expected;
    } cases[] = {
        {"first outbound head sets the earliest start and latest end",
         {{true, 1, true, 5000, 0, 10}},
         {1, requestHead + 10, 0, 5000, 5000, {"new row 1 " + std::to_string(requestHead + 10)}}},
        {"its response raises the latest end",
         {{true, 1, true, 5000, 0, 10}, {false, 1, true, 5000, 5300, 40}},
         {1, requestHead + 10, responseHead + 40, 5000, 5300, {"changed row 1 " + std::to_string(responseHead + 40)}}},
        {"a later head only raises the latest end",
         {{true, 1, true, 5000, 0, 0}, {false, 1, true, 5000, 5300, 0}, {true, 2, true, 5100, 0, 0},
          {false, 2, true, 5100, 5200, 0}},
         {2, 2 * requestHead, 2 * responseHead, 5000, 5300, {"changed row 2 " + std::to_string(responseHead)}}},
        {"an earlier outbound head leaves no record, row, number or totals",
         {{true, 1, true, 5000, 0, 0}, {true, 2, true, 4999, 0, 100}},
         {1, requestHead, 0, 5000, 5000, {}}},
        {"a response head with such timing leaves its record as it was",
         {{true, 1, true, 5000, 0, 0}, {false, 1, true, 4000, 9000, 100}},
         {1, requestHead, 0, 5000, 5000, {}}},
        {"inbound heads are never counted or refused",
         {{true, 1, true, 5000, 0, 0}, {true, 2, false, 10, 0, 50}, {false, 2, false, 10, 9999, 50}},
         {2, requestHead, 0, 5000, 5000, {"changed row 2 " + std::to_string(responseHead + 50)}}},
        // The totals stay exact; the grid's 32-bit row delta stops at its bound.
        {"sums past 2^31 stay exact",
         {{true, 1, true, 10, 0, big}, {true, 2, true, 11, 0, big}, {false, 1, true, 10, 20, big},
          {false, 2, true, 11, 30, big}},
         {2, 2 * (requestHead + big), 2 * (responseHead + big), 10, 30,
          {"changed row 2 " + std::to_string(INT32_MAX)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->Clear();
        for (const Head& h : c.heads) {
            // The logs are cleared before each head, so only the last head's row lines are left to
            // compare.
            ClearLogs();
            if (h.isRequest) store->OnRequestHeaders(RequestHead(h.id, h.isClient, h.sendStart, "http://t.example/", h.rawSize));
            else store->OnResponseHeaders(ResponseHead(h.id, h.sendStart, h.recvEnd, h.rawSize));
        }
        const CaptureTotals& totals = store->Totals();
        EXPECT_EQ(store->Count(), c.expected.records);
        // Every record takes exactly one number, client or server, so the two add up to the record
        // count.
        EXPECT_EQ(store->ClientNumber() + store->ServerNumber(), static_cast<int32_t>(c.expected.records));
        EXPECT_EQ(totals.BytesSent, c.expected.sent);
        EXPECT_EQ(totals.BytesReceived, c.expected.received);
        EXPECT_EQ(totals.EarliestStart, c.expected.earliest);
        EXPECT_EQ(totals.LatestEnd, c.expected.latest);
        Log rows;
        for (const std::string& line : refresh.log)
            if (line.find("row") != std::string::npos) rows.push_back(line);
        EXPECT_EQ(rows, c.expected.rows);
        // The earliest start lands in the eighth word of outbound records;
        // inbound records keep the engine's.
        for (const auto& t : store->Transactions()) {
            EXPECT_EQ(t->Timings.captureStart, t->IsClient ? c.expected.earliest : 0) << t->Id;
            // The word the builder sets to 77 comes through unchanged.
            EXPECT_EQ(t->Timings.reserved, 77) << t->Id;
        }
    }
}

TEST_F(RecordsTest, ARefusedResponseHeadLeavesItsRecordAsItWas) {
    store->OnRequestHeaders(RequestHead(1, true, 5000, "http://t.example/", 3));
    const HttpTransaction* t = store->FindTransaction(1);
    const TimingBlock before = t->Timings;
    store->OnResponseHeaders(ResponseHead(1, 4000, 9000, 100));
    // The whole timing block is compared byte for byte, so a refused head leaves no part of it
    // changed.
    EXPECT_EQ(std::memcmp(&t->Timings, &before, sizeof before), 0);
    EXPECT_TRUE(t->Response.Header.empty());
    EXPECT_TRUE(t->StatusCode.empty());
    EXPECT_EQ(t->Response.ContentSizeRaw, 0u);
}

TEST_F(RecordsTest, TheFirstRefusalAfterEachClearWritesOneDiagnosticsLine) {
    profile.WriteInt("Settings", "EnableDiagnosticLogs", 1);
    const std::string marker = "earlier than the earliest start";
    // Record 2 at 4000 is the first refusal and writes the line; the response head sending at 3000
    // and record 3 at 4500 are refused too but write nothing more.
    store->OnRequestHeaders(RequestHead(1, true, 5000));
    store->OnRequestHeaders(RequestHead(2, true, 4000));
    store->OnResponseHeaders(ResponseHead(1, 3000, 6000));
    store->OnRequestHeaders(RequestHead(3, true, 4500));
    auto lines = DiagnosticLines(marker);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Transaction 2 "), std::string::npos) << lines[0];
    // The line carries both the refused time, 4000, and the earliest start, 5000.
    EXPECT_NE(lines[0].find(" 4000 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" 5000 "), std::string::npos) << lines[0];

    store->Clear();
    // After the clear, the response head for record 4 sending at 7000, earlier than 8000, is the
    // first refusal and writes the second line; record 5 at 7500 adds no third.
    store->OnRequestHeaders(RequestHead(4, true, 8000));
    store->OnResponseHeaders(ResponseHead(4, 7000, 9000));
    store->OnRequestHeaders(RequestHead(5, true, 7500));
    lines = DiagnosticLines(marker);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("Transaction 4 "), std::string::npos) << lines[1];
}

// ---- the fields of the two heads ----

TEST_F(RecordsTest, SplitHostPortAsATable) {
    // The table expects the default port dropped from the server name, 80 for http and 443 for
    // https, any other port kept, the query and fragment in the extra info, and an IPv6 host kept
    // in brackets.
    struct Case {
        const char* url;
        const char* scheme;
        const char* serverName;
        const char* path;
        const char* extra;
    } cases[] = {
        {"http://plain.example/a/b?x=1#top", "http", "plain.example", "/a/b", "?x=1#top"},
        {"http://eighty.example:80/", "http", "eighty.example", "/", ""},
        {"https://secure.example/", "https", "secure.example", "/", ""},
        {"https://secure.example:443/p", "https", "secure.example", "/p", ""},
        {"http://other.example:8080/q", "http", "other.example:8080", "/q", ""},
        {"https://tls.example:8443", "https", "tls.example:8443", "", ""},
        {"http://[::1]:3000/v6", "http", "[::1]:3000", "/v6", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpTransaction t;
        const std::string url = c.url;
        // The split also copies the timing, which the receive end of 43 shows.
        TransactionStore::SplitHostPort(t, &url, Times(42, 43));
        EXPECT_EQ(t.Scheme, c.scheme);
        EXPECT_EQ(t.ServerName, c.serverName);
        EXPECT_EQ(t.UrlPath, c.path);
        EXPECT_EQ(t.ExtraInfo, c.extra);
        EXPECT_EQ(t.Url, c.url);
        EXPECT_EQ(t.Timings.recvEnd, 43);
    }
}

TEST_F(RecordsTest, AUrlThatDoesNotSplitKeepsTheOldPartsAndANullUrlLeavesUrl) {
    HttpTransaction t;
    const std::string good = "https://old.example:444/path?q";
    TransactionStore::SplitHostPort(t, &good, Times(1));
    // Each of these fails to split, the last because its port is past 65535; the URL and timing
    // are still replaced while the old parts stay.
    for (const std::string bad : {"not a url", "", "http://", "http://host:99999/"}) {
        SCOPED_TRACE(bad);
        TransactionStore::SplitHostPort(t, &bad, Times(2));
        EXPECT_EQ(t.Url, bad);
        EXPECT_EQ(t.Scheme, "https");
        EXPECT_EQ(t.ServerName, "old.example:444");
        EXPECT_EQ(t.UrlPath, "/path");
        EXPECT_EQ(t.ExtraInfo, "?q");
        EXPECT_EQ(t.Timings.sendStart, 2);
    }
    // A null URL leaves the URL from the previous call but still copies the timing.
    TransactionStore::SplitHostPort(t, nullptr, Times(3));
    EXPECT_EQ(t.Url, "http://host:99999/");
    EXPECT_EQ(t.ServerName, "old.example:444");
    EXPECT_EQ(t.Timings.sendStart, 3);
}

TEST_F(RecordsTest, TheApplicationLabelKeepsAnArchitectureSuffixAndAddsOneOtherwise) {
    struct Case {
        const char* processName;
        uint32_t is64bit;
        const char* label;
    } cases[] = {
        {"browser.exe", 1, "browser.exe x64"},
        {"browser.exe", 0, "browser.exe x86"},
        {"tool x86", 1, "tool x86"},
        {"Tool X64", 0, "Tool X64"},
        {"service *32", 1, "service *32"},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processName);
        RequestHeadersRecord r = RequestHead(id, true, 100);
        r.ProcessName = c.processName;
        r.Is64bit = c.is64bit;
        store->OnRequestHeaders(r);
        EXPECT_EQ(store->FindTransaction(id++)->App, c.label);
    }
}

TEST_F(RecordsTest, TheRequestHeadFillsEveryField) {
    RequestHeadersRecord r;
    r.Head.TransactionId = 31;
    r.Head.IsModified = 1;
    r.Head.Timing = Times(7000, 7100);
    r.ProcessId = 4242;
    r.User = "alice";
    r.ProcessName = "curl";
    r.Is64bit = 1;
    r.IsClient = 0;
    r.IpAddr = "10.0.0.7";
    r.Url = "https://api.example:8443/v1/items?limit=5";
    // The leading spaces still yield the method POST, and the content type is stored lowercased.
    r.RequestHead = "  POST /v1/items?limit=5 HTTP/2\r\nhost: api.example\r\nContent-Type: Application/JSON\r\n\r\n";
    r.ContentSizeRaw = 120;
    r.ContentSizeUnzip = 300;
    r.ConnectionId = 17;
    r.ProtocolVersion = 20;
    r.StreamId = 5;
    r.NegotiatedAlpn = "h2";
    r.IsGrpc = 1;
    r.GrpcService = "shop.Items";
    r.GrpcMethod = "List";
    r.GrpcEncoding = "gzip";
    r.GrpcAcceptEncoding = "gzip,identity";
    r.MetadataRaw = "x-trace: 1\r\n";
    r.GrpcMessageCount = 3;
    r.IsWebsocket = 1;
    store->OnRequestHeaders(r);

    const HttpTransaction* t = store->FindTransaction(31);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Id, 31u);
    EXPECT_EQ(t->ServerId, 1u);
    EXPECT_EQ(t->ClientId, 0u);
    // For an inbound record the earliest start is not written in, so the timing block matches what
    // the engine sent.
    EXPECT_EQ(std::memcmp(&t->Timings, &r.Head.Timing, sizeof(TimingBlock)), 0);  // inbound: as sent
    EXPECT_EQ(t->App, "curl x64");
    EXPECT_EQ(t->Url, r.Url);
    EXPECT_EQ(t->Scheme, "https");
    EXPECT_EQ(t->ServerName, "api.example:8443");
    EXPECT_EQ(t->UrlPath, "/v1/items");
    EXPECT_EQ(t->ExtraInfo, "?limit=5");
    EXPECT_EQ(t->Request.Header, r.RequestHead);
    EXPECT_EQ(t->RequestContentType, "application/json");
    EXPECT_EQ(t->Request.ContentSizeRaw, 120u);
    EXPECT_EQ(t->Request.ContentSizeUnzip, 300u);
    EXPECT_EQ(t->Method, "POST");
    EXPECT_EQ(t->ProcessId, 4242u);
    EXPECT_EQ(t->User, "alice");
    EXPECT_EQ(t->Is64bit, 1);
    EXPECT_EQ(t->IsClient, 0);
    EXPECT_EQ(t->IpAddr, "10.0.0.7");
    EXPECT_EQ(t->IsModified, 1);
    EXPECT_EQ(t->IsWebsocket, 1);
    EXPECT_EQ(t->ConnectionId, 17u);
    EXPECT_EQ(t->StreamId, 5u);
    EXPECT_EQ(t->ProtocolVersion, 20);
    EXPECT_EQ(t->NegotiatedAlpn, "h2");
    EXPECT_EQ(t->IsGrpc, 1);
    EXPECT_EQ(t->Grpc().GrpcService, "shop.Items");
    EXPECT_EQ(t->Grpc().GrpcMethod, "List");
    EXPECT_EQ(t->Grpc().GrpcEncoding, "gzip");
    EXPECT_EQ(t->Grpc().GrpcAcceptEncoding, "gzip,identity");
    EXPECT_EQ(t->Grpc().RequestMetadataRaw, "x-trace: 1\r\n");
    EXPECT_EQ(t->Grpc().RequestGrpcMessageCount, 3);
    EXPECT_TRUE(t->Response.Header.empty());
    // The row delta is the head's length plus the raw size of 120, not the unzipped 300.
    EXPECT_EQ(refresh.log.front(), "new row 31 " + std::to_string(r.RequestHead.size() + 120));
}

TEST_F(RecordsTest, TheResponseHeadFillsEveryFieldButTheStreamId) {
    // An outbound head at 3000 with a raw size of 5 sets the earliest start the response's timing
    // is later given.
    store->OnRequestHeaders(RequestHead(8, true, 3000, "http://t.example/", 5));
    ResponseHeadersRecord r;
    r.Head.TransactionId = 8;
    r.Head.IsModified = 1;
    r.Head.Timing = Times(3000, 3400);
    r.StatusCode = "HTTP/2 503 Service Unavailable";
    r.ResponseHead = "HTTP/2 503\r\ncontent-type: application/grpc+proto\r\n\r\n";
    r.ContentSizeRaw = 64;
    r.ContentSizeUnzip = 128;
    r.IsWebsocket = 1;
    // The response's stream id is not taken; the record keeps the request's 0.
    r.StreamId = 99;
    r.GrpcStatus = "14";
    r.GrpcMessage = "unavailable";
    r.MetadataRaw = "server: x\r\n";
    r.TrailersRaw = "grpc-status: 14\r\n";
    r.GrpcMessageCount = 2;
    ClearLogs();
    store->OnResponseHeaders(r);

    const HttpTransaction* t = store->FindTransaction(8);
    TimingBlock expected = r.Head.Timing;
    // The response's timing replaces the block, with the earliest start of 3000 written in for
    // this outbound record.
    expected.captureStart = 3000;
    EXPECT_EQ(std::memcmp(&t->Timings, &expected, sizeof expected), 0);
    EXPECT_EQ(t->Response.Header, r.ResponseHead);
    EXPECT_EQ(t->ResponseContentType, "application/grpc+proto");
    EXPECT_EQ(t->Response.ContentSizeRaw, 64u);
    EXPECT_EQ(t->Response.ContentSizeUnzip, 128u);
    EXPECT_EQ(t->StatusCode, r.StatusCode);
    // The version is the first token of the status line.
    EXPECT_EQ(t->Version, "HTTP/2");
    EXPECT_EQ(t->IsModified, 1);
    EXPECT_EQ(t->IsWebsocket, 1);
    EXPECT_EQ(t->StreamId, 0u);
    EXPECT_EQ(t->Grpc().GrpcStatus, "14");
    EXPECT_EQ(t->Grpc().GrpcMessage, "unavailable");
    EXPECT_EQ(t->Grpc().ResponseMetadataRaw, "server: x\r\n");
    EXPECT_EQ(t->Grpc().TrailersRaw, "grpc-status: 14\r\n");
    EXPECT_EQ(t->Grpc().ResponseGrpcMessageCount, 2);
    // The request's raw size of 5 is untouched by the response.
    EXPECT_EQ(t->Request.ContentSizeRaw, 5u);
    // The row delta is the response head's length plus its raw size of 64.
    EXPECT_EQ(refresh.log.front(), "changed row 8 " + std::to_string(r.ResponseHead.size() + 64));
}

}  // namespace
}  // namespace storetest
