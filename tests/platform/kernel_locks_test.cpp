// The UI-alive mutex and the single-instance lock across processes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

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

// Runs `hold` in a child that then tells it holds through the manual event
// `readyName` and waits to be killed; exits 3 when `hold` fails.
template <typename Hold>
int HoldUntilKilled(const std::string& readyName, Hold hold) {
    // The ready event is opened before hold runs and is set only when both it and hold succeeded.
    // The value hold returns stays alive in held while the child sleeps, so whatever it holds is
    // held until the child is killed.
    std::optional<Event> ready = Event::CreateOrOpen(readyName, EventReset::Manual);
    auto held = hold();
    if (!ready || !held) return 3;
    ready->Set();
    while (true) pause();
}

}  // namespace

// Open does not create: with no object of that name the optional is empty.
TEST(NamedMutex, OpeningAMissingMutexFails) {
    TestEnvironment env;
    EXPECT_FALSE(NamedMutex::Open("Global\\VelmoraUiStarted"));
}

TEST(NamedMutex, HolderKeepsOthersOutUntilItIsKilled) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Global\\VelmoraUiStarted", "Global\\TestMutex_ready"});
    // Create makes the mutex without taking it, so IsHeld reads false until the child takes it.
    std::optional<NamedMutex> engineSide = NamedMutex::Create("Global\\VelmoraUiStarted");
    std::optional<Event> ready = Event::CreateOrOpen("Global\\TestMutex_ready", EventReset::Manual);
    ASSERT_TRUE(engineSide && ready);
    EXPECT_FALSE(engineSide->IsHeld());

    ChildProcess holder([] {
        return HoldUntilKilled("Global\\TestMutex_ready", [] {
            std::optional<NamedMutex> mutex = NamedMutex::Open("Global\\VelmoraUiStarted");
            // Take(0) only tries; on failure the optional is emptied, so HoldUntilKilled exits 3
            // instead of signalling ready.
            if (mutex && !mutex->Take(0)) mutex.reset();
            return mutex;
        });
    });
    ASSERT_TRUE(ready->Wait(10000));
    EXPECT_TRUE(engineSide->IsHeld());

    std::optional<NamedMutex> mine = NamedMutex::Open("Global\\VelmoraUiStarted");
    ASSERT_TRUE(mine);
    auto start = std::chrono::steady_clock::now();
    // While the child holds the mutex, a 500 ms Take must fail after waiting at least 490 ms and
    // well under 5 s.
    EXPECT_FALSE(mine->Take(500));
    const int64_t waited = MsSince(start);
    EXPECT_GE(waited, 490);
    EXPECT_LT(waited, 5000);

    holder.Kill();  // abandoned: the kernel drops the lock with the holder
    start = std::chrono::steady_clock::now();
    // With the holder gone, the next Take succeeds well inside its 500 ms timeout.
    EXPECT_TRUE(mine->Take(500));
    EXPECT_LT(MsSince(start), 250) << "taken at once";
    // The same handle can take the mutex again, but engineSide, another handle in this process, is
    // refused while mine holds it.
    EXPECT_TRUE(mine->Take(0)) << "a holder takes it again";
    EXPECT_TRUE(engineSide->IsHeld());
    EXPECT_FALSE(engineSide->Take(0)) << "another handle of this process is kept out too";

    // After one Release through mine, engineSide can take the mutex; resetting mine afterwards
    // leaves engineSide holding it.
    mine->Release();
    EXPECT_FALSE(engineSide->IsHeld());
    EXPECT_TRUE(engineSide->Take(kWaitForever));
    mine.reset();
    EXPECT_TRUE(engineSide->IsHeld());
}

// The lock keyed by name keeps out a second acquirer both in another process and in this one.
// Killing the holder frees it, and the lock file at LockFilePath exists only while a lock is held.
TEST(SingleInstanceLock, SecondCopyFailsAndACrashedCopyLeavesNoStaleLock) {
    TestEnvironment env;
    KernelObjectCleanup cleanup({"Local\\VelmoraSingleInstance", "Global\\TestSingle_ready"});
    std::optional<Event> ready = Event::CreateOrOpen("Global\\TestSingle_ready", EventReset::Manual);
    ASSERT_TRUE(ready);

    ChildProcess firstCopy([] {
        return HoldUntilKilled("Global\\TestSingle_ready",
                               [] { return SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance"); });
    });
    ASSERT_TRUE(ready->Wait(10000));
    EXPECT_FALSE(SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance"));

    firstCopy.Kill();
    std::optional<SingleInstanceLock> lock = SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance");
    ASSERT_TRUE(lock);
    EXPECT_FALSE(SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance")) << "held within this process too";
    // A copy that ends leaves no object behind; the next copy makes a new one.
    const std::string path = SingleInstanceLock::LockFilePath("Local\\VelmoraSingleInstance");
    lock.reset();
    // access returning nonzero means the file is gone after the reset; the next Acquire creates it
    // again.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    lock = SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance");
    ASSERT_TRUE(lock);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance"));
}
