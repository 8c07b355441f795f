#include "program_side.h"

#include "support/test_env.h"

bool ProgramSide::WaitUntil(const std::function<bool(AssemblingSink&)>& condition, int64_t timeoutMs) {
    return testsupport::WaitUntil(
        [&] {
            bool holds = false;
            loop_.Invoke([&] { holds = condition(sink); });
            return holds;
        },
        std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(10));
}
