#include "shell/core/transaction_id_map.h"

#include <bit>

namespace velmora::ui {

using velmora::session::HttpTransaction;

namespace {

constexpr size_t kFirstCapacity = 64;
// How many ids ahead an erasure loads its slot.
constexpr size_t kEraseAhead = 16;

}  // namespace

size_t TransactionIdMap::Home(uint32_t id) const {
    // Multiplicative hashing: ids that are multiples of the capacity still
    // spread over the table.
    return static_cast<size_t>((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> shift_);
}

HttpTransaction* TransactionIdMap::Find(uint32_t id) const {
    if (size_ == 0) return nullptr;
    const size_t mask = capacity_ - 1;
    for (size_t i = Home(id);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.record == nullptr) return nullptr;
        if (slot.id == id) return slot.record;
    }
}

void TransactionIdMap::Assign(uint32_t id, HttpTransaction* record) {
    if (record == nullptr) return;
    // At most three quarters full, so every probe ends at a free slot soon.
    if ((size_ + 1) * 4 > capacity_ * 3) Grow();
    const size_t mask = capacity_ - 1;
    for (size_t i = Home(id);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.record == nullptr) {
            slot = Slot{id, record};
            ++size_;
            return;
        }
        if (slot.id == id) {
            slot.record = record;
            return;
        }
    }
}

void TransactionIdMap::Erase(std::span<const uint32_t> ids) {
    for (size_t i = 0; i < ids.size() && size_ != 0; ++i) {
        if (i + kEraseAhead < ids.size()) __builtin_prefetch(&slots_[Home(ids[i + kEraseAhead])], 1);
        EraseOne(ids[i]);
    }
}

void TransactionIdMap::EraseOne(uint32_t id) {
    const size_t mask = capacity_ - 1;
    size_t hole = Home(id);
    for (;; hole = (hole + 1) & mask) {
        const Slot& slot = slots_[hole];
        if (slot.record == nullptr) return;
        if (slot.id == id) break;
    }
    // Each following slot of the run moves into the hole unless its home lies
    // cyclically after the hole (then it is already where a probe finds it).
    for (size_t next = (hole + 1) & mask;; next = (next + 1) & mask) {
        Slot& slot = slots_[next];
        if (slot.record == nullptr) break;
        const size_t home = Home(slot.id);
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays) continue;
        slots_[hole] = slot;
        hole = next;
    }
    slots_[hole] = Slot{0, nullptr};
    --size_;
}

void TransactionIdMap::Clear() {
    slots_.reset();
    capacity_ = 0;
    size_ = 0;
    shift_ = 64;
}

void TransactionIdMap::Grow() {
    const size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    const size_t oldCapacity = capacity_;
    slots_ = std::make_unique<Slot[]>(capacity);  // value-initialized: every slot free
    capacity_ = capacity;
    shift_ = 64 - std::countr_zero(capacity);
    size_ = 0;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].record != nullptr) Assign(old[i].id, old[i].record);
    }
}

}  // namespace velmora::ui
