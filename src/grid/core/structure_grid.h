#pragma once
// The row logic of the structure grid, free of any toolkit: the transactions
// of one direction as a tree of hosts, path directories and transaction
// leaves, each record with its request count and kilobytes, and a pinned
// Total footer row.
//
// Leaves are transaction rows (they carry a GridRowEntry, so selection and
// export see them); hosts, directories and Total are records without entry.
// Every record's caption, count and kilobytes live in a side table keyed by
// the record. Directories stay sorted by caption (byte-wise) before the
// leaves of their parent, which keep their arrival order; hosts keep the
// order in which they first appeared.
//
// Sums move by the leaf's own change: an update sets the leaf to its total
// size / 1024 and adds the difference to every ancestor and to Total, and a
// removal takes away the leaf's current value, so every sum stays equal to
// its leaves whatever byte delta the caller hands in.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/core/sessions_grid_host.h"
#include "grid/core/slot_table.h"

namespace velmora::ui {

// The columns' item indices (item 0 is the host's hidden state-icon column).
inline constexpr int kStructureTreeItem = 1;
inline constexpr int kStructureCountItem = 2;
inline constexpr int kStructureSizeItem = 3;

inline constexpr std::string_view kStructureTotalCaption = "Total";
inline constexpr std::string_view kStructureLeafHint = "Double-click to select this session in the sessions list";

// Where a transaction goes in the tree: its host (the server name, or the IP
// address when that is empty), the directories below it and the leaf's
// caption.
struct StructurePlace {
    std::string host;
    std::vector<std::string> directories;
    std::string leafCaption;
};
StructurePlace PlaceOfTransaction(const session::HttpTransaction& transaction);

// The five-line breakdown of a leaf's count and size cells: request head,
// request content, response head, response content and total, in kilobytes.
std::string StructureSizeBreakdown(const session::HttpTransaction& transaction);

class StructureGrid : public SessionsGridHost {
public:
    StructureGrid();
    ~StructureGrid() override;

    // The IsClient value of the transactions shown: 1 outbound (the
    // default), 0 inbound.
    int GetDirection() const { return direction_; }
    void SetDirection(int direction) { direction_ = direction; }
    bool TakesTransaction(const session::HttpTransaction* transaction) const;

    // ---- The tree ------------------------------------------------------------
    // The node `name` below `parent` (a host for null), made when missing: a
    // host at the end of the top level, a directory at FindChildIndex.
    ReportRecord* GetOrCreateNode(ReportRecord* parent, std::string_view name);
    // The place of a new directory `name` among `parent`'s children: before
    // the first leaf or the first directory whose caption is byte-wise not
    // less than `name`; the child count when there is none.
    size_t FindChildIndex(const ReportRecord* parent, std::string_view name) const;
    // The key FindNode takes: the captions from the host down to `name`, joined by "/".
    std::string BuildNodePath(const ReportRecord* parent, std::string_view name) const;
    // Adds `countDelta` and `kilobytes` to every ancestor of `record` and to
    // Total (the record's own cells stay).
    void AddToAncestors(double kilobytes, const ReportRecord* record, int countDelta);
    // The Total row, made when missing.
    ReportRecord* EnsureTotalRow();
    ReportRecord* GetTotalRow() const { return total_; }
    // The node of a key; null when there is none.
    ReportRecord* FindNode(std::string_view key) const;
    size_t GetNodeCount() const { return nodes_.Size(); }

    // ---- Transactions --------------------------------------------------------
    // The transactions of the direction, as AddOrUpdateTransaction one by one
    // would place them or bring them up to date; faster for many (the directories are made in
    // caption order first, so each goes to the end of its parent's).
    void AddTransactionBatch(const std::vector<session::HttpTransaction*>& transactions);
    // AddTransaction, or for a transaction the tree already holds, its size
    // brought up to date: the tree keeps sizes of its own, and a rebuild can
    // take a transaction before the feed adds it, with the size it had then.
    void AddOrUpdateTransaction(session::HttpTransaction* transaction);
    // Rebuilds the tree for `direction` from `transactions` (cleared and
    // added in one update bracket), then populates.
    void ShowDirection(const std::vector<session::HttpTransaction*>& transactions, int direction);
    void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) override;
    // Removes the leaf (also below a collapsed node), then each node that it
    // left empty, up to the first that keeps children.
    void RemoveTransaction(session::HttpTransaction* transaction) override;
    // Populates again keeping the top row index.
    void RepopulateKeepTopRow();
    // Every record goes, the node map empties and Total is forgotten; the
    // tree column stays.
    void ClearGrid() override;
    void ClearAllRows() override;

    // ---- Cells ------------------------------------------------------------------
    // The caption as stored (the bytes of the URL); drawn through BytesToUtf8.
    std::string GetRecordCaption(const ReportRecord* record) const;
    double GetRecordCount(const ReportRecord* record) const;
    double GetRecordKilobytes(const ReportRecord* record) const;
    bool IsNode(const ReportRecord* record) const;

    ReportColumn* GetColumnByKind(ColumnKind kind) const override;
    bool UsesHighlighting() const override { return false; }
    // Nothing to store: a leaf's tooltips are read from its transaction.
    void SetRowTooltips(ReportRecord* record, session::HttpTransaction* transaction) override {}
    void ApplyDefaultColumns() override;

    // CellSource.
    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    double GetNumber(const ReportRecord& record, int item) const override;
    int GetIcon(const ReportRecord& record, int item) const override { return kNoIcon; }
    std::string GetTooltip(const ReportRecord& record, int item) const override;
    void OnRecordRemoved(const ReportRecord& record) override;
    void OnAllRecordsRemoved() override;

protected:
    void AddTransactionRow(session::HttpTransaction* transaction, const session::CaptureTotals* totals) override;
    void CreateColumns() override;

private:
    struct TreeCells {
        std::string caption;
        double count = 0;
        double kilobytes = 0;
        uint32_t nodeChildren = 0;  // directories, at the front of the children
        uint32_t leafChildren = 0;
        bool node = false;
        uint32_t batch = 0;  // nodes: the batch that made it, 0 outside one
        // Hosts: the last batch that placed transactions below it, and its
        // index among that batch's nodes; leaves: the batch that made it,
        // and its place's index in the order that batch made its leaves.
        uint32_t placedBatch = 0;
        uint32_t placedIndex = 0;
        // The parent's cells (cells keep their addresses); a record outlives
        // none of its children.
        TreeCells* parent = nullptr;
        const ReportRecord* record = nullptr;
    };

    // The cells of each record, by the record's address.
    struct CellsSlotTraits {
        static bool IsFree(TreeCells* const& cells) { return cells == nullptr; }
        static size_t HashOf(TreeCells* const& cells) { return HashOfRecord(cells->record); }
        static constexpr size_t kMinCapacity = 1024;
        static constexpr size_t kLoadPercent = 50;
    };
    // The nodes by parent cells (null for a host) and caption.
    struct NodeSlot {
        TreeCells* cells = nullptr;  // null: the slot is free
        size_t hash = 0;             // HashOfNode of the node's parent and caption
    };
    struct NodeSlotTraits {
        static bool IsFree(const NodeSlot& slot) { return slot.cells == nullptr; }
        static size_t HashOf(const NodeSlot& slot) { return slot.hash; }
        static constexpr size_t kMinCapacity = 1024;
        static constexpr size_t kLoadPercent = 50;
    };
    static size_t HashOfRecord(const ReportRecord* record);
    static size_t HashOfNode(const TreeCells* parent, size_t captionHash);
    static size_t HashOfCaption(std::string_view caption);
    // The node `caption` below `parent`, whose HashOfNode is `hash`; null when there is none.
    TreeCells* FindNodeCells(const TreeCells* parent, std::string_view caption, size_t hash) const;

    TreeCells* CellsOf(const ReportRecord* record);
    const TreeCells* CellsOf(const ReportRecord* record) const;
    // Cells from the pool, entered in the table for `record`.
    TreeCells* NewCells(const ReportRecord* record);
    // The transaction's leaf when this grid shows this very transaction.
    ReportRecord* LeafOf(const session::HttpTransaction* transaction) const;
    // The node of the place's host and directories, made where missing.
    ReportRecord* NodeOfPlace(const StructurePlace& place);
    // GetOrCreateNode with the parent's cells and the name's hash at hand;
    // the node's cells.
    TreeCells* NodeBelow(ReportRecord* parent, TreeCells* parentCells, std::string_view name, size_t nameHash);
    // A leaf of `kilobytes` below `node` (whose cells are `nodeCells`), its
    // sums not yet in its ancestors; null for a null node. `transactionId` is
    // the transaction's, which the leaf does not read again.
    TreeCells* MakeLeaf(session::HttpTransaction* transaction, uint32_t transactionId, ReportRecord* node,
                        TreeCells* nodeCells, std::string caption, double kilobytes);
    struct BatchScratch;
    // The leaf of the running batch's place `place` (its index in the order
    // the batch makes its leaves), unless a place that arrived earlier holds
    // the id; true when made.
    bool MakeBatchLeaf(uint32_t place);
    // AddToAncestors for the record of `own`.
    void AddToAncestorsOf(const TreeCells* own, double kilobytes, int countDelta);
    void ForgetTree();

    int direction_ = 1;
    std::array<ReportColumn*, 3> columns_{};  // tree, count, size
    SlotTable<NodeSlot, NodeSlotTraits> nodes_;
    SlotTable<TreeCells*, CellsSlotTraits> cells_;
    // The cells of every record, in chunks that never move (kept for the
    // next tree when this one goes); freed cells wait in `freeCells_` for the
    // next record.
    static constexpr size_t kCellsChunk = 4096;
    std::vector<std::unique_ptr<TreeCells[]>> cellChunks_;
    size_t chunksUsed_ = 0;
    size_t chunkUsed_ = kCellsChunk;  // of the last used chunk
    std::vector<TreeCells*> freeCells_;
    ReportRecord* total_ = nullptr;
    TreeCells* totalCells_ = nullptr;
    // While AddTransactionBatch makes records: its number, else 0.
    uint32_t batch_ = 0;
    // The directories it made below nodes it made: nothing looks them up
    // before it ends, when they enter `nodes_` together.
    std::vector<NodeSlot> newNodes_;
    uint32_t batches_ = 0;
    std::unique_ptr<BatchScratch> scratch_;
};

}  // namespace velmora::ui
