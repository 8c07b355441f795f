/*
 * Polls a condition over the sink every 10 ms until it holds or the timeout passes, running each
 * check through loop_.Invoke so it reads the sink on the loop thread.
 */
#include "program_side.h"

#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

bool ProgramSide::WaitUntil(const std::function<bool(AssemblingSink&)>& condition, int64_t timeoutMs) {
    return testsupport::WaitUntil(
        [&] {
            bool holds = false;
            loop_.Invoke([&] { holds = condition(sink); });
            return holds;
        },
        std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(10));
}
