// The IPC client against a stand-in engine made of channel hosts.
#include "link/ipc_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel_objects.h"
#include "platform/process_info.h"
#include "support/engine_host.h"
#include "support/fresh_process.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;

using testsupport::EnableDiagnosticLog;
using testsupport::CountLogLines;
using testsupport::HostPacket;
using testsupport::MsSince;
using testsupport::TestEngine;
using testsupport::TestEnvironment;
using Clock = std::chrono::steady_clock;

namespace {

// A ring of four slots that never grows: four packets fill it.
const ChannelParameters kSmallRing{4, kPacketHeaderSize + kMaxPayloadLength, 1, UINT32_MAX, kLockFreeLookupFlag};

// The text's bytes are appended, with the size cast to the int32_t that Append takes.
MessageBuffer MessageOf(const std::string& text) {
    MessageBuffer message;
    message.Append(text.data(), static_cast<int32_t>(text.size()));
    return message;
}

std::string TextOf(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The span views the string's own storage, so the string must outlive every use of the span.
std::span<const std::byte> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Runs Send on a thread other than the one that started the client.
bool SendFromOtherThread(IPCControllerClient& client, WriteChannel channel, const MessageBuffer& message) {
    // std::launch::async runs Send on a new thread, and get() blocks until it returns, so the
    // caller still waits for the result.
    return std::async(std::launch::async, [&] { return client.Send(channel, message); }).get();
}

// Keeps every message a reader hands over, with the cursor it came with and
// the thread it came on.
class RecordingObserver : public IIPCObserver {
public:
    // OnData runs on reader threads, so every record is made under mutex_. The whole buffer, from
    // Data() for Size() bytes, is kept regardless of the cursor, and the cursor is recorded apart.
    void OnData(MessageBuffer& message) override {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(reinterpret_cast<const char*>(message.Data()), static_cast<size_t>(message.Size()));
        cursors_.push_back(message.Cursor());
        threads_.push_back(velmora::platform::CurrentThreadId());
        changed_.notify_all();
    }
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wake-ups. The call returns false if the count is
        // not reached within the timeout.
        return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
    }
    // Each getter returns a copy, so callers read the records without holding the lock.
    std::vector<std::string> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<int32_t> Cursors() const {
        std::lock_guard lock(mutex_);
        return cursors_;
    }
    std::vector<int> Threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> messages_;
    std::vector<int32_t> cursors_;
    std::vector<int> threads_;
};

TEST(IpcClientStartTest, StartNeedsTheMutexAndEveryChannel) {
    // Left out of the engine, one at a time: the mutex, then each channel.
    for (int missing = -1; missing < 5; ++missing) {
        // missing of -1 leaves out the mutex; 0 to 4 leave out that channel.
        SCOPED_TRACE(missing < 0 ? std::string("mutex") : std::string(testsupport::kEngineChannelNames[missing]));
        TestEnvironment env;
        TestEngine engine;
        // The mutex is created only in the cases where a channel is the missing object.
        if (missing >= 0) {
            ASSERT_TRUE(engine.CreateMutex());
        }
        for (int i = 0; i < 5; ++i) {
            if (i != missing) {
                ASSERT_TRUE(engine.CreateChannel(testsupport::kEngineChannelNames[i]));
            }
        }
        IPCControllerClient client;
        EXPECT_FALSE(client.Start());
        EXPECT_FALSE(client.IsStarted());
        EXPECT_FALSE(client.Send(WriteChannel::Settings, MessageOf("x")));

        // With every object now present, the same client must start.
        ASSERT_TRUE(engine.CreateAll());
        EXPECT_TRUE(client.Start()) << "a later Start succeeds once the engine's objects exist";
        EXPECT_TRUE(client.IsStarted());
    }
}

TEST(IpcClientStartTest, SecondStartOpensNothingAndStopNeedsAStart) {
    TestEnvironment env;
    IPCControllerClient neverStarted;
    const auto before = Clock::now();
    // Stop returns false on a client that never started.
    EXPECT_FALSE(neverStarted.Stop());
    EXPECT_LT(MsSince(before), 250) << "Stop of a client never started returns at once";

    TestEngine engine;
    ASSERT_TRUE(engine.CreateAll());
    IPCControllerClient client;
    ASSERT_TRUE(client.Start());
    // With a channel gone, a Start that opened anything would fail.
    engine.DestroyChannel(kTransactionChannelName);
    EXPECT_TRUE(client.Start());
    EXPECT_TRUE(client.Stop());
    EXPECT_FALSE(client.Stop());
    EXPECT_FALSE(client.Start()) << "this Start opens the channels again and misses the one that went";
}

// A process's one client outlives engines: each Start holds the UI-alive
// mutex of the engine there is then, and each Stop lets it go.
TEST(IpcClientStartTest, StopLetsGoOfTheUiAliveMutexAndTheNextStartTakesTheNextEngines) {
    // One client is reused across two engines, each in its own environment.
    IPCControllerClient client;
    for (int engineNumber = 0; engineNumber < 2; ++engineNumber) {
        SCOPED_TRACE(engineNumber);
        TestEnvironment env;
        TestEngine engine;
        ASSERT_TRUE(engine.CreateAll());
        const std::optional<NamedMutex> alive = NamedMutex::Open(kUiAliveMutexName);  // as the engine probes it
        ASSERT_TRUE(alive.has_value());
        ASSERT_TRUE(client.Start());
        ASSERT_TRUE(client.TakeUiAliveMutex(1000));
        EXPECT_TRUE(alive->IsHeld());
        EXPECT_TRUE(client.Stop());
        EXPECT_FALSE(alive->IsHeld());
        // After Stop, taking the mutex fails until the next Start.
        EXPECT_FALSE(client.TakeUiAliveMutex(0));
    }
}

using IpcClientSendTest = testsupport::EngineClientTest;

// The observers outlive the readers: the client is stopped before they go.
class IpcClientConcurrencyTest : public testsupport::EngineClientTest {
protected:
    // Fixture members are destroyed after TearDown, so stopping here ends every reader before its
    // observer is destroyed.
    void TearDown() override { client_.Stop(); }

    RecordingObserver notifications_, connections_, transactions_, restarted_;
};

TEST_F(IpcClientSendTest, SendFromAnotherThreadWritesOnePacketInline) {
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());

    for (const WriteChannel channel : {WriteChannel::Settings, WriteChannel::EngineCommand}) {
        const std::string_view name =
            channel == WriteChannel::Settings ? kSettingsChannelName : kEngineCommandChannelName;
        SCOPED_TRACE(std::string(name));
        std::string text(kMaxPayloadLength, '\0');
        // A full-size payload with a repeating pattern, so misplaced bytes show up.
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        EXPECT_TRUE(SendFromOtherThread(client_, channel, MessageOf(text)));

        const std::optional<HostPacket> packet = engine_.ReadPacket(name, 2000);
        ASSERT_TRUE(packet);
        // Exactly one packet: fragment 1 of 1, whose total length equals its payload length.
        EXPECT_EQ(packet->copied, kPacketHeaderSize + kMaxPayloadLength);
        EXPECT_EQ(packet->header.FragmentIndex, 1u);
        EXPECT_EQ(packet->header.FragmentCount, 1u);
        EXPECT_EQ(packet->header.PayloadLength, kMaxPayloadLength);
        EXPECT_EQ(packet->header.TotalLength, kMaxPayloadLength);
        EXPECT_EQ(TextOf(packet->payload), text);
    }
}

TEST_F(IpcClientSendTest, EmptyAndOversizedMessagesAreRefusedOnEveryThread) {
    EnableDiagnosticLog();
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());

    // One byte over the one-packet limit, 24321 bytes, which is the size the log line reports.
    const MessageBuffer oversized = MessageOf(std::string(kMaxPayloadLength + 1, 'o'));
    const MessageBuffer empty;
    EXPECT_FALSE(client_.Send(WriteChannel::Settings, oversized));
    EXPECT_FALSE(SendFromOtherThread(client_, WriteChannel::Settings, oversized));
    EXPECT_FALSE(client_.Send(WriteChannel::EngineCommand, empty));
    EXPECT_FALSE(SendFromOtherThread(client_, WriteChannel::EngineCommand, empty));

    // Each oversized message logs one line, on either thread. The empty messages add no such line.
    EXPECT_EQ(CountLogLines("IPC message too large for one packet"), 2) << "one line per oversized message";
    EXPECT_EQ(CountLogLines("size=24321"), 2);
    EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 100));
    EXPECT_FALSE(engine_.ReadPacket(kEngineCommandChannelName, 100));
}

TEST_F(IpcClientSendTest, InlineSendGivesUpOnAFullChannelAfterItsBudget) {
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient(kSmallRing));
    // FillChannel returns the number of packets written, which is four because the ring has four
    // slots.
    ASSERT_EQ(engine_.FillChannel(kSettingsChannelName), 4);

    const auto before = Clock::now();
    EXPECT_FALSE(SendFromOtherThread(client_, WriteChannel::Settings, MessageOf("late")));
    const int64_t elapsed = MsSince(before);
    // The send gives up only after its whole kSendBudgetMs. The 20 ms allows for timer
    // granularity, and 2500 ms allows for a loaded machine.
    EXPECT_GE(elapsed, kSendBudgetMs - 20);
    EXPECT_LT(elapsed, kSendBudgetMs + 2500);
}

TEST_F(IpcClientSendTest, PacketCutAtTheSlotSizeIsReportedAsNotWritten) {
    EnableDiagnosticLog();
    // The slots hold 64 bytes, while the packet needs 100 payload bytes plus the 16-byte header,
    // 116 in all.
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient({4, 64, 1, UINT32_MAX, kLockFreeLookupFlag}));

    EXPECT_FALSE(SendFromOtherThread(client_, WriteChannel::EngineCommand, MessageOf(std::string(100, 'p'))));
    EXPECT_EQ(CountLogLines("IPC write returned partial packet. written=64, expected=116"), 1);
    const std::optional<HostPacket> packet = engine_.ReadPacket(kEngineCommandChannelName, 2000);
    ASSERT_TRUE(packet) << "the cut packet is still published";
    EXPECT_EQ(packet->copied, 64u);
}

TEST_F(IpcClientConcurrencyTest, MessagesOfTheStartingThreadKeepTheirOrder) {
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient(kSmallRing));

    // Many more messages than slots: the sender thread waits for the engine
    // again and again, while this thread goes on sending. The engine side
    // reads as the engine does, always waiting on the channel and with no
    // thread started per read, so that a slot comes free well within each
    // message's budget also on a busy machine.
    constexpr size_t kCount = 300;
    // received is touched only by engineReader until the join, so only receivedCount needs to be
    // atomic.
    std::vector<std::string> received;
    std::atomic<size_t> receivedCount{0};
    Event stopReading = Event::CreateLocal(EventReset::Manual);
    std::thread engineReader([&] {
        IpcChannel& endpoint = engine_.Host(kSettingsChannelName).Endpoint();
        while (received.size() < kCount) {
            // stopReading lets a read that is waiting for a missing message return, so the thread
            // can end.
            const std::optional<HostPacket> packet = testsupport::ReadChannelPacket(endpoint, stopReading);
            if (!packet) break;
            received.push_back(TextOf(packet->payload));
            receivedCount.store(received.size());
        }
    });
    // Sends on the starting thread are queued, so true here means queued, not yet written.
    for (size_t i = 0; i < kCount; ++i) EXPECT_TRUE(client_.Send(WriteChannel::Settings, MessageOf(std::to_string(i))));
    // A dropped message leaves the reader waiting for one more.
    testsupport::WaitUntil([&] { return receivedCount.load() == kCount; }, std::chrono::seconds(30));
    stopReading.Set();
    engineReader.join();

    ASSERT_EQ(received.size(), kCount);
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(received[i], std::to_string(i));
}

TEST_F(IpcClientConcurrencyTest, StartingThreadNeverWaitsAndATimedOutMessageHoldsBackOnlyItsBudget) {
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient(kSmallRing));
    // Four filler packets leave no free slot on the command channel.
    ASSERT_EQ(engine_.FillChannel(kEngineCommandChannelName), 4);

    // The channel stays full longer than the first message's budget.
    const auto before = Clock::now();
    EXPECT_TRUE(client_.Send(WriteChannel::EngineCommand, MessageOf("first, times out")));
    EXPECT_TRUE(client_.Send(WriteChannel::EngineCommand, MessageOf("second")));
    EXPECT_TRUE(client_.Send(WriteChannel::EngineCommand, MessageOf("third")));
    EXPECT_LT(MsSince(before), 200) << "queuing never waits for the channel";

    // The first message times out at about kSendBudgetMs. The second then starts its own budget,
    // so the reads 200 ms later free slots while it still waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(kSendBudgetMs + 200));
    std::vector<std::string> received;
    for (int i = 0; i < 6; ++i) {
        // At most six packets are expected, and the loop stops at the first read that times out.
        const std::optional<HostPacket> packet = engine_.ReadPacket(kEngineCommandChannelName, 3000);
        if (!packet) break;
        received.push_back(TextOf(packet->payload));
    }
    // Each filler packet from FillChannel carries 4 zero bytes.
    const std::string filler(4, '\0');
    EXPECT_EQ(received, (std::vector<std::string>{filler, filler, filler, filler, "second", "third"}));

    EXPECT_TRUE(client_.Stop());
    // After Stop, Send fails on the starting thread and on any other.
    EXPECT_FALSE(client_.Send(WriteChannel::EngineCommand, MessageOf("after stop")));
    EXPECT_FALSE(SendFromOtherThread(client_, WriteChannel::EngineCommand, MessageOf("after stop")));
}

TEST_F(IpcClientConcurrencyTest, ReadersStartedBeforeStartDeliverWholeMessages) {
    // The engine's objects exist, but the client has not started yet.
    ASSERT_TRUE(engine_.CreateAll());

    // Written before anyone reads: one packet, three fragments, an empty message.
    std::string large(2 * kMaxPayloadLength + 1000, '\0');
    // The byte values wrap around as chars, so a fragment out of place changes the text.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    // large needs three fragments, since 2 × 24320 + 1000 bytes is more than two payloads hold.
    // The empty message checks that nothing is delivered for it in error.
    const std::vector<std::string> sent = {"notice", large, ""};
    for (const std::string& message : sent)
        ASSERT_TRUE(engine_.Host(kNotificationChannelName).WriteMessage(BytesOf(message), 1000));
    ASSERT_TRUE(engine_.Host(kTransactionChannelName).WriteMessage(BytesOf("transaction"), 1000));

    client_.StartReader(kNotificationChannelName, notifications_);
    client_.StartReader(kTransactionChannelName, transactions_);
    EXPECT_FALSE(notifications_.WaitForCount(1, std::chrono::milliseconds(200)))
        << "nothing is taken before the start";
    EXPECT_EQ(client_.RunningReaderCount(), 2) << "the readers wait instead of ending";

    ASSERT_TRUE(client_.Start());
    ASSERT_TRUE(notifications_.WaitForCount(sent.size()));
    ASSERT_TRUE(transactions_.WaitForCount(1));
    // Written while the readers run.
    ASSERT_TRUE(engine_.Host(kNotificationChannelName).WriteMessage(BytesOf(large), 1000));
    ASSERT_TRUE(notifications_.WaitForCount(sent.size() + 1));

    std::vector<std::string> expected = sent;
    expected.push_back(large);
    EXPECT_EQ(notifications_.Messages(), expected);
    EXPECT_EQ(transactions_.Messages(), std::vector<std::string>{"transaction"});
    // Each message reaches the observer with its cursor at 0.
    for (const int32_t cursor : notifications_.Cursors()) EXPECT_EQ(cursor, 0);

    // Each channel is read on a thread of its own, never the starting one.
    const std::vector<int> threads = notifications_.Threads();
    const int self = velmora::platform::CurrentThreadId();
    // Every notification arrives on the same thread.
    for (const int thread : threads) EXPECT_EQ(thread, threads.front());
    EXPECT_NE(threads.front(), self);
    EXPECT_NE(transactions_.Threads().front(), self);
    EXPECT_NE(transactions_.Threads().front(), threads.front());

    EXPECT_TRUE(client_.Stop());
    EXPECT_EQ(client_.RunningReaderCount(), 0);
}

TEST_F(IpcClientConcurrencyTest, ReaderEndsWhenTheEngineWithdrawsItsChannel) {
    EnableDiagnosticLog();
    ASSERT_TRUE(engine_.CreateAll());
    client_.StartReader(kConnectionInfoChannelName, connections_);
    ASSERT_TRUE(client_.Start());
    ASSERT_TRUE(engine_.Host(kConnectionInfoChannelName).WriteMessage(BytesOf("before"), 1000));
    ASSERT_TRUE(connections_.WaitForCount(1));

    // The connection channel's stop-all event is opened by name and set, as the engine does when
    // it withdraws the channel.
    std::optional<velmora::platform::Event> stopAll = velmora::platform::Event::CreateOrOpen(
        std::string(kConnectionInfoChannelName) + std::string(kStopAllEventSuffix),
        velmora::platform::EventReset::Manual);
    ASSERT_TRUE(stopAll);
    stopAll->Set();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return client_.RunningReaderCount() == 0; }, std::chrono::seconds(5)));
    // The log must hold the line once, not once for each turn of the reader's loop.
    EXPECT_EQ(CountLogLines("withdrawn by the engine"), 1) << "one line, not one per spin";

    const auto before = Clock::now();
    EXPECT_TRUE(client_.Stop());
    // With no reader left running, Stop returns quickly.
    EXPECT_LT(MsSince(before), 1000);
}

TEST_F(IpcClientConcurrencyTest, StopEndsAStalledSendAndBlockedReadersAndStartWorksAgain) {
    // Every channel is a small ring, so FillChannel can fill the settings channel.
    ASSERT_TRUE(engine_.CreateAll(kSmallRing));
    client_.StartReader(kNotificationChannelName, notifications_);
    client_.StartReader(kConnectionInfoChannelName, connections_);
    client_.StartReader(kTransactionChannelName, transactions_);
    ASSERT_TRUE(client_.Start());
    ASSERT_EQ(engine_.FillChannel(kSettingsChannelName), 4);

    // One message stalls in the sender thread, another in a thread of its own.
    EXPECT_TRUE(client_.Send(WriteChannel::Settings, MessageOf("queued")));
    std::atomic<int64_t> inlineSendMs{-1};
    std::atomic<bool> inlineResult{true};
    std::thread inlineSender([&] {
        const auto start = Clock::now();
        inlineResult = client_.Send(WriteChannel::Settings, MessageOf("inline"));
        inlineSendMs = MsSince(start);
    });
    // The 50 ms sleep gives the inline send time to block on the full channel.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto before = Clock::now();
    EXPECT_TRUE(client_.Stop());
    const int64_t stopMs = MsSince(before);
    inlineSender.join();
    // Stop ends both stalled waits well within the 500 ms budget.
    EXPECT_LT(stopMs, 400) << "Stop does not wait out the 500 ms budget";
    EXPECT_FALSE(inlineResult.load());
    EXPECT_LT(inlineSendMs.load(), 400) << "the stalled send ended with the stop";
    EXPECT_EQ(client_.RunningReaderCount(), 0);

    // The engine empties the channel; the client starts again.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(engine_.ReadPacket(kSettingsChannelName, 1000));
    // Neither stalled message reached the channel.
    EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 100)) << "the stalled messages were dropped";
    // The restart uses a new observer, and the old one must receive nothing from the restarted
    // reader.
    client_.StartReader(kNotificationChannelName, restarted_);
    ASSERT_TRUE(client_.Start());
    EXPECT_TRUE(SendFromOtherThread(client_, WriteChannel::Settings, MessageOf("restarted")));
    const std::optional<HostPacket> packet = engine_.ReadPacket(kSettingsChannelName, 2000);
    ASSERT_TRUE(packet);
    EXPECT_EQ(TextOf(packet->payload), "restarted");
    ASSERT_TRUE(engine_.Host(kNotificationChannelName).WriteMessage(BytesOf("hello restarted_"), 1000));
    ASSERT_TRUE(restarted_.WaitForCount(1));
    EXPECT_EQ(restarted_.Messages().front(), "hello restarted_");
    EXPECT_TRUE(notifications_.Messages().empty());
}

// The process's client outlives the test body: its observer lives as long
// as the process.
RecordingObserver g_processObserver;

TEST(IpcClientInstanceTest, TheProcessClientStopsAtExit) {
    // In ChildMode this body runs in the child process that RunCurrentTestInFreshProcess starts.
    if (testsupport::ChildMode()) {
        IPCControllerClient& client = IPCControllerClient::Instance();
        // Instance returns the same object on every call.
        EXPECT_EQ(&client, &IPCControllerClient::Instance());
        client.StartReader(kNotificationChannelName, g_processObserver);
        ASSERT_TRUE(client.Start());
        // The message waited for is the "hello" the parent wrote before starting the child.
        ASSERT_TRUE(g_processObserver.WaitForCount(1));
        EXPECT_TRUE(client.Send(WriteChannel::Settings, MessageOf("stalls until exit")));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;  // the exit stops the client while its reader waits and its send stalls
    }
    TestEnvironment env;
    TestEngine engine;
    ASSERT_TRUE(engine.CreateAll(kSmallRing));
    // The settings channel is filled so that the child's send stalls until the child exits.
    ASSERT_EQ(engine.FillChannel(kSettingsChannelName), 4);
    ASSERT_TRUE(engine.Host(kNotificationChannelName).WriteMessage(BytesOf("hello"), 1000));
    const auto before = Clock::now();
    // The child must exit with status 0 well within 5 s, so the stop at exit ends both the stalled
    // send and the waiting reader.
    EXPECT_EQ(testsupport::RunCurrentTestInFreshProcess("instance"), 0);
    EXPECT_LT(MsSince(before), 5000);
}

}  // namespace
