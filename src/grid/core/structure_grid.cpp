#include "grid/core/structure_grid.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "session/http_transaction.h"
#include "grid/core/cell_source.h"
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

namespace {

std::string_view HostOf(const HttpTransaction& transaction) {
    return transaction.ServerName.empty() ? transaction.IpAddr : transaction.ServerName;
}

// Hands each directory of the transaction's path to `onDirectory` (views of
// UrlPath) and returns the leaf's caption.
template <class OnDirectory>
std::string WalkPlace(const HttpTransaction& transaction, OnDirectory&& onDirectory) {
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
        onDirectory(piece);
    }
    std::string leafCaption;
    leafCaption.reserve(last.size() + transaction.ExtraInfo.size());
    leafCaption.append(last).append(transaction.ExtraInfo);
    if (leafCaption.empty()) leafCaption = "/";
    return leafCaption;
}

}  // namespace

StructurePlace PlaceOfTransaction(const HttpTransaction& transaction) {
    StructurePlace place;
    place.host = HostOf(transaction);
    place.leafCaption =
        WalkPlace(transaction, [&place](std::string_view directory) { place.directories.emplace_back(directory); });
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

size_t StructureGrid::HashOfRecord(const ReportRecord* record) {
    // The model makes records one after another in large chunks: records
    // near each other get slots near each other, while the megabytes they
    // lie in are spread over the table.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record));
    return static_cast<size_t>((bits >> 3) + (bits >> 20) * 0x9E3779B97F4A7C15ull);
}

size_t StructureGrid::HashOfCaption(std::string_view caption) { return std::hash<std::string_view>()(caption); }

size_t StructureGrid::HashOfNode(const TreeCells* parent, size_t captionHash) {
    return captionHash ^ (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(parent)) * 0x9E3779B97F4A7C15ull);
}

StructureGrid::TreeCells* StructureGrid::FindNodeCells(const TreeCells* parent, std::string_view caption,
                                                       size_t hash) const {
    const NodeSlot* slot = nodes_.Find(hash, [&](const NodeSlot& each) {
        return each.hash == hash && each.cells->parent == parent && each.cells->caption == caption;
    });
    return slot != nullptr ? slot->cells : nullptr;
}

StructureGrid::TreeCells* StructureGrid::CellsOf(const ReportRecord* record) {
    if (record == nullptr) return nullptr;
    TreeCells* const* slot =
        cells_.Find(HashOfRecord(record), [record](const TreeCells* cells) { return cells->record == record; });
    return slot != nullptr ? *slot : nullptr;
}

StructureGrid::TreeCells* StructureGrid::NewCells(const ReportRecord* record) {
    TreeCells* cells;
    if (!freeCells_.empty()) {
        cells = freeCells_.back();
        freeCells_.pop_back();
    } else {
        if (chunkUsed_ == kCellsChunk) {
            if (chunksUsed_ == cellChunks_.size()) cellChunks_.push_back(std::make_unique<TreeCells[]>(kCellsChunk));
            ++chunksUsed_;
            chunkUsed_ = 0;
        }
        cells = &cellChunks_[chunksUsed_ - 1][chunkUsed_++];
    }
    cells->record = record;
    cells_.Insert(cells);
    return cells;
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

ReportRecord* StructureGrid::FindNode(std::string_view key) const {
    // Directories hold no slash; a host's name might, so each slash may end it.
    for (size_t hostEnd = key.find('/');; hostEnd = key.find('/', hostEnd + 1)) {
        const std::string_view host = key.substr(0, hostEnd);
        const TreeCells* node = FindNodeCells(nullptr, host, HashOfNode(nullptr, HashOfCaption(host)));
        for (size_t at = hostEnd; node != nullptr && at != std::string_view::npos;) {
            const size_t end = key.find('/', at + 1);
            const std::string_view caption = key.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
            node = FindNodeCells(node, caption, HashOfNode(node, HashOfCaption(caption)));
            at = end;
        }
        if (node != nullptr) return const_cast<ReportRecord*>(node->record);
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
    TreeCells* cells = NodeBelow(parent, CellsOf(parent), name, HashOfCaption(name));
    return cells != nullptr ? const_cast<ReportRecord*>(cells->record) : nullptr;
}

StructureGrid::TreeCells* StructureGrid::NodeBelow(ReportRecord* parent, TreeCells* parentCells,
                                                   std::string_view name, size_t nameHash) {
    if (parent != nullptr && parentCells == nullptr) return nullptr;  // not a record of this tree
    // A node the running batch made has no directory it did not make.
    const bool parentNew = batch_ != 0 && parentCells != nullptr && parentCells->batch == batch_;
    const size_t hash = HashOfNode(parentCells, nameHash);
    if (!parentNew) {
        if (TreeCells* found = FindNodeCells(parentCells, name, hash)) return found;
    }
    // A node made by the running batch gets its directories in caption
    // order, each after those before it.
    const bool atEnd = parent == nullptr || parentNew;
    ReportRecord* record = atEnd ? Model().AddRecord(nullptr, parent)
                                 : Model().InsertRecord(nullptr, parent, FindChildIndex(parent, name));
    if (record == nullptr) return nullptr;
    if (parentCells != nullptr) ++parentCells->nodeChildren;
    TreeCells* cells = NewCells(record);
    cells->caption = name;
    cells->node = true;
    cells->batch = batch_;
    cells->parent = parentCells;
    // Nothing looks up the directories of a node the running batch made
    // until it ends: their slots are entered then, each loading ahead.
    if (parentNew) newNodes_.push_back({cells, hash});
    else nodes_.Insert({cells, hash});
    return cells;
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
        totalCells_ = NewCells(total_);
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

StructureGrid::TreeCells* StructureGrid::MakeLeaf(HttpTransaction* transaction, uint32_t transactionId,
                                                  ReportRecord* node, TreeCells* nodeCells, std::string caption,
                                                  double kilobytes) {
    ReportRecord* leaf = node != nullptr ? Model().AddRecord(nullptr, node) : nullptr;
    if (leaf == nullptr) return nullptr;
    TreeCells* cells = NewCells(leaf);
    cells->caption = std::move(caption);
    cells->count = 1;
    cells->kilobytes = kilobytes;
    cells->parent = nodeCells;
    if (cells->parent != nullptr) ++cells->parent->leafChildren;
    MapRecord(transaction, transactionId, leaf);
    return cells;
}

void StructureGrid::AddTransactionRow(HttpTransaction* transaction, const CaptureTotals*) {
    if (!TakesTransaction(transaction)) return;
    StructurePlace place = PlaceOfTransaction(*transaction);
    ReportRecord* node = NodeOfPlace(place);
    if (const TreeCells* leaf = MakeLeaf(transaction, transaction->Id, node, CellsOf(node),
                                         std::move(place.leafCaption), Kilobytes(transaction->GetTotalSize())))
        AddToAncestorsOf(leaf, leaf->kilobytes, 1);
}

namespace {

// The hosts and directories of a batch's places, each once, before their
// records are made: a host with its cells, a directory with its parent's
// index (always below its own) and its caption; and the sums the batch's
// leaves add below it. A directory's caption is copied while its path is
// being read: the records are made later in caption order, which would read
// the paths again out of order, a cache miss each.
struct PlaceNode {
    static constexpr uint32_t kHost = UINT32_MAX;
    uint32_t parent = kHost;
    uint32_t count = 0;
    std::string caption;  // empty for a host
    size_t captionHash = 0;
    void* cells = nullptr;  // the record's cells
    double kilobytes = 0;
};

// The directories of PlaceNodes by parent and caption, in slots of an index
// and a hash, so that a look-up rarely reads a node. A directory's hash is
// that of its whole path from its host (PlaceHash), which a look-up knows
// before it has found the directories above: the slots of a place's
// directories can be loaded ahead all at once.
class PlaceNodeTable {
public:
    struct Slot {
        uint32_t index = 0;  // the node's index + 1; 0 for a free slot
        uint32_t hash = 0;
    };
    struct SlotTraits {
        static bool IsFree(const Slot& slot) { return slot.index == 0; }
        static size_t HashOf(const Slot& slot) { return slot.hash; }
        static constexpr size_t kMinCapacity = 1024;
        static constexpr size_t kLoadPercent = 50;
    };
    using Slots = SlotTable<Slot, SlotTraits>;

    // Empty, with room for `count` directories; `slots` is kept from batch
    // to batch.
    PlaceNodeTable(std::vector<PlaceNode>& nodes, Slots& slots, size_t count) : nodes_(nodes), slots_(slots) {
        slots_.Reset(count + 1);
    }

    // The hash of a host's first directory level, and of the level below a
    // directory of hash `above` whose caption hashes to `captionHash`.
    static uint64_t HostHash(uint32_t host) { return (uint64_t{host} + 1) * 0x9E3779B97F4A7C15ull; }
    static uint64_t PlaceHash(uint64_t above, size_t captionHash) {
        const uint64_t mixed = (above ^ captionHash) * 0xC2B2AE3D27D4EB4Full;
        return mixed ^ (mixed >> 29);
    }
    static uint32_t SlotHash(uint64_t placeHash) { return static_cast<uint32_t>(placeHash ^ (placeHash >> 32)); }

    // Starts loading the slot where a look-up of that hash begins.
    void Prefetch(uint32_t hash) const { slots_.Prefetch(hash); }

    // The directory `caption` below node `parent`, added when missing;
    // `hash` is SlotHash of its PlaceHash.
    uint32_t FindOrAdd(uint32_t parent, std::string_view caption, size_t captionHash, uint32_t hash) {
        const auto [slot, added] = slots_.FindOrInsert(
            hash,
            [&](const Slot& each) {
                if (each.hash != hash) return false;
                const PlaceNode& node = nodes_[each.index - 1];
                return node.parent == parent && node.caption == caption;
            },
            Slot{static_cast<uint32_t>(nodes_.size()) + 1, hash});
        if (added) {
            PlaceNode& node = nodes_.emplace_back();
            node.parent = parent;
            node.caption.assign(caption);
            node.captionHash = captionHash;
        }
        return slot->index - 1;
    }

private:
    std::vector<PlaceNode>& nodes_;
    Slots& slots_;
};

// The first eight bytes of a caption as one number that orders as the bytes do.
uint64_t CaptionPrefix(std::string_view caption) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < caption.size() ? static_cast<unsigned char>(caption[i]) : 0u);
    return prefix;
}

}  // namespace

// The working lists of AddTransactionBatch, kept with their room from one
// batch to the next.
struct StructureGrid::BatchScratch {
    struct Pending;
    // Room for places that one pass moves in, each to its own index: an
    // index holds no place before, so the pass only writes where it scatters
    // them (assigning to places made beforehand would read each first).
    class PlaceRoom {
    public:
        PlaceRoom() = default;
        PlaceRoom(const PlaceRoom&) = delete;
        PlaceRoom& operator=(const PlaceRoom&) = delete;
        ~PlaceRoom() {
            Clear();
            std::allocator<Pending>().deallocate(places_, capacity_);
        }
        // Empty, with room for `count` places.
        void Prepare(size_t count) {
            Clear();
            if (count <= capacity_) return;
            std::allocator<Pending>().deallocate(std::exchange(places_, nullptr), capacity_);
            capacity_ = 0;
            places_ = std::allocator<Pending>().allocate(count);
            capacity_ = count;
        }
        // Moves `place` to index `at`, which holds none yet.
        void MoveIn(size_t at, Pending&& place) { std::construct_at(places_ + at, std::move(place)); }
        // The pass has moved a place to each of the first `count` indices.
        void SetFilled(size_t count) { filled_ = count; }
        Pending& operator[](size_t at) { return places_[at]; }
        void Clear() {
            std::destroy_n(places_, filled_);
            filled_ = 0;
        }

    private:
        Pending* places_ = nullptr;
        size_t capacity_ = 0;
        size_t filled_ = 0;
    };
    struct Pending {
        HttpTransaction* transaction;
        uint32_t id;  // the transaction's, for loading its id map slot ahead
        uint32_t arrival;  // its index among the batch's places
        std::string leafCaption;
        double kilobytes;  // read with the place, while the transaction is in cache
        // The host's index in `nodes`, then the place's last node.
        uint32_t node;
        uint32_t directoriesEnd;  // the place's directories end here in `directories`
    };
    // A directory of a place as its path has it.
    struct Directory {
        const char* text;
        uint32_t size;
        uint32_t hash;  // PlaceNodeTable::SlotHash of its place
        size_t captionHash;
    };
    struct Made {
        uint32_t parent;
        uint32_t index;
        uint64_t prefix;
    };
    // The hosts' cells by the address and length of the host's text: the
    // transactions of one host share one text, so most look-ups end here
    // instead of in the node table. Direct-mapped; a clash looks up again.
    struct KnownHost {
        const char* text = nullptr;
        size_t size = 0;
        TreeCells* cells = nullptr;
    };
    // A host's caption hash, worked out a few transactions before its own.
    struct HostAhead {
        const char* text = nullptr;
        size_t size = 0;
        size_t hash = 0;
    };
    // A node on the walk that orders the records, and the place in `made`
    // of its next directory.
    struct Step {
        uint32_t node;
        uint32_t next;
    };
    // A record to make: a directory (its index in `nodes`) or, with
    // kLeaf, a leaf (its index in `pending`).
    static constexpr uint32_t kLeaf = 1u << 31;
    std::vector<Pending> pending;
    std::vector<Directory> directories;
    std::vector<PlaceNode> nodes;
    PlaceNodeTable::Slots slots;
    std::vector<KnownHost> hosts;
    // The directories by parent, each parent's in caption order: node i's
    // are made[dirStart[i]] up to made[dirStart[i + 1]].
    std::vector<Made> made;
    std::vector<uint32_t> dirStart;
    // The places of `pending` moved into the order in which their leaves are
    // made (each node's in arrival order); node i has leafCount[i], the
    // first at leafFill[i] once the walk has set it.
    PlaceRoom leaves;
    std::vector<uint32_t> leafCount;
    std::vector<uint32_t> leafFill;
    std::vector<Step> walk;
    std::vector<uint32_t> order;
};

StructureGrid::~StructureGrid() = default;

void StructureGrid::AddTransactionBatch(const std::vector<HttpTransaction*>& transactions) {
    if (!scratch_) scratch_ = std::make_unique<BatchScratch>();
    BatchScratch& scratch = *scratch_;
    std::vector<BatchScratch::Pending>& pending = scratch.pending;
    std::vector<PlaceNode>& nodes = scratch.nodes;
    std::vector<BatchScratch::Directory>& directories = scratch.directories;
    pending.clear();
    directories.clear();
    nodes.clear();
    std::vector<BatchScratch::KnownHost>& hosts = scratch.hosts;
    hosts.assign(std::bit_ceil(std::clamp<size_t>(transactions.size(), 64, 4096)), {});
    const size_t hostMask = hosts.size() - 1;
    nodes_.Reserve(nodes_.Size() + transactions.size());
    cells_.Reserve(cells_.Size() + transactions.size() * 2);
    batch_ = ++batches_ != 0 ? batches_ : ++batches_;
    // Hosts made in arrival order; the directories of the places only read.
    // What a host look-up reads comes in a chain of loads (the transaction,
    // its host's shared text, the text, the host's slot in the node table),
    // each started a few transactions before the next needs it; a host the
    // known hosts hold already needs no slot.
    const auto knownHostOf = [&hosts, hostMask](std::string_view host) -> BatchScratch::KnownHost& {
        return hosts[(reinterpret_cast<uintptr_t>(host.data()) >> 4) & hostMask];
    };
    const auto isKnown = [](const BatchScratch::KnownHost& known, std::string_view host) {
        return known.cells != nullptr && known.text == host.data() && known.size == host.size();
    };
    constexpr size_t kHostsAhead = 8;
    std::array<BatchScratch::HostAhead, kHostsAhead> hostsAhead{};
    const auto takenAt = [&](size_t i) -> const HttpTransaction* {
        return i < transactions.size() && TakesTransaction(transactions[i]) ? transactions[i] : nullptr;
    };
    for (size_t i = 0; i < transactions.size(); ++i) {
        if (i + 4 * kHostsAhead < transactions.size()) {
            const HttpTransaction* later = transactions[i + 4 * kHostsAhead];
            __builtin_prefetch(later);
            __builtin_prefetch(&later->ServerName);
        }
        if (const HttpTransaction* later = takenAt(i + 3 * kHostsAhead)) __builtin_prefetch(&later->ServerName.Get());
        if (const HttpTransaction* later = takenAt(i + 2 * kHostsAhead)) __builtin_prefetch(HostOf(*later).data());
        if (const HttpTransaction* ahead = takenAt(i + kHostsAhead)) {
            const std::string_view host = HostOf(*ahead);
            if (!isKnown(knownHostOf(host), host)) {
                const size_t hash = HashOfCaption(host);
                nodes_.Prefetch(HashOfNode(nullptr, hash));
                hostsAhead[(i + kHostsAhead) % kHostsAhead] = {host.data(), host.size(), hash};
            }
        }
        HttpTransaction* transaction = transactions[i];
        if (!TakesTransaction(transaction)) continue;
        if (FindRecord(transaction->Id) != nullptr) {
            UpdateTransaction(transaction, 0);
            continue;
        }
        const std::string_view host = HostOf(*transaction);
        BatchScratch::KnownHost& known = knownHostOf(host);
        TreeCells* hostCells = known.cells;
        if (!isKnown(known, host)) {
            const BatchScratch::HostAhead& hashed = hostsAhead[i % kHostsAhead];
            const size_t hash = hashed.text == host.data() && hashed.size == host.size() ? hashed.hash
                                                                                         : HashOfCaption(host);
            hostCells = NodeBelow(nullptr, nullptr, host, hash);
            if (hostCells == nullptr) continue;
            known = {host.data(), host.size(), hostCells};
        }
        if (hostCells->placedBatch != batch_) {
            hostCells->placedBatch = batch_;
            hostCells->placedIndex = static_cast<uint32_t>(nodes.size());
            nodes.emplace_back().cells = hostCells;
        }
        uint64_t placeHash = PlaceNodeTable::HostHash(hostCells->placedIndex);
        std::string leafCaption = WalkPlace(*transaction, [&](std::string_view directory) {
            const size_t captionHash = HashOfCaption(directory);
            placeHash = PlaceNodeTable::PlaceHash(placeHash, captionHash);
            directories.push_back({directory.data(), static_cast<uint32_t>(directory.size()),
                                   PlaceNodeTable::SlotHash(placeHash), captionHash});
        });
        pending.push_back({transaction, transaction->Id, static_cast<uint32_t>(pending.size()), std::move(leafCaption),
                           Kilobytes(transaction->GetTotalSize()), hostCells->placedIndex,
                           static_cast<uint32_t>(directories.size())});
    }
    // Each place's directories found or noted, the slots of those a few
    // places ahead loading meanwhile.
    PlaceNodeTable places(nodes, scratch.slots, directories.size());
    constexpr size_t kPlacesAhead = 4;
    const auto directoriesOf = [&pending](size_t i) {
        return std::pair<uint32_t, uint32_t>(i == 0 ? 0 : pending[i - 1].directoriesEnd, pending[i].directoriesEnd);
    };
    for (size_t i = 0; i < pending.size(); ++i) {
        if (i + kPlacesAhead < pending.size()) {
            const auto [from, to] = directoriesOf(i + kPlacesAhead);
            for (uint32_t d = from; d != to; ++d) places.Prefetch(directories[d].hash);
        }
        const auto [from, to] = directoriesOf(i);
        uint32_t node = pending[i].node;
        for (uint32_t d = from; d != to; ++d) {
            const BatchScratch::Directory& directory = directories[d];
            node = places.FindOrAdd(node, std::string_view(directory.text, directory.size), directory.captionHash,
                                    directory.hash);
        }
        pending[i].node = node;
    }
    // Each node's directories in caption order and its leaves in arrival
    // order (a node's index is above its parent's).
    using Made = BatchScratch::Made;
    std::vector<Made>& made = scratch.made;
    made.clear();
    for (uint32_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent != PlaceNode::kHost) made.push_back({nodes[i].parent, i, CaptionPrefix(nodes[i].caption)});
    std::sort(made.begin(), made.end(), [&nodes](const Made& a, const Made& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return nodes[a.index].caption < nodes[b.index].caption;
    });
    std::vector<uint32_t>& dirStart = scratch.dirStart;
    std::vector<uint32_t>& leafCount = scratch.leafCount;
    std::vector<uint32_t>& leafFill = scratch.leafFill;
    dirStart.assign(nodes.size() + 1, 0);
    leafCount.assign(nodes.size(), 0);
    leafFill.resize(nodes.size());
    for (const Made& m : made) ++dirStart[m.parent + 1];
    for (const BatchScratch::Pending& p : pending) ++leafCount[p.node];
    for (size_t i = 0; i < nodes.size(); ++i) dirStart[i + 1] += dirStart[i];

    // The records are made in the order the model's passes visit them (a
    // node, its directories' subtrees, then its leaves), so that those
    // passes, and the tree's own cells, read memory in its order. A leaf's
    // entry is its place's index in `leaves`, which this order fills from
    // the front.
    std::vector<uint32_t>& order = scratch.order;
    uint32_t leavesPlaced = 0;
    order.clear();
    std::vector<BatchScratch::Step>& walk = scratch.walk;
    walk.clear();
    for (uint32_t host = 0; host < nodes.size(); ++host) {
        if (nodes[host].parent != PlaceNode::kHost) continue;
        walk.push_back({host, dirStart[host]});
        while (!walk.empty()) {
            BatchScratch::Step& step = walk.back();
            const uint32_t at = step.node;
            if (step.next != dirStart[at + 1]) {
                const uint32_t directory = made[step.next++].index;
                order.push_back(directory);
                walk.push_back({directory, dirStart[directory]});
                continue;
            }
            walk.pop_back();
            leafFill[at] = leavesPlaced;
            for (uint32_t k = 0; k != leafCount[at]; ++k) order.push_back((leavesPlaced + k) | BatchScratch::kLeaf);
            leavesPlaced += leafCount[at];
        }
    }
    // The places read in arrival order and written where the walk reads
    // them: the writes to scattered places go on together, where reads in
    // the walk's order would wait for each.
    BatchScratch::PlaceRoom& leaves = scratch.leaves;
    leaves.Prepare(pending.size());
    for (BatchScratch::Pending& p : pending) leaves.MoveIn(leafFill[p.node]++, std::move(p));
    leaves.SetFilled(pending.size());
    // A node the batch made gets its directories in caption order, each at
    // the end of its parent's; a node made before gets each where
    // FindChildIndex places it. The places and the leaves' id map slots a
    // few records ahead are loaded while one is made; a leaf does not read
    // its transaction again.
    cells_.Reserve(cells_.Size() + made.size() + pending.size() + 1);
    nodes_.Reserve(nodes_.Size() + made.size());
    constexpr size_t kAhead = CellSource::kPrefetchAhead;
    // The place of record `i` of the order (null past its end). The
    // prefetch itself stays in the loop: GCC takes a function that only
    // prefetches for one without effect and drops the calls to it.
    const auto placeOf = [&](size_t i) -> const void* {
        if (i >= order.size()) return nullptr;
        if ((order[i] & BatchScratch::kLeaf) == 0) return &nodes[order[i]];
        return &leaves[order[i] & ~BatchScratch::kLeaf];
    };
    newNodes_.clear();
    bool anyLeaf = false;
    for (size_t i = 0; i < order.size(); ++i) {
        __builtin_prefetch(placeOf(i + 2 * kAhead));
        // The walk takes the ids out of order, each from a table of all of them.
        if (i + kAhead < order.size() && (order[i + kAhead] & BatchScratch::kLeaf) != 0)
            PrefetchRecord(leaves[order[i + kAhead] & ~BatchScratch::kLeaf].id);
        if ((order[i] & BatchScratch::kLeaf) != 0) {
            anyLeaf |= MakeBatchLeaf(order[i] & ~BatchScratch::kLeaf);
            continue;
        }
        PlaceNode& directory = nodes[order[i]];
        auto* parentCells = static_cast<TreeCells*>(nodes[directory.parent].cells);
        if (parentCells == nullptr) continue;
        directory.cells = NodeBelow(const_cast<ReportRecord*>(parentCells->record), parentCells, directory.caption,
                                    directory.captionHash);
    }
    for (size_t i = 0; i < newNodes_.size(); ++i) {
        nodes_.Prefetch(newNodes_[std::min(i + kAhead, newNodes_.size() - 1)].hash);
        nodes_.Insert(newNodes_[i]);
    }
    batch_ = 0;
    if (!anyLeaf) return;
    // Children come after their parents: each node's sums go to its cells
    // and on to its parent's, the hosts' to Total.
    double kilobytes = 0;
    uint32_t count = 0;
    for (size_t i = nodes.size(); i-- > 0;) {
        const PlaceNode& node = nodes[i];
        if (node.count == 0) continue;
        if (auto* cells = static_cast<TreeCells*>(node.cells)) {
            cells->count += node.count;
            cells->kilobytes += node.kilobytes;
        }
        if (node.parent == PlaceNode::kHost) {
            kilobytes += node.kilobytes;
            count += node.count;
        } else {
            nodes[node.parent].kilobytes += node.kilobytes;
            nodes[node.parent].count += node.count;
        }
    }
    EnsureTotalRow();
    if (totalCells_ != nullptr) {
        totalCells_->count += count;
        totalCells_->kilobytes += kilobytes;
    }
}

bool StructureGrid::MakeBatchLeaf(uint32_t place) {
    std::vector<PlaceNode>& nodes = scratch_->nodes;
    BatchScratch::PlaceRoom& leaves = scratch_->leaves;
    BatchScratch::Pending& p = leaves[place];
    PlaceNode& node = nodes[p.node];
    auto* nodeCells = static_cast<TreeCells*>(node.cells);
    if (nodeCells == nullptr) return false;
    if (ReportRecord* shown = FindRecord(p.id)) {
        // A repeated id keeps the leaf of its first arrival, which may come
        // later on the walk than a repeat.
        TreeCells* other = CellsOf(shown);
        if (other == nullptr || other->placedBatch != batch_) return false;
        const BatchScratch::Pending& first = leaves[other->placedIndex];
        if (first.arrival < p.arrival) return false;
        PlaceNode& otherNode = nodes[first.node];
        --otherNode.count;
        otherNode.kilobytes -= other->kilobytes;
        if (other->parent != nullptr) --other->parent->leafChildren;
        Model().RemoveRecord(shown);
    }
    TreeCells* leaf = MakeLeaf(p.transaction, p.id, const_cast<ReportRecord*>(nodeCells->record), nodeCells,
                               std::move(p.leafCaption), p.kilobytes);
    if (leaf == nullptr) return false;
    leaf->placedBatch = batch_;
    leaf->placedIndex = place;
    node.kilobytes += leaf->kilobytes;
    ++node.count;
    return true;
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
    nodes_.Clear();
    cells_.Clear();
    // The chunks stay for the next tree; their cells let go of their captions.
    for (size_t chunk = 0; chunk < chunksUsed_; ++chunk) {
        const size_t used = chunk + 1 == chunksUsed_ ? chunkUsed_ : kCellsChunk;
        for (size_t i = 0; i < used; ++i) cellChunks_[chunk][i] = TreeCells{};
    }
    chunksUsed_ = 0;
    chunkUsed_ = kCellsChunk;
    freeCells_.clear();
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
    if (TreeCells* cells = CellsOf(&record)) {
        if (cells->node) {
            const size_t hash = HashOfNode(cells->parent, HashOfCaption(cells->caption));
            if (NodeSlot* slot = nodes_.Find(hash, [cells](const NodeSlot& each) { return each.cells == cells; }))
                nodes_.Erase(slot);
        }
        cells_.Erase(cells_.Find(HashOfRecord(&record), [cells](const TreeCells* each) { return each == cells; }));
        *cells = TreeCells{};
        freeCells_.push_back(cells);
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
