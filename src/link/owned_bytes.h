#pragma once
// The one owned byte array of chunk data. A chunk is read into an OwnedBytes
// once and then handed on by moving the pointer (engine message, body block),
// never copied again.
//
// The storage comes from malloc/calloc and is released with free, or from a
// ChunkHeap the receiver names and is released through it: taking a buffer
// never throws, a refused allocation is a null pointer, and a zero-filled
// buffer of a large frame is not touched page by page up front.
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velmora::link {

// A heap for chunk bytes that a receiver keeps for long (the body chunks of
// the records): the reader cuts those chunks from it, so that they need no
// second copy into the receiver's own storage. Allocate gives `length`
// uninitialised bytes or null (never throws); Free takes back what Allocate
// gave, and malloc'd buffers too (a receiver's own pointer type may take
// over a chunk's buffer and free it without knowing its origin). Both may be
// called on any thread.
struct ChunkHeap {
    uint8_t* (*Allocate)(uint32_t length) noexcept = nullptr;
    void (*Free)(uint8_t* bytes) noexcept = nullptr;
};

// Frees with the heap's Free, or with free when there is none.
struct FreeBytes {
    void (*Free)(uint8_t* bytes) noexcept = nullptr;
    void operator()(uint8_t* bytes) const noexcept {
        if (Free != nullptr) Free(bytes);
        else std::free(bytes);
    }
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
    // The same, uninitialised, from `heap` (malloc when it has no Allocate).
    bool AllocateFrom(const ChunkHeap& heap, uint32_t length) noexcept;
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
