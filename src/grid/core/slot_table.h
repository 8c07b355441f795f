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
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace velmora::ui {

template <class Slot, class Traits>
class SlotTable {
public:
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
        size_t hole = static_cast<size_t>(slot - slots_.get());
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
        std::unique_ptr<Slot[]> old = std::exchange(slots_, std::make_unique<Slot[]>(capacity));
        const size_t oldCapacity = std::exchange(capacity_, capacity);
        allocated_ = capacity;
        mask_ = capacity - 1;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (Traits::IsFree(old[i])) continue;
            size_t at = Traits::HashOf(old[i]) & mask_;
            while (!Traits::IsFree(slots_[at])) at = (at + 1) & mask_;
            slots_[at] = old[i];
        }
    }

    // Empties the table, keeping its room.
    void Clear() {
        std::fill(slots_.get(), slots_.get() + capacity_, Slot{});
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
        slots_.reset();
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
    void Prefetch(size_t hash) const { __builtin_prefetch(slots_.get() + (hash & mask_)); }

    size_t Size() const { return count_; }
    size_t Capacity() const { return capacity_; }

private:
    // The fewest slots, at least kMinCapacity, that hold `count` within the load.
    static size_t CapacityFor(size_t count) {
        size_t capacity = Traits::kMinCapacity;
        while (count * 100 > capacity * Traits::kLoadPercent) capacity *= 2;
        return capacity;
    }

    std::unique_ptr<Slot[]> slots_;
    size_t allocated_ = 0;  // slots in `slots_`; the table uses the first capacity_
    size_t capacity_ = 0;   // a power of two, or 0
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace velmora::ui
