#pragma once
// A sequence that grows at its end without moving what it holds: elements
// live in fixed-size chunks, so an append costs the element, never a copy of
// all the others into a larger block (which, for a list of a hundred thousand
// stream messages, is tens of megabytes moved and paged in at once). Indexed
// access, iteration and removal from the end as with std::vector; references
// stay valid until their element is removed.
//
// The first chunks come from the heap one by one; a long sequence carves the
// rest from slabs of huge pages made ready ahead (see TakeReadyHugePage), so
// a list that grows by thousands of elements a second neither faults a page
// every 4 KiB nor waits for a fresh huge page: when no slab is ready, the
// chunk comes from the heap. A slab goes back when its last chunk is removed.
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

// Where a ChunkedVector's slabs come from: kBytes each, Take() null when none
// is to be had now, GiveBack() for each one taken; none when Used() is false
// (a sanitizer build, whose checks see heap blocks only).
struct ReadyHugePageSlabs {
    static constexpr size_t kBytes = platform::kHugePageBytes;
    static bool Used() { return platform::IsBulkMapped(kBytes); }
    static void* Take() noexcept { return platform::TakeReadyHugePage(); }
    static void GiveBack(void* slab) noexcept { platform::GiveBackReadyHugePage(slab); }
};

template <typename T, size_t ChunkSize = 256, typename Slabs = ReadyHugePageSlabs>
class ChunkedVector {
    static_assert(ChunkSize > 0 && (ChunkSize & (ChunkSize - 1)) == 0, "the chunk size is a power of two");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "chunks are aligned as the heap aligns");

    static constexpr size_t kChunkBytes = ChunkSize * sizeof(T);
    static constexpr size_t kChunksPerSlab = Slabs::kBytes / kChunkBytes;  // none: no slabs
    // Chunks taken from the heap before slabs are: an eighth of a slab, so
    // that short lists hold no slab.
    static constexpr size_t kHeapChunks = kChunksPerSlab / 8 + 1;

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
        : chunks_(std::exchange(other.chunks_, {})),
          slabs_(std::exchange(other.slabs_, {})),
          size_(std::exchange(other.size_, 0)) {}
    ~ChunkedVector() { clear(); }
    ChunkedVector& operator=(const ChunkedVector& other) {
        if (this != &other) {
            ChunkedVector copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ChunkedVector& operator=(ChunkedVector&& other) noexcept {
        if (this != &other) {
            clear();
            chunks_ = std::exchange(other.chunks_, {});
            slabs_ = std::exchange(other.slabs_, {});
            size_ = std::exchange(other.size_, 0);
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
    void clear() noexcept {
        while (size_ > 0) pop_back();
    }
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

    struct Slab {
        std::byte* base;
        size_t carved;  // chunks cut from its start, in the order of chunks_
    };

    // Room for ChunkSize elements: carved from the last slab (or a slab taken
    // now) once the list is long enough, else from the heap.
    void AddChunk() {
        chunks_.reserve(chunks_.size() + 1);
        T* chunk = chunks_.size() >= kHeapChunks && kChunksPerSlab > 0 && Slabs::Used() ? CarveChunk() : nullptr;
        if (chunk == nullptr) chunk = static_cast<T*>(::operator new(kChunkBytes));
        chunks_.push_back(chunk);
    }
    // Null when the last slab is full and no other is ready.
    T* CarveChunk() {
        if (slabs_.empty() || slabs_.back().carved == kChunksPerSlab) {
            slabs_.reserve(slabs_.size() + 1);
            void* taken = Slabs::Take();
            if (taken == nullptr) return nullptr;
            slabs_.push_back({static_cast<std::byte*>(taken), 0});
        }
        Slab& slab = slabs_.back();
        return reinterpret_cast<T*>(slab.base + slab.carved++ * kChunkBytes);
    }
    // The last chunk, holding no element now, goes. Chunks go in the reverse
    // of their order, so one from a slab is the last carved from the last.
    void RemoveLastChunk() noexcept {
        auto* chunk = reinterpret_cast<std::byte*>(chunks_.back());
        chunks_.pop_back();
        if (!slabs_.empty() && chunk == slabs_.back().base + (slabs_.back().carved - 1) * kChunkBytes) {
            if (--slabs_.back().carved == 0) {
                Slabs::GiveBack(slabs_.back().base);
                slabs_.pop_back();
            }
        } else {
            ::operator delete(chunk);
        }
    }

    // Every chunk but the last holds ChunkSize elements; none is empty.
    std::vector<T*> chunks_;
    std::vector<Slab> slabs_;  // each full but the last
    size_t size_ = 0;
};

}  // namespace velmora::ui
