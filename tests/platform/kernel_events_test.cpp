// Events: across processes, within one process, and under many threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/kernel_objects.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::platform;

using namespace velmora::platform;
using testsupport::ChildProcess;
using testsupport::KernelObjectCleanup;
using testsupport::MsSince;
using testsupport::TestEnvironment;

namespace {

// A child's wait: opens the event `name` by its name, tells it is about to
// wait through the manual event `readyName` (when given), and exits 0 when
// the event ends its wait within `timeoutMs`, 1 when it does not, 2 when it
// cannot open the events.
int WaitInChild(const std::string& name, const std::string& readyName, int64_t timeoutMs) {
    // This starts true so that a failed open cannot pass for opening an existing event. A child
    // that ends up creating the event itself returns 2 rather than wait on an object no one will
    // set.
    bool created = true;
    std::optional<Event> event = Event::CreateOrOpen(name, EventReset::Auto, &created);
    if (!event || created) return 2;
    // An empty readyName skips the handshake, as the late single waiters below do.
    if (!readyName.empty()) {
        std::optional<Event> ready = Event::CreateOrOpen(readyName, EventReset::Manual);
        if (!ready) return 2;
        // The ready event is set before Wait, which leaves a short window in which the child has
        // not yet blocked; the caller's sleep after the handshake covers it.
        ready->Set();
    }
    // Exit 0 when the wait ends, 1 on timeout; with a timeout of 0 this only checks whether the
    // event is already set.
    return event->Wait(timeoutMs) ? 0 : 1;
}

// Two children waiting on the event `name` for `timeoutMs`; ready once both
// are about to block.
class TwoWaitingChildren {
public:
    // Each child gets its own ready event, registered with cleanup so the named objects go away
    // after the test. The children are started one after another, and each is waited for for up to
    // 10 s before the next starts.
    TwoWaitingChildren(KernelObjectCleanup& cleanup, const std::string& name, int64_t timeoutMs) {
        for (int i = 0; i < 2; ++i) {
            const std::string readyName = cleanup.Add(name + "_ready" + std::to_string(i));
            // The parent creates the ready event before forking, so the child opens the same
            // object.
            std::optional<Event> ready = Event::CreateOrOpen(readyName, EventReset::Manual);
            children_.push_back(std::make_unique<ChildProcess>(
                [=] { return WaitInChild(name, readyName, timeoutMs); }));
            // ready_ stays true only if every create succeeded and every child signalled in time;
            // once it is false, the && skips the remaining waits.
            ready_ = ready_ && ready && ready->Wait(10000);
        }
        // Because each child signals just before Wait, this sleep is what makes both children
        // actually block before the caller sets the event.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let both block
    }
    bool Ready() const { return ready_; }
    // The children's exit codes, sorted.
    std::vector<int> Results() {
        std::vector<int> results;
        for (auto& child : children_) results.push_back(child->Wait());
        // Sorting makes the result independent of which child was released, so {0, 1} means one
        // woke and one timed out.
        std::sort(results.begin(), results.end());
        return results;
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> children_;
    bool ready_ = true;
};

}  // namespace

// An auto-reset Set across processes with two children on a 2.5 s timeout. Exit codes {0, 1} show
// exactly one waiter woke, and the set was consumed, so the parent also sees the event clear.
TEST(EventAcrossProcesses, AutoResetSetOnceReleasesExactlyOneOfTwoWaiters) {
    TestEnvironment env;
    KernelObjectCleanup cleanup;
    const std::string name = cleanup.Add("Global\\TestAuto_evt");
    std::optional<Event> event = Event::CreateOrOpen(name, EventReset::Auto);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->IsManualReset());

    TwoWaitingChildren waiters(cleanup, name, 2500);
    ASSERT_TRUE(waiters.Ready());
    event->Set();
    EXPECT_EQ(waiters.Results(), (std::vector<int>{0, 1})) << "one released, the other timed out";
    EXPECT_FALSE(event->IsSet()) << "the released waiter consumed the set";
}

TEST(EventAcrossProcesses, ManualResetStaysSetForEveryWaiterUntilReset) {
    TestEnvironment env;
    KernelObjectCleanup cleanup;
    const std::string name = cleanup.Add("Global\\TestManual_evt");
    std::optional<Event> event = Event::CreateOrOpen(name, EventReset::Manual);
    ASSERT_TRUE(event);

    // The children ask for an auto-reset event: the creator's kind holds.
    TwoWaitingChildren waiters(cleanup, name, 10000);
    ASSERT_TRUE(waiters.Ready());
    event->Set();
    EXPECT_EQ(waiters.Results(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(event->IsSet());

    // A new child waiting with a zero timeout after both were released checks that the event
    // stayed set.
    ChildProcess late([&] { return WaitInChild(name, "", 0); });
    EXPECT_EQ(late.Wait(), 0) << "a waiter that comes after the set passes at once";

    event->Reset();
    EXPECT_FALSE(event->IsSet());
    // After Reset, a 100 ms wait in a new child must time out and exit 1.
    ChildProcess afterReset([&] { return WaitInChild(name, "", 100); });
    EXPECT_EQ(afterReset.Wait(), 1);
}

// The child opens the manual event TestAny_1 as Auto on purpose. WaitForAnyEvent returns the
// position in its own list, so setting e2 must yield 2. The codes 100 and 101 lie outside 0..2 so
// they cannot be mistaken for an index.
TEST(EventAcrossProcesses, WaitForAnyReportsTheEventThatIsSet) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\TestAny_0", "Global\\TestAny_1", "Global\\TestAny_2", "Global\\TestAny_r"});
    std::optional<Event> e0 = Event::CreateOrOpen("Global\\TestAny_0", EventReset::Auto);
    std::optional<Event> e1 = Event::CreateOrOpen("Global\\TestAny_1", EventReset::Manual);
    std::optional<Event> e2 = Event::CreateOrOpen("Global\\TestAny_2", EventReset::Auto);
    std::optional<Event> ready = Event::CreateOrOpen("Global\\TestAny_r", EventReset::Manual);
    ASSERT_TRUE(e0 && e1 && e2 && ready);

    ChildProcess child([] {
        std::optional<Event> a = Event::CreateOrOpen("Global\\TestAny_0", EventReset::Auto);
        std::optional<Event> b = Event::CreateOrOpen("Global\\TestAny_1", EventReset::Auto);
        std::optional<Event> c = Event::CreateOrOpen("Global\\TestAny_2", EventReset::Auto);
        std::optional<Event> r = Event::CreateOrOpen("Global\\TestAny_r", EventReset::Manual);
        if (!a || !b || !c || !r) return 100;
        r->Set();
        const int index = WaitForAnyEvent({&*a, &*b, &*c}, 10000);
        return index < 0 ? 101 : index;
    });
    ASSERT_TRUE(ready->Wait(10000));
    // ready is set before the child blocks; the 100 ms pause lets it enter WaitForAnyEvent, so the
    // Set wakes a blocked waiter rather than being found at entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    e2->Set();
    EXPECT_EQ(child.Wait(), 2);
    // e2 is auto-reset, so the child's wake cleared it, and the other two were never set.
    EXPECT_FALSE(e2->IsSet()) << "the child consumed the auto-reset event";
    EXPECT_FALSE(e0->IsSet());
    EXPECT_FALSE(e1->IsSet());
}

// With both e1 and e2 set, the zero-timeout scan goes in order: e1 (index 1) wins, and wins again
// because it is manual, while e2 stays set. After e1 is reset, e2 gives 2 and is consumed, so the
// next call times out. With e0 and e2 set, the results are 0 and then 2.
TEST(Event, WaitForAnyTriesEventsInOrder) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\TestOrder_0", "Global\\TestOrder_2"});
    std::optional<Event> e0 = Event::CreateOrOpen("Global\\TestOrder_0", EventReset::Auto);
    Event e1 = Event::CreateLocal(EventReset::Manual);
    std::optional<Event> e2 = Event::CreateOrOpen("Global\\TestOrder_2", EventReset::Auto);
    ASSERT_TRUE(e0 && e2);
    Event* all[] = {&*e0, &e1, &*e2};

    e1.Set();
    e2->Set();
    EXPECT_EQ(WaitForAnyEvent(all, 0), 1);
    EXPECT_EQ(WaitForAnyEvent(all, 0), 1) << "a manual-reset event stays set";
    EXPECT_TRUE(e2->IsSet()) << "events after the one that ended the wait are untouched";
    e1.Reset();
    EXPECT_EQ(WaitForAnyEvent(all, 0), 2);
    EXPECT_EQ(WaitForAnyEvent(all, 0), kWaitTimedOut) << "the auto-reset event was consumed";
    e0->Set();
    e2->Set();
    EXPECT_EQ(WaitForAnyEvent(all, kWaitForever), 0);
    EXPECT_EQ(WaitForAnyEvent(all, kWaitForever), 2);

    // An empty list, a null entry and a list of 129 events all give kWaitFailed, not a timeout.
    EXPECT_EQ(WaitForAnyEvent(std::span<Event* const>(), 0), kWaitFailed);
    EXPECT_EQ(WaitForAnyEvent({&e1, nullptr}, 0), kWaitFailed);
    std::vector<Event*> tooMany(129, &e1);
    EXPECT_EQ(WaitForAnyEvent(tooMany, 0), kWaitFailed);
}

TEST(Event, TimeoutReturnsAfterTheDeadline) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\TestTimeout_evt"});
    std::optional<Event> named = Event::CreateOrOpen("Global\\TestTimeout_evt", EventReset::Auto);
    ASSERT_TRUE(named);
    Event local = Event::CreateLocal(EventReset::Manual);

    // Each of 0, 50 and 300 ms must elapse in full with nothing set; the 5 s upper bound only
    // catches a wait that never returns.
    for (const int64_t timeoutMs : {int64_t{0}, int64_t{50}, int64_t{300}}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForAnyEvent({&*named, &local}, timeoutMs), kWaitTimedOut);
        const int64_t elapsed = MsSince(start);
        EXPECT_GE(elapsed, timeoutMs);
        EXPECT_LT(elapsed, timeoutMs + 5000);
    }
    const auto start = std::chrono::steady_clock::now();
    // A single-event Wait on an unset auto event keeps the same lower bound.
    EXPECT_FALSE(named->Wait(120));
    EXPECT_GE(MsSince(start), 120);
}

// The creator fixes the reset kind. The opener asks for Auto but gets created == false and a
// manual event, and its Set is seen through the creator's handle.
TEST(Event, OpenerTakesTheCreatorsKindAndRefusesAnUnfinishedEvent) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\TestKind_evt", "Global\\TestKind_bare"});
    bool created = false;
    std::optional<Event> creator = Event::CreateOrOpen("Global\\TestKind_evt", EventReset::Manual, &created);
    ASSERT_TRUE(creator);
    EXPECT_TRUE(created);
    EXPECT_FALSE(creator->IsSet()) << "initially clear";
    std::optional<Event> opener = Event::CreateOrOpen("Global\\TestKind_evt", EventReset::Auto, &created);
    ASSERT_TRUE(opener);
    EXPECT_FALSE(created);
    EXPECT_TRUE(opener->IsManualReset());
    opener->Set();
    EXPECT_TRUE(creator->IsSet());

    // The layout others rely on.
    std::optional<SharedMapping> words = SharedMapping::Open("Global\\TestKind_evt", 16);
    ASSERT_TRUE(words);
    EXPECT_EQ(words->Word(0).load(), 1u);
    EXPECT_EQ(words->Word(4).load(), 1u);
    EXPECT_EQ(words->Word(8).load(), 1u);
    EXPECT_EQ(words->Word(12).load(), 0x544E5645u);

    // A 16-byte object whose creator never wrote the magic.
    std::optional<SharedMapping> bare = SharedMapping::CreateOrOpen("Global\\TestKind_bare", 16);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(Event::CreateOrOpen("Global\\TestKind_bare", EventReset::Auto));
}

// Many threads on named and local events: no set is lost, none is consumed twice.
class EventConcurrency : public ::testing::TestWithParam<bool> {
protected:
    // Each test runs twice, first on the normal wait path and then with single-word waits forced;
    // TearDown sets the flag back to false so it does not leak into later tests.
    void SetUp() override { detail::ForceSingleWordWaits(GetParam()); }
    void TearDown() override { detail::ForceSingleWordWaits(false); }
};

INSTANTIATE_TEST_SUITE_P(WaitKinds, EventConcurrency, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SingleWordFallback" : "FutexWaitv"; });

// Strict ping-pong over one named and one local auto-reset event: each round needs exactly one
// wake on each side, so a lost wake-up shows as a 10 s timeout and a short count.
TEST_P(EventConcurrency, PingPongBetweenThreadsLosesNoWakeUp) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\TestPing_evt"});
    std::optional<Event> ping = Event::CreateOrOpen("Global\\TestPing_evt", EventReset::Auto);
    ASSERT_TRUE(ping);
    Event pong = Event::CreateLocal(EventReset::Auto);
    constexpr int kRounds = 5000;

    std::atomic<int> answered{0};
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            // On a timeout the partner stops, so the main loop's next pong wait also times out and
            // both counts fall short of kRounds.
            if (!ping->Wait(10000)) return;
            answered.fetch_add(1);
            pong.Set();
        }
    });
    int rounds = 0;
    for (; rounds < kRounds; ++rounds) {
        ping->Set();
        if (!pong.Wait(10000)) break;
    }
    partner.join();
    EXPECT_EQ(rounds, kRounds);
    EXPECT_EQ(answered.load(), kRounds);
}

// Four threads wait on {filled, stop}. Each Set of filled must release exactly one of them, which
// acknowledges before the next Set, so after 400 sets released must be exactly 400.
TEST_P(EventConcurrency, EachAutoResetSetReleasesOneWaiterAndStopEndsThemAll) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\TestFill_evt", "Global\\TestFill_ack"});
    std::optional<Event> filled = Event::CreateOrOpen("Global\\TestFill_evt", EventReset::Auto);
    std::optional<Event> ack = Event::CreateOrOpen("Global\\TestFill_ack", EventReset::Auto);
    ASSERT_TRUE(filled && ack);
    Event stop = Event::CreateLocal(EventReset::Manual);
    constexpr int kWaiters = 4;
    constexpr int kSets = 400;

    std::atomic<int> released{0};
    std::atomic<int> stopped{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < kWaiters; ++t) {
        waiters.emplace_back([&] {
            Event* events[] = {&*filled, &stop};
            while (true) {
                const int index = WaitForAnyEvent(events, kWaitForever);
                // Index 1 is the manual stop event: because it stays set, a single Set ends every
                // waiter.
                if (index == 1) break;
                released.fetch_add(1);
                ack->Set();
            }
            stopped.fetch_add(1);
        });
    }
    int acknowledged = 0;
    for (int i = 0; i < kSets; ++i) {
        filled->Set();
        // Waiting for ack before the next Set keeps at most one set outstanding, so two sets
        // cannot merge into one on the auto-reset event.
        if (ack->Wait(10000)) ++acknowledged;
    }
    // A second release of one set would show up as an extra count here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.Set();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(acknowledged, kSets);
    EXPECT_EQ(released.load(), kSets);
    EXPECT_EQ(stopped.load(), kWaiters);
    // filled ends clear: every set was consumed by exactly one waiter.
    EXPECT_FALSE(filled->IsSet());
    EXPECT_TRUE(stop.IsSet());
}
