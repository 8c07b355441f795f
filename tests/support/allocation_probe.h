#pragma once
// Watches the process's heap allocations (malloc, calloc, realloc and what
// goes through them, operator new included) while a probe lives, from any
// thread, and keeps the size of the largest one. A test binary that uses it
// gets the watch for its whole run.
#include <cstddef>

namespace testsupport {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // The largest single allocation since the probe began.
    size_t Largest() const;
};

}  // namespace testsupport
