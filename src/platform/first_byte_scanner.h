#pragma once
// The scan behind the byte searches: where one byte stands in a buffer, in
// both ASCII letter cases when folding, so that a search compares only where
// its first byte stands.
#include <cstddef>
#include <cstring>

#include "platform/ascii_case.h"

namespace velmora::platform {

// Each case is looked for with memchr and its next position kept, so a walk
// over the buffer reads every byte at most once per case.
class FirstByteScanner {
public:
    FirstByteScanner(const char* data, size_t size, char byte, bool fold)
        : data_(data), size_(size), lower_(AsciiToLower(byte)), upper_(lower_) {
        if (fold && lower_ >= 'a' && lower_ <= 'z') upper_ = static_cast<char>(lower_ - 'a' + 'A');
        else lower_ = upper_ = byte;
    }

    // The first position at or after `from` that holds the byte; the size when none.
    size_t Next(size_t from) {
        if (from >= size_) return size_;
        if (nextLower_ == kUnknown || nextLower_ < from) nextLower_ = Find(lower_, from);
        if (upper_ == lower_) return nextLower_;
        if (nextUpper_ == kUnknown || nextUpper_ < from) nextUpper_ = Find(upper_, from);
        return nextLower_ < nextUpper_ ? nextLower_ : nextUpper_;
    }

private:
    size_t Find(char byte, size_t from) const {
        const void* hit = std::memchr(data_ + from, static_cast<unsigned char>(byte), size_ - from);
        return hit == nullptr ? size_ : static_cast<size_t>(static_cast<const char*>(hit) - data_);
    }

    const char* data_;
    size_t size_;
    char lower_;
    char upper_;
    static constexpr size_t kUnknown = static_cast<size_t>(-1);  // not looked for yet
    size_t nextLower_ = kUnknown;
    size_t nextUpper_ = kUnknown;
};


}  // namespace velmora::platform
