/*
 * Stands in for a sessions grid of one direction so a test can see what the frame hands it.
 * AddTransaction keeps only records whose IsClient matches the constructor's flag. It appends each
 * one as a row whose row pointer is the transaction itself, and counts it in added.
 * RemoveTransaction and ClearGrid drop rows but never touch added, so the counts keep a history of
 * everything added. The selection is a list of indices into rows, set by FocusRecord or directly
 * by a test. Most other overrides do nothing or report false.
 */
#pragma once
// A sessions grid for the window tests that take the real main window with
// grids of their own (SetGridFactory).
#include <map>
#include <vector>

#include "frame_fixture.h"
#include "grid/direction_grids.h"

// A sessions grid that keeps the records of its direction as rows, counts
// how often each was added, and keeps a selection.
class RecordingGrid : public CDirectionGrid {
public:
    // A nonzero isClient gives control id 1001 and the client flag; zero gives 1002.
    explicit RecordingGrid(int isClient) : CDirectionGrid(isClient ? 1001 : 1002, isClient != 0), isClient_(isClient) {}
    std::vector<GridRowEntry> rows;
    std::map<uint32_t, int> added;  // every record the frame gave, by id
    std::vector<size_t> selected;
    mutable int allRowsFetches = 0;  // GetAllTransactions calls

    void AddTransaction(velmora::session::HttpTransaction* t, const velmora::session::CaptureTotals&) override {
        // Compared as ints, so the record's IsClient must equal the constructor argument exactly.
        if (t->IsClient != isClient_) return;
        ++added[t->Id];
        // A record added twice counts 2 in added and gets two rows.
        rows.push_back({t->Id, t, t});
    }
    void AddTransactions(const std::vector<velmora::session::HttpTransaction*>*,
                         const std::vector<velmora::session::HttpTransaction*>*,
                         const velmora::session::CaptureTotals&) override {}
    void UpdateTransaction(velmora::session::HttpTransaction*, int32_t) override {}
    // The row goes with its record; the selection keeps the other rows.
    void RemoveTransaction(velmora::session::HttpTransaction* t) override {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].transaction != t) continue;
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            // Drops the removed row's index, then shifts the higher ones down: selected {0,2,3}
            // becomes {0,2} after removing row 2. Only the first matching row is removed.
            std::erase(selected, i);
            for (size_t& index : selected) index -= index > i ? 1 : 0;
            return;
        }
    }
    // added is kept, so the counts survive a clear.
    void ClearGrid() override { rows.clear(), selected.clear(); }
    void ClearAllRows() override { ClearGrid(); }
    void RepopulateKeepSelection(const std::vector<GridRowEntry>*) override {}
    void ScheduleRefresh(int) override {}
    void CancelScheduledRefresh() override {}
    void RefreshIfVisible() override {}
    void ResetColumns() override {}
    void SetAutoSizeColumns(bool) override {}
    bool GetAutoSizeColumns() const override { return false; }
    bool GetConnectionTreeMode() const override { return false; }
    void SetConnectionTreeMode(bool) override {}
    void SaveGridState() override {}
    void ApplyTheme() override {}
    void ApplyHighlighting(velmora::session::HttpTransaction*) override {}
    void ClearHighlightingCache() override {}
    void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override {
        out.clear();
        for (size_t i : selected) out.push_back(rows[i]);
    }
    void GetAllTransactions(std::vector<GridRowEntry>& out) const override {
        // Counted inside a const method, which is why the field is mutable.
        ++allRowsFetches;
        out = rows;
    }
    // The returned pointer points into rows and is invalid once rows changes.
    const GridRowEntry* GetRowEntry(const void* row) const override {
        for (const GridRowEntry& entry : rows)
            if (entry.row == row) return &entry;
        return nullptr;
    }
    const void* FindRecord(uint32_t id) const override {
        for (const GridRowEntry& entry : rows)
            if (entry.transactionId == id) return entry.row;
        return nullptr;
    }
    // Replaces the whole selection with every index whose row matches; the bool is ignored.
    void FocusRecord(const void* row, bool) override {
        selected.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].row == row) selected.push_back(i);
    }
    void SelectTransactions(const std::vector<uint32_t>&) override {}
    bool GetFocusAfterRemoval(uint32_t&) const override { return false; }
    void UpdateIconCell(velmora::session::HttpTransaction*) override {}
    bool GetClickedItemCaption(wxString&) const override { return false; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Populate() override {}
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    void ClearSelection() override { selected.clear(); }
    void CopySelection() override {}
    void SetEmptyText(const wxString&) override {}
    bool IsWordFilterActive() const override { return false; }
    bool IsValueFilterActive() const override { return false; }
    bool HasFilterStrip() const override { return false; }
    void SetFilteredCount(bool, int) override {}

private:
    int isClient_;
};
