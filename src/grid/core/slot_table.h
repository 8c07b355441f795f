#pragma once
// A flat hash table of slots: open addressing with linear probing, so that a
// look-up reads a run of neighbouring slots instead of a bucket and a node.
// Erasing shifts the run that follows back into the hole, so no slot is ever
// a tombstone and look-ups stay short after many removals.
//
// The slot type and what a slot means are the caller's, given by `Traits`:
//   static bool IsFree(const Slot&);       // a value-initialized slot is free
//   static size_t HashOf(const Slot&);     // of a used slot; its home is the
//                                          // hash's low bits
//   static constexpr size_t kMinCapacity;  // a power of two
//   static constexpr size_t kLoadPercent;  // the fullest the table gets
// Keys are compared by the `match` each look-up hands in, with the key's hash.
//
// A large table lies in huge pages (platform bulk memory): look-ups scattered
// over megabytes of 4 KiB pages would each miss the address cache too.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/bulk_memory.h"

namespace velmora::ui {

template <class Slot, class Traits>
class SlotTable {
    static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);

public:
    SlotTable() = default;
    SlotTable(SlotTable&& other) noexcept
        : slots_(std::exchange(other.slots_, nullptr)),
          allocated_(std::exchange(other.allocated_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          mask_(std::exchange(other.mask_, 0)),
          count_(std::exchange(other.count_, 0)) {}
    SlotTable& operator=(SlotTable&& other) noexcept {
        if (this != &other) {
            Release();
            slots_ = std::exchange(other.slots_, nullptr);
            allocated_ = std::exchange(other.allocated_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
            mask_ = std::exchange(other.mask_, 0);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable() { Release(); }

    // The used slot `match` accepts among those of `hash`; null when none.
    template <class Match>
    Slot* Find(size_t hash, Match&& match) const {
        if (count_ == 0) return nullptr;
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (Traits::IsFree(slot)) return nullptr;
            if (match(slot)) return &slot;
        }
    }

    // Puts `slot` (used, its key not yet present) in.
    void Insert(const Slot& slot) {
        Reserve(count_ + 1);
        size_t at = Traits::HashOf(slot) & mask_;
        while (!Traits::IsFree(slots_[at])) at = (at + 1) & mask_;
        slots_[at] = slot;
        ++count_;
    }

    // The slot `match` accepts among those of `hash`, or `fresh` put in
    // (its hash must be `hash`) when there is none; true when it was put in.
    template <class Match>
    std::pair<Slot*, bool> FindOrInsert(size_t hash, Match&& match, const Slot& fresh) {
        Reserve(count_ + 1);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (Traits::IsFree(slot)) {
                slot = fresh;
                ++count_;
                return {&slot, true};
            }
            if (match(slot)) return {&slot, false};
        }
    }

    // Frees `slot` (one of this table's, as Find gave it): each later slot of
    // its run that a probe may reach through the hole moves into it.
    void Erase(Slot* slot) {
        size_t hole = static_cast<size_t>(slot - slots_);
        for (size_t next = (hole + 1) & mask_; !Traits::IsFree(slots_[next]); next = (next + 1) & mask_) {
            const size_t home = Traits::HashOf(slots_[next]) & mask_;
            // Stays unless the hole lies on its probe path (from home to next).
            if (((next - home) & mask_) >= ((next - hole) & mask_)) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = Slot{};
        --count_;
    }

    // Room for `count` slots without growing.
    void Reserve(size_t count) {
        if (count * 100 <= capacity_ * Traits::kLoadPercent) return;
        const size_t capacity = CapacityFor(count);
        Slot* const old = std::exchange(slots_, Allocate(capacity));
        const size_t oldAllocated = std::exchange(allocated_, capacity);
        const size_t oldCapacity = std::exchange(capacity_, capacity);
        mask_ = capacity - 1;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (Traits::IsFree(old[i])) continue;
            size_t at = Traits::HashOf(old[i]) & mask_;
            while (!Traits::IsFree(slots_[at])) at = (at + 1) & mask_;
            slots_[at] = old[i];
        }
        Free(old, oldAllocated);
    }

    // Empties the table, keeping its room.
    void Clear() {
        std::fill(slots_, slots_ + capacity_, Slot{});
        count_ = 0;
    }
    // Empties the table and sizes it for `count` slots as a new table would
    // be, in the storage it has when that is large enough: a small table after
    // a large one costs what a small one does.
    void Reset(size_t count) {
        const size_t capacity = CapacityFor(count);
        if (capacity > allocated_) {
            Release();
            Reserve(count);
            return;
        }
        capacity_ = capacity;
        mask_ = capacity - 1;
        Clear();
    }
    // Empties the table and gives its room back.
    void Release() {
        Free(std::exchange(slots_, nullptr), allocated_);
        allocated_ = 0;
        capacity_ = 0;
        mask_ = 0;
        count_ = 0;
    }

    // Starts loading the home slot of `hash` (for a look-up soon after).
    // Unconditional (an empty table's is null, which a prefetch may name),
    // so that it stays small enough to be inlined early: GCC takes a
    // function that only prefetches for one without effect and drops the
    // calls to it.
    void Prefetch(size_t hash) const { __builtin_prefetch(slots_ + (hash & mask_)); }

    size_t Size() const { return count_; }
    size_t Capacity() const { return capacity_; }

private:
    // `count` free slots.
    static Slot* Allocate(size_t count) {
        auto* slots = static_cast<Slot*>(platform::AllocateBulk(count * sizeof(Slot)));
        std::uninitialized_value_construct_n(slots, count);
        return slots;
    }
    static void Free(Slot* slots, size_t count) noexcept {
        if (slots != nullptr) platform::FreeBulk(slots, count * sizeof(Slot));
    }

    // The fewest slots, at least kMinCapacity, that hold `count` within the load.
    static size_t CapacityFor(size_t count) {
        size_t capacity = Traits::kMinCapacity;
        while (count * 100 > capacity * Traits::kLoadPercent) capacity *= 2;
        return capacity;
    }

    Slot* slots_ = nullptr;
    size_t allocated_ = 0;  // slots in `slots_`; the table uses the first capacity_
    size_t capacity_ = 0;   // a power of two, or 0
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace velmora::ui
