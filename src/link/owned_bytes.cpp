/*
 * Takes, copies and adopts chunk byte arrays as BytePtr, whose deleter frees with the heap's Free
 * when a ChunkHeap supplied the bytes and with free otherwise. Every member path ends in Adopt,
 * which keeps Length at 0 whenever no buffer came back.
 */
#include "link/owned_bytes.h"

#include <cstring>

namespace velmora::link {

BytePtr OwnedBytes::AllocateBuffer(uint32_t length, bool zeroed) noexcept {
    if (length == 0) return nullptr;
    void* bytes = zeroed ? std::calloc(length, 1) : std::malloc(length);
    // The default deleter has no Free, so this buffer is released with free.
    return BytePtr(static_cast<uint8_t*>(bytes));
}

BytePtr OwnedBytes::CopyBuffer(const void* data, uint32_t length) noexcept {
    if (length == 0 || data == nullptr) return nullptr;
    BytePtr copy = AllocateBuffer(length);
    if (copy) std::memcpy(copy.get(), data, length);
    return copy;
}

bool OwnedBytes::Adopt(BytePtr data, uint32_t length) noexcept {
    // A refused allocation leaves Length 0, so Data and Length always agree; length 0 counts as
    // success.
    Length = data ? length : 0;
    Data = std::move(data);
    return Data || length == 0;
}

bool OwnedBytes::Allocate(uint32_t length, bool zeroed) noexcept {
    return Adopt(AllocateBuffer(length, zeroed), length);
}

bool OwnedBytes::AllocateFrom(const ChunkHeap& heap, uint32_t length) noexcept {
    if (heap.Allocate == nullptr || heap.Free == nullptr) return Allocate(length);
    BytePtr bytes(length == 0 ? nullptr : heap.Allocate(length), FreeBytes{heap.Free});
    return Adopt(std::move(bytes), length);
}

bool OwnedBytes::CopyFrom(const void* data, uint32_t length) noexcept {
    return Adopt(CopyBuffer(data, length), length);
}

}  // namespace velmora::link
