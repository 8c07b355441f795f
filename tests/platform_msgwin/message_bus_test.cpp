/*
 * Exercises MessageBus, a queue owned by one thread. Posts from any thread wait until the owner
 * calls DispatchPending. Sends block their caller until the owner's handler has run and set a
 * result. Close releases waiting senders and refuses later messages. The OwnedBus fixture makes
 * the test thread the owner, records each handled message and counts wake callbacks, so every test
 * decides when dispatch happens. PumpingOwner instead runs a separate owner thread that dispatches
 * each time it is woken. Waits on other threads are bounded by kBusPatience and end in a failure
 * or an abort rather than a hang.
 */
#include "platform/message_bus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/test_env.h"

using namespace velmora::platform;


namespace {

// Upper bound for every wait on another thread, long enough for slow machines; a miss fails or
// aborts instead of hanging the run.
constexpr std::chrono::milliseconds kBusPatience{10000};

// Builds a message with the last field zeroed, so each test states only the fields it checks.
BusMessage Message(uint32_t number, uintptr_t wParam = 0, intptr_t lParam = 0, std::vector<uint8_t> payload = {}) {
    return BusMessage{number, wParam, lParam, std::move(payload), 0};
}

// A bus owned by the test's thread, which dispatches by hand: what the owner
// sees and when it runs are under the test's control.
class OwnedBus : public ::testing::Test {
protected:
    // The handler first checks it runs on the owner, then copies the message into handled_ before
    // the test's onMessage_ runs, so handled_ holds the message even when onMessage_ throws.
    OwnedBus()
        : bus_(std::this_thread::get_id(),
               [this](BusMessage& m) {
                   EXPECT_TRUE(bus_.IsOwningThread());
                   handled_.push_back(m);
                   if (onMessage_) onMessage_(m);
               },
               [this] { ++wakes_; }) {}

    // Handled message numbers in handling order, so order can be compared with one vector literal.
    std::vector<uint32_t> HandledNumbers() const {
        std::vector<uint32_t> numbers;
        for (const auto& m : handled_) numbers.push_back(m.number);
        return numbers;
    }

    // Starts a thread that sends `message` and keeps the result.
    struct Sender {
        std::thread thread;
        std::atomic<bool> done{false};
        // Starts at -1, which no test's handler returns, so a send that never finished cannot pass
        // for a real result of 0.
        std::atomic<intptr_t> result{-1};
    };
    // The thread holds `sender` by reference; the Sender must live until Finish has joined it.
    void StartSend(Sender& sender, BusMessage message) {
        sender.thread = std::thread([this, &sender, message = std::move(message)]() mutable {
            sender.result = bus_.Send(std::move(message));
            sender.done = true;
        });
    }
    // Waits for `done` before joining; a send that never returns aborts the process, since joining
    // a blocked thread would hang the whole run.
    static void Finish(Sender& sender) {
        if (!testsupport::WaitUntil([&] { return sender.done.load(); }, kBusPatience)) {
            std::fprintf(stderr, "a sender stayed blocked\n");
            std::abort();
        }
        sender.thread.join();
    }

    std::atomic<int> wakes_{0};
    std::vector<BusMessage> handled_;  // on the owning thread only
    std::function<void(BusMessage&)> onMessage_;
    // Declared last so it is built after, and destroyed before, the members its callbacks touch.
    MessageBus bus_;
};

using MessageBusTest = OwnedBus;
using MessageBusConcurrencyTest = OwnedBus;

TEST_F(MessageBusConcurrencyTest, PostsWaitForTheOwnerAndArriveInOrderWithTheirPayloads) {
    std::thread poster([&] {
        // For example, i = 3 posts number 1003 with wParam 3, lParam -3 and payload {3, 0, 0xFF};
        // each post must be accepted.
        for (uint8_t i = 0; i < 100; ++i) EXPECT_TRUE(bus_.Post(Message(1000 + i, i, -i, {i, 0, 0xFF})));
    });
    // The poster finishes before any dispatch, so everything below sees the complete queue.
    poster.join();
    // Nothing runs until the owner dispatches by hand.
    EXPECT_TRUE(handled_.empty());
    EXPECT_EQ(wakes_, 1);  // one wake for the whole batch
    EXPECT_EQ(bus_.PendingCount(), 100u);
    EXPECT_EQ(bus_.DispatchPending(), 100u);
    ASSERT_EQ(handled_.size(), 100u);
    for (uint8_t i = 0; i < 100; ++i) {
        EXPECT_EQ(handled_[i].number, 1000u + i);
        EXPECT_EQ(handled_[i].wParam, i);
        EXPECT_EQ(handled_[i].lParam, -i);
        EXPECT_EQ(handled_[i].payload, (std::vector<uint8_t>{i, 0, 0xFF}));
    }
    // With the queue drained, a further dispatch handles nothing.
    EXPECT_EQ(bus_.DispatchPending(), 0u);
    // Dispatching from another thread does nothing.
    ASSERT_TRUE(bus_.Post(Message(1)));
    // A non-owner's DispatchPending returns 0 and leaves the message queued, as the count below
    // shows.
    std::thread([&] { EXPECT_EQ(bus_.DispatchPending(), 0u); }).join();
    EXPECT_EQ(bus_.PendingCount(), 1u);
}

TEST_F(MessageBusConcurrencyTest, SendFromAnotherThreadBlocksUntilTheOwnerHandlesIt) {
    onMessage_ = [](BusMessage& m) {
        // With wParam 2^40, lParam 7 and a 3-byte payload this gives 2^40 + 10, the value checked
        // once the sender returns.
        if (m.number == 2) m.result = static_cast<intptr_t>(m.wParam) + m.lParam + static_cast<intptr_t>(m.payload.size());
    };
    Sender sender;
    sender.thread = std::thread([&] {
        // The thread's post comes first, its send after it.
        EXPECT_TRUE(bus_.Post(Message(1)));
        sender.result = bus_.Send(Message(2, uintptr_t{1} << 40, 7, {1, 2, 3}));
        sender.done = true;
    });
    // A count of 2 shows the send was queued behind the post rather than run on the sending
    // thread.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus_.PendingCount() == 2; }, kBusPatience));
    // Gives Send time to return if it were not blocking; `done` still being false shows it waits
    // for the owner.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(sender.done);
    // One dispatch handles the post and then the send, in queue order, which releases the sender.
    EXPECT_EQ(bus_.DispatchPending(), 2u);
    Finish(sender);
    EXPECT_EQ(sender.result, (intptr_t{1} << 40) + 10);
    EXPECT_EQ(HandledNumbers(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(MessageBusTest, SendOnTheOwningThreadRunsAtOnceAheadOfQueuedPosts) {
    // For example, message 2 answers 20.
    onMessage_ = [](BusMessage& m) { m.result = m.number * 10; };
    ASSERT_TRUE(bus_.Post(Message(1)));
    // The owner's own send runs the handler at once, while post 1 stays queued behind it.
    EXPECT_EQ(bus_.Send(Message(2)), 20);
    EXPECT_EQ(HandledNumbers(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(bus_.DispatchPending(), 1u);
    EXPECT_EQ(HandledNumbers(), (std::vector<uint32_t>{2, 1}));
}

TEST_F(MessageBusTest, MessagesQueuedWhileDispatchingWakeTheOwnerAgain) {
    onMessage_ = [this](BusMessage& m) {
        if (m.number == 1) {
            // Posted while a dispatch is running; these two are left for the next call.
            bus_.Post(Message(2));
            bus_.Post(Message(3));
        }
    };
    ASSERT_TRUE(bus_.Post(Message(1)));
    EXPECT_EQ(wakes_, 1);
    EXPECT_EQ(bus_.DispatchPending(), 1u);  // only what was queued when it began
    // The two posts made during dispatch add one wake between them, not two.
    EXPECT_EQ(wakes_, 2);
    EXPECT_EQ(bus_.DispatchPending(), 2u);
    EXPECT_EQ(HandledNumbers(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(MessageBusConcurrencyTest, ClosingReleasesWaitingSendsAndRefusesNewMessages) {
    // The handler owns something; a closed bus gives it up.
    auto owned = std::make_shared<int>(0);
    std::weak_ptr<int> handlerAlive = owned;
    std::atomic<int> wakes{0};
    // A bus separate from the fixture's; its handler holds the shared_ptr, so handlerAlive shows
    // whether the bus still keeps the handler.
    MessageBus bus(
        std::this_thread::get_id(), [owned = std::move(owned)](BusMessage& m) { m.result = 5; },
        [&] { ++wakes; });

    constexpr int kSenders = 3;
    std::atomic<int> released{0}, nonZero{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.emplace_back([&] {
            // The handler would answer 5, so any nonzero result means a send was handled instead
            // of being released by the close.
            if (bus.Send(Message(2025, 0, 0, std::vector<uint8_t>(1000, 1))) != 0) ++nonZero;
            ++released;
        });
    }
    ASSERT_TRUE(bus.Post(Message(1, 0, 0, std::vector<uint8_t>(1000, 2))));
    // Waits until all three sends and the post are queued, so Close meets senders that are still
    // blocked.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus.PendingCount() == kSenders + 1; }, kBusPatience));
    const auto closing = std::chrono::steady_clock::now();
    bus.Close();
    // Aborts rather than leave the joins below blocked forever.
    if (!testsupport::WaitUntil([&] { return released == kSenders; }, kBusPatience)) std::abort();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
    for (auto& s : senders) s.join();
    EXPECT_EQ(nonZero, 0);
    // Once closed, the bus has let go of its handler and of the shared_ptr that handler captured.
    EXPECT_TRUE(handlerAlive.expired());
    // Snapshot for checking that nothing done to a closed bus calls the wake callback again.
    const int wakesAtClose = wakes;

    EXPECT_TRUE(bus.IsClosed());
    EXPECT_EQ(bus.PendingCount(), 0u);
    EXPECT_FALSE(bus.Post(Message(1)));
    // On a closed bus, Send returns 0 at once, from the owner and from any other thread alike.
    EXPECT_EQ(bus.Send(Message(1)), 0);
    intptr_t fromOther = -1;
    std::thread([&] { fromOther = bus.Send(Message(1)); }).join();
    EXPECT_EQ(fromOther, 0);
    EXPECT_EQ(bus.DispatchPending(), 0u);
    EXPECT_EQ(wakes, wakesAtClose);
    bus.Close();  // a second close changes nothing
}

TEST_F(MessageBusConcurrencyTest, CloseFromAnotherThreadWaitsForTheRunningHandler) {
    std::atomic<bool> closing{false}, closed{false};
    bool closedWhileRunning = true;
    std::thread closer;
    onMessage_ = [&](BusMessage& m) {
        if (m.number != 1) return;
        // Started from inside the handler, so Close runs while a handler call is in progress.
        closer = std::thread([&] {
            closing = true;
            bus_.Close();
            closed = true;
        });
        // Waits until the closer has entered Close, then sleeps; `closed` still false afterwards
        // shows Close is held back by the running handler.
        testsupport::WaitUntil([&] { return closing.load(); }, kBusPatience);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        closedWhileRunning = closed;
        // A handler may still send to its own bus once closed: it answers 0.
        EXPECT_EQ(bus_.Send(Message(3)), 0);
    };
    ASSERT_TRUE(bus_.Post(Message(1)));
    ASSERT_TRUE(bus_.Post(Message(2)));
    EXPECT_EQ(bus_.DispatchPending(), 1u);  // message 2 was dropped by the close
    // Joined only after dispatch returned, since the closer cannot finish before the handler does.
    closer.join();
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_TRUE(closed);
    EXPECT_EQ(HandledNumbers(), (std::vector<uint32_t>{1}));
}

TEST_F(MessageBusConcurrencyTest, AHandlerThatThrowsStillReleasesItsSender) {
    onMessage_ = [](BusMessage& m) {
        // Set before throwing; the sender receives it even though the handler fails.
        m.result = 3;
        if (m.number == 1) throw std::runtime_error("handler failed");
    };
    Sender sender;
    StartSend(sender, Message(1));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus_.PendingCount() == 1; }, kBusPatience));
    // The exception comes out of DispatchPending to the owner.
    EXPECT_THROW(bus_.DispatchPending(), std::runtime_error);
    Finish(sender);
    EXPECT_EQ(sender.result, 3);  // what the handler had set
    // The bus goes on, and closing from another thread does not wait for the
    // call that ended in the exception.
    ASSERT_TRUE(bus_.Post(Message(2)));
    EXPECT_EQ(bus_.DispatchPending(), 1u);
    // Join returning proves Close did not wait for the handler call that threw.
    std::thread([&] { bus_.Close(); }).join();
    EXPECT_TRUE(bus_.IsClosed());
}

// An owner thread that dispatches whenever woken, as an event loop does.
class PumpingOwner {
public:
    // The bus is built on the worker thread, so that thread is its owner. The constructor blocks
    // on `ready` until bus_ exists, so Bus() is usable as soon as construction ends; `ready` lives
    // on the constructor's stack, which that wait keeps alive until set_value.
    explicit PumpingOwner(std::function<void(MessageBus&, BusMessage&)> handler) {
        std::promise<void> ready;
        thread_ = std::thread([this, handler = std::move(handler), &ready] {
            bus_ = std::make_unique<MessageBus>(
                std::this_thread::get_id(), [this, handler](BusMessage& m) { handler(*bus_, m); },
                [this] {
                    std::lock_guard lock(mutex_);
                    woken_ = true;
                    cv_.notify_one();
                });
            ready.set_value();
            std::unique_lock lock(mutex_);
            while (!stop_) {
                cv_.wait(lock, [&] { return woken_ || stop_; });
                // Cleared before the mutex is released, so a wake that arrives during
                // DispatchPending sets it again and causes another round. The mutex is unlocked
                // during dispatch so posters' wake callbacks can take it.
                woken_ = false;
                lock.unlock();
                bus_->DispatchPending();
                lock.lock();
            }
            lock.unlock();
            // After stop, the owner itself closes the bus, releasing any sender still blocked.
            bus_->Close();
        });
        ready.get_future().wait();
    }
    // Sets stop_ under the lock so the worker cannot miss it between its check and its wait, then
    // joins before the members are destroyed.
    ~PumpingOwner() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            cv_.notify_one();
        }
        thread_.join();
    }
    MessageBus& Bus() { return *bus_; }

private:
    std::unique_ptr<MessageBus> bus_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false, stop_ = false;
};

TEST(MessageBusStressConcurrencyTest, ManyThreadsSendAndPostWhileTheOwnerPumpsThenCloses) {
    constexpr int kThreads = 4, kMessages = 2000, kCloseAfter = 3000;
    std::vector<std::vector<uintptr_t>> seen(kThreads);  // on the owner only
    int handledAfterOpen = 0;
    PumpingOwner owner([&](MessageBus& bus, BusMessage& m) {
        // The high 32 bits carry the producer index and the low 32 the message index; for example,
        // t = 2, i = 5 gives w = (2 << 32) | 5. The producer loop relies on this split to build w.
        const uintptr_t thread = m.wParam >> 32;
        if (m.number == 9) {  // the second round: close at some point
            // Counts number-9 messages; the bus is closed from inside the handler at the
            // kCloseAfter-th one.
            if (++handledAfterOpen == kCloseAfter) bus.Close();
            m.result = 1;
            return;
        }
        seen[thread].push_back(m.wParam & 0xFFFFFFFFu);
        // Three times wParam, so each sender can check it got its own answer.
        m.result = static_cast<intptr_t>(m.wParam * 3);
    });
    MessageBus& bus = owner.Bus();

    std::atomic<int> wrong{0};
    std::vector<std::thread> producers;
    for (uintptr_t t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (uintptr_t i = 0; i < kMessages; ++i) {
                const uintptr_t w = (t << 32) | i;
                // Every third message (i = 0, 3, 6 …) is a send whose answer is checked; the rest
                // are posts with a one-byte payload.
                if (i % 3 == 0) {
                    if (bus.Send(Message(1, w)) != static_cast<intptr_t>(w * 3)) ++wrong;
                } else if (!bus.Post(Message(1, w, 0, {1}))) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& p : producers) p.join();
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus.PendingCount() == 0; }, kBusPatience));
    // The last post may still be in the handler: a send runs after it.
    bus.Send(Message(9, 0));
    for (int t = 0; t < kThreads; ++t) {
        // Each producer's messages, posts and sends mixed, must arrive in exactly the order that
        // producer issued them.
        ASSERT_EQ(seen[t].size(), size_t{kMessages});
        for (uintptr_t i = 0; i < kMessages; ++i) ASSERT_EQ(seen[t][i], i);
    }

    // Second round: the owner closes the bus in the middle of a flood of
    // sends; every sender must come back, with 1 before the close, 0 after.
    std::atomic<int> running{kThreads}, badResults{0};
    producers.clear();
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&] {
            while (true) {
                // Loops until a 0 comes back, which here only follows the close; any other answer
                // besides 1 is counted as bad.
                const intptr_t r = bus.Send(Message(9));
                if (r == 0) break;
                if (r != 1) ++badResults;
            }
            --running;
        });
    }
    // The flood needs well over kCloseAfter handler calls, hence a longer bound; a miss aborts
    // rather than hang.
    if (!testsupport::WaitUntil([&] { return running == 0; }, std::chrono::seconds(60))) std::abort();
    for (auto& p : producers) p.join();
    EXPECT_EQ(badResults, 0);
    EXPECT_TRUE(bus.IsClosed());
}

}  // namespace
