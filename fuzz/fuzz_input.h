#pragma once
// Reads a fuzzer's input as a stream of small fields: integers, flags and
// length-prefixed pieces. Past the end every read gives zero or nothing, so
// a target never has to check the input's length itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace velmora::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    size_t Remaining() const { return size_ - at_; }

    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
    uint64_t U64() { return U32() | (static_cast<uint64_t>(U32()) << 32); }
    bool Flag() { return (U8() & 1) != 0; }

    // The next `count` bytes, fewer at the end.
    std::span<const uint8_t> Bytes(size_t count) {
        count = std::min(count, Remaining());
        const std::span<const uint8_t> piece(data_ + at_, count);
        at_ += count;
        return piece;
    }
    // A piece whose length is the next 16-bit word, at most `limit`.
    std::span<const uint8_t> Piece(size_t limit = 0xFFFF) { return Bytes(std::min<size_t>(U16(), limit)); }
    std::string_view PieceText(size_t limit = 0xFFFF) { return Text(Piece(limit)); }
    // Everything left.
    std::span<const uint8_t> Rest() { return Bytes(Remaining()); }
    std::string_view RestText() { return Text(Rest()); }

    static std::string_view Text(std::span<const uint8_t> bytes) {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A broken invariant: reported and ended like a crash, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

}  // namespace velmora::fuzz

// Every target includes this header once: the diagnostics log stays off (its
// switch lives in profile files that are made unfindable), so no input makes
// a target touch a file.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* name : {"XDG_CONFIG_HOME", "VELMORA_SYSTEM_CONFIG_DIR", "VELMORA_LOG_DIR"}) {
        setenv(name, "/nonexistent/velmora-fuzz", 1);
    }
    return 0;
}
