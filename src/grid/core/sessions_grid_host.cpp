/*
 * Serves session transactions to a report model as its cell source. Each record's key is either a
 * pooled SessionRow, which holds the transaction's id, pointer and record plus per-row icon and
 * tooltip state, or a tagged pointer to a ConnectionGroup that heads one connection's child rows.
 * Column readers, stored by item index, produce texts, numbers and tooltips on demand. Because of
 * this, the model stores only overrides, and the icon and tooltip helpers keep those few.
 * MapRecord and OnRecordRemoved keep the id map, the connection maps and the row pool in step as
 * records come and go. Column layout and tree mode are saved to a profile section named after the
 * control id.
 */
#include "grid/core/sessions_grid_host.h"

#include "grid/core/session_report_cells.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "rules/compiled_regex.h"
#include "session/http_transaction.h"
#include "widgets/core/cell_format.h"
#include "widgets/core/tooltip_text.h"

namespace velmora::ui {
using namespace velmora::session;
using namespace velmora::platform;

namespace {

// Rows are handed out in arrays of this many. The arrays are never moved, so a row's address stays
// valid as a record key.
constexpr size_t kRowChunk = 4096;
constexpr int kIconItem = 0;
constexpr std::string_view kLayoutSectionPrefix = "Layout\\GridControl";
constexpr const char* kStateValue = "State";
constexpr const char* kTreeModeValue = "ConnectionTreeMode";

}  // namespace

namespace {

// Turns a reader that returns a string into one that returns a view, by storing the string in the
// caller's buffer. An empty reader stays empty, so callers can test it.
SessionTextView ViewOfReader(SessionTextReader reader) {
    if (!reader) return {};
    return [reader = std::move(reader)](const SessionRow& row, std::string& buffer) -> std::string_view {
        buffer = reader(row);
        return buffer;
    };
}

// The text of a row's cell as a string.
std::string ReadText(const SessionCellReader& reader, const SessionRow& row) {
    // When the view points at the buffer itself, that string is returned as it is; otherwise the
    // viewed text is copied.
    std::string buffer;
    const std::string_view text = reader.text(row, buffer);
    if (text.data() == buffer.data() && text.size() == buffer.size()) return buffer;
    return std::string(text);
}

// `out` takes `text`, which may view `out` itself.
void AssignCaption(std::string& out, std::string_view text) {
    // A view that is exactly `out` needs no work. A view into part of `out` is first copied into a
    // temporary, so the assignment never reads from the string it is overwriting.
    if (text.data() == out.data() && text.size() == out.size()) return;
    const bool inside = text.data() >= out.data() && text.data() <= out.data() + out.size();
    if (inside) {
        out = std::string(text);
    } else {
        out.assign(text);
    }
}

}  // namespace

// A text cell with no special look; the TrafficChip and Application helpers start from this and
// only change the look.
SessionCellReader TextCells(SessionTextView text) {
    SessionCellReader reader;
    reader.cellClass = CellClass::Text;
    reader.text = std::move(text);
    return reader;
}

SessionCellReader TextCells(SessionTextReader text) { return TextCells(ViewOfReader(std::move(text))); }

SessionCellReader NumberCells(SessionNumberReader number) {
    SessionCellReader reader;
    reader.cellClass = CellClass::Number;
    reader.number = std::move(number);
    return reader;
}

// A Plain cell keeps its text reader but has no number reader; the icon column uses one with no
// reader at all.
SessionCellReader PlainCells(SessionTextReader caption) {
    SessionCellReader reader;
    reader.cellClass = CellClass::Plain;
    reader.text = ViewOfReader(std::move(caption));
    return reader;
}

SessionCellReader ApplicationCells(SessionTextView label) {
    SessionCellReader reader = TextCells(std::move(label));
    reader.look = SessionCellLook::Application;
    return reader;
}

SessionCellReader ApplicationCells(SessionTextReader label) { return ApplicationCells(ViewOfReader(std::move(label))); }

SessionCellReader TrafficChipCells(SessionTextView text) {
    SessionCellReader reader = TextCells(std::move(text));
    reader.look = SessionCellLook::TrafficChip;
    return reader;
}

SessionCellReader TrafficChipCells(SessionTextReader text) { return TrafficChipCells(ViewOfReader(std::move(text))); }

// The model is given this host, so its cells are read through the CellSource methods below.
SessionsGridHost::SessionsGridHost(int controlId) : controlId_(controlId), model_(this) {}

// Detaches the host from the model before the host's maps and rows go away.
SessionsGridHost::~SessionsGridHost() { model_.SetCellSource(nullptr); }

void SessionsGridHost::CreateAllColumns() {
    // Removing the columns and clearing the readers together keeps every reader index matched to a
    // column. The icon column always takes item 0 before the other columns are created.
    model_.RemoveAllColumns();
    readers_.clear();
    iconColumn_ = model_.AddColumn(kIconItem, "", kIconColumnWidth);
    iconColumn_->SetAutoSize(false);
    iconColumn_->SetSortable(true);
    iconColumn_->SetVisible(true);
    iconColumn_->SetFilterable(false);
    DescribeColumnCells(kIconItem, PlainCells());
    CreateColumns();
}

// ---- Profile -----------------------------------------------------------------------

std::string SessionsGridHost::GetLayoutSection() const {
    // Control id 7 gives the section "Layout\GridControl7".
    return std::string(kLayoutSectionPrefix) + std::to_string(controlId_);
}

void SessionsGridHost::SaveGridState(Profile& profile) const {
    const std::string section = GetLayoutSection();
    profile.WriteBinary(section, kStateValue, model_.SaveColumnState());
    profile.WriteInt(section, kTreeModeValue, ConnectionTreeMode);
}

void SessionsGridHost::LoadGridState(const Profile& profile) {
    const std::string section = GetLayoutSection();
    // Any nonzero stored value becomes 1, so ConnectionTreeMode only ever holds 0 or 1.
    ConnectionTreeMode = profile.GetInt(section, kTreeModeValue, 0) != 0 ? 1 : 0;
    // If the value is missing, the current columns are kept. If a value cannot be loaded as column
    // state, it is only logged.
    if (const auto state = profile.GetBinary(section, kStateValue)) {
        if (!model_.LoadColumnState(state->data(), state->size())) {
            LogDiagnostic("The profile value %s\\%s is no column state; the default columns are used",
                          section.c_str(), kStateValue);
        }
    }
}

// ---- Rows ----------------------------------------------------------------------------

SessionRow* SessionsGridHost::NewRow() {
    // Rows freed by FreeRow are reused first. A new chunk is allocated only when the last chunk is
    // full, so the 4097th live row starts a second chunk.
    if (!freeRows_.empty()) {
        SessionRow* row = freeRows_.back();
        freeRows_.pop_back();
        return row;
    }
    if (rowChunks_.empty() || chunkUsed_ == kRowChunk) {
        rowChunks_.push_back(std::make_unique<SessionRow[]>(kRowChunk));
        chunkUsed_ = 0;
    }
    return &rowChunks_.back()[chunkUsed_++];
}

void SessionsGridHost::FreeRow(SessionRow* row) {
    *row = SessionRow{};
    freeRows_.push_back(row);
}

ReportRecord* SessionsGridHost::FindRecord(uint32_t transactionId) const {
    return recordById_.Find(transactionId);
}

SessionRow* SessionsGridHost::GetSessionRow(const ReportRecord* record) const {
    if (record == nullptr || record->IsRemoved()) return nullptr;
    // RowOfKey returns null for a connection row's tagged key, so only session rows come back.
    return const_cast<SessionRow*>(RowOfKey(record->GetKey()));
}

const GridRowEntry* SessionsGridHost::GetRowEntry(const ReportRecord* record) const {
    const SessionRow* row = GetSessionRow(record);
    return row ? &row->entry : nullptr;
}

GridRowEntry* SessionsGridHost::GetRowEntry(const ReportRecord* record) {
    SessionRow* row = GetSessionRow(record);
    return row ? &row->entry : nullptr;
}

SessionRow* SessionsGridHost::MapRecord(HttpTransaction* transaction, ReportRecord* record) {
    return transaction != nullptr ? MapRecord(transaction, transaction->Id, record) : nullptr;
}

SessionRow* SessionsGridHost::MapRecord(HttpTransaction* transaction, uint32_t transactionId, ReportRecord* record) {
    // Removed records and connection rows never get an entry.
    if (transaction == nullptr || record == nullptr || record->IsRemoved()) return nullptr;
    if (GroupOfKey(record->GetKey()) != nullptr) return nullptr;  // a connection row has no entry
    SessionRow* row = GetSessionRow(record);
    if (row == nullptr) {
        row = NewRow();
        // The record's key is the row's address, untagged.
        record->SetKey(row);
    } else if (row->entry.transactionId != transactionId) {
        // The record showed another transaction: that one loses its row.
        recordById_.EraseIfMapped(row->entry.transactionId, record);
    }
    // The old transaction's id mapping is erased only if it still points at this record, so a
    // mapping that another record has taken over stays.
    row->entry = GridRowEntry{transactionId, transaction, record};
    recordById_.Assign(transactionId, record);
    return row;
}

ReportRecord* SessionsGridHost::RecordOfTransaction(const HttpTransaction* transaction) const {
    if (transaction == nullptr) return nullptr;
    ReportRecord* record = FindRecord(transaction->Id);
    const GridRowEntry* entry = GetRowEntry(record);
    // The stored pointer must match as well as the id, so a different transaction object with the
    // same id gets no record.
    return entry && entry->transaction == transaction ? record : nullptr;
}

void SessionsGridHost::AddTransaction(HttpTransaction* transaction, const CaptureTotals* totals) {
    // Transactions that already have a record are skipped, so adding twice has no effect.
    if (transaction == nullptr || FindRecord(transaction->Id) != nullptr) return;
    AddTransactionRow(transaction, totals);
}

void SessionsGridHost::AddTransactions(const std::vector<HttpTransaction*>* first,
                                       const std::vector<HttpTransaction*>* second, const CaptureTotals* totals) {
    // Walks the first list, then the second, skipping null lists and null entries. Highlighting is
    // applied to every transaction it walks, including ones AddTransaction skipped because they
    // already had a record.
    for (const auto* list : {first, second}) {
        if (list == nullptr) continue;
        for (HttpTransaction* transaction : *list) {
            if (transaction == nullptr) continue;
            AddTransaction(transaction, totals);
            if (UsesHighlighting()) ApplyHighlighting(transaction);
        }
    }
}

void SessionsGridHost::RemoveTransaction(HttpTransaction* transaction) {
    ReportRecord* record = RecordOfTransaction(transaction);
    if (record == nullptr) return;
    // The parent is read before the record is removed, so the connection row can be refreshed
    // afterwards.
    ReportRecord* parent = record->GetParent();
    RemoveRecordRow(transaction->Id, record);
    // Kept up also when the switch went off before the rows were rebuilt:
    // the group must not keep the freed transaction.
    if (parent != nullptr && GroupOfKey(parent->GetKey()) != nullptr) MaintainConnectionRow(parent);
}

void SessionsGridHost::RemoveRecordRow(uint32_t, ReportRecord* record) {
    // The model reports every record of the subtree through OnRecordRemoved,
    // which forgets it in the maps before its address can be reused.
    model_.RemoveRecord(record);
}

void SessionsGridHost::ClearGrid() {
    ClearAllRows();
    model_.SetTreeColumn(-1);
}

// ---- Connection grouping -------------------------------------------------------------------

namespace {

// A record key with this bit set is a ConnectionGroup address, and a key with it clear is a
// SessionRow address. A group must stay at the same address for as long as a record holds its key.
constexpr uintptr_t kGroupKeyTag = 1;  // groups are aligned: the low bit marks a connection row's key

}  // namespace

ConnectionGroup* SessionsGridHost::GroupOfKey(void* key) {
    const auto bits = reinterpret_cast<uintptr_t>(key);
    return (bits & kGroupKeyTag) != 0 ? reinterpret_cast<ConnectionGroup*>(bits & ~kGroupKeyTag) : nullptr;
}

const SessionRow* SessionsGridHost::RowOfKey(const void* key) {
    const auto bits = reinterpret_cast<uintptr_t>(key);
    return (bits & kGroupKeyTag) != 0 ? nullptr : static_cast<const SessionRow*>(key);
}

const ConnectionGroup* SessionsGridHost::GetConnectionGroupOf(const ReportRecord* record) const {
    return record != nullptr && !record->IsRemoved() ? GroupOfKey(record->GetKey()) : nullptr;
}

ReportRecord* SessionsGridHost::GetConnectionRecord(HttpTransaction* transaction) {
    if (transaction == nullptr) return nullptr;
    // Each connection id gets one head record. The first transaction seen creates it as a
    // top-level record, expanded, with a style on its URL cell.
    const auto found = connectionRowById_.find(transaction->ConnectionId);
    if (found != connectionRowById_.end()) return found->second;
    ReportRecord* record = model_.AddRecord(nullptr);
    if (record == nullptr) return nullptr;
    AddConnectionGroup(transaction->ConnectionId, record, transaction);
    model_.SetExpanded(record, true);
    if (const ReportColumn* url = GetColumnByKind(ColumnKind::Url)) {
        model_.SetCellStyle(*record, url->GetItemIndex(), CellStyle{kDefaultCellColor, true});
    }
    return record;
}

void SessionsGridHost::AddConnectionGroup(uint32_t connectionId, ReportRecord* record, HttpTransaction* transaction) {
    // Refuses records that already hold a session row.
    if (record == nullptr || record->IsRemoved() || RowOfKey(record->GetKey()) != nullptr) return;
    connectionRowById_[connectionId] = record;
    ConnectionGroup& group = groupById_[connectionId];
    group.connectionId = connectionId;
    // If another live record headed this group, its key is cleared, so only one record resolves to
    // the group.
    if (group.record != nullptr && group.record != record && !group.record->IsRemoved()) group.record->SetKey(nullptr);
    group.record = record;
    // An existing first transaction is kept, so the row's texts do not change when more records
    // attach.
    if (group.firstTransaction == nullptr) group.firstTransaction = transaction;
    record->SetKey(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&group) | kGroupKeyTag));
}

const ConnectionGroup* SessionsGridHost::FindConnectionGroup(uint32_t connectionId) const {
    const auto it = groupById_.find(connectionId);
    return it == groupById_.end() ? nullptr : &it->second;
}

void SessionsGridHost::UpdateConnectionTimes(HttpTransaction* transaction, bool adding) {
    // Only transactions grouped under the current tree mode, with an existing group, widen its
    // times.
    if (transaction == nullptr || !IsGroupedTransaction(ConnectionTreeMode, *transaction)) return;
    const auto it = groupById_.find(transaction->ConnectionId);
    if (it == groupById_.end()) return;
    ConnectionGroup& group = it->second;
    // Only a child of the row may lend it its texts: its removal keeps the group up.
    if (adding && group.firstTransaction == nullptr) {
        const ReportRecord* record = RecordOfTransaction(transaction);
        if (record != nullptr && record->GetParent() == group.record) group.firstTransaction = transaction;
    }
    WidenConnectionTimes(group, *transaction);
}

void SessionsGridHost::MaintainConnectionRow(ReportRecord* connectionRow) {
    ConnectionGroup* group = GroupOfKey(connectionRow->GetKey());
    if (group == nullptr || connectionRow->IsRemoved()) return;
    const std::vector<ReportRecord*>& children = model_.GetChildren(connectionRow);
    // A connection row with no children is removed. Otherwise its first transaction and time span
    // are rebuilt from the children in their order, skipping children without an entry.
    if (children.empty()) {
        model_.RemoveRecord(connectionRow);  // forgets the group through OnRecordRemoved
        return;
    }
    group->firstTransaction = nullptr;
    group->earliestStart = group->latestEnd = 0;
    group->hasTimes = false;
    for (const ReportRecord* child : children) {
        const GridRowEntry* entry = GetRowEntry(child);
        if (entry == nullptr || entry->transaction == nullptr) continue;
        if (group->firstTransaction == nullptr) group->firstTransaction = entry->transaction;
        WidenConnectionTimes(*group, *entry->transaction);
    }
}

ColumnKind SessionsGridHost::KindOfItem(int item) const {
    // A linear search over kinds 1 to kLastColumnKind. An item that no kind maps to gives Count.
    for (int32_t kind = 1; kind <= kLastColumnKind; ++kind) {
        const ReportColumn* column = GetColumnByKind(static_cast<ColumnKind>(kind));
        if (column != nullptr && column->GetItemIndex() == item) return static_cast<ColumnKind>(kind);
    }
    return ColumnKind::Count;  // no sessions column: no cell
}

CellClass SessionsGridHost::GetConnectionCell(const ConnectionGroup&, int item, ColumnKind& kind) const {
    kind = KindOfItem(item);
    // A Duration kind counts as a duration cell only on the column GetDurationColumn returns; on
    // any other column with that kind, the cell is Plain.
    if (kind == ColumnKind::Duration) {
        const ReportColumn* duration = GetDurationColumn();
        if (duration == nullptr || duration->GetItemIndex() != item) return CellClass::Plain;
    }
    return GetConnectionCellClass(kind);
}

void SessionsGridHost::ClearAllRows() { model_.RemoveAllRecords(); }

void SessionsGridHost::OnRecordRemoved(const ReportRecord& record) {
    // The group's two maps are erased only if they still point at this record, since
    // AddConnectionGroup may have moved the group to a newer record.
    if (ConnectionGroup* group = GroupOfKey(record.GetKey())) {
        const uint32_t id = group->connectionId;
        const auto row = connectionRowById_.find(id);
        if (row != connectionRowById_.end() && row->second == &record) connectionRowById_.erase(row);
        if (group->record == &record) groupById_.erase(id);
        const_cast<ReportRecord&>(record).SetKey(nullptr);
        return;
    }
    auto* row = const_cast<SessionRow*>(RowOfKey(record.GetKey()));
    if (row != nullptr) {
        // Erased only when the id still maps to this record, because MapRecord may have given the
        // id to another record.
        recordById_.EraseIfMapped(row->entry.transactionId, &record);
        FreeRow(row);
        // The record waits for the end of an update bracket; its row may be
        // reused before then. The key is ours to clear.
        const_cast<ReportRecord&>(record).SetKey(nullptr);
        return;
    }
    // A record with neither key may still be a value in the connection-row map, so that is cleared
    // by value.
    std::erase_if(connectionRowById_, [&record](const auto& pair) { return pair.second == &record; });
}

void SessionsGridHost::OnAllRecordsRemoved() {
    // Every row chunk is released along with the maps. This relies on the model having already
    // dropped every record that holds a row address.
    recordById_.Clear();
    connectionRowById_.clear();
    groupById_.clear();
    rowChunks_.clear();
    chunkUsed_ = 0;
    freeRows_.clear();
}

uint32_t SessionsGridHost::NewCollectionMark() const {
    // Mark 0 is kept as never current. When the counter wraps to 0, every slot in every chunk,
    // whether in use or not, has collected reset to 0, and counting starts again at 1.
    if (++collectionMark_ == 0) {
        // The marks went round: no row may hold one that looks current.
        for (const auto& chunk : rowChunks_) {
            for (size_t i = 0; i < kRowChunk; ++i) chunk[i].slot.collected = 0;
        }
        collectionMark_ = 1;
    }
    return collectionMark_;
}

size_t SessionsGridHost::GetHostBytes() const {
    // Counts the reserved chunk storage and the free list's capacity, not only the rows in use.
    return rowChunks_.size() * kRowChunk * sizeof(SessionRow) + freeRows_.capacity() * sizeof(SessionRow*) +
           recordById_.Bytes();
}

// ---- Tails -----------------------------------------------------------------------------

SessionRow* SessionsGridHost::FinishAddedRow(HttpTransaction* transaction, ReportRecord* record) {
    // The record is mapped first, so the steps below can find it through RecordOfTransaction.
    // SetCellIconAndTooltip then drops the URL cell's icon and tooltip overrides and turns
    // urlTooltip off. SetRowTooltips turns it back on, so the URL is read as the row's own tooltip
    // again.
    SessionRow* row = MapRecord(transaction, record);
    if (row == nullptr) return nullptr;
    UpdateIconCell(transaction);
    SetCellIconAndTooltip(transaction, kNoIcon, ColumnKind::Url, nullptr);
    SetRowTooltips(record, transaction);
    UpdateConnectionTimes(transaction, true);
    return row;
}

void SessionsGridHost::UpdateTrafficChip(HttpTransaction* transaction, ReportRecord* record) {
    const ReportColumn* url = GetColumnByKind(ColumnKind::Url);
    const SessionRow* row = nullptr;
    const SessionCellReader* reader = record && url ? RowReader(*record, url->GetItemIndex(), row) : nullptr;
    // Stops unless the URL column is a traffic chip and the row still shows this transaction. The
    // new text reaches a kept cell only through chipTextSink_, if one is set.
    if (reader == nullptr || reader->look != SessionCellLook::TrafficChip || row->entry.transaction != transaction) {
        return;
    }
    if (chipTextSink_) chipTextSink_(*record, url->GetItemIndex(), FormatMessageBadge(transaction));
}

void SessionsGridHost::FinishUpdatedRow(HttpTransaction* transaction, ReportRecord* record) {
    UpdateTrafficChip(transaction, record);
    UpdateIconCell(transaction);
    SetCellIconAndTooltip(transaction, kNoIcon, ColumnKind::Url, nullptr);
    SetRowTooltips(record, transaction);
    // Passing false means an update never chooses the group's first transaction; only
    // FinishAddedRow does that.
    UpdateConnectionTimes(transaction, false);
}

// ---- Cells ---------------------------------------------------------------------------

void SessionsGridHost::DescribeColumnCells(int item, SessionCellReader reader) {
    // Negative items are ignored. The table grows to item + 1, with empty slots in between, and a
    // second call for the same item replaces its reader.
    if (item < 0) return;
    if (readers_.size() <= static_cast<size_t>(item)) readers_.resize(item + 1);
    readers_[item] = std::make_unique<SessionCellReader>(std::move(reader));
}

const SessionCellReader* SessionsGridHost::ReaderOf(int item) const {
    if (item < 0 || static_cast<size_t>(item) >= readers_.size()) return nullptr;
    return readers_[item].get();
}

void SessionsGridHost::PrefetchCells(const ReportRecord& record) const {
    const SessionRow* row = RowOfKey(record.GetKey());
    if (row == nullptr || row->entry.transaction == nullptr) return;
    // The readers touch most of the transaction's cache lines, each a miss of
    // its own when the rows are walked in order.
    const char* bytes = reinterpret_cast<const char*>(row->entry.transaction);
    // Issues one prefetch per 64 bytes of the transaction; for example, a 1000-byte object gets
    // 16, at offsets 0 through 960.
    for (size_t offset = 0; offset < sizeof(HttpTransaction); offset += 64) __builtin_prefetch(bytes + offset);
}

const SessionCellReader* SessionsGridHost::RowReader(const ReportRecord& record, int item,
                                                     const SessionRow*& row) const {
    // `row` is always set, even when the result is null. Connection rows and rows without a
    // transaction have no reader.
    row = RowOfKey(record.GetKey());
    if (row == nullptr || row->entry.transaction == nullptr) return nullptr;
    return ReaderOf(item);
}

void SessionsGridHost::UpdateIconCell(HttpTransaction* transaction) {
    ReportRecord* record = RecordOfTransaction(transaction);
    SessionRow* row = GetSessionRow(record);
    if (row == nullptr) return;
    // Bookmarked wins over modified, and a transaction that is neither shows no icon.
    if (transaction->IsBookmarked != 0) {
        row->slot.icon = kBookmarkIcon;
    } else if (transaction->IsModified != 0) {
        row->slot.icon = kModifiedIcon;
    } else {
        row->slot.icon = kNoIcon;
    }
    // The slot decides the state cell from now on.
    if (iconColumn_ != nullptr) ForgetIconAndTooltip(*record, iconColumn_->GetItemIndex());
}

bool SessionsGridHost::SetCellIconAndTooltip(HttpTransaction* transaction, int icon, ColumnKind kind,
                                             const char* text) {
    ReportRecord* record = RecordOfTransaction(transaction);
    SessionRow* row = GetSessionRow(record);
    const ReportColumn* column = GetColumnByKind(kind);
    if (row == nullptr || column == nullptr) return false;
    const int item = column->GetItemIndex();
    // Cells the source says do not exist are left alone.
    if (GetCellClass(*record, item) == CellClass::None) return false;
    if (kind == ColumnKind::Url) row->slot.urlTooltip = false;
    // Text and number cells bound their tooltips as they take them.
    const CellClass cellClass = GetCellClass(*record, item);
    // The tooltip is wrapped only for text and number cells; other classes keep the text as given,
    // and a null text becomes empty.
    const std::string tooltip = cellClass == CellClass::Text || cellClass == CellClass::Number
                                    ? WrapToolTipText(text ? text : "")
                                    : std::string(text ? text : "");
    // Store only what differs from what the row reads by itself, so that the
    // shared tails leave no override on every row.
    ForgetIconAndTooltip(*record, item);
    // An override is stored only when it differs from what the model reports after the old
    // override is dropped. Passing kNoIcon with no text therefore leaves most rows without an
    // override.
    if (model_.GetIcon(*record, item) != icon) model_.OverrideCellIcon(*record, item, icon);
    if (model_.GetTooltip(*record, item) != tooltip) model_.OverrideCellTooltip(*record, item, tooltip);
    return true;
}

void SessionsGridHost::SetRowTooltips(ReportRecord* record, HttpTransaction* transaction) {
    SessionRow* row = GetSessionRow(record);
    if (row == nullptr || row->entry.transaction != transaction) return;
    // urlTooltip makes GetTooltip produce the wrapped URL again. A stored URL tooltip override
    // would hide that, so it is dropped, while any icon override it held is restored.
    row->slot.urlTooltip = true;
    const ReportColumn* url = GetColumnByKind(ColumnKind::Url);
    if (url == nullptr) return;
    const CellOverride* cell = model_.FindCellOverride(*record, url->GetItemIndex());
    if (cell == nullptr || !cell->tooltip) return;
    const std::optional<int> icon = cell->icon;
    ForgetIconAndTooltip(*record, url->GetItemIndex());
    if (icon) model_.OverrideCellIcon(*record, url->GetItemIndex(), *icon);
}

void SessionsGridHost::ForgetIconAndTooltip(ReportRecord& record, int item) {
    // The text and number are copied before the override is cleared, because `cell` points into
    // the record that ClearCellOverride changes. Only the icon and tooltip are lost.
    const CellOverride* cell = model_.FindCellOverride(record, item);
    if (cell == nullptr) return;
    const std::optional<std::string> text = cell->text;
    const std::optional<double> number = cell->number;
    model_.ClearCellOverride(record, item);
    if (text) model_.OverrideCellText(record, item, *text);
    if (number) model_.OverrideCellNumber(record, item, *number);
}

std::string SessionsGridHost::GetCellText(const ReportRecord* record, ColumnKind kind) const {
    std::string buffer;
    const std::string_view text = GetCellTextView(record, kind, buffer);
    // When the view points at the buffer itself, that string is returned as it is; otherwise the
    // viewed text is copied.
    if (text.data() == buffer.data() && text.size() == buffer.size()) return buffer;
    return std::string(text);
}

std::string_view SessionsGridHost::GetCellTextView(const ReportRecord* record, ColumnKind kind,
                                                   std::string& buffer) const {
    const ReportColumn* column = GetColumnByKind(kind);
    if (record == nullptr || record->IsRemoved() || column == nullptr) return {};
    const int item = column->GetItemIndex();
    const CellClass cellClass = model_.GetCellClass(*record, item);
    if (cellClass == CellClass::None) return {};
    // For text cells, an override text comes first, then the connection row's text, then the row
    // reader. The reader's text is the full label even in application cells. Every other case
    // falls through to the model's caption.
    if (cellClass == CellClass::Text) {
        if (const CellOverride* cell = model_.FindCellOverride(*record, item); cell && cell->text) return *cell->text;
        if (const ConnectionGroup* group = GetConnectionGroupOf(record)) {
            buffer = GetConnectionCellText(*group, kind);
            return buffer;
        }
        const SessionRow* row = GetSessionRow(record);
        const SessionCellReader* reader = ReaderOf(item);
        if (row != nullptr && reader != nullptr && reader->text) return reader->text(*row, buffer);
    }
    return model_.GetCaptionView(*record, item, buffer);
}

bool SessionsGridHost::SetCellText(ReportRecord* record, ColumnKind kind, std::string_view text) {
    const ReportColumn* column = GetColumnByKind(kind);
    if (record == nullptr || record->IsRemoved() || column == nullptr) return false;
    // Only text cells take an override text, and only number cells take an override number in
    // SetCellNumber, so a wrong column fails with false.
    if (model_.GetCellClass(*record, column->GetItemIndex()) != CellClass::Text) return false;
    model_.OverrideCellText(*record, column->GetItemIndex(), text);
    return true;
}

bool SessionsGridHost::SetCellNumber(double value, ReportRecord* record, ColumnKind kind) {
    const ReportColumn* column = GetColumnByKind(kind);
    if (record == nullptr || record->IsRemoved() || column == nullptr) return false;
    if (model_.GetCellClass(*record, column->GetItemIndex()) != CellClass::Number) return false;
    model_.OverrideCellNumber(*record, column->GetItemIndex(), value);
    return true;
}

// ---- CellSource ----------------------------------------------------------------------

CellClass SessionsGridHost::GetCellClass(const ReportRecord& record, int item) const {
    // Connection rows take their class from the column's kind. Records with neither kind of key go
    // to GetOtherCellClass. Session rows take it from the item's reader, and an item without a
    // reader is None.
    if (const ConnectionGroup* group = GroupOfKey(record.GetKey())) {
        ColumnKind kind;
        return GetConnectionCell(*group, item, kind);
    }
    const SessionRow* row = RowOfKey(record.GetKey());
    if (row == nullptr) return GetOtherCellClass(record, item);
    const SessionCellReader* reader = ReaderOf(item);
    return reader ? reader->cellClass : CellClass::None;
}

void SessionsGridHost::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    if (const ConnectionGroup* group = GroupOfKey(record.GetKey())) {
        ColumnKind kind;
        const CellClass cellClass = GetConnectionCell(*group, item, kind);
        // A connection row shows its time span as its only number, and the application column
        // shows the name without its suffixes.
        if (cellClass == CellClass::Number) {
            model_.FormatColumnNumber(item, GetConnectionSpanSeconds(*group), out);
        } else if (cellClass == CellClass::Text) {
            out = GetConnectionCellText(*group, kind);
            if (kind == ColumnKind::Application) out = GetApplicationName(out);
        } else {
            out.clear();
        }
        return;
    }
    if (RowOfKey(record.GetKey()) == nullptr) return GetOtherCaption(record, item, out);
    // The view may point into `out` itself, which AssignCaption handles.
    AssignCaption(out, GetCaptionView(record, item, out));
}

std::string_view SessionsGridHost::GetCaptionView(const ReportRecord& record, int item, std::string& buffer) const {
    const SessionRow* row = RowOfKey(record.GetKey());
    // Connection rows and other records are written into the buffer through GetCaption.
    if (row == nullptr) {
        GetCaption(record, item, buffer);
        return buffer;
    }
    const SessionCellReader* reader = ReaderOf(item);
    if (reader == nullptr || row->entry.transaction == nullptr) return {};
    // Number readers are formatted by the column; text readers give their view as it is.
    if (reader->cellClass == CellClass::Number && reader->number) {
        model_.FormatColumnNumber(item, reader->number(*row), buffer);
        return buffer;
    }
    if (!reader->text) return {};
    const std::string_view text = reader->text(*row, buffer);
    if (reader->look != SessionCellLook::Application) return text;
    // Application cells show the name, as a view into the reader's text.
    return GetApplicationNameView(text);
}

void SessionsGridHost::GetValueText(const ReportRecord& record, int item, std::string& out) const {
    if (const ConnectionGroup* group = GroupOfKey(record.GetKey())) {
        ColumnKind kind;
        if (GetConnectionCell(*group, item, kind) == CellClass::Text) {
            out = GetConnectionCellText(*group, kind);
            return;
        }
    }
    const SessionRow* row = nullptr;
    const SessionCellReader* reader = RowReader(record, item, row);
    // The value text is the full label for application cells and the unshortened text for
    // connection text cells. Every other cell uses the caption.
    if (reader != nullptr && reader->look == SessionCellLook::Application && reader->text) {
        out = ReadText(*reader, *row);
    } else {
        GetCaption(record, item, out);
    }
}

void SessionsGridHost::GetBadgeText(const ReportRecord& record, int item, std::string& out) const {
    if (const ConnectionGroup* group = GroupOfKey(record.GetKey())) {
        const bool application = KindOfItem(item) == ColumnKind::Application;
        // Only the application column shows a badge, taken from the label that
        // SplitApplicationLabel splits; every other cell's badge is empty.
        out = application ? SplitApplicationLabel(GetConnectionCellText(*group, ColumnKind::Application)).badge : "";
        return;
    }
    const SessionRow* row = nullptr;
    const SessionCellReader* reader = RowReader(record, item, row);
    if (reader != nullptr && reader->look == SessionCellLook::Application && reader->text) {
        std::string buffer;
        out = SplitApplicationLabel(reader->text(*row, buffer)).badge;
    } else {
        out.clear();
    }
}

void SessionsGridHost::GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const {
    out.clear();
    const SessionRow* row = nullptr;
    const SessionCellReader* reader = RowReader(record, item, row);
    if (reader == nullptr || reader->look != SessionCellLook::TrafficChip) return;
    // The button stays while the chip text is empty, so the view knows what it drew last.
    out.push_back(CTrafficChipReportRecordItemButton(FormatMessageBadge(row->entry.transaction)));
}

bool SessionsGridHost::GetToolTipAt(const ReportRecord& record, int item, int x, int y,
                                    const std::vector<PlacedItemButton>& buttons, std::string& text,
                                    ViewRect& rect) const {
    const SessionRow* row = nullptr;
    const SessionCellReader* reader = RowReader(record, item, row);
    if (reader == nullptr || reader->look != SessionCellLook::TrafficChip) return false;
    // A temporary URL cell supplies the chip text and hint for this transaction. Its own text is
    // left empty because the test uses only the chip and the hint.
    return CreateUrlCell(row->entry.transaction, {}).GetToolTipAt(x, y, buttons, text, rect);
}

double SessionsGridHost::GetNumber(const ReportRecord& record, int item) const {
    if (const ConnectionGroup* group = GroupOfKey(record.GetKey())) {
        ColumnKind kind;
        // Connection rows give their time span for number cells and 0 otherwise. Session rows
        // without a transaction or a number reader also give 0.
        return GetConnectionCell(*group, item, kind) == CellClass::Number ? GetConnectionSpanSeconds(*group) : 0;
    }
    const SessionRow* row = RowOfKey(record.GetKey());
    const SessionCellReader* reader = ReaderOf(item);
    if (row == nullptr || row->entry.transaction == nullptr || reader == nullptr || !reader->number) return 0;
    return reader->number(*row);
}

int SessionsGridHost::GetIcon(const ReportRecord& record, int item) const {
    const SessionRow* row = RowOfKey(record.GetKey());
    // Only the icon column shows the slot's icon; every other cell, and every connection row, gets
    // kNoIcon.
    if (row == nullptr || iconColumn_ == nullptr || item != iconColumn_->GetItemIndex()) return kNoIcon;
    return row->slot.icon;
}

std::string SessionsGridHost::GetTooltip(const ReportRecord& record, int item) const {
    const SessionRow* row = RowOfKey(record.GetKey());
    if (row == nullptr || row->entry.transaction == nullptr) return {};
    if (iconColumn_ != nullptr && item == iconColumn_->GetItemIndex()) {
        // A bookmark's tooltip is its comment and a modified row's is a fixed text. Any other icon
        // gets the outbound-connection text.
        switch (row->slot.icon) {
        case kBookmarkIcon: return row->entry.transaction->Comment;
        case kModifiedIcon: return std::string(kModifiedTooltip);
        default: return std::string(kOutboundConnectionTooltip);
        }
    }
    const ReportColumn* url = GetColumnByKind(ColumnKind::Url);
    if (url != nullptr && item == url->GetItemIndex()) {
        // The URL tooltip exists only while urlTooltip is set; SetCellIconAndTooltip clears it
        // when it takes over the URL cell.
        return row->slot.urlTooltip ? WrapToolTipText(row->entry.transaction->Url) : std::string();
    }
    const SessionCellReader* reader = ReaderOf(item);
    return reader && reader->tooltip ? reader->tooltip(*row) : std::string();
}

}  // namespace velmora::ui
