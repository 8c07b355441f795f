#pragma once
// The model under every grid of the program, free of any toolkit: records in a
// tree, columns, the row list that a populate builds from the records, the
// word filter and the per-column value filter, sort, expansion, selection, the
// focused record and the top row index.
//
// It is virtual: records hold a key and a few flags, and the grid's CellSource
// answers a cell's class, caption, value, icon, tooltip and buttons when
// drawing, filtering, sorting or exporting asks. Per-cell text colour and bold
// are an index into interned style sets; texts, numbers, icons and tooltips
// set on single cells live in a sparse side table that the cell getters here
// lay over the source.
//
// Rows: a populate tests every record against the filters, sorts each level
// by the sort columns and lists the records that are shown and not inside a
// collapsed parent, in display order. Between populates, a new record gets its
// row at the end of its level (tested against the filters), expanding and
// collapsing insert and take out rows, and removals take rows out. Removals
// inside an update bracket are marked and compacted once at its end.
//
// Pinned header and footer records have no children and stay outside filter,
// sort and the row list; the view draws them above and below the rows.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grid/core/cell_source.h"
#include "grid/core/record_filter.h"
#include "grid/core/report_column.h"
#include "grid/core/report_record.h"
#include "platform/bulk_memory.h"
#include "widgets/core/color.h"

namespace velmora::ui {

// The report's own text colour.
inline constexpr COLORREF kDefaultCellColor = 0xFFFFFFFFu;

struct CellStyle {
    COLORREF textColor = kDefaultCellColor;
    bool bold = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
    friend auto operator<=>(const CellStyle&, const CellStyle&) = default;
};

struct SortColumn {
    int item = 0;
    bool ascending = true;
    friend bool operator==(const SortColumn&, const SortColumn&) = default;
};

// Values set on one cell over what the cell source answers.
struct CellOverride {
    std::optional<std::string> text;  // the caption
    std::optional<double> number;     // the value; the caption in the column's number format
    std::optional<int> icon;
    std::optional<std::string> tooltip;
};

class ReportModel {
public:
    // `source` may be null (every cell is then of class None); it must outlive
    // the model or be replaced first.
    explicit ReportModel(CellSource* source = nullptr);
    ~ReportModel();
    ReportModel(const ReportModel&) = delete;
    ReportModel& operator=(const ReportModel&) = delete;

    void SetCellSource(CellSource* source) { source_ = source; }
    CellSource* GetCellSource() const { return source_; }

    // ---- Columns -----------------------------------------------------------
    // Appends a column at the end of the display order; null when `item` is
    // negative or another column has it.
    ReportColumn* AddColumn(int item, std::string_view caption, int width);
    // Also forgets the sort order and the tree column.
    void RemoveAllColumns();
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    // By display position; null outside the list.
    ReportColumn* GetColumn(int position) const;
    // By item index; null when no column has it.
    ReportColumn* FindColumn(int item) const;
    // Display position of the column with that item index; -1 when none.
    int GetColumnPosition(int item) const;
    // Moves the column to a display position (clamped); false when no column has that item index.
    bool MoveColumn(int item, int position);
    // The item index of the first column (in display order) whose caption
    // equals `caption` exactly; -1 when there is none.
    int FindColumnByCaption(std::string_view caption) const;
    // The shown columns in display order, as exports walk them.
    std::vector<const ReportColumn*> GetVisibleColumns() const;
    // The column that carries the tree's indent and glyph; -1 for none.
    int GetTreeColumn() const { return treeColumn_; }
    void SetTreeColumn(int item) { treeColumn_ = item; }

    // ---- Sort (applied by the next populate) -------------------------------
    const std::vector<SortColumn>& GetSortOrder() const { return sortOrder_; }
    void SetSortOrder(std::vector<SortColumn> order) { sortOrder_ = std::move(order); }
    // Sorts by this one column.
    void SetSortColumn(int item, bool ascending) { sortOrder_ = {{item, ascending}}; }
    void ClearSortOrder() { sortOrder_.clear(); }

    // ---- Column state ------------------------------------------------------
    // Order, widths, visibility, alignment and sort by item index, in a
    // versioned binary form.
    std::vector<uint8_t> SaveColumnState() const;
    // Applies a saved state only when it reads whole and names exactly this
    // model's columns (item indices and captions); otherwise nothing changes.
    // True when applied. Never throws on bad data.
    bool LoadColumnState(const uint8_t* data, size_t size);

    // ---- Records -----------------------------------------------------------
    // A new record at the end of `parent`'s children (top level for null);
    // null when the parent is pinned or removed.
    ReportRecord* AddRecord(void* key, ReportRecord* parent = nullptr);
    // The same at child `index` of the record order (clamped to the end).
    ReportRecord* InsertRecord(void* key, ReportRecord* parent, size_t index);
    // A new header or footer record, after the others of its kind.
    ReportRecord* AddPinnedRecord(void* key, RecordPin pin);
    // Removes the record with its subtree: no row, selection, focus or cell
    // override stays on them, and the source forgets them at once. Outside an
    // update bracket the record is freed at once, inside at its end.
    void RemoveRecord(ReportRecord* record);
    // Every record, pinned ones too.
    void RemoveAllRecords();

    // Children in record order; null `parent` for the top level.
    const std::vector<ReportRecord*>& GetChildren(const ReportRecord* parent) const;
    size_t GetChildCount(const ReportRecord* parent) const { return GetChildren(parent).size(); }
    ReportRecord* GetChild(const ReportRecord* parent, size_t index) const;
    const std::vector<ReportRecord*>& GetPinnedRecords(RecordPin pin) const;
    // The records of the tree, pinned ones not counted.
    size_t GetRecordTotal() const { return liveRecords_; }

    // The owner switches a record off (no row for it nor its subtree) or on;
    // the next populate applies it. Pinned records ignore it.
    void SetRecordVisible(ReportRecord* record, bool visible);

    bool AreHeaderRowsShown() const { return headerShown_; }
    void SetHeaderRowsShown(bool shown) { headerShown_ = shown; }
    bool AreHeaderRowsPinned() const { return headerPinned_; }
    void SetHeaderRowsPinned(bool pinned) { headerPinned_ = pinned; }
    bool AreFooterRowsShown() const { return footerShown_; }
    void SetFooterRowsShown(bool shown) { footerShown_ = shown; }
    // Pinned: at the bottom of the view; otherwise right after the last row.
    bool AreFooterRowsPinned() const { return footerPinned_; }
    void SetFooterRowsPinned(bool pinned) { footerPinned_ = pinned; }

    // ---- Update bracket ----------------------------------------------------
    void BeginUpdate() { ++updateDepth_; }
    // The outermost end compacts what was removed inside.
    void EndUpdate();
    bool IsUpdating() const { return updateDepth_ > 0; }

    // ---- Filters (applied by the next populate) ----------------------------
    const std::string& GetFilterText() const { return filterText_; }
    void SetFilterText(std::string_view text) { filterText_ = text; }
    // The value filter and its exact-match columns, by column item index; the
    // filter strip and the grids write them directly.
    ColumnValueFilterMap ColumnValueFilters;
    ExactMatchColumnSet ExactMatchColumns;
    // The word filter has a word or the value filter a non-empty entry.
    bool IsFilterActive() const;
    // True hides `record`: the word filter with `filterText`, then the value
    // filter. A null record is shown.
    bool ApplyRecordFilter(const ReportRecord* record, std::string_view filterText) const;
    // A record also passes when one of its descendants passes (the tree view).
    bool IsParentVisibleMode() const { return parentVisible_; }
    void SetParentVisibleMode(bool on) { parentVisible_ = on; }
    // Worker threads of a filter or sort pass over many records; 0 picks the
    // processors the process may use, 1 keeps the pass on the caller's thread.
    void SetWorkerThreads(int count) { workerThreads_ = count < 0 ? 0 : count; }
    // The threads a pass over that many records runs on: one when the cell
    // source allows no concurrent reads or the records are few.
    int WorkerCount(size_t items) const;

    // ---- Rows ---------------------------------------------------------------
    // Rebuilds the row list: filters, sort and expansion. The focused record
    // and the top row stay while their records keep rows; records that leave
    // the tree lose their selection.
    void Populate();
    int GetRowCount() const;
    // Null outside the list.
    ReportRecord* GetRowRecord(int index) const;
    // -1 when the record has no row.
    int GetRowIndex(const ReportRecord* record) const;
    // Changes whenever the row list changes.
    uint64_t GetRowsGeneration() const;

    // ---- Expansion -----------------------------------------------------------
    void SetExpanded(ReportRecord* record, bool expanded);
    void ExpandAll();
    void CollapseAll();
    // Expands every ancestor, so that a shown record gets its row.
    void ExpandAncestors(ReportRecord* record);

    // ---- Selection, focus and top row ---------------------------------------
    // A non-empty list replaces the selection with the shown records in it;
    // an empty list changes nothing.
    void SelectRows(const std::vector<ReportRecord*>& records);
    // Only shown records can be selected.
    void SetSelected(ReportRecord* record, bool selected);
    void ClearSelection();
    // Every shown record of the tree, also below collapsed parents (pinned records not).
    void SelectAll();
    size_t GetSelectedCount() const { return selectedCount_; }
    // In display order: header records, the tree (children of a collapsed
    // record at their place below it), footer records.
    std::vector<ReportRecord*> GetSelectedRecords() const;
    ReportRecord* GetFocusedRecord() const;
    // A record with a row or a pinned one; null clears the focus. False (and
    // nothing changes) for any other record.
    bool SetFocusedRecord(ReportRecord* record);
    int GetTopRowIndex() const;
    void SetTopRowIndex(int index);

    // ---- Cells ----------------------------------------------------------------
    // The source's answers with the cell overrides laid over them. Safe to
    // call from the worker threads of a pass.
    CellClass GetCellClass(const ReportRecord& record, int item) const;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const;
    std::string GetCaption(const ReportRecord& record, int item) const;
    // The caption as CellSource::GetCaptionView gives it (a view valid while
    // the record, its overrides and `buffer` stay unchanged).
    std::string_view GetCaptionView(const ReportRecord& record, int item, std::string& buffer) const;
    // A number's caption in the number format of the column with that item
    // index (the plain value when there is none).
    void FormatColumnNumber(int item, double value, std::string& out) const;
    double GetNumber(const ReportRecord& record, int item) const;
    // A pass will read `record`'s cells a few records from now
    // (CellSource::PrefetchCells).
    void PrefetchCells(const ReportRecord& record) const {
        if (source_) source_->PrefetchCells(record);
    }
    int GetIcon(const ReportRecord& record, int item) const;
    std::string GetTooltip(const ReportRecord& record, int item) const;
    void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const;
    void GetBadgeText(const ReportRecord& record, int item, std::string& out) const;

    void OverrideCellText(ReportRecord& record, int item, std::string_view text);
    void OverrideCellNumber(ReportRecord& record, int item, double value);
    void OverrideCellIcon(ReportRecord& record, int item, int icon);
    void OverrideCellTooltip(ReportRecord& record, int item, std::string_view text);
    const CellOverride* FindCellOverride(const ReportRecord& record, int item) const;
    bool HasCellOverrides(const ReportRecord& record) const { return record.Has(ReportRecord::kHasOverrides); }
    void ClearCellOverrides(ReportRecord& record);
    // Only the overrides of one cell.
    void ClearCellOverride(ReportRecord& record, int item);

    CellStyle GetCellStyle(const ReportRecord& record, int item) const;
    void SetCellStyle(ReportRecord& record, int item, CellStyle style);
    // Every column's cell.
    void SetRowStyle(ReportRecord& record, CellStyle style);
    void ResetCellStyles(ReportRecord& record) { record.styleIndex_ = 0; }
    // The styles of a row's cells by item index, default styles left out.
    using StyleSet = std::vector<std::pair<int, CellStyle>>;
    // Replaces every cell style of the row at once: `set` ascending by item,
    // without default styles; the same in both themes.
    void SetCellStyles(ReportRecord& record, StyleSet set);
    // The same with a set for each theme: the cells show `dark` while
    // ShowsDarkStyles holds, else `light`. The setters of one cell or the
    // row change both.
    void SetThemedCellStyles(ReportRecord& record, StyleSet light, StyleSet dark);
    // Which set of a themed row the cells show: a theme switch is this call
    // and a repaint, no record is styled again.
    void ShowDarkStyles(bool dark) { showsDark_ = dark; }
    bool ShowsDarkStyles() const { return showsDark_; }
    // The row's two sets, light first, as SetThemedCellStyles takes them.
    using ThemedStyleSet = std::pair<StyleSet, StyleSet>;
    const ThemedStyleSet& GetThemedCellStyles(const ReportRecord& record) const { return styleSets_[record.styleIndex_]; }
    // Distinct style sets in use so far (the empty one included; a light and
    // dark pair counts once).
    size_t GetStyleSetCount() const { return styleSets_.size(); }

private:
    std::vector<ReportRecord*>& ChildList(ReportRecord* parent) { return parent ? parent->children_ : topLevel_; }
    ReportRecord* NewRecord(void* key, ReportRecord* parent);
    // Makes room for one more child in a full list: a long list doubles into
    // memory asked to be backed by huge pages before the copy first writes it.
    static void GrowChildList(std::vector<ReportRecord*>& list);
    // Applies pending removals and additions to the records and rows.
    void Settle();
    void SettleForReading() const { const_cast<ReportModel*>(this)->Settle(); }
    void CompactRemovals();
    // Frees removedRoots_[begin, end), leaves all of them.
    void FreeRemovedLeaves(size_t begin, size_t end);
    void PlacePendingRecords();
    void FreeSubtree(ReportRecord* record);
    void FreeAllRecords();
    void ForgetRecord(ReportRecord* record);
    // Lists of records a pass over every record makes and drops.
    using RecordList = std::vector<ReportRecord*, platform::BulkAllocator<ReportRecord*>>;
    // The record's children that are shown, in display order; `anyOpen`, when
    // given, tells whether one of them shows rows below its own.
    RecordList SortedShownChildren(const ReportRecord* parent, bool* anyOpen = nullptr) const;
    // Rows of the shown, expanded part below `record`, in display order.
    void AppendSubtreeRows(const ReportRecord* record, RecordList& out) const;
    // The threads a pass that writes that many records' own fields runs on
    // (the cell source is not read).
    int RecordWriteWorkers(size_t records) const;
    // Rows changed from `from` on: renumber them (on the worker threads: each
    // record has one row, so each chunk writes records of its own).
    void ReindexRows(size_t from);
    void SetRows(RecordList rows);
    // The rows of the shown tree as the flags of the last populate have it.
    void RebuildRows();
    // Tests `records` against the filters on the worker threads; one byte per record.
    std::vector<uint8_t> TestRecords(const RecordFilter& filter, std::span<ReportRecord* const> records) const;
    void SortLevel(std::span<ReportRecord*> level) const;
    // A row's styles in the light and the dark theme.
    uint32_t InternStyleSet(ThemedStyleSet sets);
    const StyleSet& ShownStyles(const ReportRecord& record) const {
        const ThemedStyleSet& sets = styleSets_[record.styleIndex_];
        return showsDark_ ? sets.second : sets.first;
    }
    CellOverride& OverrideOf(ReportRecord& record, int item);
    void SetExpandedFlag(ReportRecord* record, bool expanded);
    // Calls visit(record) for the tree's records, parents before children;
    // descends below a record only when visit answers true.
    template <class Visit>
    void VisitRecords(Visit visit) {
        std::vector<ReportRecord*> stack;
        for (ReportRecord* top : topLevel_) {
            if (!visit(top)) continue;
            stack.assign(top->children_.rbegin(), top->children_.rend());
            while (!stack.empty()) {
                ReportRecord* record = stack.back();
                stack.pop_back();
                if (visit(record)) stack.insert(stack.end(), record->children_.rbegin(), record->children_.rend());
            }
        }
    }

    // Records live in blocks, so their addresses stay put; each record is
    // made when it is first taken and destroyed with its block. The first
    // block (`index` 0) is small, later ones one huge page each (platform
    // bulk memory): a million new records then take a few dozen page
    // faults, however much the heap gave back to the system since the last
    // ones, and a model that drops them gives their memory back whole. A huge
    // page block is one a worker made ready when one waits: a live grid
    // crossing into a new block then does not clear a fresh huge page inside
    // its refresh.
    class RecordBlock {
    public:
        explicit RecordBlock(size_t index);
        ~RecordBlock();
        RecordBlock(RecordBlock&& other) noexcept;
        RecordBlock(const RecordBlock&) = delete;
        RecordBlock& operator=(const RecordBlock&) = delete;
        RecordBlock& operator=(RecordBlock&&) = delete;
        // A new default record; null when the block is full.
        ReportRecord* Take();

    private:
        size_t bytes_;
        size_t capacity_;
        size_t used_ = 0;
        bool ready_ = false;  // from the ready huge pages, given back there
        ReportRecord* records_;
    };

    CellSource* source_;
    // Freed records are chained through their parent pointer for reuse.
    std::vector<RecordBlock> blocks_;
    ReportRecord* freeRecords_ = nullptr;
    std::vector<ReportRecord*> topLevel_;
    std::vector<ReportRecord*> headerRecords_;
    std::vector<ReportRecord*> footerRecords_;
    size_t liveRecords_ = 0;
    std::vector<std::unique_ptr<ReportColumn>> columns_;  // display order
    std::vector<SortColumn> sortOrder_;
    int treeColumn_ = -1;
    std::string filterText_;
    bool parentVisible_ = false;
    int workerThreads_ = 0;
    bool headerShown_ = true;
    bool headerPinned_ = true;
    bool footerShown_ = false;
    bool footerPinned_ = true;

    RecordList rows_;
    uint64_t rowsGeneration_ = 0;
    int updateDepth_ = 0;
    std::vector<ReportRecord*> removedRoots_;    // removed, not yet freed
    // Where the removed roots wait to be taken out: the top level, these
    // parents' children (marked kChildRemoved); and whether a root had a
    // subtree.
    bool topLevelRemoved_ = false;
    std::vector<ReportRecord*> childRemovedParents_;
    bool removedSubtree_ = false;
    // Added since the last settle: top-level records appended from this
    // position on, and the others in the order they came.
    size_t settledTopLevel_ = 0;
    std::vector<ReportRecord*> pendingRecords_;
    bool removedHadRows_ = false;

    size_t selectedCount_ = 0;
    // The records selected since the selection was last cleared, while they
    // are few: clearing or listing a selection of a few rows then visits
    // those, not every record. May hold records no longer selected, and one
    // twice; `selectionListed_` false: too many were selected to keep.
    static constexpr size_t kListedSelectionMax = 256;
    std::vector<ReportRecord*> listedSelection_;
    bool selectionListed_ = true;
    ReportRecord* focused_ = nullptr;
    int topRow_ = 0;

    std::unordered_map<const ReportRecord*, std::vector<std::pair<int, CellOverride>>> overrides_;
    std::vector<ThemedStyleSet> styleSets_;
    std::map<ThemedStyleSet, uint32_t> styleIndex_;
    bool showsDark_ = false;
};

}  // namespace velmora::ui
