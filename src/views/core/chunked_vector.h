#pragma once
// A sequence that grows at its end without moving what it holds: elements
// live in fixed-size chunks, so an append costs the element, never a copy of
// all the others into a larger block (which, for a list of a hundred thousand
// stream messages, is tens of megabytes moved and paged in at once). Indexed
// access, iteration and removal from the end as with std::vector; references
// stay valid until their element is removed.
//
// The first chunks come from the heap one by one; a long sequence takes the
// rest from slabs of SlabBytes (bulk memory: huge pages where the system
// grants them), so a list that grows by thousands of elements a second takes
// a page fault every slab instead of every 4 KiB of it (on some virtual
// machines a fault costs tens of microseconds). A slab goes back when its
// last chunk is removed; one is kept spare, so a list that shrinks and grows
// again across a slab's edge does not map it anew each time.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/bulk_memory.h"

namespace velmora::ui {

template <typename T, size_t ChunkSize = 256, size_t SlabBytes = platform::kHugePageBytes>
class ChunkedVector {
    static_assert(ChunkSize > 0 && (ChunkSize & (ChunkSize - 1)) == 0, "the chunk size is a power of two");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "chunks are aligned as the heap aligns");

    static constexpr size_t kChunkBytes = ChunkSize * sizeof(T);
    // Chunks taken from the heap before slabs are: an eighth of a slab.
    static constexpr size_t kHeapChunks = std::max<size_t>(1, SlabBytes / 8 / kChunkBytes);
    static constexpr size_t kChunksPerSlab = std::max<size_t>(1, SlabBytes / kChunkBytes);
    static constexpr size_t kSlabBytes = std::max(SlabBytes, kChunkBytes);

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using Owner = std::conditional_t<Const, const ChunkedVector, ChunkedVector>;

        Iterator() = default;
        Iterator(Owner* owner, size_t index) : owner_(owner), index_(index) {}
        // An iterator converts to a const one.
        operator Iterator<true>() const { return Iterator<true>(owner_, index_); }

        reference operator*() const { return (*owner_)[index_]; }
        pointer operator->() const { return &(*owner_)[index_]; }
        reference operator[](difference_type n) const { return (*owner_)[index_ + static_cast<size_t>(n)]; }
        Iterator& operator++() { ++index_; return *this; }
        Iterator operator++(int) { Iterator before = *this; ++index_; return before; }
        Iterator& operator--() { --index_; return *this; }
        Iterator operator--(int) { Iterator before = *this; --index_; return before; }
        Iterator& operator+=(difference_type n) { index_ += static_cast<size_t>(n); return *this; }
        Iterator& operator-=(difference_type n) { index_ -= static_cast<size_t>(n); return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

        size_t Index() const { return index_; }

    private:
        Owner* owner_ = nullptr;
        size_t index_ = 0;
    };

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    ChunkedVector() = default;
    ChunkedVector(std::initializer_list<T> values) { Append(values.begin(), values.end()); }
    ChunkedVector(const ChunkedVector& other) { Append(other.begin(), other.end()); }
    ChunkedVector(ChunkedVector&& other) noexcept
        : chunks_(std::move(other.chunks_)),
          slabs_(std::move(other.slabs_)),
          spareSlab_(std::exchange(other.spareSlab_, nullptr)),
          size_(std::exchange(other.size_, 0)) {
        other.chunks_.clear();
        other.slabs_.clear();
    }
    ~ChunkedVector() { Release(); }
    ChunkedVector& operator=(const ChunkedVector& other) {
        if (this != &other) {
            ChunkedVector copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ChunkedVector& operator=(ChunkedVector&& other) noexcept {
        if (this != &other) {
            Release();
            chunks_ = std::move(other.chunks_);
            slabs_ = std::move(other.slabs_);
            spareSlab_ = std::exchange(other.spareSlab_, nullptr);
            size_ = std::exchange(other.size_, 0);
            other.chunks_.clear();
            other.slabs_.clear();
        }
        return *this;
    }
    ChunkedVector& operator=(std::initializer_list<T> values) {
        ChunkedVector copy(values);
        return *this = std::move(copy);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](size_t i) { return chunks_[i / ChunkSize][i % ChunkSize]; }
    const T& operator[](size_t i) const { return chunks_[i / ChunkSize][i % ChunkSize]; }
    T& at(size_t i) {
        if (i >= size_) throw std::out_of_range("ChunkedVector::at");
        return (*this)[i];
    }
    const T& at(size_t i) const {
        if (i >= size_) throw std::out_of_range("ChunkedVector::at");
        return (*this)[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == chunks_.size() * ChunkSize) AddChunk();
        try {
            T* added = ::new (static_cast<void*>(chunks_.back() + size_ % ChunkSize)) T(std::forward<Args>(args)...);
            ++size_;
            return *added;
        } catch (...) {
            if (size_ % ChunkSize == 0) RemoveLastChunk();
            throw;
        }
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void pop_back() {
        --size_;
        std::destroy_at(chunks_.back() + size_ % ChunkSize);
        if (size_ % ChunkSize == 0) RemoveLastChunk();
    }
    void clear() { Release(); }
    // Removes [first, last): the elements after it move down, the end goes.
    iterator erase(const_iterator first, const_iterator last) {
        const size_t from = first.Index();
        const size_t count = last.Index() - from;
        if (count == 0) return iterator(this, from);
        for (size_t i = from; i + count < size_; ++i) (*this)[i] = std::move((*this)[i + count]);
        for (size_t i = 0; i < count; ++i) pop_back();
        return iterator(this, from);
    }

private:
    template <typename It>
    void Append(It first, It last) {
        for (; first != last; ++first) emplace_back(*first);
    }

    // Chunk i: from the heap below kHeapChunks, else place
    // (i - kHeapChunks) % kChunksPerSlab of slab (i - kHeapChunks) / kChunksPerSlab.
    void AddChunk() {
        const size_t index = chunks_.size();
        chunks_.reserve(index + 1);
        if (index < kHeapChunks) {
            chunks_.push_back(static_cast<T*>(::operator new(kChunkBytes)));
            return;
        }
        const size_t slab = (index - kHeapChunks) / kChunksPerSlab;
        if (slab == slabs_.size()) {
            slabs_.reserve(slab + 1);
            void* block = spareSlab_ != nullptr ? std::exchange(spareSlab_, nullptr) : platform::AllocateBulk(kSlabBytes);
            slabs_.push_back(static_cast<std::byte*>(block));
        }
        chunks_.push_back(reinterpret_cast<T*>(slabs_[slab] + (index - kHeapChunks) % kChunksPerSlab * kChunkBytes));
    }
    // The last chunk, holding no element now, goes.
    void RemoveLastChunk() noexcept {
        const size_t index = chunks_.size() - 1;
        if (index < kHeapChunks) {
            ::operator delete(chunks_.back());
        } else if ((index - kHeapChunks) % kChunksPerSlab == 0) {
            if (spareSlab_ != nullptr) platform::FreeBulk(spareSlab_, kSlabBytes);
            spareSlab_ = slabs_.back();
            slabs_.pop_back();
        }
        chunks_.pop_back();
    }
    // Every element and all memory go.
    void Release() noexcept {
        while (size_ > 0) pop_back();
        if (spareSlab_ != nullptr) platform::FreeBulk(std::exchange(spareSlab_, nullptr), kSlabBytes);
    }

    // Every chunk but the last holds ChunkSize elements; none is empty.
    std::vector<T*> chunks_;
    std::vector<std::byte*> slabs_;
    std::byte* spareSlab_ = nullptr;
    size_t size_ = 0;
};

}  // namespace velmora::ui
