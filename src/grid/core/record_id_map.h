#pragma once
// Records by transaction id in one flat table of slots of an id and a record,
// so that a look-up touches one cache line where a node-based map touches a
// bucket and a node. The sessions grid keeps its rows this way
// (`RecordIdMap`), the main window's store its transactions.
#include <cstddef>
#include <cstdint>
#include <span>

#include "grid/core/slot_table.h"

namespace velmora::ui {

class ReportRecord;

template <class Record>
class IdMap {
public:
    // Null for an unknown id.
    Record* Find(uint32_t id) const {
        const Slot* slot = table_.Find(HashOfId(id), [id](const Slot& each) { return each.id == id; });
        return slot != nullptr ? slot->record : nullptr;
    }
    // Starts loading the slot where a look-up of `id` begins (for one soon after).
    void Prefetch(uint32_t id) const { table_.Prefetch(HashOfId(id)); }
    // Maps the id to the record (a non-null one), replacing what it held.
    void Assign(uint32_t id, Record* record) {
        if (record == nullptr) return;
        const auto [slot, added] =
            table_.FindOrInsert(HashOfId(id), [id](const Slot& each) { return each.id == id; }, Slot{id, record});
        if (!added) slot->record = record;
    }
    // Forgets the id only while it maps to that record; true when it did.
    bool EraseIfMapped(uint32_t id, const Record* record) {
        if (record == nullptr) return false;
        Slot* slot = table_.Find(HashOfId(id), [id](const Slot& each) { return each.id == id; });
        if (slot == nullptr || slot->record != record) return false;
        table_.Erase(slot);
        return true;
    }
    // Forgets each id (absent ones are passed over); the slots of the ids a
    // few places ahead are loaded while one is erased.
    void Erase(std::span<const uint32_t> ids) {
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < ids.size() && table_.Size() != 0; ++i) {
            if (i + kAhead < ids.size()) table_.Prefetch(HashOfId(ids[i + kAhead]));
            const uint32_t id = ids[i];
            if (Slot* slot = table_.Find(HashOfId(id), [id](const Slot& each) { return each.id == id; }))
                table_.Erase(slot);
        }
    }
    // Empties the map, keeping room for as many ids as it held: filled again
    // to the same size (a grid rebuilt, a store reloaded) it does not grow
    // through every size on the way, each a new table touched page by page.
    void Clear() { table_.Reset(table_.Size()); }
    // Empties the map and gives its room back (all records gone for good).
    void Release() { table_.Release(); }

    size_t Size() const { return table_.Size(); }
    // Bytes of the table.
    size_t Bytes() const { return table_.Capacity() * sizeof(Slot); }

private:
    struct Slot {
        uint32_t id = 0;
        Record* record = nullptr;  // null: the slot is free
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

using RecordIdMap = IdMap<ReportRecord>;

}  // namespace velmora::ui
