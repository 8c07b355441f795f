#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/message_window_contract.h"
#include "support/test_env.h"

using namespace velmora::platform;


namespace {

constexpr std::chrono::milliseconds kPatience{10000};

class EventLoopHost : public testsupport::MessageWindowHost {
public:
    std::unique_ptr<MessageWindow> Create(MessageWindow::Handler handler) override {
        return loop_.Factory()(std::move(handler));
    }
    std::thread::id OwningThread() const override { return loop_.ThreadId(); }
    void RunOnOwningThread(const std::function<void()>& task) override { ASSERT_TRUE(loop_.Invoke(task)); }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
        return testsupport::WaitUntil(condition, timeout);
    }

private:
    EventLoopThread loop_;
};

}  // namespace

// The contract's suite lives in namespace testsupport.
namespace testsupport {
INSTANTIATE_TEST_SUITE_P(EventLoop, MessageWindowContractConcurrency,
                         ::testing::Values(MessageWindowContractParam{
                             "EventLoop", [] { return std::make_unique<EventLoopHost>(); }}));
}  // namespace testsupport

namespace {

TEST(EventLoopConcurrencyTest, InvokeRunsOnTheLoopThreadAndReturnsAfterIt) {
    EventLoopThread loop;
    EXPECT_FALSE(loop.IsLoopThread());
    std::thread::id ranOn;
    bool nestedRanAtOnce = false;
    int value = 0;
    ASSERT_TRUE(loop.Invoke([&] {
        ranOn = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        value = 1;
        // On the loop's thread a nested Invoke runs at once.
        loop.Invoke([&] { nestedRanAtOnce = value == 1; });
        value = 2;
    }));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(ranOn, loop.ThreadId());
    EXPECT_TRUE(nestedRanAtOnce);
}

TEST(EventLoopConcurrencyTest, StoppingTheLoopReleasesWaitingSendsAndClosesItsWindows) {
    auto loop = std::make_unique<EventLoopThread>();
    std::atomic<bool> busy{false}, release{false};
    auto blocking = loop->CreateMessageWindow([&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
        busy = true;
        testsupport::WaitUntil([&] { return release.load(); }, kPatience);
        return 0;
    });
    auto target = loop->CreateMessageWindow([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; });
    ASSERT_TRUE(blocking->Post(1, 0, 0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return busy.load(); }, kPatience));

    std::atomic<bool> sendDone{false};
    std::atomic<intptr_t> sendResult{-1};
    std::thread sender([&] {
        sendResult = target->Send(2025, 0, 0);
        sendDone = true;
    });
    // Most likely waiting in its send by now; a send that comes after the
    // stop gets the same answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        loop.reset();
        stopped = true;
    });
    // The stop closes the busy window first (posts to it fail from then on)
    // and waits there for its handler.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !blocking->Post(1, 0, 0); }, kPatience));
    EXPECT_FALSE(stopped);
    release = true;
    if (!testsupport::WaitUntil([&] { return stopped && sendDone; }, kPatience)) std::abort();
    stopper.join();
    sender.join();
    EXPECT_EQ(sendResult, 0);

    // The windows outlive their loop, closed.
    EXPECT_EQ(target->Send(1, 0, 0), 0);
    EXPECT_FALSE(target->Post(1, 0, 0));
    EXPECT_FALSE(target->SetTimer(1, 1));
    target.reset();
    blocking.reset();
}

TEST(EventLoopConcurrencyTest, CloseFromAnotherThreadReturnsOnlyAfterARunningTick) {
    EventLoopThread loop;
    std::atomic<int> ticks{0};
    auto window = loop.CreateMessageWindow([&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++ticks;  // after the sleep: a call still running at Close shows here
        return 0;
    });
    ASSERT_TRUE(window->SetTimer(3, 1));  // from a thread that does not own it
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ticks >= 3; }, kPatience));
    window->Close();
    const int atClose = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, atClose);
}

}  // namespace
