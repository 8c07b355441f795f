/*
 * These tests check how private bytes are read from a process status text: the RssAnon and VmSwap
 * lines, each in kB, are added and multiplied by 1024. A result is given only when both lines
 * appear at a line start in exactly that form, and the sum fits in 64 bits. Live checks then show
 * that this process's count grows with memory it writes. They also show that huge pages kept for
 * reuse after release stop counting until they are handed out and written again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/bulk_memory.h"
#include "platform/process_info.h"

using namespace velmora::platform;

namespace {

// In the first case, 300 kB anonymous plus 20 kB swap gives 320 × 1024 = 327680 bytes; VmRSS and
// RssFile are ignored.
TEST(PrivateBytesTest, StatusTextsAsATable) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<uint64_t> bytes;
    } cases[] = {
        {"both lines", "Name:\tx\nVmRSS:\t  900 kB\nRssAnon:\t     300 kB\nRssFile:\t 600 kB\nVmSwap:\t      20 kB\n",
         uint64_t{320} * 1024},
        {"order and blanks", "VmSwap: 0 kB\nRssAnon:\t1 kB  \n", uint64_t{1024}},
        {"CR LF lines", "RssAnon:\t8 kB\r\nVmSwap:\t8 kB\r\n", uint64_t{16} * 1024},
        {"last line without a break", "VmSwap:\t1 kB\nRssAnon:\t2 kB", uint64_t{3} * 1024},
        {"the first line of a name counts", "RssAnon:\t5 kB\nRssAnon:\t7 kB\nVmSwap:\t0 kB\n", uint64_t{5} * 1024},
        {"no swap line", "RssAnon:\t300 kB\n", std::nullopt},
        {"no anonymous line", "VmRSS:\t300 kB\nVmSwap:\t0 kB\n", std::nullopt},
        {"empty text", "", std::nullopt},
        {"a longer name is another line", "RssAnonX:\t3 kB\nVmSwap:\t0 kB\n", std::nullopt},
        {"name not at the line's start", " RssAnon:\t3 kB\nVmSwap:\t0 kB\n", std::nullopt},
        {"no digits", "RssAnon:\t kB\nVmSwap:\t0 kB\n", std::nullopt},
        {"a sign", "RssAnon:\t-3 kB\nVmSwap:\t0 kB\n", std::nullopt},
        {"another unit", "RssAnon:\t3 MB\nVmSwap:\t0 kB\n", std::nullopt},
        {"no unit", "RssAnon:\t3\nVmSwap:\t0 kB\n", std::nullopt},
        {"text after the unit", "RssAnon:\t3 kB x\nVmSwap:\t0 kB\n", std::nullopt},
        {"a count too large for bytes", "RssAnon:\t18014398509481984 kB\nVmSwap:\t0 kB\n", std::nullopt},
        {"the largest count that fits", "RssAnon:\t18014398509481983 kB\nVmSwap:\t0 kB\n",
         uint64_t{18014398509481983} * 1024},
        {"a sum too large for bytes", "RssAnon:\t18014398509481983 kB\nVmSwap:\t1 kB\n", std::nullopt},
        {"many digits", "RssAnon:\t99999999999999999999999 kB\nVmSwap:\t0 kB\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table's last cases mark the edge: 18014398509481983 kB times 1024 still fits in 64
        // bits, but one more kB, in either line, does not.
        EXPECT_EQ(ParsePrivateBytes(c.text), c.bytes);
    }
}

TEST(PrivateBytesTest, ThisProcessHasSomeAndTheyGrowWithWhatItWrites) {
    const auto before = ReadPrivateBytes();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(*before, 0u);
    // Every byte is written, so all 64 MiB become resident.
    std::string block(64u << 20, 'x');  // written, so resident
    const auto after = ReadPrivateBytes();
    ASSERT_TRUE(after.has_value());
    // Only 48 of the 64 MiB are required, leaving slack for what else changes in the process.
    EXPECT_GE(*after, *before + (48u << 20));
    // Reading the block after the measurement keeps it alive until then.
    EXPECT_EQ(block[12345], 'x');
}

TEST(PrivateBytesTest, MappingsKeptForReuseDoNotCount) {
    constexpr size_t kBytes = size_t{16} << 20;
    auto* block = static_cast<char*>(AcquireHugePages(kBytes));
    for (size_t at = 0; at < kBytes; at += 4096) block[at] = 'x';  // written, so resident
    const auto held = ReadPrivateBytes();
    ASSERT_TRUE(held.has_value());
    // Release keeps the mapping for reuse instead of returning it, as the nonzero kept byte count
    // below confirms.
    ReleaseHugePages(block, kBytes);  // kept, its pages left resident for the system to take
    ASSERT_GT(KeptHugePageBytes(), 0u);
    const auto kept = ReadPrivateBytes();
    ASSERT_TRUE(kept.has_value());
    // At least 12 of the 16 MiB must drop out of the count once the block is kept.
    EXPECT_LE(*kept + (12u << 20), *held);
    // Handed out again and written, it counts once more.
    block = static_cast<char*>(AcquireHugePages(kBytes));
    for (size_t at = 0; at < kBytes; at += 4096) block[at] = 'y';
    const auto again = ReadPrivateBytes();
    ASSERT_TRUE(again.has_value());
    // Writing the reused block again must bring at least 12 MiB back into the count.
    EXPECT_GE(*again, *kept + (12u << 20));
    ReleaseHugePages(block, kBytes);
}

}  // namespace
