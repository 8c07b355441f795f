#pragma once
// The store's records by transaction id in one flat table: open addressing
// with linear probing over slots of an id and a record. A look-up touches
// one cache line, an insertion allocates nothing (the table doubles now and
// then), and an erasure frees nothing: it shifts the following run back (no
// tombstones), so look-ups stay short after many removals. Erasing the ids
// of a large removal loads their slots ahead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

class TransactionIdMap {
public:
    // Null for an unknown id.
    session::HttpTransaction* Find(uint32_t id) const;
    // Maps the id to the record (a non-null one), replacing what it held.
    void Assign(uint32_t id, session::HttpTransaction* record);
    // Forgets each id (absent ones are passed over).
    void Erase(std::span<const uint32_t> ids);
    void Clear();

    size_t Size() const { return size_; }

private:
    struct Slot {
        uint32_t id;
        session::HttpTransaction* record;  // null: the slot is free
    };
    size_t Home(uint32_t id) const;
    void EraseOne(uint32_t id);
    void Grow();

    std::unique_ptr<Slot[]> slots_;
    size_t capacity_ = 0;  // a power of two, or 0
    size_t size_ = 0;
    int shift_ = 64;
};

}  // namespace velmora::ui
