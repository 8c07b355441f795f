#include "grid/core/structure_grid.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "session/http_transaction.h"
#include "grid/core/grid_commands.h"
#include "widgets/core/cell_format.h"

namespace velmora::ui {
using namespace velmora::session;
using namespace velmora::platform;

namespace {

constexpr double kBytesPerKilobyte = 1024.0;

struct StructureColumnSpec {
    int item;
    ColumnKind kind;
    const char* caption;
    int width;
    CellAlignment alignment;
    const char* numberFormat;
};

constexpr std::array<StructureColumnSpec, 3> kColumns = {{
    {kStructureTreeItem, ColumnKind::Url, "Domain", 360, CellAlignment::Left, ""},
    {kStructureCountItem, ColumnKind::Count, "Count", 80, CellAlignment::Right, "%.0f"},
    {kStructureSizeItem, ColumnKind::Size, "Size", 60, CellAlignment::Right, "%.3f"},
}};

double Kilobytes(int64_t bytes) { return static_cast<double>(bytes) / kBytesPerKilobyte; }

std::string KilobyteLine(const char* label, int64_t bytes) {
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", Kilobytes(bytes));
    return std::string(label) + number + " kb";
}

}  // namespace

StructurePlace PlaceOfTransaction(const HttpTransaction& transaction) {
    StructurePlace place;
    place.host = transaction.ServerName.empty() ? transaction.IpAddr : transaction.ServerName;
    std::string_view path = transaction.UrlPath;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // The pieces between slashes, trimmed; the walk ends at the first empty
    // piece and at the last one (a trailing slash makes the piece before it
    // the last).
    size_t position = 0;
    std::string_view last;
    for (;;) {
        std::string_view piece;
        if (position < path.size()) {
            const size_t slash = path.find('/', position);
            const size_t end = slash == std::string_view::npos ? path.size() : slash;
            piece = path.substr(position, end - position);
            position = slash == std::string_view::npos ? path.size() : slash + 1;
        }
        piece = TrimWhiteSpace(piece);
        if (piece.empty() || position == path.size()) {
            last = piece;
            break;
        }
        place.directories.emplace_back(piece);
    }
    place.leafCaption.reserve(last.size() + transaction.ExtraInfo.size());
    place.leafCaption.append(last).append(transaction.ExtraInfo);
    if (place.leafCaption.empty()) place.leafCaption = "/";
    return place;
}

std::string StructureSizeBreakdown(const HttpTransaction& transaction) {
    return KilobyteLine("Request head: ", static_cast<int64_t>(transaction.Request.Header.size())) + "\n" +
           KilobyteLine("Request content: ", transaction.Request.ContentSizeRaw) + "\n" +
           KilobyteLine("Response head: ", static_cast<int64_t>(transaction.Response.Header.size())) + "\n" +
           KilobyteLine("Response content: ", transaction.Response.ContentSizeRaw) + "\n" +
           KilobyteLine("Total: ", transaction.GetTotalSize());
}

StructureGrid::StructureGrid() : SessionsGridHost(kStructureGridId) {}

bool StructureGrid::TakesTransaction(const HttpTransaction* transaction) const {
    return transaction != nullptr && transaction->IsClient == direction_;
}

// ---- Columns ---------------------------------------------------------------------------

void StructureGrid::CreateColumns() {
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const StructureColumnSpec& spec = kColumns[i];
        ReportColumn* column = Model().AddColumn(spec.item, spec.caption, spec.width);
        column->SetNumberFormat(spec.numberFormat);
        columns_[i] = column;
    }
    ApplyDefaultColumns();
}

void StructureGrid::ApplyDefaultColumns() {
    if (ReportColumn* icon = GetIconColumn()) {
        icon->SetVisible(false);
        icon->SetWidth(kIconColumnWidth);
        Model().MoveColumn(icon->GetItemIndex(), 0);
    }
    for (const StructureColumnSpec& spec : kColumns) {
        ReportColumn* column = Model().FindColumn(spec.item);
        if (column == nullptr) continue;
        column->SetVisible(true);
        column->SetWidth(spec.width);
        column->SetAlignment(spec.alignment);
        Model().MoveColumn(spec.item, spec.item);
    }
    Model().SetTreeColumn(kStructureTreeItem);
    Model().SetFooterRowsShown(true);
    Model().SetFooterRowsPinned(true);
}

ReportColumn* StructureGrid::GetColumnByKind(ColumnKind kind) const {
    for (size_t i = 0; i < kColumns.size(); ++i)
        if (kColumns[i].kind == kind) return columns_[i];
    return nullptr;
}

// ---- The tree --------------------------------------------------------------------------

StructureGrid::TreeCells* StructureGrid::CellsOf(const ReportRecord* record) {
    const auto it = record != nullptr ? cells_.find(record) : cells_.end();
    return it == cells_.end() ? nullptr : &it->second;
}

const StructureGrid::TreeCells* StructureGrid::CellsOf(const ReportRecord* record) const {
    return const_cast<StructureGrid*>(this)->CellsOf(record);
}

std::string StructureGrid::BuildNodePath(const ReportRecord* parent, std::string_view name) const {
    const TreeCells* cells = CellsOf(parent);
    if (cells == nullptr) return std::string(name);
    std::string key;
    key.reserve(cells->key.size() + 1 + name.size());
    return key.append(cells->key).append("/").append(name);
}

ReportRecord* StructureGrid::FindNode(std::string_view key) const {
    const auto it = nodes_.find(std::string(key));
    return it == nodes_.end() ? nullptr : it->second;
}

size_t StructureGrid::FindChildIndex(const ReportRecord* parent, std::string_view name) const {
    const std::vector<ReportRecord*>& children = Model().GetChildren(parent);
    const TreeCells* cells = CellsOf(parent);
    if (cells != nullptr && children.size() == size_t{cells->nodeChildren} + cells->leafChildren) {
        // Nothing removed waits in the list: the directories are its sorted front.
        const auto nodesEnd = children.begin() + cells->nodeChildren;
        const auto at = std::partition_point(children.begin(), nodesEnd, [this, name](const ReportRecord* child) {
            const TreeCells* c = CellsOf(child);
            return c != nullptr && std::string_view(c->caption) < name;
        });
        return static_cast<size_t>(at - children.begin());
    }
    // Inside an update bracket removed records stay in the list until its end.
    for (size_t i = 0; i < children.size(); ++i) {
        const TreeCells* c = CellsOf(children[i]);
        if (children[i]->IsRemoved() || c == nullptr) continue;
        if (!c->node || std::string_view(c->caption) >= name) return i;
    }
    return children.size();
}

ReportRecord* StructureGrid::GetOrCreateNode(ReportRecord* parent, std::string_view name) {
    const auto [slot, isNew] = nodes_.try_emplace(BuildNodePath(parent, name), nullptr);
    if (!isNew) return slot->second;
    TreeCells* parentCells = CellsOf(parent);
    // A node made by the running batch gets its directories in caption
    // order, each after those before it.
    const bool atEnd = parent == nullptr || (batch_ != 0 && parentCells != nullptr && parentCells->batch == batch_);
    ReportRecord* record = atEnd ? Model().AddRecord(nullptr, parent)
                                 : Model().InsertRecord(nullptr, parent, FindChildIndex(parent, name));
    if (record == nullptr) {
        nodes_.erase(slot);
        return nullptr;
    }
    if (parentCells != nullptr) ++parentCells->nodeChildren;
    slot->second = record;
    TreeCells& cells = cells_[record];
    cells.caption = name;
    cells.key = slot->first;
    cells.node = true;
    cells.batch = batch_;
    cells.parent = parentCells;
    return record;
}

void StructureGrid::AddToAncestors(double kilobytes, const ReportRecord* record, int countDelta) {
    const TreeCells* own = CellsOf(record);
    for (TreeCells* cells = own ? own->parent : nullptr; cells != nullptr; cells = cells->parent) {
        cells->count += countDelta;
        cells->kilobytes += kilobytes;
    }
    if (TreeCells* total = CellsOf(EnsureTotalRow())) {
        total->count += countDelta;
        total->kilobytes += kilobytes;
    }
}

ReportRecord* StructureGrid::EnsureTotalRow() {
    if (total_ != nullptr) return total_;
    total_ = Model().AddPinnedRecord(nullptr, RecordPin::Footer);
    if (total_ != nullptr) cells_[total_].caption = kStructureTotalCaption;
    return total_;
}

// ---- Transactions ----------------------------------------------------------------------

ReportRecord* StructureGrid::LeafOf(const HttpTransaction* transaction) const {
    if (!TakesTransaction(transaction)) return nullptr;
    ReportRecord* record = FindRecord(transaction->Id);
    const GridRowEntry* entry = GetRowEntry(record);
    return entry != nullptr && entry->transaction == transaction ? record : nullptr;
}

ReportRecord* StructureGrid::NodeOfPlace(const StructurePlace& place) {
    ReportRecord* node = GetOrCreateNode(nullptr, place.host);
    for (const std::string& directory : place.directories) {
        if (node == nullptr) break;
        node = GetOrCreateNode(node, directory);
    }
    return node;
}

void StructureGrid::AddLeaf(HttpTransaction* transaction, ReportRecord* node, std::string caption) {
    ReportRecord* leaf = node != nullptr ? Model().AddRecord(nullptr, node) : nullptr;
    if (leaf == nullptr) return;
    TreeCells& cells = cells_[leaf];
    cells.caption = std::move(caption);
    cells.count = 1;
    cells.kilobytes = Kilobytes(transaction->GetTotalSize());
    cells.parent = CellsOf(node);
    if (cells.parent != nullptr) ++cells.parent->leafChildren;
    MapRecord(transaction, leaf);
    AddToAncestors(cells.kilobytes, leaf, 1);
}

void StructureGrid::AddTransactionRow(HttpTransaction* transaction, const CaptureTotals*) {
    if (!TakesTransaction(transaction)) return;
    StructurePlace place = PlaceOfTransaction(*transaction);
    AddLeaf(transaction, NodeOfPlace(place), std::move(place.leafCaption));
}

void StructureGrid::AddTransactionBatch(const std::vector<HttpTransaction*>& transactions) {
    struct Pending {
        HttpTransaction* transaction;
        StructurePlace place;
        ReportRecord* host = nullptr;
        ReportRecord* node = nullptr;
    };
    std::vector<Pending> pending;
    pending.reserve(transactions.size());
    batch_ = ++batches_ != 0 ? batches_ : ++batches_;
    cells_.reserve(cells_.size() + transactions.size());
    for (HttpTransaction* transaction : transactions) {
        if (!TakesTransaction(transaction)) continue;
        if (FindRecord(transaction->Id) != nullptr) {
            UpdateTransaction(transaction, 0);
            continue;
        }
        // Hosts in arrival order.
        Pending& p = pending.emplace_back(Pending{transaction, PlaceOfTransaction(*transaction)});
        p.host = GetOrCreateNode(nullptr, p.place.host);
    }
    // Directories in caption order: each new one then goes to the end of its
    // parent's directories. Equal places are walked once.
    std::vector<size_t> order(pending.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&pending](size_t a, size_t b) {
        // By host record: the hosts' own order does not matter here.
        if (pending[a].host != pending[b].host) return pending[a].host < pending[b].host;
        return pending[a].place.directories < pending[b].place.directories;
    });
    // The nodes of the previous place, host first: a place takes over those
    // of the directories it shares with it from the front.
    const Pending* previous = nullptr;
    std::vector<ReportRecord*> chain;
    for (size_t index : order) {
        Pending& p = pending[index];
        const std::vector<std::string>& directories = p.place.directories;
        if (p.host == nullptr) {
            p.node = NodeOfPlace(p.place);
            previous = nullptr;
            continue;
        }
        size_t shared = 0;  // directories
        if (previous != nullptr && previous->host == p.host) {
            const std::vector<std::string>& before = previous->place.directories;
            while (shared < before.size() && shared < directories.size() && shared + 1 < chain.size() &&
                   before[shared] == directories[shared])
                ++shared;
        } else {
            chain.assign(1, p.host);
        }
        chain.resize(shared + 1);
        while (chain.size() <= directories.size() && chain.back() != nullptr)
            chain.push_back(GetOrCreateNode(chain.back(), directories[chain.size() - 1]));
        p.node = chain.size() == directories.size() + 1 ? chain.back() : nullptr;
        previous = &p;
    }
    batch_ = 0;
    // Leaves in arrival order; a repeated id keeps its first row.
    for (Pending& p : pending)
        if (FindRecord(p.transaction->Id) == nullptr)
            AddLeaf(p.transaction, p.node, std::move(p.place.leafCaption));
}

void StructureGrid::ShowDirection(const std::vector<HttpTransaction*>& transactions, int direction) {
    SetDirection(direction);
    Model().BeginUpdate();
    ClearGrid();
    AddTransactionBatch(transactions);
    Model().EndUpdate();
    Model().Populate();
}

void StructureGrid::AddOrUpdateTransaction(HttpTransaction* transaction) {
    if (transaction == nullptr) return;
    if (FindRecord(transaction->Id) != nullptr) UpdateTransaction(transaction, 0);
    else AddTransaction(transaction, nullptr);
}

void StructureGrid::UpdateTransaction(HttpTransaction* transaction, int32_t) {
    ReportRecord* leaf = LeafOf(transaction);
    TreeCells* cells = CellsOf(leaf);
    if (cells == nullptr) return;
    const double kilobytes = Kilobytes(transaction->GetTotalSize());
    const double change = kilobytes - cells->kilobytes;
    cells->kilobytes = kilobytes;
    AddToAncestors(change, leaf, 0);
}

void StructureGrid::RemoveTransaction(HttpTransaction* transaction) {
    ReportRecord* leaf = LeafOf(transaction);
    const TreeCells* cells = CellsOf(leaf);
    if (cells == nullptr) return;
    AddToAncestors(-cells->kilobytes, leaf, -1);
    ReportRecord* node = leaf->GetParent();
    if (TreeCells* parent = CellsOf(node)) --parent->leafChildren;
    RemoveRecordRow(transaction->Id, leaf);
    for (;;) {
        TreeCells* nodeCells = CellsOf(node);
        if (nodeCells == nullptr || node->IsRemoved() || nodeCells->nodeChildren + nodeCells->leafChildren != 0) break;
        ReportRecord* parent = node->GetParent();
        if (TreeCells* parentCells = CellsOf(parent)) --parentCells->nodeChildren;
        Model().RemoveRecord(node);  // its key leaves the node map (OnRecordRemoved)
        node = parent;
    }
}

void StructureGrid::RepopulateKeepTopRow() {
    const int top = Model().GetTopRowIndex();
    Model().Populate();
    Model().SetTopRowIndex(top);
}

void StructureGrid::ClearGrid() { ClearAllRows(); }

void StructureGrid::ClearAllRows() {
    SessionsGridHost::ClearAllRows();
    ForgetTree();
}

void StructureGrid::ForgetTree() {
    nodes_.clear();
    cells_.clear();
    total_ = nullptr;
}

// ---- Cells -----------------------------------------------------------------------------

std::string StructureGrid::GetRecordCaption(const ReportRecord* record) const {
    const TreeCells* cells = CellsOf(record);
    return cells ? cells->caption : std::string();
}

double StructureGrid::GetRecordCount(const ReportRecord* record) const {
    const TreeCells* cells = CellsOf(record);
    return cells ? cells->count : 0;
}

double StructureGrid::GetRecordKilobytes(const ReportRecord* record) const {
    const TreeCells* cells = CellsOf(record);
    return cells ? cells->kilobytes : 0;
}

bool StructureGrid::IsNode(const ReportRecord* record) const {
    const TreeCells* cells = CellsOf(record);
    return cells != nullptr && cells->node;
}

CellClass StructureGrid::GetCellClass(const ReportRecord& record, int item) const {
    if (CellsOf(&record) == nullptr) return CellClass::None;
    switch (item) {
    case kStructureTreeItem: return CellClass::Text;
    case kStructureCountItem:
    case kStructureSizeItem: return CellClass::Number;
    default: return CellClass::Plain;
    }
}

void StructureGrid::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    out.clear();
    const TreeCells* cells = CellsOf(&record);
    if (cells == nullptr) return;
    if (item == kStructureTreeItem) {
        out = BytesToUtf8(cells->caption);
    } else if (item == kStructureCountItem || item == kStructureSizeItem) {
        const ReportColumn* column = Model().FindColumn(item);
        out = FormatNumberValue(column ? column->GetNumberFormat() : std::string_view(), GetNumber(record, item));
    }
}

double StructureGrid::GetNumber(const ReportRecord& record, int item) const {
    const TreeCells* cells = CellsOf(&record);
    if (cells == nullptr) return 0;
    if (item == kStructureCountItem) return cells->count;
    if (item == kStructureSizeItem) return cells->kilobytes;
    return 0;
}

std::string StructureGrid::GetTooltip(const ReportRecord& record, int item) const {
    const GridRowEntry* entry = GetRowEntry(&record);
    if (entry == nullptr || entry->transaction == nullptr) return {};
    if (item == kStructureTreeItem) return std::string(kStructureLeafHint);
    if (item == kStructureCountItem || item == kStructureSizeItem) return StructureSizeBreakdown(*entry->transaction);
    return {};
}

void StructureGrid::OnRecordRemoved(const ReportRecord& record) {
    if (const auto it = cells_.find(&record); it != cells_.end()) {
        if (it->second.node) {
            const auto node = nodes_.find(it->second.key);
            if (node != nodes_.end() && node->second == &record) nodes_.erase(node);
        }
        cells_.erase(it);
    }
    if (&record == total_) total_ = nullptr;
    SessionsGridHost::OnRecordRemoved(record);
}

void StructureGrid::OnAllRecordsRemoved() {
    ForgetTree();
    SessionsGridHost::OnAllRecordsRemoved();
}

}  // namespace velmora::ui
