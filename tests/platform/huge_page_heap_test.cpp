/*
 * Tests the helpers that add the glibc malloc hugetlb tunable to GLIBC_TUNABLES. One test checks
 * the pure string function, which appends the tunable unless its exact name is already there. The
 * other checks the restart path. It forks a child that sets a marker variable and calls the
 * restart with a gtest filter naming the marker-guarded test, so the re-executed binary runs only
 * that test and its exit status tells the parent whether the heap was asked for.
 */
#include "platform/huge_page_heap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace velmora::platform;

namespace {

// Each case maps a GLIBC_TUNABLES value (null meaning unset, which behaves like empty) to the
// expected result. nullopt means the tunable is already named and nothing is to change; otherwise
// the result is the old value with the hugetlb entry added after a colon.
TEST(HugePageHeapTest, TunablesGainTheHugePageHeapUnlessTheyNameIt) {
    const struct {
        const char* current;
        std::optional<std::string> result;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3:glibc.malloc.tcache_count=0",
         "glibc.malloc.check=3:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        // Named, whatever its value: the user's choice stands.
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", std::nullopt},
        {"glibc.malloc.hugetlb", std::nullopt},
        // Longer or shorter names are other tunables.
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.huge=1", "glibc.malloc.huge=1:glibc.malloc.hugetlb=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current != nullptr ? c.current : "(unset)");
        EXPECT_EQ(TunablesWithHugePageHeap(c.current), c.result);
    }
}

// Run only in the restarted child of the next test, which sets the marker.
TEST(HugePageHeapTest, AskedInTheRestartedProcess) {
    // Only the forked child below sets the marker, so in an ordinary run this test skips rather
    // than failing in an environment that never asked.
    if (std::getenv("VELMORA_TEST_RESTARTED_CHILD") == nullptr) GTEST_SKIP() << "runs in a restarted child only";
    EXPECT_TRUE(HugePageHeapAsked());
    // The check=0 entry the child set before restarting must survive, with hugetlb=1 added after
    // it.
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.check=0:glibc.malloc.hugetlb=1");
}

TEST(HugePageHeapTest, RestartRunsTheSameExecutableWithTheTunable) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child: if RestartWithHugePageHeap returns instead of replacing the process, _exit(90)
    // reports it without running gtest's teardown in the forked copy.
    if (child == 0) {
        setenv("VELMORA_TEST_RESTARTED_CHILD", "1", 1);
        setenv("GLIBC_TUNABLES", "glibc.malloc.check=0", 1);
        char self[] = "tests_platform";
        char filter[] = "--gtest_filter=HugePageHeapTest.AskedInTheRestartedProcess";
        char* args[] = {self, filter, nullptr};
        RestartWithHugePageHeap(args);
        _exit(90);  // not restarted
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 0 means the re-executed binary ran the filtered test and it passed.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90: not restarted; 1: the restarted process did not ask for the heap";

    // Named already: no restart, the call returns.
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string kept = before != nullptr ? before : "";
    // The old value is saved first and restored afterwards, so later tests see the environment
    // unchanged.
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
    char self[] = "tests_platform";
    char* args[] = {self, nullptr};
    // Since hugetlb is already named, the call is expected to return here in this process.
    RestartWithHugePageHeap(args);
    EXPECT_FALSE(HugePageHeapAsked());
    if (before != nullptr) setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
}

}  // namespace
