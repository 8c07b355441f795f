// Wire values whose buffer cannot be had are refused without an exception;
// a frame longer than the frame limit is refused before any is asked for. Runs in a fresh process whose address space is
// limited; address-space limits do not work under the sanitizers.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "session/session_item.h"
#include "support/fresh_process.h"
#include "support/sanitized.h"
#include "support/test_env.h"

using namespace velmora::session;
using namespace velmora::platform;
using namespace velmora::link;


namespace {

constexpr const char* kNoMemory = "no memory";

// Limits the address space to what is mapped now plus 32 MiB.
bool LimitAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    if (!(statm >> pages)) return false;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32ul << 20);
    const rlimit lowered{limit, limit};
    return setrlimit(RLIMIT_AS, &lowered) == 0;
}

TEST(RecordsAllocationTest, HugeWireLengthsAreRefusedWithoutException) {
#ifdef VELMORA_TEST_SANITIZED
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
#endif
    if (testsupport::ChildMode()) {
        ASSERT_TRUE(LimitAddressSpace());

        GrpcMessageRecord record;
        ASSERT_TRUE(record.WritePayload(0, "abc", 3, 3));
        EXPECT_FALSE(record.WritePayload(0, "abc", 3, kMaxGrpcMessageBytes));
        EXPECT_EQ(record.Payload, "abc");
        EXPECT_EQ(record.Size, 3u);

        MessagePart part;
        for (const uint32_t frameLength : {kMaxWebSocketFrameBytes, 0xFFFFFFFFu}) {
            ASSERT_EQ(part.AddWebSocketFrameChunk(1, 2, 1, 0, 0, 0, 0, 10, false, "abc", 3, 0, 0, nullptr), -1);
            ASSERT_NE(part.PendingFrame().Buffer, nullptr);
            EXPECT_EQ(part.AddWebSocketFrameChunk(2, 2, 1, 0, 0, 0, 0, frameLength, false, "abc", 3, 0, 0, nullptr), -1);
            EXPECT_EQ(part.PendingFrame().Buffer, nullptr);
            EXPECT_EQ(part.PendingFrame().OpCode, kBodyChunkOpCode);
            EXPECT_TRUE(part.Blocks.empty());
        }

        // Ordinary sizes still work under the limit.
        EXPECT_TRUE(record.WritePayload(0, "x", 1, 1 << 20));
        EXPECT_EQ(part.AddWebSocketFrameChunk(3, 2, 1, 0, 0, 0, 0, 1 << 20, true, "x", 1, 0, 0, nullptr), 0);
        return;
    }
    testsupport::TestEnvironment env;
    testsupport::EnableDiagnosticLog();
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("allocation"), 0);
    EXPECT_EQ(testsupport::CountLogLines(kNoMemory), 2);  // the gRPC payload and the frame at the limit
    EXPECT_EQ(testsupport::CountLogLines("is longer than"), 1);
}

}  // namespace
