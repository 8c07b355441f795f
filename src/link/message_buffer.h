#pragma once
// The growable byte buffer in which every message of the engine link is built
// and parsed.
//
// Building: Append writes at the cursor and makes the buffer end there, so a
// message is built by appending its fields in order to a new buffer.
// Integers go little-endian; a string is its 32-bit length followed by its
// bytes (an empty string is the length word alone).
//
// Parsing: the reads never fail. A field that is not wholly there reads as 0,
// an empty string or zero bytes and leaves the cursor where it was, so every
// field after a damaged or short one reads as missing too. The one exception
// is a string whose length word can be read but whose bytes are not all
// there: it reads empty and the cursor stays just past the length word.
//
// A buffer either owns its storage (taken with malloc, freed by Reset and the
// destructor) or wraps bytes it does not own (Wrap: capacity = size). A
// wrapped buffer is only read; the first Append turns it into an owned copy
// before anything is written, so the wrapped bytes are never changed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmora::link {

class MessageBuffer {
public:
    // An empty buffer that owns its (not yet taken) storage.
    MessageBuffer() = default;
    ~MessageBuffer();
    MessageBuffer(MessageBuffer&& other) noexcept;
    MessageBuffer& operator=(MessageBuffer&& other) noexcept;
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;

    // A buffer over `bytes`, not owned, with the cursor at 0. The bytes must
    // outlive it (or its first Append). More than INT32_MAX bytes are cut.
    static MessageBuffer Wrap(std::span<const std::byte> bytes);

    // The smallest storage an owned buffer takes.
    static constexpr int32_t kMinimumCapacity = 1024;

    // Writes `length` bytes from `data` at the cursor; cursor and size become
    // the old cursor + length (what lay beyond the old cursor is overwritten
    // or cut off). Storage grows to max(1,024, twice the capacity), doubled
    // again until it holds the bytes. Nothing happens for a null pointer, a
    // length of 0 or less, a result that would pass INT32_MAX bytes, or
    // storage the heap refuses. `data` may point into this buffer. Returns
    // the size.
    int32_t Append(const void* data, int32_t length);
    int32_t AppendInt32(int32_t value);
    int32_t AppendUInt32(uint32_t value);
    int32_t AppendInt64(int64_t value);
    // The 32-bit length, then the bytes (nothing further when the text is
    // empty). A text longer than INT32_MAX - 4 bytes is not appended at all.
    int32_t AppendString(std::string_view text);

    // Reads the integer at the cursor and moves past it; 0 with the cursor
    // unchanged when fewer bytes remain than the integer takes.
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    // Reads a 32-bit length and that many bytes. Empty when the length word
    // is missing (cursor unchanged), or negative or longer than the rest
    // (cursor just past the length word).
    std::string ReadString();
    // Copies `count` bytes to `destination` and moves past them; when fewer
    // remain, `count` zero bytes and the cursor unchanged. A negative count
    // does nothing.
    void ReadBytes(void* destination, int32_t count);

    // Frees owned storage: cursor, size and capacity 0, no data, owning.
    void Reset();
    // Moves the cursor back to the first byte, for reading what was built.
    void Rewind() { cursor_ = 0; }

    const std::byte* Data() const { return data_; }
    std::span<const std::byte> Bytes() const { return {data_, static_cast<size_t>(size_)}; }
    int32_t Size() const { return size_; }
    int32_t Capacity() const { return capacity_; }
    int32_t Cursor() const { return cursor_; }
    // Bytes from the cursor to the end.
    int32_t Remaining() const { return size_ - cursor_; }
    bool OwnsData() const { return ownsData_; }

private:
    // Whether `count` bytes lie between the cursor and the end.
    bool HasBytes(int64_t count) const { return count >= 0 && count <= Remaining(); }
    // Copies `count` bytes at the cursor out and moves past them when they
    // are all there; false (nothing copied, cursor unchanged) otherwise.
    bool Take(void* destination, int32_t count);
    void FreeStorage();

    int32_t cursor_ = 0;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
    bool ownsData_ = true;
    std::byte* data_ = nullptr;
};

}  // namespace velmora::link
