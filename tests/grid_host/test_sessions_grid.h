/*
 * Stands in for a real sessions grid over SessionsGridHost, so tests can drive the host's add,
 * update and highlight paths and then inspect the result. The constructor creates the columns,
 * each one paired with a cell description that reads a SessionRow. Adding a transaction picks the
 * parent row from parentIds first and from the connection grouping second, then hands the new
 * record to FinishAddedRow. Updates reach FinishUpdatedRow only for the transaction object that
 * owns the row. The public calls, parentIds and maintainedConnections fields let a test steer
 * placement and read back the order of calls.
 */
#pragma once
// A small concrete sessions grid over the host: a few columns of each cell
// class (the URL cells with their traffic chips, the application cells with
// their badges), grouping of HTTP/2 rows under connection rows when the switch is on,
// and a way to place a row under another transaction's row. It records the
// order of adds and highlights.
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/core/sessions_grid_host.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"

namespace gridhosttest {

using namespace velmora::ui;
using velmora::session::CaptureTotals;
using velmora::session::HttpTransaction;

// Item indices of the test grid's columns (the state icon is item 0).
enum Item : int {
    // Items are numbered from 1 in column order, leaving 0 to the icon column.
    kNumberItem = 1, kOffsetItem, kMethodItem, kUrlItem, kStatusItem, kSizeItem, kCategoryItem, kApplicationItem
};

class TestSessionsGrid : public SessionsGridHost {
public:
    // `applicationColumn`: an Application column after the others.
    explicit TestSessionsGrid(int controlId = 1001, bool highlighting = true, bool applicationColumn = false)
        : SessionsGridHost(controlId), highlighting_(highlighting), applicationColumn_(applicationColumn) {
        // Columns are created in the constructor, so a grid can take rows as soon as it exists.
        Model().SetWorkerThreads(1);
        CreateAllColumns();
    }

    // Calls in order: "add <id>", "highlight <id>", while recordCalls is set.
    std::vector<std::string> calls;
    // A test clears this to keep setup adds out of the log it checks.
    bool recordCalls = true;
    // A transaction id -> the id whose row it goes under.
    std::unordered_map<uint32_t, uint32_t> parentIds;

    void UpdateTransaction(HttpTransaction* transaction, int32_t) override {
        // A null transaction looks up id 0.
        ReportRecord* record = FindRecord(transaction ? transaction->Id : 0);
        const GridRowEntry* entry = GetRowEntry(record);
        // The row is refreshed only when its entry points at this very object, so a different
        // transaction with the same id, or one with no row, is ignored.
        if (entry == nullptr || entry->transaction != transaction) return;
        FinishUpdatedRow(transaction, record);
    }
    // Kinds with no column here return nullptr. The Application kind maps to item kApplicationItem
    // whether or not that column was made.
    ReportColumn* GetColumnByKind(ColumnKind kind) const override {
        switch (kind) {
        case ColumnKind::Icon: return GetIconColumn();
        case ColumnKind::Number: return Model().FindColumn(kNumberItem);
        case ColumnKind::Offset: return Model().FindColumn(kOffsetItem);
        case ColumnKind::Method: return Model().FindColumn(kMethodItem);
        case ColumnKind::Url: return Model().FindColumn(kUrlItem);
        case ColumnKind::Status: return Model().FindColumn(kStatusItem);
        case ColumnKind::Size: return Model().FindColumn(kSizeItem);
        case ColumnKind::TypeCategory: return Model().FindColumn(kCategoryItem);
        case ColumnKind::Application: return Model().FindColumn(kApplicationItem);
        default: return nullptr;
        }
    }
    bool UsesHighlighting() const override { return highlighting_; }
    void ApplyHighlighting(HttpTransaction* transaction) override {
        // The log entry is the only effect, so tests see when highlighting was asked for and in
        // what order relative to adds.
        if (recordCalls) calls.push_back("highlight " + std::to_string(transaction->Id));
    }
    ReportRecord* ConnectionRow(uint32_t connectionId) const {
        // Returns nullptr when no connection row is mapped for the id.
        const auto it = connectionRowById_.find(connectionId);
        return it == connectionRowById_.end() ? nullptr : it->second;
    }
    // Connection ids are kept in call order, repeats included.
    std::vector<uint32_t> maintainedConnections;

protected:
    void AddTransactionRow(HttpTransaction* transaction, const CaptureTotals* totals) override {
        if (recordCalls) calls.push_back("add " + std::to_string(transaction->Id));
        ReportRecord* parent = nullptr;
        // An explicit parent wins. If its id has no record yet, the row falls through to the
        // connection grouping or to the top level.
        if (const auto it = parentIds.find(transaction->Id); it != parentIds.end()) parent = FindRecord(it->second);
        if (parent == nullptr && IsGroupedTransaction(ConnectionTreeMode, *transaction)) {
            parent = GetConnectionRecord(transaction);
            // Grouped rows make the URL column the tree column, so the nesting shows there.
            Model().SetTreeColumn(kUrlItem);
        }
        ReportRecord* record = Model().AddRecord(nullptr, parent);
        SessionRow* row = FinishAddedRow(transaction, record);
        // The offset is set only when totals are given with a non-zero EarliestStart. For example,
        // a sendStart of 1005 against an EarliestStart of 1001 gives 0.004.
        if (row != nullptr && totals != nullptr && totals->EarliestStart != 0) {
            row->slot.offsetSeconds = (transaction->Timings.sendStart - totals->EarliestStart) / 1000.0;
        }
    }
    // Each AddColumn is followed by the description of its cells, so every item has both a column
    // and a way to fill its cells.
    void CreateColumns() override {
        ReportModel& model = Model();
        ReportColumn* number = model.AddColumn(kNumberItem, "#", 50);
        number->SetAlignment(CellAlignment::Right);
        number->SetNumberFormat("%.0f");
        // The Number column shows ClientId, which MakeTransaction sets equal to the id.
        DescribeColumnCells(kNumberItem, NumberCells([](const SessionRow& r) { return double(r.entry.transaction->ClientId); }));
        model.AddColumn(kOffsetItem, "Offset", 60)->SetNumberFormat("%.3f");
        DescribeColumnCells(kOffsetItem, NumberCells([](const SessionRow& r) { return r.slot.offsetSeconds; }));
        model.AddColumn(kMethodItem, "Method", 60);
        DescribeColumnCells(kMethodItem, TextCells([](const SessionRow& r) { return r.entry.transaction->Method; }));
        model.AddColumn(kUrlItem, "URL", 300);
        // A child of a connection row shows its caption.
        DescribeColumnCells(kUrlItem, TrafficChipCells([this](const SessionRow& r) {
                                // The row entry's row is read as a ReportRecord so that its parent
                                // can be tested for a connection group.
                                const auto* record = static_cast<const ReportRecord*>(r.entry.row);
                                return GetConnectionGroupOf(record->GetParent()) != nullptr
                                           ? velmora::session::GetTransactionCaption(r.entry.transaction)
                                           : r.entry.transaction->Url;
                            }));
        model.AddColumn(kStatusItem, "Status", 120);
        DescribeColumnCells(kStatusItem, TextCells([](const SessionRow& r) {
                                              return velmora::session::GetStatusText(r.entry.transaction);
                                          }));
        ReportColumn* size = model.AddColumn(kSizeItem, "Size", 60);
        size->SetAlignment(CellAlignment::Right);
        size->SetNumberFormat("%.3f");
        DescribeColumnCells(kSizeItem, NumberCells([](const SessionRow& r) {
                                            return r.entry.transaction->GetTotalSize() / 1024.0;
                                        }));
        // The category column starts 0 wide, and ApplyDefaultColumns hides it.
        model.AddColumn(kCategoryItem, "Type Category (Internal)", 0);
        DescribeColumnCells(kCategoryItem, PlainCells([](const SessionRow&) {
                                                return std::string("plain");
                                            }));
        // Without the flag no Application column exists, and its item has no cells.
        if (applicationColumn_) {
            model.AddColumn(kApplicationItem, "Application", 120);
            DescribeColumnCells(kApplicationItem,
                                ApplicationCells([](const SessionRow& r) { return r.entry.transaction->App; }));
        }
        ApplyDefaultColumns();
    }
    void ApplyDefaultColumns() override {
        if (ReportColumn* category = Model().FindColumn(kCategoryItem)) category->SetVisible(false);
        Model().SetSortColumn(kNumberItem, true);
    }
    void MaintainConnectionRow(ReportRecord* connectionRow) override {
        // Only rows that are connection groups are logged, and every row still goes on to the
        // host's own handling.
        if (const ConnectionGroup* group = GetConnectionGroupOf(connectionRow)) {
            maintainedConnections.push_back(group->connectionId);
        }
        SessionsGridHost::MaintainConnectionRow(connectionRow);
    }

private:
    // Highlighting as returned by UsesHighlighting, fixed at construction.
    bool highlighting_;
    // Whether CreateColumns adds the Application column.
    bool applicationColumn_;
};

// A transaction with the fields the test grid reads.
inline std::unique_ptr<HttpTransaction> MakeTransaction(uint32_t id, uint32_t connectionId = 0, int32_t version = 11) {
    // The caller owns the transaction.
    auto transaction = std::make_unique<HttpTransaction>();
    transaction->Id = id;
    transaction->ClientId = id;
    transaction->ConnectionId = connectionId;
    transaction->ProtocolVersion = version;
    transaction->Method = "GET";
    // Every id gets its own host, so URL cells differ per row.
    transaction->Url = "https://host" + std::to_string(id) + ".test/path";
    transaction->StatusCode = "HTTP/1.1 200 OK";
    // The offset grows by 0.001 with each id, so rows added with totals get distinct offsets.
    transaction->Timings.sendStart = 1000 + id;
    return transaction;
}

}  // namespace gridhosttest
