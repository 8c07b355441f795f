#pragma once
// One record of a report: a node of the model's record tree. It holds the
// owner's key, a few flags and its place in the tree and the row list; its
// cells come from the grid's cell source. Its address is the row key that
// grids hand around (GridRowEntry::row); it stays valid until the record is
// removed. Records are made and changed through ReportModel.
#include <cstdint>
#include <vector>

namespace velmora::ui {

class ReportModel;

// Records pinned above or below the scrolling rows, outside filter and sort.
enum class RecordPin : uint8_t { None, Header, Footer };

class ReportRecord {
public:
    ReportRecord() = default;
    ReportRecord(const ReportRecord&) = delete;
    ReportRecord& operator=(const ReportRecord&) = delete;

    // The owner's key: whatever lets its cell source find the record's data.
    void* GetKey() const { return key_; }
    void SetKey(void* key) { key_ = key; }

    // Null for a top-level or pinned record.
    ReportRecord* GetParent() const { return parent_; }
    RecordPin GetPin() const { return pin_; }
    // Levels above the record: 0 for a top-level record.
    int GetDepth() const;

    bool IsExpanded() const { return Has(kExpanded); }
    // Switched off by its owner: no row for it nor its subtree.
    bool IsVisible() const { return !Has(kSwitchedOff); }
    bool IsSelected() const { return Has(kSelected); }
    // The record lies in the tree the last populate built (it passed the
    // filters, as did its ancestors), whether or not a collapsed ancestor
    // hides its row. Pinned records always count.
    bool IsShown() const { return pin_ != RecordPin::None || Has(kInTree); }
    // Removed, waiting to be freed at the end of the update bracket.
    bool IsRemoved() const { return Has(kRemoved); }

    // The interned style set of its cells (0: none).
    uint32_t GetStyleIndex() const { return styleIndex_; }

private:
    friend class ReportModel;

    enum Flag : uint16_t {
        kExpanded = 1 << 0,
        kSwitchedOff = 1 << 1,
        kSelected = 1 << 2,
        kRemoved = 1 << 3,
        kInTree = 1 << 4,
        kHasRow = 1 << 5,
        kHasOverrides = 1 << 6,
        kChildRemoved = 1 << 7,  // some child waits to be taken out of children_
        kScratch = 1 << 8,       // a mark that one pass of the model sets and clears
    };
    bool Has(uint16_t flag) const { return (flags_ & flag) != 0; }
    void Set(uint16_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }

    ReportRecord* parent_ = nullptr;
    std::vector<ReportRecord*> children_;  // in record order
    void* key_ = nullptr;
    uint32_t styleIndex_ = 0;
    int32_t rowIndex_ = -1;  // valid while the model's row indices are
    uint16_t flags_ = 0;
    RecordPin pin_ = RecordPin::None;
};

}  // namespace velmora::ui
