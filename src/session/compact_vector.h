#pragma once
// A vector of move-only records that costs 16 bytes where std::vector costs
// 24: a pointer and two 32-bit counts. Records hold one for each side's
// blocks, so the eight bytes count once per side for every held session.
// Grows as std::vector does (to twice its size, at least one), so what it
// takes from the heap is what std::vector took. Throws std::bad_alloc when
// memory runs out and std::length_error past 2^32 - 1 elements.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velmora::session {

template <class T>
class CompactVector {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements are moved when the vector grows");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "taken from the heap as std::vector takes it");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    CompactVector() = default;
    CompactVector(CompactVector&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    CompactVector& operator=(CompactVector&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    CompactVector(const CompactVector&) = delete;
    CompactVector& operator=(const CompactVector&) = delete;
    ~CompactVector() { Release(); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& at(size_t i) { return data_[Checked(i)]; }
    const T& at(size_t i) const { return data_[Checked(i)]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n > capacity_) MoveTo(n);
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) MoveTo(Grown(1));
        T* made = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        ++size_;
        return *made;
    }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back() { data_[--size_].~T(); }
    // Default-made elements added at the end, or the last ones destroyed.
    void resize(size_t n) {
        if (n < size_) {
            DestroyFrom(n);
            return;
        }
        if (n > capacity_) MoveTo(Grown(n - size_));
        for (; size_ < n; ++size_) ::new (static_cast<void*>(data_ + size_)) T();
    }
    // Destroys every element; keeps the capacity.
    void clear() { DestroyFrom(0); }

private:
    static constexpr size_t kMaxSize = std::numeric_limits<uint32_t>::max();

    size_t Checked(size_t i) const {
        if (i >= size_) throw std::out_of_range("CompactVector::at");
        return i;
    }
    // std::vector's growth for `more` elements: the size plus the larger of
    // the size and `more`.
    size_t Grown(size_t more) const {
        if (more > kMaxSize - size_) throw std::length_error("CompactVector");
        const size_t grown = size_ + std::max<size_t>(size_, more);
        return grown > kMaxSize ? kMaxSize : grown;
    }
    void MoveTo(size_t capacity) {
        if (capacity > kMaxSize) throw std::length_error("CompactVector");
        T* moved = static_cast<T*>(::operator new(capacity * sizeof(T)));
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(moved + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (data_) ::operator delete(data_);
        data_ = moved;
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void DestroyFrom(size_t n) {
        while (size_ > n) data_[--size_].~T();
    }
    void Release() {
        DestroyFrom(0);
        if (data_) ::operator delete(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace velmora::session
