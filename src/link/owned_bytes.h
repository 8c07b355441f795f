#pragma once
// The one owned byte array of chunk data. A chunk is read into an OwnedBytes
// once and then handed on by moving the pointer (engine message, body block),
// never copied again.
//
// The storage comes from malloc/calloc and is released with free: taking a
// buffer never throws, a refused allocation is a null pointer, and a
// zero-filled buffer of a large frame is not touched page by page up front.
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velmora::link {

struct FreeBytes {
    void operator()(uint8_t* bytes) const noexcept { std::free(bytes); }
};

// Pointer owning a byte array taken by OwnedBytes::Allocate (or malloc).
using BytePtr = std::unique_ptr<uint8_t[], FreeBytes>;

struct OwnedBytes {
    BytePtr Data;          // null when Length is 0
    uint32_t Length = 0;

    OwnedBytes() = default;
    OwnedBytes(BytePtr data, uint32_t length) : Data(std::move(data)), Length(length) {}

    // Takes a buffer of `length` bytes, uninitialised or zero-filled. Length 0
    // gives no buffer and succeeds; false (and this left empty) when the heap
    // refuses.
    bool Allocate(uint32_t length, bool zeroed = false) noexcept;
    // Takes a copy of `length` bytes at `data`; false (and this left empty)
    // when the heap refuses or `data` is null with a non-zero length.
    bool CopyFrom(const void* data, uint32_t length) noexcept;
    void Reset() noexcept {
        Data.reset();
        Length = 0;
    }

    // The same, as a bare pointer (null for length 0 or a refusal).
    static BytePtr AllocateBuffer(uint32_t length, bool zeroed = false) noexcept;
    static BytePtr CopyBuffer(const void* data, uint32_t length) noexcept;

private:
    bool Adopt(BytePtr data, uint32_t length) noexcept;
};

}  // namespace velmora::link
