#pragma once
// Records by transaction id in one flat table: open addressing with linear
// probing over slots of an id and a record, so that a look-up touches one
// cache line where a node-based map touches a bucket and a node. Removal
// shifts the following run back (no tombstones), so look-ups stay short
// after many removals.
#include <cstddef>
#include <cstdint>
#include <memory>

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

    size_t Size() const { return size_; }
    // Bytes of the table.
    size_t Bytes() const { return capacity_ * sizeof(Slot); }

private:
    struct Slot {
        uint32_t id;
        ReportRecord* record;  // null: the slot is free
    };
    size_t Home(uint32_t id) const;
    void Grow();

    std::unique_ptr<Slot[]> slots_;
    size_t capacity_ = 0;  // a power of two, or 0
    size_t size_ = 0;
    int shift_ = 64;
};

}  // namespace velmora::ui
