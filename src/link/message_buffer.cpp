/*
 * Builds and parses link messages in one flat byte array. The Append family writes little-endian
 * fields at the cursor through Append, which alone grows or copies the storage. The Read family
 * pulls fields back through Take, which copies only when every byte is there. Moves hand the
 * storage over and leave the source an empty owning buffer. FreeStorage releases only owned bytes,
 * so wrapped bytes outlive every buffer over them.
 */
#include "link/message_buffer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace velmora::link {

namespace {

// Byte i takes the bits from 8i up: 0x01020304 is stored as 04 03 02 01.
template <typename T>
void StoreLittleEndian(T value, unsigned char (&bytes)[sizeof(T)]) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

template <typename T>
T LoadLittleEndian(const unsigned char (&bytes)[sizeof(T)]) {
    T value = 0;
    // Each byte is widened to T before the shift, so the 32- to 56-bit shifts of a 64-bit value
    // are done in T rather than in int.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
    return value;
}

}  // namespace

MessageBuffer::~MessageBuffer() { FreeStorage(); }

// The source is left as a default buffer (null data, owning), so its destructor's free of null
// does nothing.
MessageBuffer::MessageBuffer(MessageBuffer&& other) noexcept
    : cursor_(std::exchange(other.cursor_, 0)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      ownsData_(std::exchange(other.ownsData_, true)),
      data_(std::exchange(other.data_, nullptr)) {}

MessageBuffer& MessageBuffer::operator=(MessageBuffer&& other) noexcept {
    // Self-move is skipped: freeing first would lose the storage that both sides name.
    if (this != &other) {
        FreeStorage();
        cursor_ = std::exchange(other.cursor_, 0);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        ownsData_ = std::exchange(other.ownsData_, true);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

MessageBuffer MessageBuffer::Wrap(std::span<const std::byte> bytes) {
    MessageBuffer buffer;
    // Empty input gives a default, owning buffer with no storage.
    if (bytes.empty()) return buffer;
    buffer.size_ = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
    buffer.capacity_ = buffer.size_;
    buffer.ownsData_ = false;
    // Never written through: Append copies a wrapped buffer before it writes.
    buffer.data_ = const_cast<std::byte*>(bytes.data());
    return buffer;
}

void MessageBuffer::FreeStorage() {
    // Wrapped bytes belong to the caller and are never freed here.
    if (ownsData_) std::free(data_);
}

int32_t MessageBuffer::Append(const void* data, int32_t length) {
    if (data == nullptr || length <= 0) return size_;
    // The end is summed in 64 bits, so a cursor near INT32_MAX plus a length is refused instead of
    // wrapping around.
    const int64_t end = int64_t{cursor_} + length;
    if (end > INT32_MAX) return size_;
    // A wrapped buffer always takes this branch, even with room, so the caller's bytes are copied
    // and never written. Growth example: capacity 1,024, cursor 1,000, length 100 gives end 1,100
    // and a new capacity of max(1,024, 2,048) = 2,048.
    if (!ownsData_ || end > capacity_) {
        int64_t capacity = std::max<int64_t>(kMinimumCapacity, int64_t{capacity_} * 2);
        while (capacity < end) capacity *= 2;
        capacity = std::min<int64_t>(capacity, INT32_MAX);
        auto* grown = static_cast<std::byte*>(std::malloc(static_cast<size_t>(capacity)));
        if (grown == nullptr) return size_;
        // Everything up to the old size is kept, even past the cursor, before the new bytes land
        // over it.
        if (size_ > 0) std::memcpy(grown, data_, static_cast<size_t>(size_));
        // The source may lie in the old storage: copy it before that is freed.
        std::memcpy(grown + cursor_, data, static_cast<size_t>(length));
        FreeStorage();
        data_ = grown;
        capacity_ = static_cast<int32_t>(capacity);
        ownsData_ = true;
    } else {
        // memmove rather than memcpy, because the source may overlap the destination inside this
        // buffer.
        std::memmove(data_ + cursor_, data, static_cast<size_t>(length));
    }
    cursor_ = static_cast<int32_t>(end);
    // Size follows the cursor, so any bytes past the write are cut off.
    size_ = cursor_;
    return size_;
}

// Goes through the unsigned bit pattern: -1 is stored as FF FF FF FF.
int32_t MessageBuffer::AppendInt32(int32_t value) { return AppendUInt32(static_cast<uint32_t>(value)); }

int32_t MessageBuffer::AppendUInt32(uint32_t value) {
    unsigned char bytes[sizeof value];
    StoreLittleEndian(value, bytes);
    return Append(bytes, sizeof bytes);
}

int32_t MessageBuffer::AppendInt64(int64_t value) {
    unsigned char bytes[sizeof value];
    StoreLittleEndian(static_cast<uint64_t>(value), bytes);
    return Append(bytes, sizeof bytes);
}

int32_t MessageBuffer::AppendString(std::string_view text) {
    // Checked before the length word is written, so a refused text leaves no length behind.
    if (text.size() > size_t{INT32_MAX} - sizeof(uint32_t)) return size_;
    AppendUInt32(static_cast<uint32_t>(text.size()));
    // An empty text passes length 0, which Append ignores, so only the length word remains.
    return Append(text.data(), static_cast<int32_t>(text.size()));
}

bool MessageBuffer::Take(void* destination, int32_t count) {
    // A negative count fails HasBytes; a count of 0 succeeds without copying.
    if (cursor_ < 0 || cursor_ > size_ || !HasBytes(count)) return false;
    if (count > 0) std::memcpy(destination, data_ + cursor_, static_cast<size_t>(count));
    cursor_ += count;
    return true;
}

int32_t MessageBuffer::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

uint32_t MessageBuffer::ReadUInt32() {
    unsigned char bytes[sizeof(uint32_t)];
    return Take(bytes, sizeof bytes) ? LoadLittleEndian<uint32_t>(bytes) : 0;
}

int64_t MessageBuffer::ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }

uint64_t MessageBuffer::ReadUInt64() {
    unsigned char bytes[sizeof(uint64_t)];
    return Take(bytes, sizeof bytes) ? LoadLittleEndian<uint64_t>(bytes) : 0;
}

std::string MessageBuffer::ReadString() {
    unsigned char word[sizeof(uint32_t)];
    if (!Take(word, sizeof word)) return {};
    // A length word of 0x80000000 or above turns negative here and reads as an empty string, with
    // the cursor past the word.
    const int32_t length = static_cast<int32_t>(LoadLittleEndian<uint32_t>(word));
    if (length <= 0 || !HasBytes(length)) return {};
    std::string text(reinterpret_cast<const char*>(data_ + cursor_), static_cast<size_t>(length));
    cursor_ += length;
    return text;
}

void MessageBuffer::ReadBytes(void* destination, int32_t count) {
    if (count < 0 || destination == nullptr) return;
    // The zero fill makes a short read give zero bytes rather than whatever the destination held
    // before.
    if (!Take(destination, count)) std::memset(destination, 0, static_cast<size_t>(count));
}

void MessageBuffer::Reset() {
    // Leaves the buffer as a default one, so a later Append takes fresh storage of at least 1,024
    // bytes.
    FreeStorage();
    cursor_ = 0;
    size_ = 0;
    capacity_ = 0;
    ownsData_ = true;
    data_ = nullptr;
}

}  // namespace velmora::link
