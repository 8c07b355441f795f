/*
 * Keeps a report's records, their tree, the flat list of shown rows, the selection, the focus, the
 * top row, per-cell overrides and interned style sets, and reads cell contents through a
 * CellSource. Records live in blocks whose memory never moves; freed records are chained through
 * their parent pointer and reused. Additions and removals are deferred: new records wait in the
 * unsettled tail of topLevel_ or in pendingRecords_, removed ones in removedRoots_, until Settle
 * runs, which happens at the outermost EndUpdate, straight away for a removal made outside an
 * update, or before a read. Settle closes up removals before placing pending records. Populate
 * re-filters every record, and RebuildRows rebuilds the rows from the tree, sorting each level.
 */
#include "grid/core/report_model.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "grid/core/parallel_chunks.h"
#include "grid/core/record_sort.h"
#include "platform/process_info.h"
#include "widgets/core/cell_format.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

// The first record block's records (from the heap); each later block fills a huge page.
constexpr size_t kFirstBlockRecords = 4096;
// The number of records that fit in one huge page; every block after the first holds this many.
constexpr size_t kRecordsPerHugePage = kHugePageBytes / sizeof(ReportRecord);
// Below this many records per thread a pass stays on the caller's thread.
constexpr size_t kMinRecordsPerWorker = 16384;
// A removal's close-up stays on the caller's thread below this many records
// in the longest list it closes up: measured, one thread closed up 300,000
// faster than six (the records still in the caches), 400,000 as fast, and
// 600,000 and more slower.
constexpr size_t kMinRecordsToCloseUpInChunks = 400'000;

// Returned by reference for a removed parent or an unpinned pin value, so it has to outlive every
// call.
const std::vector<ReportRecord*> kNoRecords;

// Walks up the parent chain only, so a record is not its own descendant.
bool IsDescendantOf(const ReportRecord* record, const ReportRecord* ancestor) {
    for (const ReportRecord* p = record->GetParent(); p; p = p->GetParent()) {
        if (p == ancestor) return true;
    }
    return false;
}

}  // namespace

int ReportRecord::GetDepth() const {
    int depth = 0;
    for (const ReportRecord* p = parent_; p; p = p->parent_) ++depth;
    return depth;
}

// Slot 0 holds the empty pair of style sets, and style index 0 means the record has no styles.
ReportModel::ReportModel(CellSource* source) : source_(source) { styleSets_.emplace_back(); }

ReportModel::~ReportModel() = default;

// ---- Records ------------------------------------------------------------------

ReportModel::RecordBlock::RecordBlock(size_t index)
    : bytes_(index == 0 ? kFirstBlockRecords * sizeof(ReportRecord) : kHugePageBytes),
      capacity_(index == 0 ? kFirstBlockRecords : kRecordsPerHugePage) {
    // The first block comes from AllocateBulk. A later block takes a prepared huge page when one
    // is ready and otherwise allocates; ready_ records which of the two happened, so the
    // destructor hands the memory back to the right place.
    void* ready = index == 0 ? nullptr : TakeReadyHugePage();
    ready_ = ready != nullptr;
    records_ = static_cast<ReportRecord*>(ready_ ? ready : AllocateBulk(bytes_));
}

ReportModel::RecordBlock::RecordBlock(RecordBlock&& other) noexcept
    : bytes_(other.bytes_), capacity_(other.capacity_), used_(other.used_), ready_(other.ready_),
      records_(other.records_) {
    // The moved-from block gives up its records, so its destructor frees nothing.
    other.records_ = nullptr;
    other.used_ = 0;
}

ReportModel::RecordBlock::~RecordBlock() {
    if (records_ == nullptr) return;
    // Only the first used_ slots were constructed, so only those are destroyed.
    std::destroy_n(records_, used_);
    if (ready_) GiveBackReadyHugePage(records_);
    else FreeBulk(records_, bytes_);
}

ReportRecord* ReportModel::RecordBlock::Take() {
    if (used_ == capacity_) return nullptr;
    // Constructs the next slot in place; returning nullptr when the block is full makes NewRecord
    // open a new block.
    return ::new (static_cast<void*>(records_ + used_++)) ReportRecord();
}

ReportRecord* ReportModel::NewRecord(void* key, ReportRecord* parent) {
    // Freed records are chained through parent_ and reused last-in, first-out; a reused record's
    // children_ was emptied when it was freed, and the remaining fields are reset below.
    ReportRecord* record = freeRecords_;
    if (record) {
        freeRecords_ = record->parent_;
    } else {
        record = blocks_.empty() ? nullptr : blocks_.back().Take();
        // The new block's index is its position in blocks_, so only the very first block gets the
        // smaller heap size.
        if (!record) record = blocks_.emplace_back(blocks_.size()).Take();
    }
    record->parent_ = parent;
    record->key_ = key;
    record->styleIndex_ = 0;
    record->rowIndex_ = -1;
    record->flags_ = 0;
    record->pin_ = RecordPin::None;
    return record;
}

ReportRecord* ReportModel::AddRecord(void* key, ReportRecord* parent) {
    return InsertRecord(key, parent, static_cast<size_t>(-1));
}

ReportRecord* ReportModel::InsertRecord(void* key, ReportRecord* parent, size_t index) {
    // Nothing may be added under a pinned or removed parent; such a call gives nullptr.
    if (parent && (parent->pin_ != RecordPin::None || parent->IsRemoved())) return nullptr;
    ReportRecord* record = NewRecord(key, parent);
    std::vector<ReportRecord*>& siblings = ChildList(parent);
    if (siblings.size() == siblings.capacity()) GrowChildList(siblings);
    // AddRecord passes the largest size_t, so it always appends. An appended top-level record is
    // not listed as pending because it already lies past settledTopLevel_, and PlacePendingRecords
    // picks it up from there.
    if (index >= siblings.size()) {
        siblings.push_back(record);
        if (parent) pendingRecords_.push_back(record);
    } else {
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), record);
        // Inserting inside the settled prefix pushes that prefix one place along, so the counter
        // grows and the record is listed as pending on its own: settled 10, insert at 3 → settled
        // 11, the new record in pendingRecords_. An index inside the unsettled tail needs neither
        // step.
        if (parent || index < settledTopLevel_) pendingRecords_.push_back(record);
        if (!parent && index < settledTopLevel_) ++settledTopLevel_;
    }
    // Pinned records are never counted here; Populate compares this count with topLevel_'s size to
    // tell whether any record has a parent.
    ++liveRecords_;
    return record;
}

void ReportModel::GrowChildList(std::vector<ReportRecord*>& list) {
    // Below the threshold the vector grows as it normally would. At or above it, a list of
    // capacity C moves into a new buffer of capacity 2C.
    if (list.capacity() < kHugePageBytes / sizeof(ReportRecord*)) return;  // short: the list grows as it will
    std::vector<ReportRecord*> grown;
    grown.reserve(2 * list.capacity());
    // The advice is given before assign writes the buffer, so its pages are first touched
    // afterwards.
    AdviseHugePages(grown.data(), grown.capacity() * sizeof(ReportRecord*));
    grown.assign(list.begin(), list.end());
    list.swap(grown);
}

ReportRecord* ReportModel::AddPinnedRecord(void* key, RecordPin pin) {
    if (pin == RecordPin::None) return AddRecord(key);
    ReportRecord* record = NewRecord(key, nullptr);
    record->pin_ = pin;
    (pin == RecordPin::Header ? headerRecords_ : footerRecords_).push_back(record);
    return record;
}

void ReportModel::ForgetRecord(ReportRecord* record) {
    // Takes the record out of the selection count, the focus and the overrides, and tells the
    // source; its row is left for CompactRemovals.
    if (record->IsSelected()) {
        record->Set(ReportRecord::kSelected, false);
        --selectedCount_;
    }
    if (focused_ == record) focused_ = nullptr;
    if (record->Has(ReportRecord::kHasOverrides)) overrides_.erase(record);
    if (source_) source_->OnRecordRemoved(*record);
}

void ReportModel::RemoveRecord(ReportRecord* record) {
    if (!record || record->IsRemoved()) return;
    if (record->pin_ != RecordPin::None) {
        auto& pinned = record->pin_ == RecordPin::Header ? headerRecords_ : footerRecords_;
        // A pinned record leaves its list at once, so no close-up is needed for it later.
        pinned.erase(std::remove(pinned.begin(), pinned.end(), record), pinned.end());
        record->Set(ReportRecord::kRemoved, true);
        ForgetRecord(record);
    } else if (record->children_.empty()) {
        // A leaf, the common case: no walk over a subtree.
        record->Set(ReportRecord::kRemoved, true);
        // Tells CompactRemovals that rows_ has to be closed up.
        if (record->Has(ReportRecord::kHasRow)) removedHadRows_ = true;
        --liveRecords_;
        ForgetRecord(record);
    } else {
        // Switches CompactRemovals from freeing leaves in parallel to freeing whole subtrees with
        // FreeSubtree.
        removedSubtree_ = true;
        std::vector<ReportRecord*> stack{record};
        while (!stack.empty()) {
            ReportRecord* r = stack.back();
            stack.pop_back();
            // A descendant removed earlier has its own subtree marked already, so its children are
            // not pushed again.
            if (r->IsRemoved()) continue;  // removed before, waits to be freed
            r->Set(ReportRecord::kRemoved, true);
            if (r->Has(ReportRecord::kHasRow)) removedHadRows_ = true;
            --liveRecords_;
            ForgetRecord(r);
            // Children stay in their children_ vectors until the subtree is freed; only their
            // flags change here.
            stack.insert(stack.end(), r->children_.begin(), r->children_.end());
        }
    }
    // The list the record leaves is noted now, while the record is at hand:
    // the close-up then reads no removed record again to find it.
    if (record->pin_ == RecordPin::None) {
        // A top-level removal is noted with one flag; each parent goes into childRemovedParents_
        // only once, guarded by kChildRemoved.
        ReportRecord* parent = record->parent_;
        if (!parent) {
            topLevelRemoved_ = true;
        } else if (!parent->Has(ReportRecord::kChildRemoved)) {
            parent->Set(ReportRecord::kChildRemoved, true);
            childRemovedParents_.push_back(parent);
        }
    }
    // The early return for removed records means each root is listed here only once.
    removedRoots_.push_back(record);
    // Inside an update nothing moves until the outermost EndUpdate.
    if (!IsUpdating()) Settle();
}

void ReportModel::RemoveAllRecords() {
    // Destroys every record, so no ReportRecord pointer held from before stays valid.
    FreeAllRecords();
    if (source_) source_->OnAllRecordsRemoved();
    // Bumped so that any holder of row indices can see that they changed.
    ++rowsGeneration_;
}

void ReportModel::FreeAllRecords() {
    // Also resets the selection to an empty listed selection, which keeps the fast paths of
    // ClearSelection and GetSelectedRecords correct.
    blocks_.clear();
    freeRecords_ = nullptr;
    topLevel_.clear();
    headerRecords_.clear();
    footerRecords_.clear();
    rows_.clear();
    removedRoots_.clear();
    childRemovedParents_.clear();
    topLevelRemoved_ = false;
    removedSubtree_ = false;
    pendingRecords_.clear();
    settledTopLevel_ = 0;
    removedHadRows_ = false;
    liveRecords_ = 0;
    selectedCount_ = 0;
    listedSelection_.clear();
    selectionListed_ = true;
    focused_ = nullptr;
    topRow_ = 0;
    overrides_.clear();
}

void ReportModel::FreeSubtree(ReportRecord* record) {
    // Swapping children_ with an empty vector releases its memory. The flags become exactly
    // kRemoved, so IsRemoved stays true for any pointer still held, and parent_ becomes the
    // free-list link.
    const auto free = [this](ReportRecord* r) {
        std::vector<ReportRecord*>().swap(r->children_);
        r->flags_ = ReportRecord::kRemoved;
        r->key_ = nullptr;
        r->parent_ = freeRecords_;
        freeRecords_ = r;
    };
    if (record->children_.empty()) {
        free(record);
        return;
    }
    std::vector<ReportRecord*> stack{record};
    while (!stack.empty()) {
        ReportRecord* r = stack.back();
        stack.pop_back();
        // The children have to be pushed before free(r) empties children_.
        stack.insert(stack.end(), r->children_.begin(), r->children_.end());
        free(r);
    }
}

const std::vector<ReportRecord*>& ReportModel::GetChildren(const ReportRecord* parent) const {
    // A removed parent gives an empty list rather than its children, which are still marked.
    SettleForReading();
    if (parent && parent->IsRemoved()) return kNoRecords;
    return parent ? parent->children_ : topLevel_;
}

ReportRecord* ReportModel::GetChild(const ReportRecord* parent, size_t index) const {
    const std::vector<ReportRecord*>& children = GetChildren(parent);
    return index < children.size() ? children[index] : nullptr;
}

const std::vector<ReportRecord*>& ReportModel::GetPinnedRecords(RecordPin pin) const {
    if (pin == RecordPin::Header) return headerRecords_;
    if (pin == RecordPin::Footer) return footerRecords_;
    return kNoRecords;
}

void ReportModel::SetRecordVisible(ReportRecord* record, bool visible) {
    // Only the flag changes here; no row is added or taken out.
    if (record && !record->IsRemoved()) record->Set(ReportRecord::kSwitchedOff, !visible);
}

// ---- Settling ----------------------------------------------------------------

void ReportModel::EndUpdate() {
    // An EndUpdate with no matching BeginUpdate is ignored.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) Settle();
}

void ReportModel::Settle() {
    // Removals go first so that new rows are placed into lists that hold no removed records.
    if (!removedRoots_.empty()) CompactRemovals();
    // The second test catches appended top-level records, which never enter pendingRecords_.
    if (!pendingRecords_.empty() || settledTopLevel_ < topLevel_.size()) PlacePendingRecords();
}

namespace {

// What one chunk of a close-up kept of its part of a list.
struct KeptPart {
    size_t begin = 0;
    size_t kept = 0;
    size_t keptBefore = 0;  // of them, those before a given position
};

// Part `chunk` of [0, count) cut into `chunks` parts, as [begin, end).
std::pair<size_t, size_t> PartOf(size_t count, int chunks, int chunk) {
    // Rounded-up division: count 10 in 4 chunks gives step 3 and parts [0,3), [3,6), [6,9),
    // [9,10); count 2 in 4 chunks gives [0,1), [1,2), [2,2), [2,2).
    const size_t step = (count + static_cast<size_t>(chunks) - 1) / static_cast<size_t>(chunks);
    return {std::min(count, step * static_cast<size_t>(chunk)), std::min(count, step * static_cast<size_t>(chunk + 1))};
}

// Closes up part `chunk` of `list` in place, keeping the records not removed,
// and counts those kept before `position`.
template <class List>
KeptPart KeepPart(List& list, int chunks, int chunk, size_t position) {
    const auto [begin, end] = PartOf(list.size(), chunks, chunk);
    // Each chunk writes only inside its own part and `kept` never passes `i`, so chunks can run in
    // parallel without overlapping.
    size_t kept = begin, keptBefore = 0;
    for (size_t i = begin; i < end; ++i) {
        ReportRecord* r = list[i];
        if (r->IsRemoved()) continue;
        if (i < position) ++keptBefore;
        list[kept++] = r;
    }
    // Part [4,8) with record 5 removed and position 6 keeps records 4, 6 and 7 in slots 4 to 6:
    // kept 3, keptBefore 1.
    return {begin, kept - begin, keptBefore};
}

// Moves the closed-up parts together; the list's new length.
template <class List>
size_t JoinParts(List& list, const std::vector<KeptPart>& parts) {
    size_t length = 0;
    for (const KeptPart& part : parts) {
        // Parts are joined left to right and `length` never exceeds part.begin, so a forward copy
        // to the left cannot overwrite records not yet moved.
        if (part.begin != length) {
            const auto from = list.begin() + static_cast<std::ptrdiff_t>(part.begin);
            const auto to = list.begin() + static_cast<std::ptrdiff_t>(length);
            std::copy(from, from + static_cast<std::ptrdiff_t>(part.kept), to);
        }
        length += part.kept;
    }
    return length;
}

}  // namespace

void ReportModel::CompactRemovals() {
    // Removed records that were still waiting for their rows are freed below.
    std::erase_if(pendingRecords_, [](const ReportRecord* r) { return r->IsRemoved(); });

    // On the worker threads: chunk c closes up part c of the top level and of
    // the rows (often the same records), then renumbers the rows it kept and
    // frees its share of the removed leaves. Every removed root a leaf, the
    // free list comes out as freeing them one by one in removal order leaves it.
    const bool closeTop = topLevelRemoved_, closeRows = removedHadRows_, freeLeaves = !removedSubtree_;
    // Counting the kept rows above the top row, clamped at 0, gives the new top row.
    const size_t top = static_cast<size_t>(std::max(topRow_, 0));
    const size_t longest = std::max(closeTop ? topLevel_.size() : 0, closeRows ? rows_.size() : 0);
    // The chunk count follows the longer of the lists being closed up; below 400,000 records
    // everything runs on one thread.
    int chunks = longest < kMinRecordsToCloseUpInChunks ? 1 : RecordWriteWorkers(longest);
    std::vector<KeptPart> topParts(closeTop ? static_cast<size_t>(chunks) : 0);
    std::vector<KeptPart> rowParts(closeRows ? static_cast<size_t>(chunks) : 0);
    if (closeTop || closeRows) {
        RunChunksOnWorkers(chunks, [&](int chunk) {
            const auto c = static_cast<size_t>(chunk);
            // Counting survivors before settledTopLevel_ lets the settled prefix be recomputed
            // after the close-up.
            if (closeTop) topParts[c] = KeepPart(topLevel_, chunks, chunk, settledTopLevel_);
            if (closeRows) rowParts[c] = KeepPart(rows_, chunks, chunk, top);
        });
    }
    if (closeTop) {
        settledTopLevel_ = 0;
        // Settled 10 with records removed at 2 and 12 → keptBefore adds up to 9, so 9 records stay
        // settled.
        for (const KeptPart& part : topParts) settledTopLevel_ += part.keptBefore;
        topLevel_.resize(JoinParts(topLevel_, topParts));
    }
    // Children lists are closed up on this thread, one parent at a time.
    for (ReportRecord* parent : childRemovedParents_) {
        if (parent->IsRemoved()) continue;  // freed with its subtree below
        std::erase_if(parent->children_, [](const ReportRecord* r) { return r->IsRemoved(); });
        parent->Set(ReportRecord::kChildRemoved, false);
    }
    childRemovedParents_.clear();

    // Where each chunk's kept rows begin after joining: kept counts 3, 5 and 2 give starts 0, 3
    // and 8.
    std::vector<size_t> firstIndex(rowParts.size());
    size_t keptRows = 0, keptAboveTop = 0;
    for (size_t c = 0; c < rowParts.size(); ++c) {
        firstIndex[c] = keptRows;
        keptRows += rowParts[c].kept;
        keptAboveTop += rowParts[c].keptBefore;
    }
    const size_t leaves = freeLeaves ? removedRoots_.size() : 0;
    // With no rows to close up, the chunk count is recomputed from the number of leaves to free;
    // otherwise the row chunk count is kept so the parts line up.
    if (!closeRows) chunks = leaves < kMinRecordsToCloseUpInChunks ? 1 : RecordWriteWorkers(leaves);
    if (closeRows || leaves > 0) {
        RunChunksOnWorkers(chunks, [&](int chunk) {
            const auto c = static_cast<size_t>(chunk);
            if (closeRows) {
                for (size_t j = 0; j < rowParts[c].kept; ++j) {
                    // JoinParts has not run yet, so each row is read at its old slot and given its
                    // final index ahead of time.
                    ReportRecord* r = rows_[rowParts[c].begin + j];
                    r->rowIndex_ = static_cast<int32_t>(firstIndex[c] + j);
                    r->Set(ReportRecord::kHasRow, true);
                }
            }
            const auto [begin, end] = PartOf(leaves, chunks, chunk);
            // Each chunk frees its own slice of removedRoots_; when subtrees were removed, leaves
            // is 0 and every slice is empty.
            FreeRemovedLeaves(begin, end);
        });
    }
    if (closeRows) {
        rows_.resize(JoinParts(rows_, rowParts));
        // The top row stays on the first surviving row at or below it.
        topRow_ = static_cast<int>(keptAboveTop);
        ++rowsGeneration_;
    }
    if (!freeLeaves) {
        // A root below another removed record is freed with that record's subtree.
        for (ReportRecord* root : removedRoots_) {
            // Pinned roots and roots whose parent survived are freed with their subtrees; a root
            // under a removed parent is still in that parent's children_, since removed parents
            // are not closed up, and goes with it.
            if (root->pin_ != RecordPin::None || !root->parent_ || !root->parent_->IsRemoved()) FreeSubtree(root);
        }
    } else if (!removedRoots_.empty()) {
        // FreeRemovedLeaves chained each root to the one before it, so the last root is the new
        // head.
        freeRecords_ = removedRoots_.back();
    }
    topLevelRemoved_ = false;
    removedHadRows_ = false;
    removedSubtree_ = false;
    removedRoots_.clear();
    // A large buffer left by a mass removal is released rather than kept.
    if (removedRoots_.capacity() > 1024) std::vector<ReportRecord*>().swap(removedRoots_);
}

void ReportModel::FreeRemovedLeaves(size_t begin, size_t end) {
    // Each record links to the one removed before it.
    for (size_t i = begin; i < end; ++i) {
        ReportRecord* r = removedRoots_[i];
        std::vector<ReportRecord*>().swap(r->children_);
        r->flags_ = ReportRecord::kRemoved;
        r->key_ = nullptr;
        // Each record links to its neighbour in removedRoots_, so chunks need no shared state:
        // roots A, B, C with old head H give A→H, B→A, C→B and head C, the same as freeing them
        // one by one.
        r->parent_ = i == 0 ? freeRecords_ : removedRoots_[i - 1];
    }
}

void ReportModel::PlacePendingRecords() {
    // New top-level records first: later children may have them as parents.
    std::vector<ReportRecord*> pending(topLevel_.begin() + static_cast<std::ptrdiff_t>(settledTopLevel_),
                                       topLevel_.end());
    // A parent is added before its children, so in this order every parent has been marked before
    // any of its children is looked at.
    pending.insert(pending.end(), pendingRecords_.begin(), pendingRecords_.end());
    // The whole top level counts as settled from here on, including what is placed below.
    settledTopLevel_ = topLevel_.size();
    std::vector<ReportRecord*>().swap(pendingRecords_);
    // The filter is built once for the batch and dropped when inactive, so Passes is only called
    // when it can reject a record.
    std::optional<RecordFilter> filter(std::in_place, *this, filterText_, ColumnValueFilters, ExactMatchColumns);
    if (!filter->IsActive()) filter.reset();
    RecordFilter::Scratch scratch;

    // New rows at the end of their parent's level, by parent.
    std::unordered_map<const ReportRecord*, std::vector<ReportRecord*>> under;
    std::vector<ReportRecord*> topLevelRows;
    for (ReportRecord* record : pending) {
        const ReportRecord* parent = record->parent_;
        const bool inTree = record->IsVisible() && (!parent || parent->Has(ReportRecord::kInTree)) &&
                            (!filter || filter->Passes(*record, scratch));
        record->Set(ReportRecord::kInTree, inTree);
        if (!inTree) continue;
        if (!parent) {
            topLevelRows.push_back(record);
        } else if (parent->Has(ReportRecord::kHasRow) && parent->IsExpanded()) {
            under[parent].push_back(record);
        } else {
            continue;
        }
        record->Set(ReportRecord::kHasRow, true);
    }
    // With nothing to show, rows_ and the generation stay untouched.
    if (topLevelRows.empty() && under.empty()) return;

    // A new row's own new children follow it at once: its whole subtree is new.
    RecordList rows;
    // Writes a parent's new children, and theirs in turn, depth-first after it, using a stack of
    // lists instead of recursion.
    auto emitNewChildren = [&](const ReportRecord* parent) {
        std::vector<std::pair<const std::vector<ReportRecord*>*, size_t>> stack;
        auto push = [&](const ReportRecord* p) {
            const auto it = under.find(p);
            if (it != under.end()) stack.emplace_back(&it->second, 0);
        };
        push(parent);
        while (!stack.empty()) {
            auto& [list, next] = stack.back();
            if (next == list->size()) {
                stack.pop_back();
                continue;
            }
            ReportRecord* child = (*list)[next++];
            rows.push_back(child);
            push(child);
        }
    };
    // When no existing row gains children, only the appended rows need new indices.
    size_t firstChanged = rows_.size();
    if (under.empty()) {
        // Reuses the rows_ buffer and appends to it.
        rows.swap(rows_);
        for (ReportRecord* record : topLevelRows) {
            rows.push_back(record);
            emitNewChildren(record);
        }
    } else {
        firstChanged = 0;
        rows.reserve(rows_.size() + pending.size());
        // `open` holds the current row's ancestor chain. When a row's parent is not on top, the
        // rows popped get their new children written out first, after their existing descendants:
        // rows A, A1, B with a new child N of A give A, A1, N, B.
        std::vector<const ReportRecord*> open;  // the last row and its ancestors
        for (ReportRecord* row : rows_) {
            while (!open.empty() && open.back() != row->parent_) {
                emitNewChildren(open.back());
                open.pop_back();
            }
            rows.push_back(row);
            open.push_back(row);
        }
        // New children of the rows still open after the last row go at the end.
        while (!open.empty()) {
            emitNewChildren(open.back());
            open.pop_back();
        }
        for (ReportRecord* record : topLevelRows) {
            rows.push_back(record);
            emitNewChildren(record);
        }
    }
    rows_.swap(rows);
    ReindexRows(firstChanged);
}

void ReportModel::ReindexRows(size_t from) {
    if (from < rows_.size()) {
        // Every row writes only its own record, so chunks can run in parallel.
        RunInChunks(rows_.size() - from, RecordWriteWorkers(rows_.size() - from), [&](size_t begin, size_t end, int) {
            for (size_t i = from + begin; i < from + end; ++i) {
                rows_[i]->rowIndex_ = static_cast<int32_t>(i);
                rows_[i]->Set(ReportRecord::kHasRow, true);
            }
        });
    }
    // Bumped even when no index changed.
    ++rowsGeneration_;
}

// ---- Filters and populate ---------------------------------------------------------

bool ReportModel::IsFilterActive() const {
    // Built only to ask whether any filter is set.
    return RecordFilter(*this, filterText_, ColumnValueFilters, ExactMatchColumns).IsActive();
}

bool ReportModel::ApplyRecordFilter(const ReportRecord* record, std::string_view filterText) const {
    if (!record) return false;
    const RecordFilter filter(*this, filterText, ColumnValueFilters, ExactMatchColumns);
    RecordFilter::Scratch scratch;
    // True when the record would be filtered out; a null record gives false.
    return !filter.Passes(*record, scratch);
}

int ReportModel::RecordWriteWorkers(size_t records) const {
    // A single configured worker means one thread; otherwise each slice gets at least 16,384
    // records.
    return workerThreads_ == 1 ? 1 : SliceCountFor(records, workerThreads_, kMinRecordsPerWorker);
}

int ReportModel::WorkerCount(size_t items) const {
    // Cells are read on several threads only when the source allows concurrent reads.
    if (workerThreads_ == 1 || !source_ || !source_->AllowsConcurrentReads()) return 1;
    return SliceCountFor(items, workerThreads_, kMinRecordsPerWorker);
}

std::vector<uint8_t> ReportModel::TestRecords(const RecordFilter& filter,
                                              std::span<ReportRecord* const> records) const {
    std::vector<uint8_t> passes(records.size(), 0);
    RunInChunks(records.size(), WorkerCount(records.size()), [&](size_t begin, size_t end, int) {
        RecordFilter::Scratch scratch;
        for (size_t i = begin; i < end; ++i) {
            // Prefetches the record kPrefetchAhead places further on, without crossing the chunk's
            // end.
            if (i + CellSource::kPrefetchAhead < end) PrefetchCells(*records[i + CellSource::kPrefetchAhead]);
            // Bytes rather than vector<bool>, whose packed bits could not be written from several
            // threads at once.
            passes[i] = filter.Passes(*records[i], scratch) ? 1 : 0;
        }
    });
    return passes;
}

void ReportModel::SortLevel(std::span<ReportRecord*> level) const {
    if (sortOrder_.empty() || level.size() < 2) return;
    SortRecords(*this, sortOrder_, level, WorkerCount(level.size()));
}

ReportModel::RecordList ReportModel::SortedShownChildren(const ReportRecord* parent, bool* anyOpen) const {
    // Reads children_ directly without settling; only records marked kInTree are shown.
    const std::vector<ReportRecord*>& children = parent ? parent->children_ : topLevel_;
    RecordList shown;
    shown.reserve(children.size());
    bool open = false;
    for (ReportRecord* child : children) {
        if (!child->Has(ReportRecord::kInTree)) continue;
        shown.push_back(child);
        // Tells the caller whether any shown child will bring rows of its own.
        open = open || (child->IsExpanded() && !child->children_.empty());
    }
    if (anyOpen) *anyOpen = open;
    SortLevel(shown);
    return shown;
}

void ReportModel::AppendSubtreeRows(const ReportRecord* record, RecordList& out) const {
    std::vector<std::pair<RecordList, size_t>> stack;
    bool anyOpen = false;
    stack.emplace_back(SortedShownChildren(record, &anyOpen), 0);
    RecordList& top = stack.back().first;
    // Swapping when `out` is empty saves a copy of the level.
    if (!anyOpen) {  // a flat level: its rows as they are
        if (out.empty()) {
            out.swap(top);
        } else {
            out.insert(out.end(), top.begin(), top.end());
        }
        return;
    }
    out.reserve(out.size() + top.size());
    while (!stack.empty()) {
        auto& [level, next] = stack.back();
        if (next == level.size()) {
            stack.pop_back();
            continue;
        }
        ReportRecord* child = level[next++];
        out.push_back(child);
        // An expanded child's rows follow it before its next sibling, and each level is sorted
        // when it is opened.
        if (child->IsExpanded() && !child->children_.empty()) stack.emplace_back(SortedShownChildren(child), 0);
    }
}

void ReportModel::RebuildRows() {
    RecordList rows;
    AppendSubtreeRows(nullptr, rows);
    SetRows(std::move(rows));
}

void ReportModel::SetRows(RecordList rows) {
    // The record at the top row is remembered so that it can stay on top after the rebuild.
    ReportRecord* topRecord = topRow_ >= 0 && static_cast<size_t>(topRow_) < rows_.size() ? rows_[topRow_] : nullptr;
    // Old rows lose kHasRow first, so records no longer shown end up without one; ReindexRows then
    // sets it on the new rows.
    RunInChunks(rows_.size(), RecordWriteWorkers(rows_.size()), [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            rows_[i]->Set(ReportRecord::kHasRow, false);
            rows_[i]->rowIndex_ = -1;
        }
    });
    // The new list is kept when it is at least half full (its pages are
    // written already); a shorter one is copied into a list of its size.
    if (rows.size() >= rows.capacity() / 2) {
        rows_.swap(rows);
    } else {
        RecordList fitted(rows.begin(), rows.end());
        rows_.swap(fitted);
    }
    ReindexRows(0);
    if (topRecord && topRecord->Has(ReportRecord::kHasRow)) {
        topRow_ = topRecord->rowIndex_;
    } else {
        topRow_ = std::clamp(topRow_, 0, std::max(static_cast<int>(rows_.size()) - 1, 0));
    }
    // An unpinned focus that lost its row is cleared.
    if (focused_ && focused_->pin_ == RecordPin::None && !focused_->Has(ReportRecord::kHasRow)) focused_ = nullptr;
}

void ReportModel::Populate() {
    // Pending records need no placing of their own: every record's tree flag is recomputed below
    // and RebuildRows gives them their rows.
    if (!removedRoots_.empty()) CompactRemovals();
    std::vector<ReportRecord*>().swap(pendingRecords_);
    settledTopLevel_ = topLevel_.size();

    // Every record in pre-order, so a parent comes before its subtree; when
    // no record has a parent, the top level as it is.
    const bool flat = liveRecords_ == topLevel_.size();
    RecordList order;
    if (!flat) {
        order.reserve(liveRecords_);
        VisitRecords([&](ReportRecord* r) {
            order.push_back(r);
            return true;
        });
    }
    const std::span<ReportRecord* const> records = flat ? std::span<ReportRecord* const>(topLevel_) : order;

    const RecordFilter filter(*this, filterText_, ColumnValueFilters, ExactMatchColumns);
    std::vector<uint8_t> passes;
    if (filter.IsActive()) passes = TestRecords(filter, records);
    // An empty `passes` means no filter is active and every record passes.
    auto ownPass = [&](size_t i) { return passes.empty() || passes[i] != 0; };

    // The scratch flag serves as "a descendant is shown" and is cleared as each record is visited.
    constexpr uint16_t kDescendantShown = ReportRecord::kScratch;
    // Without parentVisible_, in a flat model each record is decided on its own, so the work can
    // be split across threads.
    if (flat && !parentVisible_) {
        // No record waits for a parent's mark: on the worker threads, each
        // chunk marking records of its own and counting those it deselects.
        const int workers = RecordWriteWorkers(records.size());
        std::vector<size_t> deselected(static_cast<size_t>(workers), 0);
        RunInChunks(records.size(), workers, [&](size_t begin, size_t end, int chunk) {
            size_t count = 0;
            for (size_t i = begin; i < end; ++i) {
                ReportRecord* r = records[i];
                const bool inTree = r->IsVisible() && ownPass(i);
                r->Set(ReportRecord::kInTree, inTree);
                if (!inTree && r->IsSelected()) {
                    r->Set(ReportRecord::kSelected, false);
                    ++count;
                }
            }
            deselected[static_cast<size_t>(chunk)] = count;
        });
        // Each chunk counts its deselections separately and they are subtracted here, so only one
        // thread writes selectedCount_.
        for (const size_t count : deselected) selectedCount_ -= count;
        passes = {};
        RebuildRows();
        return;
    }
    if (parentVisible_) {
        // Shown when it passes or a descendant is shown; descendants come later in `records`.
        for (size_t i = records.size(); i-- > 0;) {
            ReportRecord* r = records[i];
            const bool shown = r->IsVisible() && (ownPass(i) || r->Has(kDescendantShown));
            r->Set(kDescendantShown, false);
            r->Set(ReportRecord::kInTree, shown);
            if (shown && r->parent_) r->parent_->Set(kDescendantShown, true);
        }
        // Forward order again, parents first, so a record under a parent out of the tree leaves it
        // too and the effect cascades down.
        for (ReportRecord* r : records) {
            if (r->parent_ && !r->parent_->Has(ReportRecord::kInTree)) r->Set(ReportRecord::kInTree, false);
        }
    } else {
        // Pre-order means a parent's flag is final before any of its children is looked at.
        for (size_t i = 0; i < records.size(); ++i) {
            ReportRecord* r = records[i];
            const bool parentInTree = !r->parent_ || r->parent_->Has(ReportRecord::kInTree);
            r->Set(ReportRecord::kInTree, parentInTree && r->IsVisible() && ownPass(i));
        }
    }
    for (ReportRecord* r : records) {
        // listedSelection_ is not trimmed; GetSelectedRecords skips listed records that are no
        // longer selected.
        if (r->IsSelected() && !r->Has(ReportRecord::kInTree)) {
            r->Set(ReportRecord::kSelected, false);
            --selectedCount_;
        }
    }
    // The large buffers are released before RebuildRows allocates new ones.
    order = {};
    passes = {};

    RebuildRows();
}

int ReportModel::GetRowCount() const {
    SettleForReading();
    return static_cast<int>(rows_.size());
}

ReportRecord* ReportModel::GetRowRecord(int index) const {
    SettleForReading();
    return index >= 0 && static_cast<size_t>(index) < rows_.size() ? rows_[static_cast<size_t>(index)] : nullptr;
}

int ReportModel::GetRowIndex(const ReportRecord* record) const {
    SettleForReading();
    if (!record || record->IsRemoved() || !record->Has(ReportRecord::kHasRow)) return -1;
    return record->rowIndex_;
}

uint64_t ReportModel::GetRowsGeneration() const {
    SettleForReading();
    return rowsGeneration_;
}

// ---- Expansion -----------------------------------------------------------------

void ReportModel::SetExpandedFlag(ReportRecord* record, bool expanded) {
    record->Set(ReportRecord::kExpanded, expanded);
}

void ReportModel::SetExpanded(ReportRecord* record, bool expanded) {
    if (!record || record->IsRemoved() || record->pin_ != RecordPin::None) return;
    if (record->children_.empty()) {
        // No rows below it to add or take out: a new record is expanded
        // without settling the pending ones.
        SetExpandedFlag(record, expanded);
        return;
    }
    Settle();
    if (record->IsExpanded() == expanded) return;
    SetExpandedFlag(record, expanded);
    // A record without a row only has its flag changed; its descendants get rows when it is
    // placed.
    if (!record->Has(ReportRecord::kHasRow)) return;
    const size_t at = static_cast<size_t>(record->rowIndex_) + 1;
    if (expanded) {
        RecordList subtree;
        // The record's shown descendants, each level sorted, with those of expanded children
        // included.
        AppendSubtreeRows(record, subtree);
        if (subtree.empty()) return;
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), subtree.begin(), subtree.end());
        // A top row at or below the inserted rows moves down with them, so the same record stays
        // on top.
        if (static_cast<size_t>(topRow_) >= at) topRow_ += static_cast<int>(subtree.size());
        ReindexRows(at);
        return;
    }
    size_t end = at;
    while (end < rows_.size() && IsDescendantOf(rows_[end], record)) ++end;
    if (end == at) return;
    for (size_t i = at; i < end; ++i) {
        rows_[i]->Set(ReportRecord::kHasRow, false);
        rows_[i]->rowIndex_ = -1;
        // A focus inside the collapsed part moves to the collapsed record.
        if (focused_ == rows_[i]) focused_ = record;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at), rows_.begin() + static_cast<std::ptrdiff_t>(end));
    const size_t count = end - at;
    // Record at row 9 with descendants in rows 10 to 14 (count 5): top 20 → 15, top 12 → 9, the
    // record itself.
    if (static_cast<size_t>(topRow_) >= end) {
        topRow_ -= static_cast<int>(count);
    } else if (static_cast<size_t>(topRow_) >= at) {
        topRow_ = static_cast<int>(at) - 1;
    }
    ReindexRows(at);
}

void ReportModel::ExpandAll() {
    Settle();
    VisitRecords([&](ReportRecord* r) {
        // Every record is flagged, leaves included.
        SetExpandedFlag(r, true);
        return true;
    });
    RebuildRows();
}

void ReportModel::CollapseAll() {
    Settle();
    VisitRecords([&](ReportRecord* r) {
        // A focused descendant moves its focus to the top-level ancestor, the only kind of record
        // left with a row once all is collapsed.
        if (focused_ == r && r->parent_) {
            ReportRecord* top = r;
            while (top->parent_) top = top->parent_;
            focused_ = top;
        }
        SetExpandedFlag(r, false);
        return true;
    });
    RebuildRows();
}

void ReportModel::ExpandAncestors(ReportRecord* record) {
    if (!record || record->IsRemoved()) return;
    std::vector<ReportRecord*> ancestors;
    for (ReportRecord* p = record->parent_; p; p = p->parent_) ancestors.push_back(p);
    // Outermost first, so each SetExpanded finds its record already holding a row to insert under.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) SetExpanded(*it, true);
}

// ---- Selection, focus and top row ---------------------------------------------------

void ReportModel::SetSelected(ReportRecord* record, bool selected) {
    if (!record || record->IsRemoved() || record->IsSelected() == selected) return;
    // Settling first means a record added since the last settle can have its place before it is
    // selected.
    if (selected) Settle();  // a record added since gets its place first
    if (selected && !record->IsShown()) return;
    record->Set(ReportRecord::kSelected, selected);
    if (selected) {
        ++selectedCount_;
        // Up to kListedSelectionMax selections are listed; one past that drops the list for good
        // until ClearSelection, and readers then walk the rows. A deselection leaves the list as
        // it is.
        if (selectionListed_ && listedSelection_.size() < kListedSelectionMax) {
            listedSelection_.push_back(record);
        } else {
            selectionListed_ = false;
            listedSelection_.clear();
        }
    } else {
        --selectedCount_;
    }
}

void ReportModel::ClearSelection() {
    if (selectedCount_ == 0) return;
    // Pinned records are cleared directly here.
    for (ReportRecord* r : headerRecords_) r->Set(ReportRecord::kSelected, false);
    for (ReportRecord* r : footerRecords_) r->Set(ReportRecord::kSelected, false);
    if (selectionListed_) {
        // Records stay in their chunks once removed or freed, so each listed
        // one can still be written to.
        for (ReportRecord* r : listedSelection_) r->Set(ReportRecord::kSelected, false);
    } else {
        // Without a list, every record is visited and cleared.
        VisitRecords([](ReportRecord* r) {
            r->Set(ReportRecord::kSelected, false);
            return true;
        });
    }
    selectedCount_ = 0;
    listedSelection_.clear();
    selectionListed_ = true;
}

void ReportModel::SelectRows(const std::vector<ReportRecord*>& records) {
    if (records.empty()) return;
    // An empty list keeps the current selection.
    ClearSelection();
    for (ReportRecord* record : records) SetSelected(record, true);
}

void ReportModel::SelectAll() {
    Settle();
    VisitRecords([&](ReportRecord* r) {
        if (!r->Has(ReportRecord::kInTree)) return false;
        SetSelected(r, true);
        return true;
    });
}

std::vector<ReportRecord*> ReportModel::GetSelectedRecords() const {
    SettleForReading();
    std::vector<ReportRecord*> selected;
    if (selectedCount_ == 0) return selected;
    // One selected record that has the focus (a click or a key move) is the
    // whole selection: no walk over the rows, which at a million rows costs
    // milliseconds and is asked for on every selection change and idle pass.
    if (selectedCount_ == 1 && focused_ != nullptr && focused_->IsSelected()) {
        selected.push_back(focused_);
        return selected;
    }
    // A few selected records that all have rows: in the order of their rows.
    if (selectionListed_) {
        for (ReportRecord* r : listedSelection_) {
            // Listed records deselected since being listed are skipped.
            if (!r->IsSelected()) continue;
            // A pinned or rowless selected record cannot be ordered by row index, so the listed
            // path gives up and the full walk below runs.
            if (r->pin_ != RecordPin::None || !r->Has(ReportRecord::kHasRow)) {
                selected.clear();
                break;
            }
            selected.push_back(r);
        }
        std::sort(selected.begin(), selected.end(),
                  [](const ReportRecord* a, const ReportRecord* b) { return a->rowIndex_ < b->rowIndex_; });
        // A record listed twice (deselected and then selected again) appears once; the result is
        // used only when it accounts for every selected record.
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
        if (selected.size() == selectedCount_) return selected;
        selected.clear();
    }
    for (ReportRecord* r : headerRecords_) {
        if (r->IsSelected()) selected.push_back(r);
    }
    size_t pinnedSelected = selected.size();
    for (ReportRecord* r : footerRecords_) pinnedSelected += r->IsSelected() ? 1 : 0;
    // Only unpinned selections are left to find, and the walk stops as soon as all of them are
    // found.
    size_t remaining = selectedCount_ - pinnedSelected;
    for (size_t i = 0; i < rows_.size() && remaining > 0; ++i) {
        ReportRecord* row = rows_[i];
        if (row->IsSelected()) {
            selected.push_back(row);
            --remaining;
        }
        // A collapsed row with children may hide selected descendants; they are gathered right
        // after it, in display order.
        if (remaining == 0 || row->IsExpanded() || row->children_.empty()) continue;
        // The collapsed part below the row, in the order it would show.
        std::vector<ReportRecord*> hidden;
        std::vector<std::pair<RecordList, size_t>> stack;
        stack.emplace_back(SortedShownChildren(row), 0);
        while (!stack.empty() && remaining > 0) {
            auto& [level, next] = stack.back();
            if (next == level.size()) {
                stack.pop_back();
                continue;
            }
            ReportRecord* child = level[next++];
            if (child->IsSelected()) {
                selected.push_back(child);
                --remaining;
            }
            // Every descendant is hidden here, so the walk goes into every child that has
            // children, expanded or not.
            if (!child->children_.empty()) stack.emplace_back(SortedShownChildren(child), 0);
        }
    }
    for (ReportRecord* r : footerRecords_) {
        if (r->IsSelected()) selected.push_back(r);
    }
    return selected;
}

ReportRecord* ReportModel::GetFocusedRecord() const { return focused_; }

bool ReportModel::SetFocusedRecord(ReportRecord* record) {
    if (!record) {
        focused_ = nullptr;
        return true;
    }
    if (record->IsRemoved()) return false;
    Settle();
    // An unpinned record can take the focus only while it has a row.
    if (record->pin_ == RecordPin::None && !record->Has(ReportRecord::kHasRow)) return false;
    focused_ = record;
    return true;
}

int ReportModel::GetTopRowIndex() const {
    SettleForReading();
    // Clamped into the current rows; 0 when there are none.
    return std::clamp(topRow_, 0, std::max(static_cast<int>(rows_.size()) - 1, 0));
}

void ReportModel::SetTopRowIndex(int index) {
    Settle();
    topRow_ = std::clamp(index, 0, std::max(static_cast<int>(rows_.size()) - 1, 0));
}

// ---- Cells -------------------------------------------------------------------------

const CellOverride* ReportModel::FindCellOverride(const ReportRecord& record, int item) const {
    if (!record.Has(ReportRecord::kHasOverrides)) return nullptr;
    const auto it = overrides_.find(&record);
    if (it == overrides_.end()) return nullptr;
    // Each record's overrides are a short list of item and override pairs, searched in order.
    for (const auto& [overriddenItem, cell] : it->second) {
        if (overriddenItem == item) return &cell;
    }
    return nullptr;
}

// Creates the record's entry and sets its flag the first time a cell is overridden.
CellOverride& ReportModel::OverrideOf(ReportRecord& record, int item) {
    record.Set(ReportRecord::kHasOverrides, true);
    auto& cells = overrides_[&record];
    for (auto& [overriddenItem, cell] : cells) {
        if (overriddenItem == item) return cell;
    }
    return cells.emplace_back(item, CellOverride{}).second;
}

void ReportModel::OverrideCellText(ReportRecord& record, int item, std::string_view text) {
    CellOverride& cell = OverrideOf(record, item);
    cell.text = std::string(text);
    // Text and number rule each other out; whichever was set last wins.
    cell.number.reset();
}

void ReportModel::OverrideCellNumber(ReportRecord& record, int item, double value) {
    CellOverride& cell = OverrideOf(record, item);
    cell.number = value;
    cell.text.reset();
}

void ReportModel::OverrideCellIcon(ReportRecord& record, int item, int icon) { OverrideOf(record, item).icon = icon; }

void ReportModel::OverrideCellTooltip(ReportRecord& record, int item, std::string_view text) {
    OverrideOf(record, item).tooltip = std::string(text);
}

void ReportModel::ClearCellOverride(ReportRecord& record, int item) {
    if (!record.Has(ReportRecord::kHasOverrides)) return;
    const auto it = overrides_.find(&record);
    if (it == overrides_.end()) return;
    std::erase_if(it->second, [item](const auto& cell) { return cell.first == item; });
    // Removing the record's last override drops its map entry and its flag.
    if (it->second.empty()) ClearCellOverrides(record);
}

void ReportModel::ClearCellOverrides(ReportRecord& record) {
    if (!record.Has(ReportRecord::kHasOverrides)) return;
    overrides_.erase(&record);
    record.Set(ReportRecord::kHasOverrides, false);
}

CellClass ReportModel::GetCellClass(const ReportRecord& record, int item) const {
    return source_ ? source_->GetCellClass(record, item) : CellClass::None;
}

void ReportModel::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    // Override text comes first, then an override number formatted by the column, then the source;
    // with no source the caption is empty.
    if (const CellOverride* cell = FindCellOverride(record, item)) {
        if (cell->text) {
            out = *cell->text;
            return;
        }
        if (cell->number) {
            FormatColumnNumber(item, *cell->number, out);
            return;
        }
    }
    if (source_) {
        source_->GetCaption(record, item, out);
    } else {
        out.clear();
    }
}

// The view may point into the override's text, into `buffer` or into the source's own storage, so
// it lasts only as long as they stay unchanged.
std::string_view ReportModel::GetCaptionView(const ReportRecord& record, int item, std::string& buffer) const {
    if (const CellOverride* cell = FindCellOverride(record, item)) {
        if (cell->text) return *cell->text;
        if (cell->number) {
            FormatColumnNumber(item, *cell->number, buffer);
            return buffer;
        }
    }
    if (source_) return source_->GetCaptionView(record, item, buffer);
    return {};
}

void ReportModel::FormatColumnNumber(int item, double value, std::string& out) const {
    if (const ReportColumn* column = FindColumn(item)) {
        column->FormatNumber(value, out);
    } else {
        // An item with no column is formatted with a default NumberFormat.
        NumberFormat().Format(value, out);
    }
}

std::string ReportModel::GetCaption(const ReportRecord& record, int item) const {
    std::string caption;
    GetCaption(record, item, caption);
    return caption;
}

double ReportModel::GetNumber(const ReportRecord& record, int item) const {
    if (const CellOverride* cell = FindCellOverride(record, item); cell && cell->number) return *cell->number;
    return source_ ? source_->GetNumber(record, item) : 0;
}

int ReportModel::GetIcon(const ReportRecord& record, int item) const {
    // Without a source the icon is -1.
    if (const CellOverride* cell = FindCellOverride(record, item); cell && cell->icon) return *cell->icon;
    return source_ ? source_->GetIcon(record, item) : -1;
}

std::string ReportModel::GetTooltip(const ReportRecord& record, int item) const {
    if (const CellOverride* cell = FindCellOverride(record, item); cell && cell->tooltip) return *cell->tooltip;
    return source_ ? source_->GetTooltip(record, item) : std::string();
}

void ReportModel::GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const {
    if (source_) {
        source_->GetItemButtons(record, item, out);
    } else {
        out.clear();
    }
}

void ReportModel::GetBadgeText(const ReportRecord& record, int item, std::string& out) const {
    if (source_) {
        source_->GetBadgeText(record, item, out);
    } else {
        out.clear();
    }
}

// ---- Styles ---------------------------------------------------------------------------

uint32_t ReportModel::InternStyleSet(ThemedStyleSet sets) {
    const auto it = styleIndex_.find(sets);
    if (it != styleIndex_.end()) return it->second;
    // An empty pair is never entered in the index and always maps to slot 0.
    if (sets.first.empty() && sets.second.empty()) return 0;
    const auto index = static_cast<uint32_t>(styleSets_.size());
    styleSets_.push_back(sets);
    styleIndex_.emplace(std::move(sets), index);
    return index;
}

void ReportModel::SetCellStyles(ReportRecord& record, StyleSet set) {
    StyleSet dark = set;
    // A plain set serves both themes.
    record.styleIndex_ = InternStyleSet({std::move(set), std::move(dark)});
}

void ReportModel::SetThemedCellStyles(ReportRecord& record, StyleSet light, StyleSet dark) {
    record.styleIndex_ = InternStyleSet({std::move(light), std::move(dark)});
}

CellStyle ReportModel::GetCellStyle(const ReportRecord& record, int item) const {
    const StyleSet& set = ShownStyles(record);
    // Sets are kept sorted by item, so a binary search finds the cell.
    const auto it = std::lower_bound(set.begin(), set.end(), item,
                                     [](const std::pair<int, CellStyle>& entry, int i) { return entry.first < i; });
    return it != set.end() && it->first == item ? it->second : CellStyle{};
}

namespace {

// `set` with the cell's style replaced (a default style removes the entry).
void SetStyleInSet(ReportModel::StyleSet& set, int item, CellStyle style) {
    const auto it = std::lower_bound(set.begin(), set.end(), item,
                                     [](const std::pair<int, CellStyle>& entry, int i) { return entry.first < i; });
    const bool present = it != set.end() && it->first == item;
    // A default style removes the entry, so a cell with the default style takes up no room; the
    // set stays sorted either way.
    if (style == CellStyle{}) {
        if (present) set.erase(it);
    } else if (present) {
        it->second = style;
    } else {
        set.insert(it, {item, style});
    }
}

}  // namespace

void ReportModel::SetCellStyle(ReportRecord& record, int item, CellStyle style) {
    // The set is copied, changed in both themes and interned again, so other records sharing the
    // old index keep their styles.
    ThemedStyleSet sets = styleSets_[record.styleIndex_];
    SetStyleInSet(sets.first, item, style);
    SetStyleInSet(sets.second, item, style);
    record.styleIndex_ = InternStyleSet(std::move(sets));
}

void ReportModel::SetRowStyle(ReportRecord& record, CellStyle style) {
    StyleSet set;
    if (!(style == CellStyle{})) {
        // Every column gets the style, hidden ones included, sorted by item; a default style gives
        // an empty set and so index 0.
        for (const auto& column : columns_) set.emplace_back(column->GetItemIndex(), style);
        std::sort(set.begin(), set.end(),
                  [](const std::pair<int, CellStyle>& a, const std::pair<int, CellStyle>& b) { return a.first < b.first; });
    }
    SetCellStyles(record, std::move(set));
}

}  // namespace velmora::ui
