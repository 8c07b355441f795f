// What the body, gRPC, WebSocket and Server-Sent-Events events do to the
// records: the bytes they keep (and whose buffer holds them), the sizes and
// totals that grow, and what each queues for the refresh.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "store_fixture.h"
#include "support/fresh_process.h"
#include "support/sanitized.h"

namespace storetest {
namespace {

// Lines of the refresh log that an event's own work wrote (the after-event
// step's lines left out).
Log OwnLines(const Log& log) {
    // Copies the log in order and drops every occurrence of the three after-event lines. For
    // example, {"grid redraw", "timer 4 150", "owe status bar"} becomes {"grid redraw"}, so
    // expectations compare only what the event itself queued.
    Log own;
    for (const std::string& line : log)
        if (line != "timer 4 150" && line != "owe status bar" && line != "arm refresh") own.push_back(line);
    return own;
}

// Treats the after-event step as run when either of its two marker lines appears. An "arm refresh"
// line on its own is not taken as proof.
bool RanAfterEvent(const Log& log) {
    for (const std::string& line : log)
        if (line == "timer 4 150" || line == "owe status bar") return true;
    return false;
}

// The store holds a plain outbound record (1, send start 1000), a gRPC call
// (2) and an inbound record (3).
class StreamSlotsTest : public StoreTest {
protected:
    // Building these records writes refresh lines of its own. ClearLogs at the end hands each test
    // an empty log, so its expectations see only the events it fires.
    StreamSlotsTest() {
        // Record 1's send start of 1000 is the capture's earliest start that later tests compare
        // against. Its head gives a request raw size of 10, which plain request chunks never
        // change.
        store->OnRequestHeaders(RequestHead(1, true, 1000, "http://www.example.com/index.html", 10));
        store->OnResponseHeaders(ResponseHead(1, 1000, 1100, 20));
        // The gRPC head is built without the IsGrpc flag, which is set on the value afterwards,
        // before the store sees it.
        RequestHeadersRecord grpc = RequestHead(2, true, 1200, "https://api.example.com/svc/Call", 0);
        grpc.IsGrpc = 1;
        store->OnRequestHeaders(grpc);
        // Inbound record 3 starts at 50 but does not lower the earliest start. The refused-gRPC
        // test relies on that start still being 1000.
        store->OnRequestHeaders(RequestHead(3, false, 50));
        ClearLogs();
    }
    // Dereferences the lookup without a check, so callers pass only ids the store holds.
    HttpTransaction& Record(uint32_t id) { return *store->FindTransaction(id); }
};

// ---- owned and copied chunks ----

TEST_F(StreamSlotsTest, OwnedChunksAreHeldByTheRecordOrFreedCopiedOnesStayTheCallers) {
    // Record 4 is flagged as WebSocket, so plain body chunks sent to it are let go without a
    // block.
    RequestHeadersRecord ws = RequestHead(4, true, 1300);
    ws.IsWebsocket = 1;
    store->OnRequestHeaders(ws);
    // held and lost are independent. Capture stopped, unknown id, WebSocket and empty chunk keep
    // nothing yet still answer true. Only the memory-limit case answers false.
    struct Case {
        const char* path;
        uint32_t id;
        std::string bytes;
        bool response;
        bool owned;
        std::function<void()> before;
        bool held;  // the record keeps the chunk
        bool lost = false;  // the slot answers that the record could not keep it
    } cases[] = {
        {"request, owned", 1, "abc", false, true, [] {}, true},
        {"response, owned", 1, "defg", true, true, [] {}, true},
        {"request, copied", 1, "hij", false, false, [] {}, true},
        {"response, copied", 1, "klm", true, false, [] {}, true},
        {"capture stopped, owned", 1, "nop", false, true, [this] { store->SetCaptureStopped(true); }, false},
        {"over the memory limit, owned", 1, "qrs", true, true,
         [this] {
             // Raising private bytes to exactly the limit is enough for the record to refuse the
             // chunk and answer false.
             probes.privateBytes = kMemoryLimitBytes;
             probes.tick += 1000;
         },
         false, true},
        {"unknown id, owned", 99, "tuv", false, true, [] {}, false},
        {"unknown id, copied", 99, "tuv", true, false, [] {}, false},
        {"WebSocket record, owned", 4, "wxy", true, true, [] {}, false},
        {"WebSocket record, copied", 4, "wxy", false, false, [] {}, false},
        {"empty chunk, owned", 1, "", false, true, [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Resets the state a case's before() may have changed: capture running again and private
        // bytes back to 100 MiB, below the limit. This keeps each case independent of the one
        // before it.
        store->SetCaptureStopped(false);
        probes.privateBytes = uint64_t{100} << 20;
        probes.tick += 1000;
        c.before();
        // Takes the buffer's address before the call, because an owned chunk is moved into the
        // store. The address is compared afterwards with the block's payload.
        BodyChunkRecord chunk = Chunk(c.id, 7, c.bytes, 1500);
        const uint8_t* buffer = chunk.Data.Data.get();
        // The message part is looked up before the event. For id 99 it is null, so only the answer
        // and the caller's bytes are checked there.
        HttpTransaction* t = store->FindTransaction(c.id);
        MessagePart* part = t == nullptr ? nullptr : (c.response ? &t->Response : &t->Request);
        // Counting the blocks already present lets the table run in any order: each case checks
        // growth of at most one block.
        const size_t blocksBefore = part == nullptr ? 0 : part->Blocks.size();

        // The owned and response flags pick one of the four slots: the two owned ones take the
        // chunk by move, the copied ones by reference.
        bool kept = false;
        if (c.owned && c.response) kept = store->OnResponseContentOwned(std::move(chunk));
        else if (c.owned) kept = store->OnRequestContentOwned(std::move(chunk));
        else if (c.response) kept = store->OnResponseContent(chunk);
        else kept = store->OnRequestContent(chunk);
        EXPECT_EQ(kept, !c.lost);

        // Only copied chunks are checked here, since an owned chunk was moved from and its bytes
        // now belong to the block or are already freed.
        if (!c.owned) {
            // The caller's bytes stay where they were, untouched.
            EXPECT_EQ(chunk.Data.Data.get(), buffer);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), chunk.Data.Length), c.bytes);
        }
        if (part == nullptr) continue;
        ASSERT_EQ(part->Blocks.size(), blocksBefore + (c.held ? 1 : 0));
        // A held block must carry the chunk's packet id 7 and time 1500 unchanged.
        if (!c.held) continue;
        const ContentBlock& block = part->Blocks.back();
        EXPECT_EQ(BlockText(block), c.bytes);
        EXPECT_EQ(block.PacketId, 7);
        EXPECT_EQ(block.Timing, 1500);
        // An owned chunk's buffer is the block's; a copied one is not.
        EXPECT_EQ(block.Payload.get() == buffer, c.owned);
    }
    // The address sanitizer's build runs this table: a buffer freed twice or
    // not at all fails it there.
}


// A chunk whose copy the heap refuses is answered false, and the body keeps
// what came before it. Runs in a fresh process that refuses the copy: its
// address space limited to what is mapped plus 32 MiB, or under a sanitizer,
// whose shadow memory defeats such limits, its allocator refusing any single
// allocation above 32 MiB. The chunk's own 64 MiB are mapped, not allocated,
// so that they are had under either refusal.
TEST_F(StreamSlotsTest, AChunkTheHeapRefusesIsAnsweredAsLostAndTheBodyKeepsItsStart) {
    // 64 MiB is 67108864 bytes, the size the expected diagnostic line names.
    constexpr uint32_t kLargeBytes = 64u << 20;
    // The parent only starts a child process and checks its exit code of 0. The child process does
    // the work below, so the lowered limit never touches the main test run.
    if (!testsupport::ChildMode()) {
#ifdef VELMORA_TEST_SANITIZED
        // The 32 passed under a sanitizer is the single-allocation ceiling in MiB that the child's
        // allocator enforces.
        ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("refused chunk", 32), 0);
#else
        ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("refused chunk"), 0);
#endif
        return;
    }
    testsupport::EnableDiagnosticLog();
    // Maps the chunk with mmap instead of allocating it, so neither the lowered address-space
    // limit nor the allocator ceiling can refuse the chunk itself.
    void* mapped = mmap(nullptr, kLargeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    BodyChunkRecord large = Chunk(1, 2, "", 1500);
    // The deleter unmaps the same 64 MiB length that was mapped, so the owned bytes are released
    // correctly when the record is destroyed.
    large.Data = OwnedBytes(
        BytePtr(static_cast<uint8_t*>(mapped), FreeBytes{[](uint8_t* bytes) noexcept { munmap(bytes, kLargeBytes); }}),
        kLargeBytes);
    // Fills all 64 MiB with 'x', which makes the kernel back every page of the mapping before the
    // limit is lowered.
    std::memset(large.Data.Data.get(), 'x', large.Data.Length);
    large.Length = large.Data.Length;
#ifndef VELMORA_TEST_SANITIZED
    // The first field of statm is the total program size in pages, which already includes the 64
    // MiB mapping. Adding 32 MiB leaves too little room for the store's 64 MiB copy.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    ASSERT_TRUE(statm >> pages);
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32ul << 20);
    const rlimit lowered{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
#endif

    // Each direction first takes a 5-byte "start" chunk, then the large copied chunk. The body
    // must still hold only "start", with ContentBytes at 5.
    for (const bool response : {false, true}) {
        SCOPED_TRACE(response ? "response" : "request");
        MessagePart& part = response ? Record(1).Response : Record(1).Request;
        EXPECT_TRUE(response ? store->OnResponseContent(Chunk(1, 1, "start", 1400))
                             : store->OnRequestContent(Chunk(1, 1, "start", 1400)));
        EXPECT_FALSE(response ? store->OnResponseContent(large) : store->OnRequestContent(large));
        ASSERT_EQ(part.Blocks.size(), 1u);
        EXPECT_EQ(BlockText(part.Blocks[0]), "start");
        EXPECT_EQ(part.ContentBytes, 5u);
    }
    // Expects two diagnostic lines, one per direction, each naming the full 64 MiB.
    EXPECT_EQ(testsupport::CountLogLines("no memory to copy a body chunk of 67108864 bytes"), 2);
}

// ---- request chunks ----

TEST_F(StreamSlotsTest, RequestChunksOfAPlainRecordAppendAndRedrawOnly) {
    // On a plain record, body chunks change no size and no total. The raw size stays at the head's
    // 10 even though 11 bytes arrive. Each chunk queues only a grid redraw, followed by the
    // after-event step.
    const int64_t sizeBefore = Record(1).GetTotalSize();
    const CaptureTotals totals = store->Totals();
    store->OnRequestContentOwned(Chunk(1, 3, "hello", 1050));
    store->OnRequestContent(Chunk(1, 0, " world", 1060));
    ASSERT_EQ(Record(1).Request.Blocks.size(), 2u);
    EXPECT_EQ(BlockText(Record(1).Request.Blocks[0]) + BlockText(Record(1).Request.Blocks[1]), "hello world");
    EXPECT_EQ(Record(1).GetTotalSize(), sizeBefore);
    EXPECT_EQ(Record(1).Request.ContentSizeRaw, 10u);
    EXPECT_EQ(store->Totals().BytesSent, totals.BytesSent);
    EXPECT_EQ(Record(1).Timings.sendEnd, 1000);
    EXPECT_EQ(OwnLines(refresh.log), (Log{"grid redraw", "grid redraw"}));
    EXPECT_TRUE(RanAfterEvent(refresh.log));
}

// On a gRPC call, request chunks raise times, sizes and totals. The first chunk fills a send start
// of 0 with its own time (1240). A later time (1300 > 1250) raises sendEnd. Sizes, total size and
// BytesSent each grow by the chunk length, 8 + 4 = 12, and each chunk queues a changed row
// carrying its length.
TEST_F(StreamSlotsTest, GrpcRequestChunksRaiseTimesSizesAndTotals) {
    HttpTransaction& call = Record(2);
    call.Timings.sendStart = 0;  // a call whose head came without a send start
    call.Timings.sendEnd = 1250;
    const int64_t sentBefore = store->Totals().BytesSent;
    const int64_t sizeBefore = call.GetTotalSize();

    store->OnRequestContentOwned(Chunk(2, 1, "12345678", 1240));  // earlier than sendEnd: no raise
    EXPECT_EQ(call.Timings.sendStart, 1240);
    EXPECT_EQ(call.Timings.sendEnd, 1250);
    store->OnRequestContent(Chunk(2, 2, "abcd", 1300));
    EXPECT_EQ(call.Timings.sendStart, 1240);
    EXPECT_EQ(call.Timings.sendEnd, 1300);
    EXPECT_EQ(call.Timings.captureStart, store->Totals().EarliestStart);
    EXPECT_EQ(call.Request.ContentSizeRaw, 12u);
    EXPECT_EQ(call.Request.ContentSizeUnzip, 12u);
    EXPECT_EQ(call.GetTotalSize(), sizeBefore + 12);
    EXPECT_EQ(store->Totals().BytesSent, sentBefore + 12);
    EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 2 8", "changed row 2 4"}));

    // The head announced more than has arrived: the sizes do not grow, the
    // totals still count the bytes.
    call.Request.ContentSizeRaw = call.Request.ContentSizeUnzip = 100;
    ClearLogs();
    store->OnRequestContent(Chunk(2, 3, "xyz", 0));  // no time: times unchanged
    EXPECT_EQ(call.Timings.sendEnd, 1300);
    EXPECT_EQ(call.Request.ContentSizeRaw, 100u);
    EXPECT_EQ(store->Totals().BytesSent, sentBefore + 15);
    EXPECT_EQ(OwnLines(refresh.log), Log{"grid redraw"});

    // Packet id 0 is a plain chunk.
    ClearLogs();
    // The packet-id-0 chunk is still appended as the fourth block, but it adds nothing to the
    // totals and queues only a redraw.
    store->OnRequestContent(Chunk(2, 0, "pq", 1400));
    EXPECT_EQ(store->Totals().BytesSent, sentBefore + 15);
    EXPECT_EQ(OwnLines(refresh.log), Log{"grid redraw"});
    EXPECT_EQ(call.Request.Blocks.size(), 4u);
}

// The chunk's time of 500 lies before the earliest start of 1000, so the totals refuse it. The
// block stays appended, but sendStart, the sizes and BytesSent are left unchanged. The log is
// empty, since the event ends before the after-event step runs.
TEST_F(StreamSlotsTest, ARefusedGrpcRequestChunkStaysAppendedAndEndsTheEvent) {
    HttpTransaction& call = Record(2);
    call.Timings.sendStart = 0;
    const CaptureTotals totals = store->Totals();
    store->OnRequestContent(Chunk(2, 1, "late", 500));  // before the earliest start (1000)
    ASSERT_EQ(call.Request.Blocks.size(), 1u);
    EXPECT_EQ(call.Timings.sendStart, 0);
    EXPECT_EQ(call.Request.ContentSizeRaw, 0u);
    EXPECT_EQ(store->Totals().BytesSent, totals.BytesSent);
    EXPECT_TRUE(refresh.log.empty());
}

// ---- response chunks ----

TEST_F(StreamSlotsTest, ResponseChunksFollowTheBodyAndChangeNoSize) {
    // Response chunks queue a follow of the body for their record and a grid redraw. Only the
    // first one, with no follow pending, starts the 150 timer.
    const int64_t sizeBefore = Record(1).GetTotalSize();
    const CaptureTotals totals = store->Totals();
    store->OnResponseContentOwned(Chunk(1, 1, "<html>", 1090));
    EXPECT_EQ(OwnLines(refresh.log), (Log{"follow body 1", "timer 7 150", "grid redraw"}));
    ClearLogs();
    // Already pending: the timer is not started again.
    store->OnResponseContent(Chunk(1, 2, "</html>", 1095));
    EXPECT_EQ(OwnLines(refresh.log), (Log{"follow body 1", "grid redraw"}));
    ClearLogs();
    // While sizing the refresh is owed with force instead.
    refresh.sizing = true;
    refresh.bodyFollowPending = false;
    store->OnResponseContent(Chunk(3, 1, "x", 60));
    EXPECT_EQ(OwnLines(refresh.log), (Log{"follow body 3", "owe refresh force", "grid redraw"}));
    // The follow ids gather every record that got a response chunk, here plain record 1 and
    // inbound record 3.
    EXPECT_EQ(refresh.bodyFollowIds, (std::set<uint32_t>{1, 3}));

    EXPECT_EQ(BlockText(Record(1).Response.Blocks[0]) + BlockText(Record(1).Response.Blocks[1]), "<html></html>");
    EXPECT_EQ(Record(1).GetTotalSize(), sizeBefore);
    EXPECT_EQ(store->Totals().BytesReceived, totals.BytesReceived);
    EXPECT_EQ(store->Totals().LatestEnd, totals.LatestEnd);
}

// ---- gRPC messages ----

TEST_F(StreamSlotsTest, GrpcMessagesAssembleByDirectionAndNumber) {
    // The fifth argument acts as the byte offset within a 10-byte message. The chunk at 6 ("WXYZ")
    // arriving before the one at 0 ("abcdef") still assembles to "abcdefWXYZ". Chunks of the same
    // direction and number share one message.
    store->OnGrpcMessage(GrpcChunk(2, 1, 5, 10, 6, "WXYZ"));
    store->OnGrpcMessage(GrpcChunk(2, 0, 5, 3, 0, "req"));
    store->OnGrpcMessage(GrpcChunk(2, 1, 5, 10, 0, "abcdef"));
    HttpTransaction& call = Record(2);
    ASSERT_EQ(call.Grpc().RequestGrpcMessages.size(), 1u);
    ASSERT_EQ(call.Grpc().ResponseGrpcMessages.size(), 1u);
    const GrpcMessageRecord& response = call.Grpc().ResponseGrpcMessages[0];
    EXPECT_EQ(response.Direction, 1u);
    EXPECT_EQ(response.Number, 5u);
    EXPECT_EQ(response.Size, 10u);
    EXPECT_EQ(response.Compressed, 1u);
    EXPECT_EQ(response.ParseSucceeded, 1u);
    EXPECT_EQ(response.Encoding, "gzip");
    EXPECT_EQ(response.Payload, "abcdefWXYZ");
    EXPECT_EQ(call.Grpc().RequestGrpcMessages[0].Payload, "req");
    // Every accepted chunk queues a row change of 0 and forgets the shown row, three pairs for
    // three chunks.
    EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 2 0", "forget shown row", "changed row 2 0", "forget shown row",
                                          "changed row 2 0", "forget shown row"}));

    // A chunk past the message's end is refused: nothing changes or queues.
    ClearLogs();
    // An offset of 8 plus 4 bytes reaches 12, past the message's 10-byte size, so the chunk is
    // refused.
    store->OnGrpcMessage(GrpcChunk(2, 1, 5, 10, 8, "long"));
    EXPECT_EQ(call.Grpc().ResponseGrpcMessages[0].Payload, "abcdefWXYZ");
    EXPECT_TRUE(refresh.log.empty());
    // No record: nothing at all.
    store->OnGrpcMessage(GrpcChunk(77, 0, 1, 1, 0, "z"));
    EXPECT_TRUE(refresh.log.empty());
}

// ---- WebSocket frames ----

TEST_F(StreamSlotsTest, WebSocketFramesGrowOnlyWhenComplete) {
    // Each step lists the cumulative sent and received growth of the totals expected after it. The
    // growth equals the frame's last argument, queued as a row delta only when the frame
    // completes.
    struct Step {
        const char* what;
        WebSocketFrameChunkRecord chunk;
        int32_t growth;       // -1: the chunk ends the event without a row
        int64_t sendEnd, recvEnd;
        int64_t sent, received;  // totals' growth since the start
    };
    std::vector<Step> steps;
    // Client frames (direction 0) move sendEnd and BytesSent; server frames (direction 1) move
    // recvEnd and BytesReceived. For example, 9 + 8 gives 17 sent, and 12 + 7 gives 19 received.
    steps.push_back({"client frame in one chunk", FrameChunk(1, 0, 1, 3, 0, "abc", true, 1200, 9), 9, 1200, 1100, 9, 0});
    steps.push_back({"server frame, first of two chunks", FrameChunk(1, 1, 2, 6, 0, "def", false, 1300, 12), -1, 1200,
                     1100, 9, 0});
    // The server frame completes only with its last chunk, at offset 3. Only then are its 12 bytes
    // counted and recvEnd raised from 1100 to 1300.
    steps.push_back({"server frame, last chunk", FrameChunk(1, 1, 2, 6, 3, "ghi", true, 1300, 12), 12, 1200, 1300, 9,
                     12});
    steps.push_back({"client frame without a time", FrameChunk(1, 0, 3, 2, 0, "jk", true, 0, 8), 8, 1200, 1300, 17,
                     12});
    steps.push_back({"server frame earlier than the end", FrameChunk(1, 1, 4, 1, 0, "l", true, 1250, 7), 7, 1200,
                     1300, 17, 19});
    // Frame 9 was never started, so a chunk at offset 2 is refused outright and nothing is queued.
    steps.push_back({"refused: a chunk of another frame", FrameChunk(1, 0, 9, 4, 2, "mn", true, 1400, 10), -1, 1200,
                     1300, 17, 19});
    const CaptureTotals start = store->Totals();
    HttpTransaction& t = Record(1);
    for (Step& step : steps) {
        SCOPED_TRACE(step.what);
        ClearLogs();
        store->OnWebSocketFrame(step.chunk);
        // Frames turn the plain record into a WebSocket record.
        EXPECT_EQ(t.IsWebsocket, 1);
        EXPECT_EQ(t.Timings.sendEnd, step.sendEnd);
        EXPECT_EQ(t.Timings.recvEnd, step.recvEnd);
        EXPECT_EQ(store->Totals().BytesSent - start.BytesSent, step.sent);
        EXPECT_EQ(store->Totals().BytesReceived - start.BytesReceived, step.received);
        if (step.growth < 0) {
            EXPECT_TRUE(refresh.log.empty());
        } else {
            EXPECT_EQ(OwnLines(refresh.log), Log{"changed row 1 " + std::to_string(step.growth)});
            EXPECT_TRUE(RanAfterEvent(refresh.log));
        }
    }
    // LatestEnd holds the largest time seen, 1300; neither the 1250 nor the refused 1400 moves it.
    EXPECT_EQ(store->Totals().LatestEnd, 1300);
    ASSERT_EQ(t.Request.Blocks.size(), 2u);
    ASSERT_EQ(t.Response.Blocks.size(), 2u);
    EXPECT_EQ(BlockText(t.Response.Blocks[0]), "defghi");
    EXPECT_EQ(t.Request.WebSocketBytesOnWire, 17u);
    EXPECT_EQ(t.Response.WebSocketBytesOnWire, 19u);
    // Now a WebSocket record: plain body chunks are let go.
    ClearLogs();
    // Once the record is WebSocket, a plain response chunk adds no block and queues nothing, so
    // the response keeps its two blocks.
    store->OnResponseContent(Chunk(1, 1, "body", 1500));
    EXPECT_EQ(t.Response.Blocks.size(), 2u);
    EXPECT_TRUE(refresh.log.empty());

    // An inbound record's frames are not counted in the totals.
    const CaptureTotals before = store->Totals();
    // Record 3 is inbound, so its 6 bytes are counted on the record's wire count but not in
    // BytesSent.
    store->OnWebSocketFrame(FrameChunk(3, 0, 1, 2, 0, "in", true, 70, 6));
    EXPECT_EQ(Record(3).Request.WebSocketBytesOnWire, 6u);
    EXPECT_EQ(store->Totals().BytesSent, before.BytesSent);
}

// ---- Server-Sent Events ----

TEST_F(StreamSlotsTest, EventChunksCountCapturedBytesAndEventNumbers) {
    // The response head gives record 5 no times and no size, so recvEnd and the raw size come only
    // from event chunks.
    store->OnRequestHeaders(RequestHead(5, true, 2000, "https://live.example/feed"));
    store->OnResponseHeaders(ResponseHead(5, 2000, 0, 0));
    HttpTransaction& t = Record(5);
    struct Step {
        const char* what;
        SseEventChunkRecord chunk;
        int64_t growth;
        int32_t first, last;
        const char* lastId;
        int64_t recvEnd;
    };
    std::vector<Step> steps;
    // Growth is the captured-byte count minus the largest one seen so far: 40, then 70 − 40 = 30,
    // then 0 for both 0 and 60, then 100 − 70 = 30, then 110 − 100 = 10.
    steps.push_back({"event 2 first", EventChunk(5, 2, "two", 40, 2100, "a"), 40, 2, 2, "a", 2100});
    steps.push_back({"event 1 out of order", EventChunk(5, 1, "one", 70, 2050), 30, 1, 2, "a", 2100});
    // recvEnd moves only when the captured bytes grow. This chunk's 2300 and the next one's 2400
    // leave it at 2100, while the 2500 with growth 30 sets it.
    steps.push_back({"event 5, no captured bytes", EventChunk(5, 5, "five", 0, 2300, "e"), 0, 1, 5, "e", 2100});
    steps.push_back({"fewer captured bytes than before", EventChunk(5, 3, "three", 60, 2400), 0, 1, 5, "e", 2100});
    // Numbers 0 and −4 leave the first and last event numbers at 1 and 5. The last event id
    // changes only when a chunk brings one.
    steps.push_back({"a number of 0", EventChunk(5, 0, "none", 100, 2500), 30, 1, 5, "e", 2500});
    steps.push_back({"a negative number, no time", EventChunk(5, -4, "neg", 110, 0), 10, 1, 5, "e", 2500});
    const int64_t receivedBefore = store->Totals().BytesReceived;
    int64_t received = 0;
    for (Step& step : steps) {
        SCOPED_TRACE(step.what);
        ClearLogs();
        const int64_t sizeBefore = t.GetTotalSize();
        store->OnSseEventChunk(step.chunk);
        received += step.growth;
        EXPECT_EQ(t.IsSse, 1);
        EXPECT_EQ(t.GetTotalSize() - sizeBefore, step.growth);
        EXPECT_EQ(store->Totals().BytesReceived - receivedBefore, received);
        EXPECT_EQ(t.Sse().SseFirstEventNumber, step.first);
        EXPECT_EQ(t.Sse().SseLastEventNumber, step.last);
        EXPECT_EQ(t.Sse().SseLastEventId, step.lastId);
        EXPECT_EQ(t.Timings.recvEnd, step.recvEnd);
        // Every chunk queues its growth, 0 included, then forgets the shown row and runs the
        // after-event step.
        EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 5 " + std::to_string(step.growth), "forget shown row"}));
        EXPECT_TRUE(RanAfterEvent(refresh.log));
    }
    EXPECT_EQ(t.Sse().SseCapturedBytes, 110);
    EXPECT_EQ(t.Response.ContentSizeRaw, 110u);
    // Four of the six chunks are kept, and the first kept is event 1's "one", although event 2
    // arrived first.
    ASSERT_EQ(t.Sse().SseEvents.size(), 4u);
    EXPECT_EQ(t.Sse().SseEvents[0].Data, "one");
    EXPECT_EQ(store->Totals().LatestEnd, 2500);
}

TEST_F(StreamSlotsTest, SseRefusalsForgetTheShownRowAndStop) {
    // An outbound stream whose send start lies before the capture's start:
    // the totals refuse whatever it would add.
    store->OnRequestHeaders(RequestHead(6, false, 10));
    HttpTransaction& t = Record(6);
    // Marking the record as a client makes it outbound. Its send start of 500, before the earliest
    // start of 1000, then makes the totals refuse it.
    t.IsClient = 1;
    t.Timings.sendStart = 500;
    const CaptureTotals totals = store->Totals();
    SseSummaryRecord summary;
    summary.Head.TransactionId = 6;
    summary.SseCapturedBytes = 50;
    SseFinalStateRecord state;
    state.Head.TransactionId = 6;
    // The final state carries the record's own times, send start 500 included, so it hits the same
    // refusal.
    state.Head.Timing = t.Timings;
    state.ContentSizeRaw = 80;
    struct Case {
        const char* what;
        std::function<void()> fire;
    } cases[] = {
        {"event chunk", [&] { store->OnSseEventChunk(EventChunk(6, 1, "x", 50, 600)); }},
        {"summary", [&] { store->OnSseSummary(summary); }},
        {"final state", [&] { store->OnSseFinalResponseState(state); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLogs();
        c.fire();
        // A refusal queues exactly one "forget shown row", with no after-event lines, and stores
        // nothing.
        EXPECT_EQ(refresh.log, Log{"forget shown row"});
        EXPECT_EQ(t.Sse().SseEvents.size(), 0u);
        EXPECT_EQ(t.Sse().SseSummaryReceived, 0);
        EXPECT_EQ(t.Sse().SseFinalResponseStateReceived, 0);
        EXPECT_EQ(t.Response.ContentSizeRaw, 0u);
        EXPECT_EQ(store->Totals().BytesReceived, totals.BytesReceived);
    }
    // No record: nothing at all.
    ClearLogs();
    store->OnSseEventChunk(EventChunk(66, 1, "x", 50, 600));
    store->OnSseSummary(SseSummaryRecord{});
    store->OnSseFinalResponseState(SseFinalStateRecord{});
    EXPECT_TRUE(refresh.log.empty());
}

TEST_F(StreamSlotsTest, SummaryAndFinalStateCompleteTheStream) {
    store->OnRequestHeaders(RequestHead(5, true, 2000, "https://live.example/feed"));
    store->OnResponseHeaders(ResponseHead(5, 2000, 0, 0));
    HttpTransaction& t = Record(5);
    // captureStart is checked as 1000, record 1's send start, so the later checks can prove the
    // summary and final state leave it alone.
    const int64_t captureStart = t.Timings.captureStart;
    ASSERT_EQ(captureStart, 1000);
    store->OnSseEventChunk(EventChunk(5, 1, "one", 30, 2100));
    const int64_t receivedBefore = store->Totals().BytesReceived;

    SseSummaryRecord summary;
    summary.Head.TransactionId = 5;
    summary.Head.Timing = Times(2000, 2700);
    summary.Head.Time = 2700;
    summary.SseTotalEvents = 4;
    summary.SseFirstEventNumber = 1;
    summary.SseLastEventNumber = 4;
    // The chunk already captured 30 bytes, so a summary of 90 grows the row, the raw size and
    // BytesReceived by 60.
    summary.SseCapturedBytes = 90;
    summary.SseLastEventId = "last";
    summary.SseEndedCleanly = 1;
    ClearLogs();
    store->OnSseSummary(summary);
    EXPECT_EQ(t.Sse().SseSummaryReceived, 1);
    EXPECT_EQ(t.Sse().SseTotalEvents, 4);
    EXPECT_EQ(t.Sse().SseLastEventNumber, 4);
    EXPECT_EQ(t.Sse().SseLastEventId, "last");
    EXPECT_EQ(t.Sse().SseCapturedBytes, 90);
    EXPECT_EQ(t.Response.ContentSizeRaw, 90u);
    EXPECT_EQ(t.Timings.recvEnd, 2700);
    EXPECT_EQ(t.Timings.captureStart, captureStart);  // the engine's eighth word does not replace it
    EXPECT_EQ(store->Totals().BytesReceived, receivedBefore + 60);
    EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 5 60", "forget shown row"}));

    // The final state grows the totals by what its raw size adds, and the
    // row by the growth of the record's total size.
    SseFinalStateRecord state;
    state.Head.TransactionId = 5;
    state.Head.Timing = Times(2000, 2800);
    state.ContentSizeRaw = 150;
    state.ContentSizeUnzip = 400;
    state.TrailersRaw = "grpc-status: 0";
    ClearLogs();
    store->OnSseFinalResponseState(state);
    EXPECT_EQ(t.Sse().SseFinalResponseStateReceived, 1);
    EXPECT_EQ(t.Response.ContentSizeRaw, 150u);
    EXPECT_EQ(t.Response.ContentSizeUnzip, 400u);
    EXPECT_EQ(t.Grpc().TrailersRaw, "grpc-status: 0");
    EXPECT_EQ(t.Timings.recvEnd, 2800);
    EXPECT_EQ(t.Timings.captureStart, captureStart);
    EXPECT_EQ(store->Totals().BytesReceived, receivedBefore + 120);
    EXPECT_EQ(store->Totals().LatestEnd, 2800);
    EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 5 60", "forget shown row"}));
    // A final state that brings no more bytes grows nothing.
    ClearLogs();
    // A raw size of 100 is below the 150 already counted, so the totals do not grow. The row still
    // queues a change of 0.
    state.ContentSizeRaw = 100;
    store->OnSseFinalResponseState(state);
    EXPECT_EQ(store->Totals().BytesReceived, receivedBefore + 120);
    EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 5 0", "forget shown row"}));
}

// ---- 32-bit row deltas ----

TEST(RowDelta, SaturatesAtTheInt32Bounds) {
    // Each case maps a 64-bit growth to the expected 32-bit delta. Values inside the int32 range
    // pass through unchanged; values beyond it clamp to INT32_MAX or INT32_MIN.
    const std::pair<int64_t, int32_t> cases[] = {
        {0, 0},
        {-5, -5},
        {INT32_MAX, INT32_MAX},
        {int64_t{INT32_MAX} + 1, INT32_MAX},
        {int64_t{1} << 40, INT32_MAX},
        {INT32_MIN, INT32_MIN},
        {int64_t{INT32_MIN} - 1, INT32_MIN},
    };
    for (const auto& [growth, delta] : cases) EXPECT_EQ(SaturatedRowDelta(growth), delta) << growth;
}

TEST_F(StreamSlotsTest, AFinalStateOfMoreThan2GiBQueuesTheLargestDelta) {
    SseFinalStateRecord state;
    state.Head.TransactionId = 1;
    state.Head.Timing = Record(1).Timings;
    // 4000000000 exceeds INT32_MAX (2147483647), so the queued row delta is clamped. BytesReceived
    // grows by the full amount minus the 20 that record 1's response head already counted.
    state.ContentSizeRaw = 4000000000u;
    const int64_t receivedBefore = store->Totals().BytesReceived;
    store->OnSseFinalResponseState(state);
    EXPECT_EQ(OwnLines(refresh.log), (Log{"changed row 1 " + std::to_string(INT32_MAX), "forget shown row"}));
    EXPECT_EQ(store->Totals().BytesReceived, receivedBefore + 4000000000 - 20);
}

}  // namespace
}  // namespace storetest
