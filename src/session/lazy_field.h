#pragma once
// A field that most records leave empty: the gRPC texts and messages, the
// Server-Sent Events, the comment. It costs one pointer until the first
// write makes its container, and is read as that container (an empty one
// while none was made), so that a record pays for what it holds.
//
// Reading never makes the container: the const members and the conversion
// read through Get(). Writing goes through the mutating members below or,
// for anything else, Edit(). Assigning or clearing to empty frees the
// container again.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "session/container_reads.h"

namespace velmora::session {

// A block most records leave unmade: a container or a group of fields they
// rarely fill. It costs one pointer until the first write makes it, and is
// read as that block (an empty one while none is made). Reads never make it;
// setting it to an empty value frees it, and an update that writes nothing
// makes nothing. Empty means `empty()` for a container, else `IsEmpty()`.
template <class Block>
class LazyBlock {
public:
    // The block, or an empty one while none is made.
    const Block& Get() const { return held_ ? *held_ : Empty(); }
    // The block to change, made when there is none.
    Block& Edit() {
        if (!held_) held_ = std::make_unique<Block>();
        return *held_;
    }
    // Whether the block is made (tests of what a record costs).
    bool IsMade() const { return held_ != nullptr; }
    void Reset() { held_.reset(); }
    void DropIfEmpty() {
        if (held_ && IsEmptyBlock(*held_)) held_.reset();
    }
    // Replaces the block; an empty value frees it.
    template <class Value>
    void Set(Value&& value) {
        if (IsEmptyBlock(value)) {
            held_.reset();
        } else if (held_) {
            *held_ = std::forward<Value>(value);
        } else {
            held_ = std::make_unique<Block>(std::forward<Value>(value));
        }
    }
    // Lets `fill` write the block: the one made, or else a new one, kept only
    // when `fill` left something in it.
    template <class Fill>
    void Update(Fill&& fill) {
        if (held_) {
            fill(*held_);
            return;
        }
        Block made;
        fill(made);
        if (!IsEmptyBlock(made)) held_ = std::make_unique<Block>(std::move(made));
    }

private:
    static bool IsEmptyBlock(const Block& block) {
        if constexpr (requires { block.empty(); }) {
            return block.empty();
        } else {
            return block.IsEmpty();
        }
    }
    static const Block& Empty() {
        static const Block empty;
        return empty;
    }

    std::unique_ptr<Block> held_;
};

// What a field does on a write: nothing (the default), or, with EditStamp,
// take a stamp no other write in the process took. A reader that keeps what
// it made from the field's elements and the stamp then knows, while the
// stamp holds, that the elements it read are as it read them: the only
// writes that keep the stamp are push_back and emplace_back, which add at
// the end and change no element held (they may move them in memory).
struct NoEditStamp {
    void Renew() noexcept {}
};

class EditStamp {
public:
    EditStamp() noexcept { Renew(); }
    void Renew() noexcept { value_ = Next().fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Value() const noexcept { return value_; }

private:
    static std::atomic<uint32_t>& Next() noexcept {
        static std::atomic<uint32_t> next{0};
        return next;
    }
    uint32_t value_ = 0;
};

template <class Container, class Edits = NoEditStamp>
class LazyField : public ReadsAsContainer<LazyField<Container, Edits>, Container> {
public:
    using typename ReadsAsContainer<LazyField<Container, Edits>, Container>::size_type;

    LazyField() = default;
    LazyField(const Container& value) { block_.Set(value); }  // NOLINT: reads as the container
    LazyField(Container&& value) { block_.Set(std::move(value)); }  // NOLINT
    LazyField(const LazyField& other) { block_.Set(other.Get()); }
    // A move takes the elements and their stamp; the emptied field gets a
    // new one.
    LazyField(LazyField&& other) noexcept : block_(std::move(other.block_)), edits_(other.edits_) {
        other.edits_.Renew();
    }
    LazyField& operator=(const LazyField& other) {
        if (this != &other) {
            block_.Set(other.Get());
            edits_.Renew();
        }
        return *this;
    }
    LazyField& operator=(LazyField&& other) noexcept {
        if (this != &other) {
            block_ = std::move(other.block_);
            edits_ = other.edits_;
            other.edits_.Renew();
        }
        return *this;
    }
    ~LazyField() = default;

    template <class Value>
        requires std::is_assignable_v<Container&, Value&&>
    LazyField& operator=(Value&& value) {
        edits_.Renew();
        block_.Update([&value](Container& held) { held = std::forward<Value>(value); });
        block_.DropIfEmpty();
        return *this;
    }

    // The container, or an empty one while none was made.
    const Container& Get() const { return block_.Get(); }
    // The container to change, made when there is none.
    Container& Edit() {
        edits_.Renew();
        return block_.Edit();
    }
    // Whether a container is made (tests of what a record costs).
    bool IsMade() const { return block_.IsMade(); }
    // The stamp of the last write that was no append (EditStamp fields).
    uint32_t Stamp() const
        requires std::is_same_v<Edits, EditStamp>
    {
        return edits_.Value();
    }

    void clear() {
        edits_.Renew();
        block_.Reset();
    }
    void reserve(size_type n) {
        if (n != 0) Edit().reserve(n);
    }
    template <class... Args>
    void resize(Args&&... args) {
        Edit().resize(std::forward<Args>(args)...);
        block_.DropIfEmpty();
    }
    // Adding at the end keeps the stamp.
    template <class... Args>
    decltype(auto) push_back(Args&&... args) { return block_.Edit().push_back(std::forward<Args>(args)...); }
    template <class... Args>
    decltype(auto) emplace_back(Args&&... args) { return block_.Edit().emplace_back(std::forward<Args>(args)...); }
    template <class... Args>
    LazyField& append(Args&&... args) {
        Edit().append(std::forward<Args>(args)...);
        block_.DropIfEmpty();
        return *this;
    }
    template <class... Args>
    LazyField& assign(Args&&... args) {
        Edit().assign(std::forward<Args>(args)...);
        block_.DropIfEmpty();
        return *this;
    }
    template <class Value>
    LazyField& operator+=(Value&& value) {
        Edit() += std::forward<Value>(value);
        block_.DropIfEmpty();
        return *this;
    }

private:
    LazyBlock<Container> block_;
    [[no_unique_address]] Edits edits_;
};

// A text most records leave empty.
using LazyText = LazyField<std::string>;

}  // namespace velmora::session
