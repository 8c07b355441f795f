#pragma once
// A receiver's heap for the body chunks it keeps, as the reader's tests hand
// it over: it notes each chunk it gave (and on which thread it was cut) and
// counts those that came back through it.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "link/owned_bytes.h"

namespace counted_heap {

inline std::mutex mutex;
inline std::vector<std::pair<uint8_t*, std::thread::id>> given;  // the chunk and the thread that cut it
inline std::vector<bool> givenFreed;  // beside `given`: whether that chunk went back
inline std::atomic<int> freed{0};

inline uint8_t* Allocate(uint32_t length) noexcept {
    std::lock_guard lock(mutex);
    given.emplace_back(static_cast<uint8_t*>(std::malloc(length)), std::this_thread::get_id());
    givenFreed.push_back(false);
    return given.back().first;
}

inline void Free(uint8_t* bytes) noexcept {
    {
        std::lock_guard lock(mutex);
        // The allocator may hand a freed chunk's address out again: the
        // latest chunk cut at this address is the one freed now.
        for (size_t i = given.size(); i-- > 0;) {
            if (given[i].first != bytes || givenFreed[i]) continue;
            givenFreed[i] = true;
            ++freed;
            break;
        }
    }
    std::free(bytes);
}

inline void Reset() {
    std::lock_guard lock(mutex);
    given.clear();
    givenFreed.clear();
    freed = 0;
}

inline constexpr velmora::link::ChunkHeap kHeap{&Allocate, &Free};

}  // namespace counted_heap
