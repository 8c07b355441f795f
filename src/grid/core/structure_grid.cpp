#include "grid/core/structure_grid.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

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
    std::vector<std::string_view> captions{name};
    for (const TreeCells* cells = CellsOf(parent); cells != nullptr; cells = cells->parent)
        captions.push_back(cells->caption);
    std::string key;
    for (auto it = captions.rbegin(); it != captions.rend(); ++it)
        key.append(it == captions.rbegin() ? "" : "/").append(*it);
    return key;
}

size_t StructureGrid::NodeKeyHash::operator()(const NodeKey& key) const {
    return std::hash<std::string_view>()(key.caption) ^
           (reinterpret_cast<uintptr_t>(key.parent) * 0x9E3779B97F4A7C15ull);
}

ReportRecord* StructureGrid::FindNode(std::string_view key) const {
    // Directories hold no slash; a host's name might, so each slash may end it.
    for (size_t hostEnd = key.find('/');; hostEnd = key.find('/', hostEnd + 1)) {
        const auto host = nodes_.find(NodeKey{nullptr, key.substr(0, hostEnd)});
        ReportRecord* node = host != nodes_.end() ? host->second : nullptr;
        for (size_t at = hostEnd; node != nullptr && at != std::string_view::npos;) {
            const size_t end = key.find('/', at + 1);
            const std::string_view caption = key.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
            const auto below = nodes_.find(NodeKey{node, caption});
            node = below != nodes_.end() ? below->second : nullptr;
            at = end;
        }
        if (node != nullptr) return node;
        if (hostEnd == std::string_view::npos) return nullptr;
    }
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
    return NodeBelow(parent, CellsOf(parent), name).first;
}

std::pair<ReportRecord*, StructureGrid::TreeCells*> StructureGrid::NodeBelow(ReportRecord* parent,
                                                                            TreeCells* parentCells,
                                                                            std::string_view name) {
    const auto found = nodes_.find(NodeKey{parent, name});
    if (found != nodes_.end()) return {found->second, CellsOf(found->second)};
    // A node made by the running batch gets its directories in caption
    // order, each after those before it.
    const bool atEnd = parent == nullptr || (batch_ != 0 && parentCells != nullptr && parentCells->batch == batch_);
    ReportRecord* record = atEnd ? Model().AddRecord(nullptr, parent)
                                 : Model().InsertRecord(nullptr, parent, FindChildIndex(parent, name));
    if (record == nullptr) return {nullptr, nullptr};
    if (parentCells != nullptr) ++parentCells->nodeChildren;
    TreeCells& cells = cells_[record];
    cells.caption = name;
    nodes_.emplace(NodeKey{parent, cells.caption}, record);
    cells.node = true;
    cells.batch = batch_;
    cells.parent = parentCells;
    return {record, &cells};
}

void StructureGrid::AddToAncestors(double kilobytes, const ReportRecord* record, int countDelta) {
    AddToAncestorsOf(CellsOf(record), kilobytes, countDelta);
}

void StructureGrid::AddToAncestorsOf(const TreeCells* own, double kilobytes, int countDelta) {
    for (TreeCells* cells = own ? own->parent : nullptr; cells != nullptr; cells = cells->parent) {
        cells->count += countDelta;
        cells->kilobytes += kilobytes;
    }
    EnsureTotalRow();
    if (totalCells_ != nullptr) {
        totalCells_->count += countDelta;
        totalCells_->kilobytes += kilobytes;
    }
}

ReportRecord* StructureGrid::EnsureTotalRow() {
    if (total_ != nullptr) return total_;
    total_ = Model().AddPinnedRecord(nullptr, RecordPin::Footer);
    if (total_ != nullptr) {
        totalCells_ = &cells_[total_];
        totalCells_->caption = kStructureTotalCaption;
    }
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

void StructureGrid::AddLeaf(HttpTransaction* transaction, ReportRecord* node, TreeCells* nodeCells,
                            std::string caption) {
    ReportRecord* leaf = node != nullptr ? Model().AddRecord(nullptr, node) : nullptr;
    if (leaf == nullptr) return;
    TreeCells& cells = cells_[leaf];
    cells.caption = std::move(caption);
    cells.count = 1;
    cells.kilobytes = Kilobytes(transaction->GetTotalSize());
    cells.parent = nodeCells;
    if (cells.parent != nullptr) ++cells.parent->leafChildren;
    MapRecord(transaction, leaf);
    AddToAncestorsOf(&cells, cells.kilobytes, 1);
}

void StructureGrid::AddTransactionRow(HttpTransaction* transaction, const CaptureTotals*) {
    if (!TakesTransaction(transaction)) return;
    StructurePlace place = PlaceOfTransaction(*transaction);
    ReportRecord* node = NodeOfPlace(place);
    AddLeaf(transaction, node, CellsOf(node), std::move(place.leafCaption));
}

namespace {

// The hosts and directories of a batch's places, each once, before their
// records are made: a host with its record, a directory with its parent's
// index (always below its own) and its caption.
struct PlaceNode {
    static constexpr uint32_t kHost = UINT32_MAX;
    uint32_t parent = kHost;
    std::string_view caption;
    ReportRecord* record = nullptr;
    void* cells = nullptr;  // the record's cells
};

// The directories of PlaceNodes by parent and caption: open addressing over
// slots of an index and its hash, so that a look-up rarely reads a node.
class PlaceNodeTable {
public:
    explicit PlaceNodeTable(std::vector<PlaceNode>& nodes) : nodes_(nodes) {}

    // The directory `caption` below node `parent`, added when missing.
    uint32_t FindOrAdd(uint32_t parent, std::string_view caption) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const uint32_t hash = Hash(parent, caption);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.index == 0) {
                slot = {static_cast<uint32_t>(nodes_.size()) + 1, hash};
                ++count_;
                nodes_.push_back({parent, caption, nullptr});
                return slot.index - 1;
            }
            if (slot.hash == hash) {
                const PlaceNode& node = nodes_[slot.index - 1];
                if (node.parent == parent && node.caption == caption) return slot.index - 1;
            }
        }
    }

private:
    struct Slot {
        uint32_t index = 0;  // the node's index + 1; 0 for a free slot
        uint32_t hash = 0;
    };

    static uint32_t Hash(uint32_t parent, std::string_view caption) {
        const uint64_t mixed = (std::hash<std::string_view>()(caption) ^ (uint64_t{parent} * 0x9E3779B97F4A7C15ull));
        return static_cast<uint32_t>(mixed ^ (mixed >> 32));
    }

    void Grow() {
        std::vector<Slot> old(std::max<size_t>(slots_.size() * 2, 1024));
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.index == 0) continue;
            size_t at = slot.hash & mask_;
            while (slots_[at].index != 0) at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::vector<PlaceNode>& nodes_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// The first eight bytes of a caption as one number that orders as the bytes do.
uint64_t CaptionPrefix(std::string_view caption) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < caption.size() ? static_cast<unsigned char>(caption[i]) : 0u);
    return prefix;
}

}  // namespace

void StructureGrid::AddTransactionBatch(const std::vector<HttpTransaction*>& transactions) {
    struct Pending {
        HttpTransaction* transaction;
        StructurePlace place;  // its directories' captions are viewed by `nodes`
        uint32_t node = PlaceNode::kHost;  // the place's last node in `nodes`; kHost for none
    };
    std::vector<Pending> pending;
    pending.reserve(transactions.size());
    std::vector<PlaceNode> nodes;
    PlaceNodeTable directories(nodes);
    batch_ = ++batches_ != 0 ? batches_ : ++batches_;
    for (HttpTransaction* transaction : transactions) {
        if (!TakesTransaction(transaction)) continue;
        if (FindRecord(transaction->Id) != nullptr) {
            UpdateTransaction(transaction, 0);
            continue;
        }
        Pending& p = pending.emplace_back(Pending{transaction, PlaceOfTransaction(*transaction)});
        // Hosts in arrival order; the directories of the places only noted.
        const auto [host, hostCells] = NodeBelow(nullptr, nullptr, p.place.host);
        if (host == nullptr || hostCells == nullptr) continue;
        if (hostCells->placedBatch != batch_) {
            hostCells->placedBatch = batch_;
            hostCells->placedIndex = static_cast<uint32_t>(nodes.size());
            nodes.push_back({PlaceNode::kHost, {}, host, hostCells});
        }
        uint32_t node = hostCells->placedIndex;
        for (const std::string& directory : p.place.directories) node = directories.FindOrAdd(node, directory);
        p.node = node;
    }
    // The directories by parent, each parent's in caption order: a parent
    // comes before its children, and each new directory then goes to the end
    // of its parent's when the batch made the parent.
    struct Made {
        uint32_t parent;
        uint32_t index;
        uint64_t prefix;
    };
    std::vector<Made> made;
    made.reserve(nodes.size());
    for (uint32_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent != PlaceNode::kHost) made.push_back({nodes[i].parent, i, CaptionPrefix(nodes[i].caption)});
    std::sort(made.begin(), made.end(), [&nodes](const Made& a, const Made& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return nodes[a.index].caption < nodes[b.index].caption;
    });
    cells_.reserve(cells_.size() + made.size() + pending.size());
    for (const Made& m : made) {
        const PlaceNode& parent = nodes[m.parent];
        if (parent.record == nullptr) continue;
        PlaceNode& node = nodes[m.index];
        std::tie(node.record, node.cells) =
            NodeBelow(parent.record, static_cast<TreeCells*>(parent.cells), node.caption);
    }
    batch_ = 0;
    // Leaves in arrival order; a repeated id keeps its first row.
    for (Pending& p : pending) {
        if (p.node == PlaceNode::kHost || FindRecord(p.transaction->Id) != nullptr) continue;
        AddLeaf(p.transaction, nodes[p.node].record, static_cast<TreeCells*>(nodes[p.node].cells),
                std::move(p.place.leafCaption));
    }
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
    AddToAncestorsOf(cells, change, 0);
}

void StructureGrid::RemoveTransaction(HttpTransaction* transaction) {
    ReportRecord* leaf = LeafOf(transaction);
    const TreeCells* cells = CellsOf(leaf);
    if (cells == nullptr) return;
    AddToAncestorsOf(cells, -cells->kilobytes, -1);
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
    totalCells_ = nullptr;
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
            const auto node = nodes_.find(NodeKey{record.GetParent(), it->second.caption});
            if (node != nodes_.end() && node->second == &record) nodes_.erase(node);
        }
        cells_.erase(it);
    }
    if (&record == total_) {
        total_ = nullptr;
        totalCells_ = nullptr;
    }
    SessionsGridHost::OnRecordRemoved(record);
}

void StructureGrid::OnAllRecordsRemoved() {
    ForgetTree();
    SessionsGridHost::OnAllRecordsRemoved();
}

}  // namespace velmora::ui
