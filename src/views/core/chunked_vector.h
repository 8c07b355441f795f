#pragma once
// A sequence that grows at its end without moving what it holds: elements
// live in fixed-size chunks, so an append costs the element, never a copy of
// all the others into a larger block (which, for a list of a hundred thousand
// stream messages, is tens of megabytes moved and paged in at once). Indexed
// access, iteration and removal from the end as with std::vector; references
// stay valid until their element is removed.
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::ui {

template <typename T, size_t ChunkSize = 256>
class ChunkedVector {
    static_assert(ChunkSize > 0 && (ChunkSize & (ChunkSize - 1)) == 0, "the chunk size is a power of two");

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
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
    ChunkedVector& operator=(const ChunkedVector& other) {
        if (this != &other) {
            ChunkedVector copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ChunkedVector& operator=(ChunkedVector&& other) noexcept {
        chunks_ = std::move(other.chunks_);
        size_ = std::exchange(other.size_, 0);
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
        if (size_ == chunks_.size() * ChunkSize) {
            chunks_.emplace_back();
            chunks_.back().reserve(ChunkSize);
        }
        T& added = chunks_.back().emplace_back(std::forward<Args>(args)...);
        ++size_;
        return added;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void pop_back() {
        chunks_.back().pop_back();
        if (chunks_.back().empty()) chunks_.pop_back();
        --size_;
    }
    void clear() {
        chunks_.clear();
        size_ = 0;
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

    // Every chunk but the last holds ChunkSize elements; none is empty, and
    // none grows past the capacity it was given, so none moves its elements.
    std::vector<std::vector<T>> chunks_;
    size_t size_ = 0;
};

}  // namespace velmora::ui
