/*
 * Tests lazy fields, which make their container only on a write. Reads of an unmade field return
 * empty values, every way of emptying gives the container up, and copies are independent. Stamped
 * event lists (SseEventList) keep their stamp only through appends. HttpTransaction holds its gRPC
 * call fields, event stream fields, pending event chunks, comment and stream state in such lazy
 * parts. The tests check which fills, reads and session XML round trips make each part, and which
 * values come through.
 */
#include "session/lazy_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "session/engine_record_fields.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

TEST(LazyFieldTest, ReadsMakeNothingWritesMakeTheContainerAndEmptyingFreesIt) {
    // A default LazyText reads as an empty string through every accessor without making its
    // container, as IsMade reports.
    LazyText text;
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.size(), 0u);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(std::string_view(text), "");
    EXPECT_TRUE(text == "");
    EXPECT_FALSE(text.IsMade());

    // The first write makes the container; comparison, concatenation after a literal and += then
    // act as they do on std::string.
    text = "grpc";
    ASSERT_TRUE(text.IsMade());
    EXPECT_EQ(text, "grpc");
    EXPECT_EQ("status " + text, "status grpc");
    text += "-web";
    EXPECT_EQ(text.Get(), "grpc-web");

    // Every way to empty it gives the container up.
    const std::function<void(LazyText&)> emptyings[] = {
        [](LazyText& t) { t = ""; },
        [](LazyText& t) { t = std::string(); },
        [](LazyText& t) { t.clear(); },
        [](LazyText& t) { t.resize(0); },
        [](LazyText& t) { t.assign(""); },
        [](LazyText& t) { t = LazyText(); },
    };
    // Each emptying runs on a freshly filled field, so one case cannot affect another. IsMade must
    // be false afterwards, not merely empty().
    for (size_t i = 0; i < std::size(emptyings); ++i) {
        LazyText filled;
        filled = "x";
        emptyings[i](filled);
        EXPECT_FALSE(filled.IsMade()) << "emptying " << i;
        EXPECT_TRUE(filled.empty()) << "emptying " << i;
    }

    // A copy is its own.
    LazyField<std::vector<int>> list;
    list.push_back(1);
    // The copy gets a container of its own, so the push on it leaves list holding one element.
    LazyField<std::vector<int>> copy = list;
    copy.push_back(2);
    EXPECT_EQ(list.Get(), (std::vector<int>{1}));
    EXPECT_EQ(copy.Get(), (std::vector<int>{1, 2}));
    const LazyField<std::vector<int>> none;
    // Copying an unmade field must not make the copy's container.
    LazyField<std::vector<int>> copyOfNone = none;
    EXPECT_FALSE(copyOfNone.IsMade());
}

// Builds one chunk of an event: Offset places the bytes within the event, ChunkLength comes from
// strlen so bytes must be NUL terminated, and FinalChunk is 1 only on the event's last chunk.
SseEventChunkRecord Chunk(int32_t number, uint32_t offset, const char* bytes, bool final) {
    SseEventChunkRecord chunk;
    chunk.Number = number;
    chunk.Offset = offset;
    chunk.ChunkLength = static_cast<uint32_t>(std::strlen(bytes));
    chunk.Data.CopyFrom(bytes, chunk.ChunkLength);
    chunk.FinalChunk = final ? 1 : 0;
    return chunk;
}

// A stamped list keeps its stamp through appends only; every other write,
// an assignment from another list and a move out included, takes a new one.
TEST(LazyFieldTest, AStampedListKeepsItsStampOnlyThroughAppends) {
    const auto event = [](int32_t number) {
        SseEventRecord e;
        e.Number = number;
        e.Data = "data of event " + std::to_string(number);
        return e;
    };
    struct Case {
        const char* name;
        std::function<void(SseEventList&)> write;
        bool keepsStamp;
    };
    // keepsStamp is true only for the two appends. Edit changes the stamp even when the returned
    // reference is never written, and assigning an equal copy still counts as a write.
    const Case cases[] = {
        {"push_back", [&](SseEventList& l) { l.push_back(event(3)); }, true},
        {"emplace_back", [&](SseEventList& l) { l.emplace_back(event(3)); }, true},
        {"Edit, even unused", [](SseEventList& l) { l.Edit(); }, false},
        {"an element changed in place", [](SseEventList& l) { l.Edit()[0].Timing = 5; }, false},
        {"assigned a vector", [&](SseEventList& l) { l = std::vector<SseEventRecord>{event(1), event(2)}; }, false},
        {"assigned an equal list", [](SseEventList& l) { l = SseEventList(l.Get()); }, false},
        {"moved out", [](SseEventList& l) { SseEventList taken(std::move(l)); }, false},
        {"cleared", [](SseEventList& l) { l.clear(); }, false},
        {"resized", [](SseEventList& l) { l.resize(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from two pushed events, so the in-place case has an element 0 to change
        // and resize(1) really shrinks the list.
        SseEventList list;
        list.push_back(event(1));
        list.push_back(event(2));
        const uint32_t before = list.Stamp();
        c.write(list);
        EXPECT_EQ(list.Stamp() == before, c.keepsStamp);
    }

    // A move takes the stamp with the elements; the two lists' stamps differ.
    SseEventList first;
    first.push_back(event(1));
    SseEventList second;
    // A fresh empty list already carries a stamp that differs from that of a written list.
    EXPECT_NE(first.Stamp(), second.Stamp());
    const uint32_t stamp = first.Stamp();
    second = std::move(first);
    EXPECT_EQ(second.Stamp(), stamp);
    // The emptied source takes a new stamp instead of keeping the one that went with its elements.
    EXPECT_NE(first.Stamp(), stamp);  // NOLINT(bugprone-use-after-move): the emptied list's stamp

    // A transaction's events: appended in order they keep the stamp,
    // replaced or inserted before the last they do not.
    HttpTransaction t;
    t.AddSseEvent(event(10));
    const uint32_t added = t.SseEventsStamp();
    // Event 20 after event 10 is an in-order append, so the stamp holds.
    t.AddSseEvent(event(20));
    EXPECT_EQ(t.SseEventsStamp(), added);
    // A second event numbered 20 replaces the last one instead of appending, and that changes the
    // stamp.
    t.AddSseEvent(event(20));
    const uint32_t replaced = t.SseEventsStamp();
    EXPECT_NE(replaced, added);
    // Event 15 falls between 10 and 20, so it is inserted before the last event at index 1,
    // leaving three events ordered by number.
    t.AddSseEvent(event(15));
    EXPECT_NE(t.SseEventsStamp(), replaced);
    ASSERT_EQ(t.Sse().SseEvents.size(), 3u);
    EXPECT_EQ(t.Sse().SseEvents[1].Number, 15);
}

TEST(LazyFieldTest, RecordsHoldTheirRarePartsOnlyWhileTheyHaveThem) {
    HttpTransaction t;
    // True only while none of the five lazy parts exists. It is checked before and after the reads
    // below to show that reading makes none of them.
    const auto nothingMade = [&t] {
        return !t.IsGrpcMade() && !t.IsSseMade() && !t.PendingSseEvents().IsMade() && !t.Comment.IsMade() &&
               !t.IsStreamStateMade();
    };
    EXPECT_TRUE(nothingMade());
    // Reading the stream state makes none.
    EXPECT_TRUE(t.PendingSseEvents().empty());
    EXPECT_EQ(t.SseDroppedEvents() + t.SseReplacedEvents() + t.PendingSseBytes(), 0u);
    EXPECT_EQ(t.WebSocketDecoder(), nullptr);
    EXPECT_FALSE(t.DerivedSseTruncation());
    EXPECT_TRUE(nothingMade());
    // A summary with every field at its default leaves the stream state unmade.
    t.ApplySseSummary(SseSummaryRecord{});
    EXPECT_FALSE(t.IsStreamStateMade());

    // An event pending, then completed: the pending map goes with it.
    ASSERT_FALSE(t.AddSseEventChunk(Chunk(1, 0, "ab", false)));
    EXPECT_TRUE(t.PendingSseEvents().IsMade());
    // The final chunk at offset 2 completes "abcd". The event moves into SseEvents, and the now
    // empty pending map is given up.
    ASSERT_TRUE(t.AddSseEventChunk(Chunk(1, 2, "cd", true)));
    EXPECT_FALSE(t.PendingSseEvents().IsMade());
    ASSERT_EQ(t.Sse().SseEvents.size(), 1u);
    EXPECT_EQ(t.Sse().SseEvents[0].Data, "abcd");
    EXPECT_EQ(t.PendingSseBytes(), 0u);

    // A summary forgets what is pending, and the map with it.
    ASSERT_FALSE(t.AddSseEventChunk(Chunk(2, 0, "ef", false)));
    t.ApplySseSummary(SseSummaryRecord{});
    EXPECT_FALSE(t.PendingSseEvents().IsMade());

    // A gRPC message makes the call's block and the list of its own
    // direction only.
    t.FindOrAddGrpcMessage(1, 7);
    ASSERT_TRUE(t.IsGrpcMade());
    EXPECT_FALSE(t.Grpc().RequestGrpcMessages.IsMade());
    ASSERT_EQ(t.Grpc().ResponseGrpcMessages.size(), 1u);
    EXPECT_EQ(t.Grpc().ResponseGrpcMessages[0].Number, 7u);
    // A second call with the same direction and number finds the existing message instead of
    // adding one, and returns a pointer into the response list.
    EXPECT_EQ(t.FindOrAddGrpcMessage(1, 7), &t.EditGrpc().ResponseGrpcMessages.Edit()[0]);
}

// A gRPC call's fields and an event stream's live in blocks of their own
// that only records with a call or a stream make: each way a record is filled
// either makes its block (and then holds the values given) or leaves the
// record without one; reading makes none.
TEST(LazyFieldTest, OnlyRecordsThatCarryACallOrAStreamMakeItsBlock) {
    // Each case fills a fresh record one way. grpcMade and sseMade say whether each block must
    // exist afterwards, and holds and sseHolds check its values, read through Grpc() and Sse(),
    // which also work on unmade blocks.
    struct Case {
        const char* name;
        std::function<void(HttpTransaction&)> fill;
        bool grpcMade;
        std::function<bool(const GrpcCallFields&)> holds;
        bool sseMade = false;
        // By default a case expects no stream block, and the stream fields read back as empty.
        std::function<bool(const SseStreamFields&)> sseHolds = [](const SseStreamFields& s) { return s.IsEmpty(); };
    };
    const auto none = [](const GrpcCallFields& g) { return g.IsEmpty(); };
    const Case cases[] = {
        {"plain request head", [](HttpTransaction& t) {
             RequestHeadersRecord r;
             r.RequestHead = "GET / HTTP/1.1\r\n";
             r.NegotiatedAlpn = "h2";
             TakeRequestHeadFields(t, r);
         }, false, none},
        {"plain response head", [](HttpTransaction& t) {
             ResponseHeadersRecord r;
             r.ResponseHead = "HTTP/1.1 200 OK\r\n";
             TakeResponseHeadFields(t, r);
         }, false, none},
        {"event stream's end without metadata", [](HttpTransaction& t) { t.ApplySseFinalResponseState({}); },
         false, none},
        {"request head naming a service", [](HttpTransaction& t) {
             RequestHeadersRecord r;
             r.GrpcService = "pkg.Svc";
             TakeRequestHeadFields(t, r);
         }, true, [](const GrpcCallFields& g) { return g.GrpcService == "pkg.Svc"; }},
        {"request head with a message count alone", [](HttpTransaction& t) {
             RequestHeadersRecord r;
             r.GrpcMessageCount = 2;
             TakeRequestHeadFields(t, r);
         }, true, [](const GrpcCallFields& g) { return g.RequestGrpcMessageCount == 2; }},
        {"response head with trailers alone", [](HttpTransaction& t) {
             ResponseHeadersRecord r;
             r.TrailersRaw = "grpc-status: 0\r\n";
             // Trailers are kept raw; taking the head does not fill GrpcStatus from them, so it
             // stays empty.
             TakeResponseHeadFields(t, r);
         }, true, [](const GrpcCallFields& g) { return g.TrailersRaw == "grpc-status: 0\r\n" && g.GrpcStatus.empty(); }},
        {"event stream's end with metadata", [](HttpTransaction& t) {
             SseFinalStateRecord state;
             state.MetadataRaw = "x: 1\r\n";
             t.ApplySseFinalResponseState(state);
         }, true, [](const GrpcCallFields& g) { return g.ResponseMetadataRaw == "x: 1\r\n"; }},
        {"empty heads after a call: the values go", [](HttpTransaction& t) {
             RequestHeadersRecord request;
             request.GrpcMethod = "Get";
             TakeRequestHeadFields(t, request);
             ResponseHeadersRecord response;
             response.GrpcStatus = "5";
             TakeResponseHeadFields(t, response);
             TakeRequestHeadFields(t, RequestHeadersRecord{});
             TakeResponseHeadFields(t, ResponseHeadersRecord{});
         }, true, none},
        {"emptied by a set of none", [](HttpTransaction& t) {
             t.EditGrpc().GrpcStatus = "0";
             t.SetGrpc(GrpcCallFields{});
             t.EditSse().SseTotalEvents = 1;
             t.SetSse(SseStreamFields{});
         }, false, none},
        {"summary taken from a record without a stream", [](HttpTransaction& t) {
             SessionItem item;
             TakeSseSummaryFields(t, item);
             t.UpdateSseCapturedBytes(0, 0);
         }, false, none},
        {"summary taken from a stream", [](HttpTransaction& t) {
             SessionItem item;
             item.EditSse().SseLastEventId = "7";
             TakeSseSummaryFields(t, item);
         }, false, none, true, [](const SseStreamFields& s) { return s.SseLastEventId == "7"; }},
        {"the engine's summary", [](HttpTransaction& t) {
             SseSummaryRecord summary;
             summary.SseTotalEvents = 3;
             summary.SseCompletionReason = 3;
             summary.SseCapturedBytes = 5;
             t.ApplySseSummary(summary);
         }, false, none, true,
         [](const SseStreamFields& s) { return s.SseTotalEvents == 3 && s.DerivedTruncation(); }},
        {"a stored event", [](HttpTransaction& t) {
             SseEventRecord event;
             event.Number = 4;
             t.AddSseEvent(event);
         }, false, none, true, [](const SseStreamFields& s) {
             return s.SseFirstEventNumber == 4 && s.SseLastEventNumber == 4 && s.SseTotalEvents == 1 &&
                    s.SseEvents.size() == 1;
         }},
        {"captured bytes", [](HttpTransaction& t) { t.UpdateSseCapturedBytes(9, 9); }, false, none, true,
         [](const SseStreamFields& s) { return s.SseCapturedBytes == 9; }},
    };
    for (const Case& c : cases) {
        HttpTransaction t;
        c.fill(t);
        EXPECT_EQ(t.IsGrpcMade(), c.grpcMade) << c.name;
        EXPECT_TRUE(c.holds(t.Grpc())) << c.name;
        EXPECT_EQ(t.IsSseMade(), c.sseMade) << c.name;
        EXPECT_TRUE(c.sseHolds(t.Sse())) << c.name;
    }

    // What reads the call's fields leaves a record without a block so.
    HttpTransaction plain;
    plain.Request.Header = "POST /x HTTP/2\r\ncontent-type: application/grpc\r\n";
    EXPECT_FALSE(IsGrpcTransaction(&plain));
    EXPECT_EQ(GetGrpcCallName(&plain) + GetStatusText(&plain), "");
    EXPECT_FALSE(HasRequestMetadata(&plain) || HasResponseMetadata(&plain));
    EXPECT_TRUE(RequestHeadRecordOf(plain).GrpcService.empty());
    EXPECT_TRUE(ResponseHeadRecordOf(plain).TrailersRaw.empty());
    plain.DeriveProtocolVersion();
    EXPECT_FALSE(plain.DerivedSseTruncation());
    EXPECT_TRUE(plain.Grpc().IsEmpty() && plain.Sse().IsEmpty());
    EXPECT_FALSE(plain.IsGrpcMade() || plain.IsSseMade());
}

// The session file's reading keeps the call's block for records that wrote a
// call and the stream's for those that wrote a stream, with every field as
// written, and makes none for the others.
TEST(LazyFieldTest, ReadingASessionElementMakesTheBlocksOnlyForACallOrAStream) {
    HttpTransaction call;
    call.Url = "https://g.example/pkg.Svc/Get";
    call.Request.Header = "POST /pkg.Svc/Get HTTP/2\r\n";
    call.Response.Header = "HTTP/2 200\r\n";
    GrpcCallFields& g = call.EditGrpc();
    g.GrpcService = "pkg.Svc";
    g.GrpcMethod = "Get";
    g.GrpcStatus = "0";
    g.GrpcMessage = "fine";
    g.GrpcEncoding = "gzip";
    g.GrpcAcceptEncoding = "identity";
    g.RequestMetadataRaw = "a: 1\r\n";
    g.ResponseMetadataRaw = "b: 2\r\n";
    g.TrailersRaw = "grpc-status: 0\r\n";
    g.RequestGrpcMessageCount = 1;
    // The reader expects 0 below, since this value is dropped on writing.
    g.ResponseGrpcMessageCount = -3;  // a count below 1 is not written
    // Adds response message 4 with payload "xyz"; only the long form writes the message list back.
    call.FindOrAddGrpcMessage(1, 4)->Payload = "xyz";

    HttpTransaction plain;
    plain.Url = "http://a.example/";
    plain.Request.Header = "GET / HTTP/1.1\r\n";
    plain.Response.Header = "HTTP/1.1 200 OK\r\n";

    HttpTransaction stream;
    stream.Url = "http://a.example/events";
    stream.Request.Header = "GET /events HTTP/1.1\r\n";
    stream.Response.Header = "HTTP/1.1 200 OK\r\n";
    stream.IsSse = 1;
    SseSummaryRecord summary;
    summary.SseTotalEvents = 2;
    summary.SseLastEventNumber = 2;
    summary.SseCapturedBytes = 30;
    summary.SseLastEventId = "e2";
    summary.SseCompletionReason = 3;
    summary.SseEndedCleanly = 1;
    stream.ApplySseSummary(summary);
    SseEventRecord event;
    event.Number = 1;
    event.Data = "hello";
    stream.AddSseEvent(event);
    stream.EditSse().SseFinalResponseStateReceived = 1;
    stream.EditSse().SseSummaryReceived = 1;

    // Each record is written and then read, in both the long form and the short form.
    for (const bool shortForm : {false, true}) {
        for (const HttpTransaction* written : {&call, &plain, &stream}) {
            const std::string name = std::string(written == &call ? "call" : written == &plain ? "plain" : "stream") +
                                     (shortForm ? ", short" : "");
            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element = document.NewElement("Http");
            document.InsertEndChild(element);
            ASSERT_TRUE(written->WriteXml(element, shortForm)) << name;
            // Writing goes through a const pointer; whichever record is written, plain must still
            // have no call block.
            EXPECT_FALSE(plain.IsGrpcMade()) << name;

            // Read over a record that held a call and a stream of its own.
            HttpTransaction read;
            read.EditGrpc().GrpcMethod = "Old";
            read.EditSse().SseLastEventId = "old";
            read.EditSse().SseFinalResponseStateReceived = 1;
            ASSERT_TRUE(read.ReadXml(element, shortForm)) << name;
            // The short form keeps of a stream only that its final state came.
            ASSERT_EQ(read.IsSseMade(), written == &stream) << name;
            const SseStreamFields& rs = read.Sse();
            const SseStreamFields& ws = written->Sse();
            EXPECT_EQ(rs.SseFinalResponseStateReceived, ws.SseFinalResponseStateReceived) << name;
            EXPECT_EQ(rs.SseSummaryReceived, shortForm ? 0 : ws.SseSummaryReceived) << name;
            EXPECT_EQ(rs.SseTotalEvents, shortForm ? 0 : ws.SseTotalEvents) << name;
            EXPECT_EQ(rs.SseFirstEventNumber, shortForm ? 0 : ws.SseFirstEventNumber) << name;
            EXPECT_EQ(rs.SseLastEventNumber, shortForm ? 0 : ws.SseLastEventNumber) << name;
            EXPECT_EQ(rs.SseCapturedBytes, shortForm ? 0 : ws.SseCapturedBytes) << name;
            EXPECT_EQ(rs.SseLastEventId, shortForm ? "" : ws.SseLastEventId.Get()) << name;
            EXPECT_EQ(rs.SseCompletionReason, shortForm ? 0u : ws.SseCompletionReason) << name;
            EXPECT_EQ(rs.SseEndedCleanly, shortForm ? 0 : ws.SseEndedCleanly) << name;
            // The test never sets SseWasTruncated, yet it reads back as 1 from the long form of
            // the stream record.
            EXPECT_EQ(rs.SseWasTruncated, shortForm || written != &stream ? 0 : 1) << name;
            EXPECT_EQ(rs.SseEvents.size(), shortForm ? 0u : ws.SseEvents.size()) << name;

            ASSERT_EQ(read.IsGrpcMade(), written == &call) << name;
            const GrpcCallFields& r = read.Grpc();
            const GrpcCallFields& w = written->Grpc();
            EXPECT_EQ(r.GrpcService, w.GrpcService) << name;
            EXPECT_EQ(r.GrpcMethod, w.GrpcMethod) << name;
            EXPECT_EQ(r.GrpcStatus, w.GrpcStatus) << name;
            EXPECT_EQ(r.GrpcMessage, w.GrpcMessage) << name;
            EXPECT_EQ(r.GrpcEncoding, w.GrpcEncoding) << name;
            EXPECT_EQ(r.GrpcAcceptEncoding, w.GrpcAcceptEncoding) << name;
            EXPECT_EQ(r.RequestMetadataRaw, w.RequestMetadataRaw) << name;
            EXPECT_EQ(r.ResponseMetadataRaw, w.ResponseMetadataRaw) << name;
            EXPECT_EQ(r.TrailersRaw, w.TrailersRaw) << name;
            EXPECT_EQ(r.RequestGrpcMessageCount, w.RequestGrpcMessageCount) << name;
            // Reads as 0 for every record, the call included, because its -3 was not written.
            EXPECT_EQ(r.ResponseGrpcMessageCount, 0) << name;
            EXPECT_TRUE(r.RequestGrpcMessages.empty()) << name;
            // Only the long form of the call writes its message list, and only the response side
            // held a message.
            ASSERT_EQ(r.ResponseGrpcMessages.size(), written == &call && !shortForm ? 1u : 0u) << name;
            if (!r.ResponseGrpcMessages.empty()) EXPECT_EQ(r.ResponseGrpcMessages[0].Payload, "xyz") << name;
        }
    }
}

}  // namespace
