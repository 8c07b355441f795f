#pragma once
// The contract every MessageWindow implementation keeps, written once against
// the interface. A test binary includes this header in one source file, gives
// a MessageWindowHost for its implementation and instantiates the suite:
//
//   namespace testsupport {
//   INSTANTIATE_TEST_SUITE_P(EventLoop, MessageWindowContractConcurrency,
//       ::testing::Values(MessageWindowContractParam{"EventLoop", MakeEventLoopHost}));
//   }
//
// The suite's name holds "Concurrency": every case uses several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_window.h"
#include "support/test_env.h"

using namespace velmora::platform;

namespace testsupport {

// What the contract needs of an implementation besides the interface.
class MessageWindowHost {
public:
    virtual ~MessageWindowHost() = default;
    virtual std::unique_ptr<velmora::platform::MessageWindow> Create(
        velmora::platform::MessageWindow::Handler handler) = 0;
    virtual std::thread::id OwningThread() const = 0;
    // Runs `task` on the owning thread and returns after it ran. Messages for
    // the host's windows are not handled while `task` runs.
    virtual void RunOnOwningThread(const std::function<void()>& task) = 0;
    // Waits on the test's thread until `condition` holds or `timeout` passes,
    // letting the owning thread handle messages meanwhile (a host whose owning
    // thread is the test's thread runs its event loop here).
    virtual bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) = 0;
};

struct MessageWindowContractParam {
    std::string name;  // of the implementation, shown in test names
    std::function<std::unique_ptr<MessageWindowHost>()> makeHost;
};

inline void PrintTo(const MessageWindowContractParam& param, std::ostream* out) { *out << param.name; }

// One handled message as the handler saw it.
struct HandledMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::thread::id thread;
};

// Keeps every message a window's handler saw; safe from any thread.
class MessageLog {
public:
    void Add(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        std::lock_guard lock(mutex_);
        messages_.push_back({message, wParam, lParam, std::this_thread::get_id()});
    }
    std::vector<HandledMessage> Snapshot() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }
    size_t Count(uint32_t message) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& m : messages_) n += m.message == message;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<HandledMessage> messages_;
};

class MessageWindowContractConcurrency : public ::testing::TestWithParam<MessageWindowContractParam> {
protected:
    using MessageWindow = velmora::platform::MessageWindow;
    static constexpr std::chrono::milliseconds kPatience{10000};

    void SetUp() override { host_ = GetParam().makeHost(); }
    void TearDown() override { host_.reset(); }

    // A window whose handler logs each message and answers `answer(...)`.
    std::unique_ptr<MessageWindow> CreateLogging(
        MessageLog& log, std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> answer = {}) {
        return host_->Create([&log, answer](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            log.Add(m, w, l);
            return answer ? answer(m, w, l) : 0;
        });
    }

    // Joins `thread` once `done` is set; a thread that stays blocked ends the
    // test binary at once instead of hanging it.
    static void JoinWhenDone(std::thread& thread, const std::atomic<bool>& done, const char* what) {
        if (!WaitUntil([&] { return done.load(); }, kPatience)) {
            std::fprintf(stderr, "%s stayed blocked\n", what);
            std::abort();
        }
        thread.join();
    }

    // Close and destruction (on the owning thread, while it is busy) release a
    // thread blocked in Send with 0, so that the owner can then join that thread;
    // queued posts and ticks are dropped, and a closed window refuses everything.
    enum class Ending { Close, Destroy };
    void CheckEnding(Ending ending) {
        MessageLog log;
        auto window = CreateLogging(log, [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 9; });
        std::atomic<bool> sending{false}, sendDone{false};
        std::atomic<intptr_t> sendResult{-1};
        std::thread sender;
        host_->RunOnOwningThread([&] {
            ASSERT_TRUE(window->SetTimer(1, 1));
            ASSERT_TRUE(window->Post(1, 0, 0));
            sender = std::thread([&, target = window.get()] {
                sending = true;
                sendResult = target->Send(2025, 0, 0);
                sendDone = true;
            });
            // The interface cannot show that the send has queued: give it
            // ample time to get from the flag into the queue.
            ASSERT_TRUE(WaitUntil([&] { return sending.load(); }, kPatience));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(sendDone);
            if (ending == Ending::Close) window->Close();
            else window.reset();
            JoinWhenDone(sender, sendDone, "a send after the window closed");
        });
        EXPECT_EQ(sendResult, 0);
        if (window) {
            const auto start = std::chrono::steady_clock::now();
            std::atomic<bool> done{false};
            intptr_t late = -1;
            std::thread lateSender([&] {
                late = window->Send(2025, 0, 0);
                done = true;
            });
            JoinWhenDone(lateSender, done, "a send to a closed window");
            EXPECT_EQ(late, 0);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_FALSE(window->Post(1, 0, 0));
            host_->RunOnOwningThread([&] {
                EXPECT_EQ(window->Send(2, 0, 0), 0);
                EXPECT_FALSE(window->SetTimer(2, 1));
                EXPECT_FALSE(window->KillTimer(1));
            });
        }
        host_->WaitFor([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(log.Count(), 0u);  // no post, no send, no tick reached the handler
        if (window) host_->RunOnOwningThread([&] { window.reset(); });
    }

    std::unique_ptr<MessageWindowHost> host_;
};

TEST_P(MessageWindowContractConcurrency, SendFromOtherThreadsRunsTheHandlerOnTheOwningThreadAndWaitsForIt) {
    MessageLog log;
    std::atomic<bool> slowCallFinished{false};
    auto window = CreateLogging(log, [&](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
        if (m == 2025) {  // a slow handler: the sender must still wait for it
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            slowCallFinished = true;
        }
        return static_cast<intptr_t>(w) ^ l;
    });

    // Full pointer-sized values, distinct per call, so that a result that
    // reaches the wrong sender or a cut parameter shows.
    constexpr int kThreads = 3, kSends = 40;
    std::atomic<int> finished{0}, wrong{0};
    std::atomic<bool> slowCallSeenDone{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            if (t == 0) {
                window->Send(2025, 1, 2);
                slowCallSeenDone = slowCallFinished.load();
            }
            for (int i = 0; i < kSends; ++i) {
                const uintptr_t w = (uintptr_t{0xA5A5A5A5u} << 32) | static_cast<uintptr_t>(t * 1000 + i);
                const intptr_t l = -(static_cast<intptr_t>(1) << 40) - i;
                if (window->Send(2026, w, l) != (static_cast<intptr_t>(w) ^ l)) ++wrong;
            }
            ++finished;
        });
    }
    EXPECT_TRUE(host_->WaitFor([&] { return finished == kThreads; }, kPatience));
    for (auto& s : senders) s.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(slowCallSeenDone);
    const auto handled = log.Snapshot();
    ASSERT_EQ(handled.size(), size_t{kThreads * kSends + 1});
    for (const auto& m : handled) EXPECT_EQ(m.thread, host_->OwningThread());
}

TEST_P(MessageWindowContractConcurrency, SendOnTheOwningThreadCallsTheHandlerAheadOfQueuedPosts) {
    MessageLog log;
    MessageWindow* self = nullptr;
    auto window = CreateLogging(log, [&](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        if (m == 3) return self->Send(4, w, 0) + 1;  // a handler may send to its own window
        return static_cast<intptr_t>(w) * 2;
    });
    self = window.get();
    host_->RunOnOwningThread([&] {
        EXPECT_TRUE(window->IsOwningThread());
        EXPECT_TRUE(window->Post(1, 0, 0));
        EXPECT_EQ(log.Count(), 0u);  // a post waits for the loop
        EXPECT_EQ(window->Send(2, 21, 0), 42);
        EXPECT_EQ(window->Send(3, 5, 0), 11);
        const auto handled = log.Snapshot();
        ASSERT_EQ(handled.size(), 3u);
        EXPECT_EQ(handled[0].message, 2u);
        EXPECT_EQ(handled[1].message, 3u);
        EXPECT_EQ(handled[2].message, 4u);
    });
    EXPECT_EQ(window->IsOwningThread(), std::this_thread::get_id() == host_->OwningThread());
    ASSERT_TRUE(host_->WaitFor([&] { return log.Count() == 4; }, kPatience));
    EXPECT_EQ(log.Snapshot()[3].message, 1u);
}

TEST_P(MessageWindowContractConcurrency, QueuedMessagesKeepTheOrderOfEachSender) {
    MessageLog log;
    auto window = CreateLogging(log);
    // Two threads post; one of them also sends now and then. Each thread's
    // messages must arrive in its order, the sends among its posts.
    constexpr uintptr_t kPerThread = 600;
    std::atomic<int> finished{0};
    std::atomic<int> refused{0};
    auto producer = [&](uintptr_t thread, bool sends) {
        for (uintptr_t i = 0; i < kPerThread; ++i) {
            const uintptr_t w = (thread << 32) | i;
            if (sends && i % 50 == 49) {
                window->Send(2, w, 0);
            } else if (!window->Post(1, w, 0)) {
                ++refused;
            }
        }
        ++finished;
    };
    std::thread a(producer, 1, false), b(producer, 2, true);
    EXPECT_TRUE(host_->WaitFor([&] { return finished == 2 && log.Count() == 2 * kPerThread; }, kPatience));
    a.join();
    b.join();
    EXPECT_EQ(refused, 0);
    uintptr_t next[3] = {0, 0, 0};
    for (const auto& m : log.Snapshot()) {
        const uintptr_t thread = m.wParam >> 32, index = m.wParam & 0xFFFFFFFFu;
        ASSERT_TRUE(thread == 1 || thread == 2);
        ASSERT_EQ(index, next[thread]) << "thread " << thread;
        EXPECT_EQ(m.message, (thread == 2 && index % 50 == 49) ? 2u : 1u);
        ++next[thread];
    }
}

TEST_P(MessageWindowContractConcurrency, TimersTickOnTheOwningThreadUntilKilled) {
    MessageLog log;
    auto window = CreateLogging(log);
    host_->RunOnOwningThread([&] {
        EXPECT_TRUE(window->SetTimer(7, 5));
        EXPECT_TRUE(window->SetTimer(8, 3600000));  // another id does not disturb it
    });
    ASSERT_TRUE(host_->WaitFor([&] { return log.Count() >= 3; }, kPatience));
    size_t ticks = 0;
    host_->RunOnOwningThread([&] {
        EXPECT_TRUE(window->KillTimer(7));
        EXPECT_FALSE(window->KillTimer(7));
        EXPECT_FALSE(window->KillTimer(99));
        ticks = log.Count();
    });
    host_->WaitFor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(log.Count(), ticks);  // nothing after the kill, not even a tick already due
    for (const auto& m : log.Snapshot()) {
        EXPECT_EQ(m.message, velmora::platform::kTimerMessage);
        EXPECT_EQ(m.wParam, 7u);
        EXPECT_EQ(m.lParam, 0);
        EXPECT_EQ(m.thread, host_->OwningThread());
    }
}

TEST_P(MessageWindowContractConcurrency, SettingARunningTimerAgainReplacesIt) {
    MessageLog log;
    MessageWindow* self = nullptr;
    auto window = CreateLogging(log, [&](uint32_t, uintptr_t id, intptr_t) -> intptr_t {
        if (id == 6) {  // kill and set again from its own tick, as a drain timer does
            self->KillTimer(6);
            self->SetTimer(6, 10);
        }
        return 0;
    });
    self = window.get();
    const auto ticksOf = [&](uintptr_t id) {
        size_t n = 0;
        for (const auto& m : log.Snapshot()) n += m.wParam == id;
        return n;
    };
    host_->RunOnOwningThread([&] {
        ASSERT_TRUE(window->SetTimer(5, 3600000));
        ASSERT_TRUE(window->SetTimer(5, 5));  // a long period replaced by a short one
        ASSERT_TRUE(window->SetTimer(6, 10));
    });
    ASSERT_TRUE(host_->WaitFor([&] { return ticksOf(5) >= 3 && ticksOf(6) >= 3; }, kPatience));
    size_t ticks = 0;
    host_->RunOnOwningThread([&] {
        ASSERT_TRUE(window->SetTimer(5, 3600000));  // and back to a long one
        ASSERT_TRUE(window->KillTimer(6));
        ticks = log.Count();
    });
    host_->WaitFor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(log.Count(), ticks);
}

TEST_P(MessageWindowContractConcurrency, ABusyOwnerGetsOneTickNotTheMissedOnes) {
    MessageLog log;
    auto window = CreateLogging(log);
    constexpr int kPeriodMs = 10;
    std::chrono::steady_clock::time_point freed;
    host_->RunOnOwningThread([&] {
        ASSERT_TRUE(window->SetTimer(1, kPeriodMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(25 * kPeriodMs));
        freed = std::chrono::steady_clock::now();
    });
    host_->WaitFor([] { return false; }, std::chrono::milliseconds(3 * kPeriodMs));
    size_t ticks = 0;
    host_->RunOnOwningThread([&] {
        ticks = log.Count();
        window->KillTimer(1);
    });
    const auto elapsed = std::chrono::steady_clock::now() - freed;
    // The ticks that fit into the time since the owner was free, with room
    // to spare; the 25 missed while it was busy would exceed it.
    const size_t fit = static_cast<size_t>(elapsed / std::chrono::milliseconds(kPeriodMs));
    EXPECT_GE(ticks, 1u);
    EXPECT_LE(ticks, fit + 3);
}

TEST_P(MessageWindowContractConcurrency, CloseReleasesAWaitingSendAndRefusesEverythingAfter) {
    CheckEnding(Ending::Close);
}

TEST_P(MessageWindowContractConcurrency, DestructionReleasesAWaitingSend) { CheckEnding(Ending::Destroy); }

}  // namespace testsupport
