#pragma once
// Records by transaction id in one flat table of slots of an id and a record,
// so that a look-up touches one cache line where a node-based map touches a
// bucket and a node.
#include <cstddef>
#include <cstdint>

#include "grid/core/slot_table.h"

namespace velmora::ui {

class ReportRecord;

class RecordIdMap {
public:
    // Null for an unknown id.
    ReportRecord* Find(uint32_t id) const;
    // Maps the id to the record (a non-null one), replacing what it held.
    void Assign(uint32_t id, ReportRecord* record);
    // Forgets the id only while it maps to that record; true when it did.
    bool EraseIfMapped(uint32_t id, const ReportRecord* record);
    void Clear();

    size_t Size() const { return table_.Size(); }
    // Bytes of the table.
    size_t Bytes() const { return table_.Capacity() * sizeof(Slot); }

private:
    struct Slot {
        uint32_t id = 0;
        ReportRecord* record = nullptr;  // null: the slot is free
    };
    struct SlotTraits {
        static bool IsFree(const Slot& slot) { return slot.record == nullptr; }
        static size_t HashOf(const Slot& slot) { return HashOfId(slot.id); }
        static constexpr size_t kMinCapacity = 64;
        // At most three quarters full, so every probe ends at a free slot soon.
        static constexpr size_t kLoadPercent = 75;
    };
    // Multiplicative hashing: ids that are multiples of the capacity still
    // spread over the table.
    static size_t HashOfId(uint32_t id) { return static_cast<size_t>((uint64_t{id} * 0x9E3779B97F4A7C15ull) >> 32); }

    SlotTable<Slot, SlotTraits> table_;
};

}  // namespace velmora::ui
