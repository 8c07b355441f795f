#pragma once
// The row logic of a sessions grid, free of any toolkit: the report model of
// the grid's rows, the map from transaction id to row record, the entry and
// slot of every transaction row, its cells (read from the transaction when the
// model asks), removal and clearing, and the column layout kept in the
// profile. The window that draws the model and the concrete grids (outbound,
// inbound, structure) build on it.
//
// Cells are not stored per row. The concrete grid describes each column's
// cell once (class, format, how the value is read from the row's transaction
// and slot); the slot keeps only what is fixed at one moment and that the
// transaction may later contradict (the offset, the state icon). Cells set
// one by one (SetCellText, SetCellNumber, SetCellIconAndTooltip) are the
// model's sparse overrides.
//
// The grids never own transactions: they keep pointers to the main window's
// records, and nothing of a removed transaction stays here.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grid/core/cell_source.h"
#include "grid/core/column_kind.h"
#include "grid/core/connection_groups.h"
#include "grid/core/grid_row_entry.h"
#include "grid/core/highlighting.h"
#include "grid/core/record_id_map.h"
#include "grid/core/report_model.h"
#include "rules/rule_records.h"
#include "session/capture_totals.h"
#include "widgets/core/theme.h"

namespace velmora::platform {
class Profile;
}
namespace velmora::ui {

// The state-icon column's width as it is made.
inline constexpr int kIconColumnWidth = 15;

// Indices in the row icons.
inline constexpr int kBookmarkIcon = 0;
inline constexpr int kModifiedIcon = 3;
inline constexpr int kNoIcon = -1;

// Tooltips of the state icon.
inline constexpr std::string_view kModifiedTooltip = "The session was modified by Velmora";
inline constexpr std::string_view kOutboundConnectionTooltip = "Outbound connection";

// What a transaction row keeps besides its entry.
struct SessionRowSlot {
    double offsetSeconds = 0;  // from the capture's earliest start, when the row was added
    int8_t icon = kNoIcon;     // chosen by UpdateIconCell
    bool urlTooltip = false;   // SetRowTooltips: the Url cell shows the transaction's URL
    // The content category's row, taken at add and at each update (the filters
    // read it for every row); -1 for none.
    int8_t category = -1;
    // Placed under a connection row: the Url cell shows the caption.
    bool underConnection = false;
    // The collection pass that took the row last (NewCollectionMark).
    uint32_t collected = 0;
};

// One transaction row: the record's key. Its address stays valid until the
// row is forgotten.
struct SessionRow {
    GridRowEntry entry;
    SessionRowSlot slot;
};

// Text cells that draw more than their text: the application cell shows the
// process name with its architecture badge (its text stays the full label);
// the URL cell carries the traffic chip.
enum class SessionCellLook : uint8_t { Text, Application, TrafficChip };

// Reads a cell's text: a view of what the row's transaction holds when the
// cell shows it as it is, else the text made in `buffer`.
using SessionTextView = std::function<std::string_view(const SessionRow& row, std::string& buffer)>;

// How a column's cells are read. Readers run on the model's worker threads
// during filter and sort passes: they may only read the row.
struct SessionCellReader {
    CellClass cellClass = CellClass::Text;
    SessionCellLook look = SessionCellLook::Text;
    // Text cells: the stored text; other cells: the caption.
    SessionTextView text = {};
    // Number cells: the value, shown through the column's number format.
    std::function<double(const SessionRow& row)> number = {};
    // Set: cells of this column show the result as their tooltip.
    std::function<std::string(const SessionRow& row)> tooltip = {};
};

using SessionTextReader = std::function<std::string(const SessionRow& row)>;
using SessionNumberReader = std::function<double(const SessionRow& row)>;
// Readers of the three cell classes; a text may be read as a view or made
// as a string.
SessionCellReader TextCells(SessionTextView text);
SessionCellReader TextCells(SessionTextReader text);
SessionCellReader NumberCells(SessionNumberReader number);
SessionCellReader PlainCells(SessionTextReader caption = {});
// Application cells over the row's label, and URL cells with the chip of the
// row's transaction.
SessionCellReader ApplicationCells(SessionTextView label);
SessionCellReader ApplicationCells(SessionTextReader label);
SessionCellReader TrafficChipCells(SessionTextView text);
SessionCellReader TrafficChipCells(SessionTextReader text);

class SessionsGridHost : public CellSource {
public:
    explicit SessionsGridHost(int controlId);
    ~SessionsGridHost() override;
    SessionsGridHost(const SessionsGridHost&) = delete;
    SessionsGridHost& operator=(const SessionsGridHost&) = delete;

    int GetControlId() const { return controlId_; }
    ReportModel& Model() { return model_; }
    const ReportModel& Model() const { return model_; }

    // Builds the columns: the state-icon column (item 0), then the concrete
    // grid's (CreateColumns, which ends with ApplyDefaultColumns).
    void CreateAllColumns();

    // ---- Profile ------------------------------------------------------------
    // "Layout\GridControl" followed by the control id.
    std::string GetLayoutSection() const;
    // Writes "State" (the model's column state) and "ConnectionTreeMode".
    void SaveGridState(platform::Profile& profile) const;
    // Reads them back; a missing or unreadable "State" leaves the columns as
    // they are.
    void LoadGridState(const platform::Profile& profile);

    // ---- Rows ---------------------------------------------------------------
    // Null for an unknown id.
    ReportRecord* FindRecord(uint32_t transactionId) const;
    // Starts loading what FindRecord and MapRecord of that id read in the id map.
    void PrefetchRecord(uint32_t transactionId) const { recordById_.Prefetch(transactionId); }
    // Null for a null record and for records without entry (connection rows,
    // structure nodes).
    const GridRowEntry* GetRowEntry(const ReportRecord* record) const;
    GridRowEntry* GetRowEntry(const ReportRecord* record);
    // The row behind a transaction record; null as GetRowEntry.
    SessionRow* GetSessionRow(const ReportRecord* record) const;
    // Enters the pair in both maps; an existing entry of the record is
    // overwritten. Returns the row (for the concrete grid's slot).
    SessionRow* MapRecord(session::HttpTransaction* transaction, ReportRecord* record);
    // The same with the transaction's id at hand (read while the transaction
    // was loaded), so that the transaction itself is not read again.
    SessionRow* MapRecord(session::HttpTransaction* transaction, uint32_t transactionId, ReportRecord* record);

    // Adds a row for the transaction unless the grid already has one for its
    // id (the engine can repeat an id; the second record gets no row).
    void AddTransaction(session::HttpTransaction* transaction, const session::CaptureTotals* totals);
    // Both lists in order, null lists and null transactions skipped; each
    // transaction is highlighted right after its add when UsesHighlighting.
    void AddTransactions(const std::vector<session::HttpTransaction*>* first,
                         const std::vector<session::HttpTransaction*>* second, const session::CaptureTotals* totals);
    virtual void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) = 0;
    // Removes the transaction's row only when its entry holds this very
    // transaction; nothing of it stays in the grid.
    virtual void RemoveTransaction(session::HttpTransaction* transaction);
    // Forgets the record and its subtree in the maps, then removes it from
    // the model (whether or not it has a row at the moment).
    virtual void RemoveRecordRow(uint32_t transactionId, ReportRecord* record);
    // ClearAllRows, and the rows are no longer a tree.
    virtual void ClearGrid();
    // Forgets every row and connection row; keeps the grouping switch, the
    // filters and the pattern cache.
    virtual void ClearAllRows();

    size_t GetMappedRowCount() const { return recordById_.Size(); }
    size_t GetConnectionRowCount() const { return connectionRowById_.size(); }
    size_t GetConnectionGroupCount() const { return groupById_.size(); }

    // ---- Connection grouping ----------------------------------------------------
    // The connection row of the transaction's connection, made when missing:
    // a bold, expanded record at the end of the top level whose cells are
    // read from its group. Null for a null transaction.
    ReportRecord* GetConnectionRecord(session::HttpTransaction* transaction);
    // Enters the row in both maps; an existing group takes the record and
    // keeps its first transaction when it has one.
    void AddConnectionGroup(uint32_t connectionId, ReportRecord* record, session::HttpTransaction* transaction);
    // Null when the connection has no group.
    const ConnectionGroup* FindConnectionGroup(uint32_t connectionId) const;
    // Widens the group's span by a grouped transaction (`adding`: a group
    // without first transaction takes this child's).
    void UpdateConnectionTimes(session::HttpTransaction* transaction, bool adding);
    // The group behind a connection row; null for any other record.
    const ConnectionGroup* GetConnectionGroupOf(const ReportRecord* record) const;

    // ---- Cells --------------------------------------------------------------
    void UpdateIconCell(session::HttpTransaction* transaction);
    // Sets the cell's icon and tooltip (null text: none); false when the row,
    // the column or the cell is missing.
    bool SetCellIconAndTooltip(session::HttpTransaction* transaction, int icon, ColumnKind kind, const char* text);
    // A text cell's stored text, any other cell's caption; empty when the
    // grid has no column of that kind or the record no cell there.
    std::string GetCellText(const ReportRecord* record, ColumnKind kind) const;
    // The same as a view of what the row holds, or made in `buffer`; valid
    // while the record and `buffer` stay unchanged.
    std::string_view GetCellTextView(const ReportRecord* record, ColumnKind kind, std::string& buffer) const;
    // False when the column is missing or the cell is of another class.
    // Neither repaints.
    bool SetCellText(ReportRecord* record, ColumnKind kind, std::string_view text);
    bool SetCellNumber(double value, ReportRecord* record, ColumnKind kind);

    virtual ReportColumn* GetColumnByKind(ColumnKind kind) const = 0;
    virtual ReportColumn* GetDurationColumn() const { return nullptr; }
    virtual bool UsesHighlighting() const { return true; }
    // The Url cell's tooltip is the transaction's URL.
    virtual void SetRowTooltips(ReportRecord* record, session::HttpTransaction* transaction);
    // ---- Highlighting (grid/core/highlighting.cpp) ---------------------------
    // ApplyHighlightRules with the rules store's highlighting list and the
    // current theme.
    virtual void ApplyHighlighting(session::HttpTransaction* transaction);
    // The same for every transaction of the list, through the list form of
    // ApplyHighlightRules (the rows searched on the worker threads).
    void ApplyHighlightingToList(std::span<session::HttpTransaction* const> transactions);
    // Every highlighted row shows the colours of the current theme, without
    // searching again (the rows keep both themes' colours). Repaints nothing.
    void ShowHighlightingTheme();
    // Recolours the transaction's row (nothing when the row holds another
    // transaction or there is none): every cell back to the default style,
    // then each enabled rule in order paints its cell or the whole row on a
    // match (a later rule over an earlier one), and an error transaction's
    // status cell is painted red and bold last. The row keeps the rules'
    // light and dark colours; from then on the grid shows the dark ones for
    // ThemeId::Dark and the light ones for any other value. Repaints nothing.
    void ApplyHighlightRules(const session::HttpTransaction* transaction,
                             const std::vector<rules::HighlightRule>& rules, ThemeId theme);
    // The same for every transaction of the list, as one call each in list
    // order would leave the rows: the rows are searched on the model's worker
    // threads a block at a time, then painted in order on this thread.
    void ApplyHighlightRules(std::span<session::HttpTransaction* const> transactions,
                             const std::vector<rules::HighlightRule>& rules, ThemeId theme);
    // The grid's compiled pattern of that text (GetCachedRegex over the
    // grid's cache); null for a pattern that does not compile.
    const rules::CompiledRegex* GetCachedRegex(std::string_view pattern);
    // Told by UpdateTrafficChip of a traffic-chip cell's current chip text
    // (the window repaints the row when it is on screen and the text differs
    // from the one it drew last).
    using ChipTextSink = std::function<void(const ReportRecord& record, int item, const std::string& chipText)>;
    void SetChipTextSink(ChipTextSink sink) { chipTextSink_ = std::move(sink); }

    // ---- State ----------------------------------------------------------------
    int ConnectionTreeMode = 0;
    // Kept for the grid's life; only ClearHighlightingCache empties it.
    HighlightPatternCache& PatternCache() { return patternCache_; }
    void ClearHighlightingCache() { patternCache_.clear(); }
    ReportColumn* GetIconColumn() const { return iconColumn_; }

    // ---- CellSource ---------------------------------------------------------
    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    // A transaction row's text cell as a view of its transaction where the
    // text is shown as it is held.
    std::string_view GetCaptionView(const ReportRecord& record, int item, std::string& buffer) const override;
    // The application cell's full label; other cells as their caption.
    void GetValueText(const ReportRecord& record, int item, std::string& out) const override;
    void GetBadgeText(const ReportRecord& record, int item, std::string& out) const override;
    void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const override;
    bool GetToolTipAt(const ReportRecord& record, int item, int x, int y, const std::vector<PlacedItemButton>& buttons,
                      std::string& text, ViewRect& rect) const override;
    double GetNumber(const ReportRecord& record, int item) const override;
    int GetIcon(const ReportRecord& record, int item) const override;
    std::string GetTooltip(const ReportRecord& record, int item) const override;
    bool AllowsConcurrentReads() const override { return true; }
    void PrefetchCells(const ReportRecord& record) const override;
    void OnRecordRemoved(const ReportRecord& record) override;
    void OnAllRecordsRemoved() override;

    // A mark for one pass that collects rows, each once: a row whose slot
    // holds the mark was taken in this pass. Never 0.
    uint32_t NewCollectionMark() const;

    // What the host's rows and maps take, in bytes (entries, slots, the id
    // map's nodes and buckets), as far as the containers tell.
    size_t GetHostBytes() const;

protected:
    // Builds the transaction's record with its cells, adds it to the model
    // (under its connection row when grouped) and ends with FinishAddedRow.
    virtual void AddTransactionRow(session::HttpTransaction* transaction, const session::CaptureTotals* totals) = 0;
    virtual void CreateColumns() = 0;
    virtual void ApplyDefaultColumns() = 0;

    // The shared tail of every add: maps the record, sets the state icon,
    // clears the Url cell's icon, sets the row's tooltips and widens the
    // connection times.
    SessionRow* FinishAddedRow(session::HttpTransaction* transaction, ReportRecord* record);
    // The shared tail of every update, after the changed cells were written.
    void FinishUpdatedRow(session::HttpTransaction* transaction, ReportRecord* record);

    // Describes the cells of the column with that item index.
    void DescribeColumnCells(int item, SessionCellReader reader);

    // The update tail's chip refresh: hands the row's new chip text to the
    // sink when the grid's Url cells carry chips.
    virtual void UpdateTrafficChip(session::HttpTransaction* transaction, ReportRecord* record);
    // A connection row lost a child: the last one takes the row with it,
    // otherwise the group's first transaction and span come from the
    // remaining children (also those the filter hides).
    virtual void MaintainConnectionRow(ReportRecord* connectionRow);
    // Cells of records that are neither a transaction row nor a connection row.
    virtual CellClass GetOtherCellClass(const ReportRecord& record, int item) const { return CellClass::None; }
    virtual void GetOtherCaption(const ReportRecord& record, int item, std::string& out) const { out.clear(); }

    std::unordered_map<uint32_t, ReportRecord*> connectionRowById_;

private:
    static ConnectionGroup* GroupOfKey(void* key);
    static const SessionRow* RowOfKey(const void* key);
    ColumnKind KindOfItem(int item) const;
    CellClass GetConnectionCell(const ConnectionGroup& group, int item, ColumnKind& kind) const;
    const SessionCellReader* ReaderOf(int item) const;
    // The reader of a transaction row's cell; null for other records.
    const SessionCellReader* RowReader(const ReportRecord& record, int item, const SessionRow*& row) const;
    SessionRow* NewRow();
    void FreeRow(SessionRow* row);
    // Drops a cell's icon and tooltip overrides, keeping a set text or number.
    void ForgetIconAndTooltip(ReportRecord& record, int item);
    ReportRecord* RecordOfTransaction(const session::HttpTransaction* transaction) const;
    // Gives the record the highlighting pass's styles unless it has them.
    void PaintHighlightedRow(ReportRecord& record, std::span<const std::pair<int, CellStyle>> light,
                             std::span<const std::pair<int, CellStyle>> dark);

    int controlId_;
    ReportModel model_;
    ReportColumn* iconColumn_ = nullptr;
    std::vector<std::unique_ptr<SessionCellReader>> readers_;  // by item index
    RecordIdMap recordById_;
    HighlightPatternCache patternCache_;
    // Rows live in chunks, so their addresses stay put; freed ones are reused.
    std::vector<std::unique_ptr<SessionRow[]>> rowChunks_;
    size_t chunkUsed_ = 0;
    std::vector<SessionRow*> freeRows_;
    ChipTextSink chipTextSink_;
    mutable uint32_t collectionMark_ = 0;
    // By connection id; the connection rows' keys point at their groups.
    std::unordered_map<uint32_t, ConnectionGroup> groupById_;
};

}  // namespace velmora::ui
