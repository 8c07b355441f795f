#include "platform/huge_page_heap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace velmora::platform;

namespace {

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

}  // namespace
