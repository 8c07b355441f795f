/*
 * Maps transaction ids to report records in a flat slot table: each call hashes the id with
 * HashOfId and matches a slot by id. A null record is never stored, since a null slot record marks
 * a free slot.
 */
#include "grid/core/record_id_map.h"

namespace velmora::ui {

ReportRecord* RecordIdMap::Find(uint32_t id) const {
    const Slot* slot = table_.Find(HashOfId(id), [id](const Slot& each) { return each.id == id; });
    return slot != nullptr ? slot->record : nullptr;
}

void RecordIdMap::Assign(uint32_t id, ReportRecord* record) {
    if (record == nullptr) return;
    const auto [slot, added] =
        table_.FindOrInsert(HashOfId(id), [id](const Slot& each) { return each.id == id; }, Slot{id, record});
    if (!added) slot->record = record;
}

bool RecordIdMap::EraseIfMapped(uint32_t id, const ReportRecord* record) {
    if (record == nullptr) return false;
    Slot* slot = table_.Find(HashOfId(id), [id](const Slot& each) { return each.id == id; });
    // A remapped id keeps its newer record.
    if (slot == nullptr || slot->record != record) return false;
    table_.Erase(slot);
    return true;
}

void RecordIdMap::Clear() { table_.Release(); }

}  // namespace velmora::ui
