#include "link/http_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "counted_heap.h"
#include "link/ipc_channel.h"
#include "platform/kernel_objects.h"
#include "reader_rig.h"
#include "support/fresh_process.h"
#include "support/kernel_test_helpers.h"

using namespace velmora::platform;
using namespace velmora::link;

using namespace readertest;
using namespace std::chrono_literals;

namespace {

// A producer thread feeding one message to the queue.
class Producer {
public:
    Producer(HttpReader& reader, MessageBuffer message)
        : message_(std::move(message)), thread_([this, &reader] {
              result_ = reader.EnqueueTransaction(message_);
              done_ = true;
          }) {}
    ~Producer() { thread_.join(); }
    bool Done() const { return done_.load(); }
    bool Result() const { return result_.load(); }

private:
    MessageBuffer message_;
    std::atomic<bool> result_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Gives a waiting producer time to return, which it must not.
void ExpectStillBlocked(const Producer& producer) {
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(producer.Done());
}

TEST(HttpReaderConcurrencyTest, AProducerWaitsAtTheMessageBoundUntilAPassTakesOne) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    ASSERT_TRUE(rig.PauseAndQueue(HttpReader::kMaxQueuedMessages));
    Producer producer(*rig.reader, SizedMessage(HttpReader::kMaxQueuedMessages));
    ExpectStillBlocked(producer);
    EXPECT_EQ(rig.sink.Count(), 0u);  // no pass while paused

    // Resuming drains what waits, with no further enqueue needed.
    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return producer.Done(); }, kPatience));
    EXPECT_TRUE(producer.Result());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() == HttpReader::kMaxQueuedMessages + 1; },
                                       kPatience));
    const std::vector<uint32_t> sequence = ReceivedSequence(rig.sink);
    for (uint32_t i = 0; i < sequence.size(); ++i) ASSERT_EQ(sequence[i], i);
    EXPECT_EQ(rig.reader->QueuedMessageCount(), 0u);
    EXPECT_EQ(rig.reader->QueuedByteCount(), 0u);
}

TEST(HttpReaderConcurrencyTest, AMessageAboveTheByteBoundIsRefusedAndOneThatFillsItMakesTheNextWait) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    rig.OnLoop([&] { rig.reader->PauseDrain(); });

    MessageBuffer tooLong = SizedMessage(0, HttpReader::kMaxQueuedBytes + 1);
    EXPECT_FALSE(rig.reader->EnqueueTransaction(tooLong));
    EXPECT_EQ(rig.reader->QueuedMessageCount(), 0u);

    MessageBuffer full = SizedMessage(1, HttpReader::kMaxQueuedBytes);
    ASSERT_TRUE(rig.reader->EnqueueTransaction(full));
    EXPECT_EQ(rig.reader->QueuedByteCount(), HttpReader::kMaxQueuedBytes);

    Producer producer(*rig.reader, SizedMessage(2));
    ExpectStillBlocked(producer);
    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return producer.Done(); }, kPatience));
    EXPECT_TRUE(producer.Result());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() == 2; }, kPatience));
    EXPECT_EQ(ReceivedSequence(rig.sink), (std::vector<uint32_t>{1, 2}));
}

// A pass keeps to its message, byte and time budgets and, while messages
// remain, re-arms the drain timer so that passes keep a 10 ms cadence: the
// next is due 10 ms after this one was due (a late tick does not push the
// cadence back), yet never sooner than 6 ms after this one ended; time lost
// to a late tick is made up by the passes after it, while they are at most a
// period behind.
TEST(HttpReaderConcurrencyTest, APassKeepsToItsBudgetsAndReArmsWhileMessagesRemain) {
    constexpr uint32_t MiB = 1048576;
    struct Case {
        const char* name;
        std::vector<uint32_t> sizes;  // of the messages queued
        int64_t frequency;            // of the counter; 0: no time limit
        int64_t countsPerMessage;     // every slot call moves the counter on by this
        std::vector<int64_t> late;    // how late each tick comes after its interval (the last one repeats)
        std::vector<int> passes;      // messages taken by each pass
        std::vector<uint32_t> rearms;  // the drain timer's intervals, in ms
    };
    const uint32_t small = kSmallMessageSize;
    const Case cases[] = {
        {"256 messages", std::vector<uint32_t>(600, small), 1000, 0, {0}, {256, 256, 88}, {10, 10}},
        {"4 MiB, the first message exempt", {5 * MiB, 3 * MiB, 2 * MiB, 1 * MiB, 1 * MiB, 1 * MiB}, 1000, 0, {0},
         {1, 1, 3, 1}, {10, 10, 10}},
        {"4 ms", std::vector<uint32_t>(10, small), 1000, 1, {0}, {4, 4, 2}, {6, 6}},
        {"no counter, no time limit", std::vector<uint32_t>(300, small), 0, 1, {0}, {256, 44}, {10}},
        // 256 messages of 10 us: 2.56 ms a pass, the rest of the 10 ms (rounded) until the next.
        {"a pass's own time", std::vector<uint32_t>(600, small), 1000000, 10, {0}, {256, 256, 88}, {7, 7}},
        // Passes of 0.26 ms, ticks 3 ms late: the second pass keeps the
        // cadence of when it was due (10 ms): 6 ms (6.49) to the next.
        {"a late tick", std::vector<uint32_t>(600, small), 1000000, 1, {3000}, {256, 256, 88}, {10, 6}},
        // 5 ms late with passes of 2.56 ms: still 6 ms after the pass.
        {"a later tick", std::vector<uint32_t>(600, small), 1000000, 10, {5000}, {256, 256, 88}, {7, 6}},
        // Only the second tick 5 ms late: the passes after it come 6 ms
        // after the one before until they are back on the cadence (the pass
        // due at 39.56 ms starts 1.68 ms late).
        {"a late tick made up", std::vector<uint32_t>(1200, small), 1000000, 10, {0, 5000, 0},
         {256, 256, 256, 256, 176}, {7, 7, 6, 6}},
        // The second tick 12 ms late, more than a period: its pass starts
        // the cadence afresh, the next one due 10 ms after it started.
        {"a tick a period late", std::vector<uint32_t>(900, small), 1000000, 10, {0, 12000, 0},
         {256, 256, 256, 132}, {7, 7, 7}},
        // 40 us a message: passes of 100 (4 ms), 6 ms between them.
        {"passes cut at 4 ms", std::vector<uint32_t>(250, small), 1000000, 40, {0}, {100, 100, 50}, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.frequency = c.frequency;
        ReaderRig rig(clock.Make());
        rig.sink.afterCall = [&](const SlotCall&) {
            rig.log.NoteCall();
            clock.counter += c.countsPerMessage;
        };
        // The time a tick waited: the interval the pass asked for, and the lateness.
        size_t ticks = 0;
        rig.log.onDrainTick = [&] {
            const auto timers = rig.log.Timers();
            const int64_t late = c.late[std::min(ticks++, c.late.size() - 1)];
            if (!timers.empty() && c.frequency > 0) clock.counter += timers.back().second * c.frequency / 1000 + late;
        };
        ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
        ASSERT_TRUE(rig.PauseAndQueue(c.sizes));
        rig.OnLoop([&] { rig.reader->ResumeDrain(); });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.log.NotedCalls() == c.sizes.size(); }, kPatience));

        EXPECT_EQ(rig.log.CallsPerPass(), c.passes);
        std::vector<uint32_t> rearms;
        for (const auto& [id, interval] : rig.log.Timers()) {
            EXPECT_EQ(id, HttpReader::kDrainTimerId);
            rearms.push_back(interval);
        }
        EXPECT_EQ(rearms, c.rearms);
    }
}

TEST(HttpReaderConcurrencyTest, AtMostOneDrainRequestIsPending) {
    FakeClock clock;  // standing still: no pass ends on time
    ReaderRig rig(clock.Make());
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    // Keep the window's thread busy while messages arrive.
    std::promise<void> busyNow;
    std::promise<void> release;
    std::thread busy([&] {
        rig.OnLoop([&] {
            busyNow.set_value();
            release.get_future().wait();
        });
    });
    busyNow.get_future().wait();
    for (uint32_t i = 0; i < 50; ++i) {
        MessageBuffer message = SizedMessage(i);
        ASSERT_TRUE(rig.reader->EnqueueTransaction(message));
    }
    EXPECT_EQ(rig.log.DrainPosts(), 1);
    release.set_value();
    busy.join();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.log.NotedCalls() == 50; }, kPatience));
    EXPECT_EQ(rig.log.CallsPerPass(), std::vector<int>{50});
    EXPECT_EQ(rig.log.DrainPosts(), 1);
}

TEST(HttpReaderConcurrencyTest, APassAskedForWhileOneRunsReturnsAtOnce) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    std::atomic<int> callsSeenByNestedPass{-1};
    rig.sink.afterCall = [&](const SlotCall&) {
        rig.log.NoteCall();
        if (callsSeenByNestedPass.load() >= 0) return;
        // On the window's thread a send runs the handler at once: a drain request inside the pass.
        const size_t before = rig.sink.Count();
        rig.reader->Window()->Send(HttpReader::kTransactionMessage, 0, reinterpret_cast<intptr_t>(rig.reader.get()));
        callsSeenByNestedPass = static_cast<int>(rig.sink.Count() - before);
    };
    ASSERT_TRUE(rig.PauseAndQueue(5));
    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() == 5; }, kPatience));
    EXPECT_EQ(callsSeenByNestedPass.load(), 0);
    EXPECT_EQ(ReceivedSequence(rig.sink), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(HttpReaderConcurrencyTest, StopReleasesAWaitingProducerRefusesLaterMessagesAndDropsTheQueued) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    ASSERT_TRUE(rig.PauseAndQueue(HttpReader::kMaxQueuedMessages));
    Producer producer(*rig.reader, SizedMessage(9999));
    ExpectStillBlocked(producer);

    rig.OnLoop([&] { rig.reader->Stop(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return producer.Done(); }, kPatience));
    EXPECT_FALSE(producer.Result());
    EXPECT_EQ(rig.reader->QueuedMessageCount(), 0u);
    EXPECT_EQ(rig.reader->QueuedByteCount(), 0u);
    MessageBuffer late = SizedMessage(10000);
    EXPECT_FALSE(rig.reader->EnqueueTransaction(late));

    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    EXPECT_TRUE(rig.Write(kNotificationChannelName, BuildNotificationMessage({1, 2, 0, "", 0})));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rig.sink.Count(), 0u);
}

// Stop from inside a slot: the rest of the pass and the later messages call nothing.
TEST(HttpReaderConcurrencyTest, NoSlotIsCalledAfterStop) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    rig.sink.afterCall = [&](const SlotCall&) { rig.reader->Stop(); };
    ASSERT_TRUE(rig.PauseAndQueue(10));
    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() == 1; }, kPatience));
    EXPECT_TRUE(rig.Write(kNotificationChannelName, BuildNotificationMessage({1, 2, 0, "", 0})));
    EXPECT_TRUE(rig.Write(kConnectionInfoChannelName, BuildConnectionInfoMessage({})));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rig.sink.Count(), 1u);
}

// The program's shutdown order on the UI thread finishes while a reader
// thread waits in a notification send that the busy UI thread cannot handle.
TEST(HttpReaderConcurrencyTest, ShutdownFinishesWhileAReaderThreadWaitsInASend) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    auto header = SharedMapping::Open(std::string(kNotificationChannelName) + "_mem", sizeof(ChannelHeader));
    ASSERT_TRUE(header.has_value());
    auto readIndex = [&] { return header->Word(offsetof(ChannelHeader, ReadIndex)).load(); };

    auto shutdown = std::async(std::launch::async, [&] {
        rig.OnLoop([&] {
            const uint32_t before = readIndex();
            EXPECT_TRUE(rig.Write(kNotificationChannelName, BuildNotificationMessage({1, 2, 0, "", 0})));
            // The reader thread took the packet; give it the moment to reach the send.
            EXPECT_TRUE(testsupport::WaitUntil([&] { return readIndex() != before; }, kPatience));
            std::this_thread::sleep_for(100ms);
            rig.reader->Stop();
            rig.client.Stop();
            rig.reader->DestroyWindow();
        });
    });
    ASSERT_EQ(shutdown.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(rig.client.RunningReaderCount(), 0);
    EXPECT_EQ(rig.sink.Count(), 0u);
}

// The children are forked before the rig starts its threads (a child of a
// process with threads may find a lock, the allocator's, held for good); the
// rig's kernel-object namespace reaches them through a pipe.
bool SendNamespace(int fd, const std::string& name) {
    const std::string line = name + "\n";
    return write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}
bool TakeNamespace(int fd) {
    std::string name;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') name += c;
    return c == '\n' && setenv("VELMORA_IPC_NAMESPACE", name.c_str(), 1) == 0;
}

TEST(HttpReaderConcurrencyTest, StartHoldsTheUiAliveLockAgainstOtherProcesses) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    testsupport::ChildProcess child([&] {
        if (!TakeNamespace(go[0])) return 3;
        auto mutex = NamedMutex::Open(kUiAliveMutexName);
        if (!mutex) return 2;
        return mutex->Take(200) ? 1 : 0;
    });
    close(go[0]);
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    ASSERT_TRUE(SendNamespace(go[1], rig.env.Namespace()));
    close(go[1]);
    EXPECT_EQ(child.Wait(), 0);
}

TEST(HttpReaderConcurrencyTest, StartFailsAfterAboutHalfASecondWhileAnotherProcessHoldsTheLock) {
    int go[2], ready[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(ready), 0);
    testsupport::ChildProcess child([&] {
        if (!TakeNamespace(go[0])) return 3;
        auto mutex = NamedMutex::Open(kUiAliveMutexName);
        if (!mutex || !mutex->Take(5000)) return 1;
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) return 1;
        sleep(60);
        return 0;
    });
    close(go[0]);
    close(ready[1]);
    ReaderRig rig;
    ASSERT_TRUE(SendNamespace(go[1], rig.env.Namespace()));
    close(go[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.Start(HttpReader::kQueuedMode));
    const int64_t elapsed = testsupport::MsSince(start);
    EXPECT_GE(elapsed, 450);
    EXPECT_LT(elapsed, 10000);
}

// Restarting: a fresh window, and the paused flag kept through Stop and Start.
TEST(HttpReaderConcurrencyTest, StartAfterStopWorksAndKeepsThePause) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    rig.OnLoop([&] {
        rig.reader->PauseDrain();
        rig.reader->Stop();
    });
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    EXPECT_TRUE(rig.Write(kTransactionChannelName, SizedMessage(7)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.reader->QueuedMessageCount() == 1; }, kPatience));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rig.sink.Count(), 0u);
    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() == 1; }, kPatience));
    EXPECT_EQ(ReceivedSequence(rig.sink), std::vector<uint32_t>{7});
    // The notification channel is read once, not by two threads.
    for (uint32_t type : {2u, 2u, 2u}) {
        EXPECT_TRUE(rig.Write(kNotificationChannelName, BuildNotificationMessage({type, type, 0, "", 0})));
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() == 4; }, kPatience));
    EXPECT_EQ(rig.client.RunningReaderCount(), 3);
}

TEST(HttpReaderConcurrencyTest, AFullQueueIsLoggedOncePerFullPeriod) {
    FakeClock clock;
    ReaderRig rig(clock.Make());
    testsupport::EnableDiagnosticLog();
    ASSERT_TRUE(rig.Start(HttpReader::kQueuedMode));
    ASSERT_TRUE(rig.PauseAndQueue(HttpReader::kMaxQueuedMessages));
    Producer producer(*rig.reader, SizedMessage(5000));
    std::this_thread::sleep_for(100ms);  // it notes when the queue became full
    clock.tick += HttpReader::kFullLogAfterMs;
    const auto line = "HTTP transaction FIFO is full and reader is blocked. queuedEvents=4096, queuedBytes=409600, "
                      "nextItemSize=100";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::CountLogLines(line) == 1; }, kPatience));
    // Another look at the full queue writes nothing more.
    std::this_thread::sleep_for(std::chrono::milliseconds(HttpReader::kSpaceWaitMs + 200));
    EXPECT_FALSE(producer.Done());
    EXPECT_EQ(testsupport::CountLogLines("FIFO is full"), 1);
    rig.OnLoop([&] { rig.reader->Stop(); });
}

// In queued mode each message is read as it arrives, on the channel's
// thread: body chunks are cut from the sink's heap there, a damaged message
// is logged there, and the queue keeps their order.
TEST(HttpReaderConcurrencyTest, QueuedMessagesAreReadOnArrivalTheirChunksCutFromTheSinksHeap) {
    struct HeapSink : RecordingSink {
        std::vector<BodyChunkRecord> kept;
        bool OnRequestContentOwned(BodyChunkRecord chunk) override {
            kept.push_back(std::move(chunk));
            return RecordingSink::OnRequestContent(kept.back());
        }
        const ChunkHeap* BodyChunkHeap() const override { return &counted_heap::kHeap; }
    };
    counted_heap::Reset();
    HeapSink sink;  // outlives the reader
    ReaderRig rig;
    testsupport::EnableDiagnosticLog();
    bool started = false;
    rig.OnLoop([&] {
        started = rig.reader->Start(&sink, HttpReader::kQueuedMode);
        rig.reader->PauseDrain();
    });
    ASSERT_TRUE(started);

    SampleMaker make(StringStyle::Mixed);
    const RequestHeadersRecord head = make.RequestHeaders();
    const BodyChunkRecord request = make.BodyChunk(300);
    const BodyChunkRecord response = make.BodyChunk(40);
    BodyChunkRecord damaged = make.BodyChunk(40);
    damaged.Length = 41;  // one byte more than sent
    const GrpcMessageChunkRecord grpc = make.GrpcChunk(40);
    MessageBuffer sent[] = {BuildRequestHeadersMessage(head), BuildRequestContentMessage(request),
                            BuildResponseContentMessage(damaged), BuildGrpcMessageChunkMessage(grpc),
                            BuildResponseContentMessage(response)};
    uint32_t queuedBytes = 0;
    for (MessageBuffer& message : sent) {
        EXPECT_TRUE(rig.reader->EnqueueTransaction(message));
        queuedBytes += static_cast<uint32_t>(message.Size());
    }
    // Each message waits, counted at its length, read already: the damaged
    // chunk dropped with its line, the two chunks' bytes cut, on the
    // producer's thread.
    EXPECT_EQ(testsupport::CountLogLines("HTTP transaction message dropped"), 1);
    EXPECT_EQ(rig.reader->QueuedMessageCount(), std::size(sent));
    EXPECT_EQ(rig.reader->QueuedByteCount(), queuedBytes);
    ASSERT_EQ(counted_heap::given.size(), 2u);  // none for the damaged chunk
    EXPECT_EQ(counted_heap::freed, 0);
    for (const auto& [bytes, thread] : counted_heap::given) EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(sink.Count(), 0u);

    rig.OnLoop([&] { rig.reader->ResumeDrain(); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sink.Count() == 4; }, kPatience));
    const std::vector<SlotCall> calls = sink.Calls();
    const SlotCall expected[] = {ExpectedRecordCall("OnRequestHeaders", head),
                                 ExpectedRecordCall("OnRequestContent", request),
                                 ExpectedRecordCall("OnGrpcMessage", grpc),
                                 ExpectedRecordCall("OnResponseContentOwned", response)};
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].slot, expected[i].slot) << i;
        EXPECT_EQ(calls[i].args, expected[i].args) << expected[i].slot;
        EXPECT_EQ(calls[i].thread, rig.loop.ThreadId()) << expected[i].slot;
    }
    ASSERT_EQ(sink.kept.size(), 1u);
    EXPECT_EQ(sink.kept[0].Data.Data.get(), counted_heap::given[0].first);
    // The response chunk, freed on return from its slot.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return counted_heap::freed == 1; }, kPatience));

    // A chunk still queued at Stop goes back through the heap.
    rig.OnLoop([&] { rig.reader->PauseDrain(); });
    MessageBuffer late = BuildRequestContentMessage(make.BodyChunk(20));
    ASSERT_TRUE(rig.reader->EnqueueTransaction(late));
    rig.OnLoop([&] { rig.reader->Stop(); });
    EXPECT_EQ(counted_heap::freed, 2);
    EXPECT_EQ(sink.Count(), 4u);
}

// End to end, in both modes: the engine writes every kind on the three
// channels; the sink sees each channel's messages in order on the window's thread.
class HttpReaderEndToEndConcurrencyTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(HttpReaderEndToEndConcurrencyTest, EveryMessageReachesItsSlotInOrderOnTheWindowThread) {
    ReaderRig rig;
    ASSERT_TRUE(rig.Start(GetParam()));
    SampleMaker make(StringStyle::Mixed);

    std::vector<SlotCall> notifications, connections, transactions;
    const NotificationRecord notes[] = {{1, 1, 1, "a", 5}, {2, 2, 0, "", 0}, {3, 3, 0, "", 6}, {4, 7, 0, "", 0},
                                        {5, 4, 0, "", 7},  {6, 5, 1, "", 0}};
    for (const NotificationRecord& n : notes) ASSERT_TRUE(rig.Write(kNotificationChannelName, BuildNotificationMessage(n)));
    notifications = {{"OnTransactionFiltered", {"1", "5"}, {}},
                     {"OnTransactionModified", {"2"}, {}},
                     {"OnAutoResponderRuleHit", {"6"}, {}},
                     {"OnModifierRuleHit", {"7"}, {}},
                     {"OnDriverActive", {"1"}, {}}};
    for (int i = 0; i < 2; ++i) {
        const ConnectionInfoRecord record = make.ConnectionInfo();
        ASSERT_TRUE(rig.Write(kConnectionInfoChannelName, BuildConnectionInfoMessage(record)));
        connections.push_back(ExpectedRecordCall("OnConnectionInfo", record));
    }
    auto send = [&](const MessageBuffer& message, SlotCall expected) {
        ASSERT_TRUE(rig.Write(kTransactionChannelName, message));
        if (!expected.slot.empty()) transactions.push_back(std::move(expected));
    };
    {
        const auto r = make.RequestHeaders();
        send(BuildRequestHeadersMessage(r), ExpectedRecordCall("OnRequestHeaders", r));
    }
    {
        const auto r = make.BodyChunk(100000);  // several packets on the channel
        send(BuildRequestContentMessage(r), ExpectedRecordCall("OnRequestContentOwned", r));
    }
    {
        const auto r = make.ResponseHeaders();
        send(BuildResponseHeadersMessage(r), ExpectedRecordCall("OnResponseHeaders", r));
    }
    {
        const auto r = make.BodyChunk(10);
        send(BuildResponseContentMessage(r), ExpectedRecordCall("OnResponseContentOwned", r));
    }
    {
        MessageBuffer unknown;
        unknown.AppendUInt32(9);
        unknown.AppendUInt32(1234);
        send(unknown, {});
    }
    {
        const auto r = make.GrpcChunk();
        send(BuildGrpcMessageChunkMessage(r), ExpectedRecordCall("OnGrpcMessage", r));
    }
    {
        const auto r = make.SseChunk();
        send(BuildSseEventChunkMessage(r), ExpectedRecordCall("OnSseEventChunk", r));
    }
    {
        const auto r = make.SseSummary();
        send(BuildSseSummaryMessage(r), ExpectedRecordCall("OnSseSummary", r));
    }
    {
        const auto r = make.SseFinalState();
        send(BuildSseFinalStateMessage(r), ExpectedRecordCall("OnSseFinalResponseState", r));
    }
    {
        const auto r = make.WebSocketChunk();
        send(BuildWebSocketFrameChunkMessage(r), ExpectedRecordCall("OnWebSocketFrame", r));
    }

    const size_t total = notifications.size() + connections.size() + transactions.size();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.sink.Count() >= total; }, kPatience));
    std::this_thread::sleep_for(100ms);
    const std::vector<SlotCall> calls = rig.sink.Calls();
    ASSERT_EQ(calls.size(), total);

    std::vector<SlotCall> seenNotifications, seenConnections, seenTransactions;
    for (const SlotCall& call : calls) {
        EXPECT_EQ(call.thread, rig.loop.ThreadId()) << call.slot;
        if (call.slot == "OnConnectionInfo") {
            seenConnections.push_back(call);
        } else if (call.slot.rfind("OnTransaction", 0) == 0 || call.slot.find("RuleHit") != std::string::npos ||
                   call.slot == "OnDriverActive") {
            seenNotifications.push_back(call);
        } else {
            seenTransactions.push_back(call);
        }
    }
    auto expectSame = [](const std::vector<SlotCall>& seen, const std::vector<SlotCall>& expected) {
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].slot, expected[i].slot) << i;
            EXPECT_EQ(seen[i].args, expected[i].args) << seen[i].slot;
        }
    };
    expectSame(seenNotifications, notifications);
    expectSame(seenConnections, connections);
    expectSame(seenTransactions, transactions);
}

INSTANTIATE_TEST_SUITE_P(Modes, HttpReaderEndToEndConcurrencyTest,
                         ::testing::Values(HttpReader::kQueuedMode, HttpReader::kDirectMode),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == HttpReader::kQueuedMode ? std::string("Queued")
                                                                          : std::string("Direct");
                         });

}  // namespace
