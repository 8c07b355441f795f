/*
 * Counts a selection of transactions for one view side: row count, header, content and total
 * bytes, and per-key shares kept in SelectionStatMap, an open-addressing table whose slots hold
 * entry index + 1 into an entries vector. Add counts one row; AddRun adds a run of rows while
 * prefetching rows ahead of it; AddAll splits a large selection among worker SelectionStats and
 * merges them with AddCounts and AddShares. Sections then turns the counts into caption and row
 * text, with keys sorted by their bytes.
 */
#include "views/core/selection_stats.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "grid/core/parallel_chunks.h"
#include "platform/process_info.h"
#include "platform/text_bytes.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

std::string FormatStatValue(const SelectionStat& stat) {
    char text[96];
    // Bytes 2048 and Count 3 give "2.000 kb (3)"; snprintf writes the decimal point of the current
    // C locale.
    std::snprintf(text, sizeof text, "%.3f kb (%" PRId64 ")", static_cast<double>(stat.Bytes) / 1024.0, stat.Count);
    return text;
}

// A section of one row per key, in byte order of the keys (shown as text).
SelectionStatSection KeySection(std::string_view caption, const SelectionStatMap& map) {
    SelectionStatSection section{std::string(caption), {}};
    section.Rows.reserve(map.size());
    for (const auto& [key, stat] : map.SortedEntries()) {
        // Rows follow the raw byte order of the keys; each key is converted to UTF-8 only for
        // display.
        section.Rows.push_back({platform::BytesToUtf8(key), FormatStatValue(stat)});
    }
    return section;
}

// A number row keeps its value empty and sets IsNumber.
SelectionStatRow NumberRow(std::string_view name, int64_t number) { return {std::string(name), {}, number, true}; }

}  // namespace

namespace {

// A quick hash of short keys, eight bytes at a step; the table's probing
// copes with the odd collision.
size_t KeyHash(std::string_view key) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // Seeding with the length keeps keys that differ only by trailing zero bytes apart, since the
    // tail word below is zero-padded.
    uint64_t hash = key.size() * kMultiplier;
    size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, key.data() + at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    if (at < key.size()) {
        uint64_t word = 0;
        // A tail of 1 to 7 bytes goes into the low bytes of a zeroed word.
        std::memcpy(&word, key.data() + at, key.size() - at);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    // Folding the high half into the low one lets the slot mask, which keeps only low bits, depend
    // on all 64 bits.
    return static_cast<size_t>(hash ^ (hash >> 32));
}

}  // namespace

SelectionStat& SelectionStatMap::operator[](std::string_view key) {
    const size_t hash = KeyHash(key);
    // Growing before the probe keeps at most half the slots used, so a probe always finds an empty
    // slot; it must come first because Grow moves keys to new slots. The first call grows from 0
    // to 64 slots; with 32 entries in 64 slots, a 33rd key gives (32 + 1) * 2 = 66 > 64 and
    // doubles to 128.
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const size_t slot = SlotOf(key, hash);
    // Slot 0 means the key is new; the slot stores its entry index plus one.
    if (slots_[slot] == 0) {
        entries_.push_back({hash, std::string(key), {}});
        slots_[slot] = static_cast<uint32_t>(entries_.size());
    }
    // The reference points into entries_, so a later call that adds a key may reallocate the
    // vector and invalidate it.
    return entries_[slots_[slot] - 1].Stat;
}

const SelectionStat* SelectionStatMap::Find(std::string_view key) const {
    // Without this check an empty table would give mask size - 1 = SIZE_MAX and read slots_ out of
    // range.
    if (slots_.empty()) return nullptr;
    const size_t slot = SlotOf(key, KeyHash(key));
    return slots_[slot] == 0 ? nullptr : &entries_[slots_[slot] - 1].Stat;
}

size_t SelectionStatMap::SlotOf(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    // Linear probing ends because at least half the slots are empty; the hash is compared first to
    // skip most string comparisons.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = slots_[slot];
        if (index == 0) return slot;
        const Entry& entry = entries_[index - 1];
        if (entry.Hash == hash && entry.Key == key) return slot;
    }
}

void SelectionStatMap::Grow() {
    // Sizes go 64, 128, 256 and so on, keeping a power of two for the mask.
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Entries are put back by their stored hash, without rehashing; their keys are distinct,
        // so the first empty slot is taken without comparing keys.
        size_t slot = entries_[i].Hash & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<uint32_t>(i + 1);
    }
}

std::vector<std::pair<std::string_view, SelectionStat>> SelectionStatMap::SortedEntries() const {
    std::vector<std::pair<std::string_view, SelectionStat>> sorted;
    sorted.reserve(entries_.size());
    // The string_views point into the map's own keys and are valid only while the map is not
    // changed.
    for (const Entry& entry : entries_) sorted.emplace_back(entry.Key, entry.Stat);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

void SelectionStatMap::AddShares(const SelectionStatMap& other) {
    for (const Entry& entry : other.entries_) {
        // operator[] adds keys missing here, with zero counts, before the shares are added.
        SelectionStat& stat = (*this)[entry.Key];
        stat.Bytes += entry.Stat.Bytes;
        stat.Count += entry.Stat.Count;
    }
}

void AddSelectionStat(SelectionStatMap& map, std::string_view key, int64_t bytes) {
    // An empty key is counted as kEmptyStatKey, so a real key spelled the same shares its row.
    SelectionStat& stat = map[key.empty() ? kEmptyStatKey : key];
    stat.Bytes += bytes;
    stat.Count += 1;
}

void SelectionStats::Add(const HttpTransaction* transaction) {
    // Every row is counted, a null one too, before any bytes.
    ++rows_;
    if (transaction == nullptr) return;
    const MessagePart& part = SidePart(*transaction, side_);
    const int64_t head = static_cast<int64_t>(part.Header.size());
    const int64_t content = part.ContentSizeRaw;
    // A header of 300 bytes and 1200 raw content bytes add 1500 to the totals and to each key's
    // share.
    const int64_t bytes = head + content;
    headBytes_ += head;
    contentBytes_ += content;
    totalBytes_ += bytes;
    // The request side keys by method, content type and host, the response side by status line and
    // content type.
    if (side_ == ViewSide::Request) {
        AddSelectionStat(methods_, transaction->Method, bytes);
        AddSelectionStat(contentTypes_, transaction->RequestContentType, bytes);
        AddSelectionStat(hosts_, transaction->ServerName, bytes);
    } else {
        AddSelectionStat(statusLines_, transaction->StatusCode, bytes);
        AddSelectionStat(contentTypes_, transaction->ResponseContentType, bytes);
    }
}

namespace {

// Asks the processor to fetch what Add will read of `t`: the record's lines
// (`far` ahead), then the bytes of its keys (`near` ahead, once the record
// has arrived).
void PrefetchRecord(const HttpTransaction* t, ViewSide side) {
    if (t == nullptr) return;
    const MessagePart& part = SidePart(*t, side);
    // __builtin_prefetch is only a hint and does not fault on the addresses it is given.
    __builtin_prefetch(&part.Header);
    __builtin_prefetch(&part.ContentSizeRaw);
    if (side == ViewSide::Request) {
        __builtin_prefetch(&t->ServerName);
        __builtin_prefetch(&t->Method);
        __builtin_prefetch(&t->RequestContentType);
    } else {
        __builtin_prefetch(&t->StatusCode);
        __builtin_prefetch(&t->ResponseContentType);
    }
}

void PrefetchKeys(const HttpTransaction* t, ViewSide side) {
    if (t == nullptr) return;
    if (side == ViewSide::Request) {
        // These read the string objects, whose fields PrefetchRecord asked for eight rows earlier.
        __builtin_prefetch(t->ServerName.data());
        __builtin_prefetch(t->RequestContentType.data());
    } else {
        __builtin_prefetch(t->StatusCode.data());
        __builtin_prefetch(t->ResponseContentType.data());
    }
}

}  // namespace

void SelectionStats::AddRun(const std::vector<const HttpTransaction*>& rows, size_t begin, size_t end) {
    // Records are asked for 16 rows ahead and their key bytes 8 rows ahead, so each record is
    // loaded before its key pointers are read: at row i, record i + 16 and the keys of row i + 8.
    constexpr size_t kFar = 16;
    constexpr size_t kNear = 8;
    for (size_t i = begin; i < end; ++i) {
        // The bounds checks keep reads inside [begin, end).
        if (i + kFar < end) PrefetchRecord(rows[i + kFar], side_);
        if (i + kNear < end) PrefetchKeys(rows[i + kNear], side_);
        Add(rows[i]);
    }
}

void SelectionStats::AddCounts(const SelectionStats& other) {
    rows_ += other.rows_;
    headBytes_ += other.headBytes_;
    contentBytes_ += other.contentBytes_;
    totalBytes_ += other.totalBytes_;
    methods_.AddShares(other.methods_);
    hosts_.AddShares(other.hosts_);
    statusLines_.AddShares(other.statusLines_);
    contentTypes_.AddShares(other.contentTypes_);
}

void SelectionStats::AddAll(const std::vector<const HttpTransaction*>& rows) {
    // 300000 rows give 300000 / 65536 = 4, so up to 4 workers by the number of processors; 100000
    // rows give 1, so one thread.
    const size_t byRows = rows.size() / kSelectionStatsRowsPerWorker;
    const int workers = static_cast<int>(std::min<size_t>(
        byRows, static_cast<size_t>(std::min(kSelectionStatsMaxWorkers, platform::UsableProcessorCount()))));
    // With fewer than two workers the whole selection runs on the calling thread.
    if (workers < 2) {
        AddRun(rows, 0, rows.size());
        return;
    }
    // The threads only read the records; the caller waits for them.
    std::vector<SelectionStats> shares(static_cast<size_t>(workers), SelectionStats(side_));
    RunInChunks(rows.size(), workers, [&](size_t begin, size_t end, int chunk) {
        shares[static_cast<size_t>(chunk)].AddRun(rows, begin, end);
    });
    // The sums do not depend on the merge order, and Sections sorts keys by their bytes, so the
    // output matches a single thread's.
    for (const SelectionStats& share : shares) AddCounts(share);
}

std::vector<SelectionStatSection> SelectionStats::Sections() const {
    std::vector<SelectionStatSection> sections;
    // With no rows there is no section at all, not even the main one.
    if (rows_ == 0) return sections;
    const bool request = side_ == ViewSide::Request;
    sections.push_back({std::string(kStatsMainCaption),
                        {NumberRow(request ? kStatsRequestsCaption : kStatsResponsesCaption, rows_),
                         NumberRow(kStatsHeaderSizeCaption, headBytes_),
                         NumberRow(kStatsContentSizeCaption, contentBytes_),
                         NumberRow(kStatsTotalSizeCaption, totalBytes_)}});
    if (request) {
        sections.push_back(KeySection(kStatsMethodCaption, methods_));
        // Content types are skipped when empty, while the methods and hosts sections are always
        // pushed, even with no rows.
        if (!contentTypes_.empty()) sections.push_back(KeySection(kStatsContentTypeCaption, contentTypes_));
        sections.push_back(KeySection(kStatsHostCaption, hosts_));
    } else {
        sections.push_back(KeySection(kStatsStatusCaption, statusLines_));
        // On the response side too, the status section is always pushed and content types only
        // when there are any.
        if (!contentTypes_.empty()) sections.push_back(KeySection(kStatsContentTypeCaption, contentTypes_));
    }
    return sections;
}

}  // namespace velmora::ui
