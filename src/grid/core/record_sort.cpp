#include "grid/core/record_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>

#include "grid/core/parallel_chunks.h"
#include "grid/core/report_model.h"
#include "platform/ascii_case.h"
#include "platform/bulk_memory.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

// A sort's arrays: an entry or more for every record, filled once and dropped.
template <class T>
using BulkVector = std::vector<T, BulkAllocator<T>>;
using BulkString = std::basic_string<char, std::char_traits<char>, BulkAllocator<char>>;

// The key pass's remembered captions are judged after this many look-ups.
constexpr size_t kRememberSample = 1024;

// Cells of one column order as: number cells by value, then the other cells by
// caption, then custom cells as the source compares them.
enum Rank : uint32_t { kNumberRank = 0, kCaptionRank = 1, kCustomRank = 2 };

Rank RankOf(CellClass cls) {
    if (cls == CellClass::Number) return kNumberRank;
    return cls >= CellClass::Custom ? kCustomRank : kCaptionRank;
}

// What one record's cell in one sort column is compared by.
struct SortKey {
    const char* text = nullptr;  // lower-cased caption (not for number cells)
    uint32_t length = 0;
    Rank rank = kCaptionRank;
    double number = 0;
};

struct ColumnKeys {
    int item;
    bool ascending;
    BulkVector<SortKey> keys;
    std::vector<BulkString> arenas;  // the captions' bytes, one arena per chunk
    // When the column holds few distinct captions: each caption key's place
    // among them (equal captions, equal places), so one number orders it.
    BulkVector<uint32_t> places;
    bool anyCustom = false;  // a cell the source compares itself
};

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

int CompareCaptions(const SortKey& a, const SortKey& b);

// One chunk's distinct lower-cased captions while it stays within `limit`.
class DistinctCaptions {
public:
    explicit DistinctCaptions(size_t limit) : limit_(limit) {}

    // The id of `lowered` (kept at `offset` in the arena) or of the same text
    // seen before; -1 once the chunk has more distinct captions than the limit.
    int64_t Find(std::string_view lowered, size_t offset, size_t& keptOffset) {
        if (overflowed_) return -1;
        const auto found = ids_.find(lowered);
        if (found != ids_.end()) {
            keptOffset = offsets_[found->second];
            return found->second;
        }
        if (offsets_.size() >= limit_) {
            overflowed_ = true;
            ids_.clear();
            return -1;
        }
        const auto id = static_cast<uint32_t>(offsets_.size());
        ids_.emplace(std::string(lowered), id);
        offsets_.push_back(offset);
        lengths_.push_back(static_cast<uint32_t>(std::min<size_t>(lowered.size(), UINT32_MAX)));
        keptOffset = offset;
        return id;
    }
    bool Overflowed() const { return overflowed_; }
    size_t Count() const { return offsets_.size(); }
    size_t Offset(size_t id) const { return offsets_[id]; }
    uint32_t Length(size_t id) const { return lengths_[id]; }

private:
    size_t limit_;
    bool overflowed_ = false;
    std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> ids_;
    std::vector<size_t> offsets_;
    std::vector<uint32_t> lengths_;
};

void ReadKeys(const ReportModel& model, std::span<ReportRecord* const> level, ColumnKeys& column, int workers) {
    // Every key and place is written by the pass below.
    column.keys.resize(level.size());
    column.arenas.assign(static_cast<size_t>(workers), BulkString());
    column.places.resize(level.size());
    std::vector<DistinctCaptions> distinct;
    std::vector<uint8_t> custom(static_cast<size_t>(workers), 0);
    // Beyond about one distinct caption in eight, or 16,384 in a chunk, the
    // places are not worth their table.
    const size_t limit = std::min<size_t>(level.size() / static_cast<size_t>(workers) / 8 + 64, 16384);
    for (int c = 0; c < workers; ++c) distinct.emplace_back(limit);
    RunInChunks(level.size(), workers, [&](size_t begin, size_t end, int chunk) {
        BulkString& arena = column.arenas[static_cast<size_t>(chunk)];
        DistinctCaptions& seen = distinct[static_cast<size_t>(chunk)];
        std::string caption;
        // Where each key's caption went in the arena, from the chunk's first
        // caption on: a chunk of number cells takes neither memory.
        BulkVector<size_t> offsets;
        const auto firstCaption = [&](size_t i) {
            arena.reserve((end - begin) * 64);  // pages are only taken as they fill
            offsets.reserve(end - begin);
            offsets.resize(i - begin, 0);
        };
        // Captions read as views of texts that outlive the pass (a shared
        // text, a constant) come back with the same bytes at the same place:
        // the last few are remembered with where their lower-cased copy went.
        struct Remembered {
            const char* data = nullptr;
            size_t size = 0;
            size_t kept = 0;
            int64_t id = -1;
        };
        std::array<Remembered, 64> remembered{};
        // On a column of distinct captions (URLs) the memory only misses: it
        // is left off once a sample of reads shows few repeats.
        bool remembering = true;
        size_t probes = 0, repeats = 0;
        for (size_t i = begin; i < end; ++i) {
            if (i + CellSource::kPrefetchAhead < end) model.PrefetchCells(*level[i + CellSource::kPrefetchAhead]);
            SortKey& key = column.keys[i];
            key = SortKey{};
            column.places[i] = 0;
            key.rank = RankOf(model.GetCellClass(*level[i], column.item));
            if (key.rank == kNumberRank) {
                if (offsets.capacity() != 0) offsets.push_back(0);
                key.number = model.GetNumber(*level[i], column.item);
                if (key.number == 0) key.number = 0;  // -0 equals 0
                continue;
            }
            if (key.rank == kCustomRank) custom[static_cast<size_t>(chunk)] = 1;
            if (offsets.capacity() == 0) firstCaption(i);
            const std::string_view text = model.GetCaptionView(*level[i], column.item, caption);
            key.length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
            const bool inScratch = text.data() >= caption.data() && text.data() <= caption.data() + caption.capacity();
            Remembered* slot = nullptr;
            if (remembering && !inScratch && !text.empty()) {
                slot = &remembered[(reinterpret_cast<uintptr_t>(text.data()) >> 4) % remembered.size()];
                ++probes;
                if (slot->data == text.data() && slot->size == text.size()) {
                    ++repeats;
                    if (slot->id >= 0) column.places[i] = static_cast<uint32_t>(slot->id);
                    offsets.push_back(slot->kept);
                    continue;
                }
                if (probes == kRememberSample && repeats * 4 < probes) remembering = false;
            }
            const size_t at = arena.size();
            arena.append(text);
            for (size_t k = at; k < arena.size(); ++k) arena[k] = AsciiToLower(arena[k]);
            size_t kept = at;
            const int64_t id = seen.Find(std::string_view(arena).substr(at), at, kept);
            if (id >= 0) column.places[i] = static_cast<uint32_t>(id);
            if (kept != at) arena.resize(at);  // the same text is kept already
            offsets.push_back(kept);
            if (slot != nullptr) *slot = {text.data(), text.size(), kept, id};
        }
        // The arena stopped growing: point the keys into it.
        if (offsets.empty()) return;
        for (size_t i = begin; i < end; ++i) column.keys[i].text = arena.data() + offsets[i - begin];
    });
    column.anyCustom = std::find(custom.begin(), custom.end(), 1) != custom.end();
    if (std::any_of(distinct.begin(), distinct.end(), [](const DistinctCaptions& d) { return d.Overflowed(); })) {
        BulkVector<uint32_t>().swap(column.places);
        return;
    }
    // Every chunk's distinct captions in order: a chunk's ids become places.
    struct Kept {
        SortKey key;
        uint32_t chunk, id;
    };
    std::vector<Kept> all;
    for (size_t c = 0; c < distinct.size(); ++c) {
        for (size_t id = 0; id < distinct[c].Count(); ++id) {
            SortKey key;
            key.text = column.arenas[c].data() + distinct[c].Offset(id);
            key.length = distinct[c].Length(id);
            all.push_back({key, static_cast<uint32_t>(c), static_cast<uint32_t>(id)});
        }
    }
    std::sort(all.begin(), all.end(), [](const Kept& a, const Kept& b) { return CompareCaptions(a.key, b.key) < 0; });
    std::vector<std::vector<uint32_t>> placeOf(distinct.size());
    for (size_t c = 0; c < distinct.size(); ++c) placeOf[c].resize(distinct[c].Count());
    uint32_t place = 0;
    for (size_t k = 0; k < all.size(); ++k) {
        if (k > 0 && CompareCaptions(all[k - 1].key, all[k].key) != 0) ++place;
        placeOf[all[k].chunk][all[k].id] = place;
    }
    RunInChunks(level.size(), workers, [&](size_t begin, size_t end, int chunk) {
        const std::vector<uint32_t>& places = placeOf[static_cast<size_t>(chunk)];
        for (size_t i = begin; i < end; ++i) {
            if (column.keys[i].rank != kNumberRank) column.places[i] = places[column.places[i]];
        }
    });
}

int CompareNumbers(double a, double b) {
    if (a < b) return -1;
    if (b < a) return 1;
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA != nanB) return nanA ? 1 : -1;  // NaN after every number
    return 0;
}

int CompareCaptions(const SortKey& a, const SortKey& b) {
    if (a.text == b.text && a.length == b.length) return 0;  // one kept text
    const size_t common = std::min(a.length, b.length);
    const int c = common ? std::memcmp(a.text, b.text, common) : 0;
    if (c != 0) return c;
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

// A number as an unsigned key in the same order; every NaN last.
uint64_t NumberKey(double value) {
    if (std::isnan(value)) return UINT64_MAX;
    const auto bits = std::bit_cast<uint64_t>(value);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// The caption bytes [from, from + 8) big-endian, zero-padded.
uint64_t CaptionKey(const SortKey& key, size_t from) {
    uint64_t value = 0;
    for (size_t i = from; i < from + 8; ++i) {
        value <<= 8;
        if (i < key.length) value |= static_cast<unsigned char>(key.text[i]);
    }
    return value;
}

// One record in the sort: the first sort column's coarse key and its index.
struct Entry {
    uint64_t key;
    uint32_t rank;
    uint32_t index;
};

// A function object, so the sorts inline the comparison.
constexpr auto EntryLess = [](const Entry& a, const Entry& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.key != b.key) return a.key < b.key;
    return a.index < b.index;
};

// Sorts by (rank, key, index) as EntryLess does. Entries that come in index
// order are sorted by their digits, least significant first, keeping the
// order of equal ones: the key's eight bytes, then the rank, each pass moving
// the entries into `scratch` (as many) and back; a digit every entry shares
// takes no pass. Others are sorted by comparison.
void SortEntryRange(Entry* entries, size_t n, Entry* scratch) {
    constexpr size_t kSmall = 256;
    const bool inIndexOrder = std::is_sorted(entries, entries + n, [](const Entry& a, const Entry& b) {
        return a.index < b.index;
    });
    if (n < kSmall || !inIndexOrder) {
        std::sort(entries, entries + n, EntryLess);
        return;
    }
    constexpr int kDigits = 9;
    std::vector<std::array<uint32_t, 256>> counts(kDigits, std::array<uint32_t, 256>{});
    for (size_t i = 0; i < n; ++i) {
        const uint64_t key = entries[i].key;
        for (int d = 0; d < 8; ++d) ++counts[static_cast<size_t>(d)][(key >> (8 * d)) & 0xFF];
        ++counts[8][entries[i].rank];  // a Rank, below 256
    }
    Entry* from = entries;
    Entry* to = scratch;
    for (int d = 0; d < kDigits; ++d) {
        const std::array<uint32_t, 256>& count = counts[static_cast<size_t>(d)];
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;  // one value: order kept
        std::array<uint32_t, 256> next;
        uint32_t sum = 0;
        for (size_t b = 0; b < 256; ++b) {
            next[b] = sum;
            sum += count[b];
        }
        if (d < 8) {
            const int shift = 8 * d;
            for (size_t i = 0; i < n; ++i) to[next[(from[i].key >> shift) & 0xFF]++] = from[i];
        } else {
            for (size_t i = 0; i < n; ++i) to[next[from[i].rank]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != entries) std::copy(from, from + n, entries);
}

// Sorts by (rank, key, index), a strict total order: in chunks on the worker
// threads, then merged pairwise.
void SortEntries(Entry* entries, size_t n, int workers) {
    if (n < 256) {
        std::sort(entries, entries + n, EntryLess);
        return;
    }
    BulkVector<Entry> buffer(n);
    if (workers <= 1 || n < 4096) {
        SortEntryRange(entries, n, buffer.data());
        return;
    }
    const size_t step = (n + static_cast<size_t>(workers) - 1) / static_cast<size_t>(workers);
    std::vector<size_t> bounds;
    for (size_t begin = 0; begin < n; begin += step) bounds.push_back(begin);
    bounds.push_back(n);
    RunInChunks(bounds.size() - 1, static_cast<int>(bounds.size() - 1), [&](size_t first, size_t last, int) {
        for (size_t c = first; c < last; ++c) {
            SortEntryRange(entries + bounds[c], bounds[c + 1] - bounds[c], buffer.data() + bounds[c]);
        }
    });
    Entry* from = entries;
    Entry* to = buffer.data();
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1, pairs = runs / 2;
        RunInChunks(pairs, static_cast<int>(pairs), [&](size_t first, size_t last, int) {
            for (size_t p = first; p < last; ++p) {
                std::merge(from + bounds[2 * p], from + bounds[2 * p + 1], from + bounds[2 * p + 1],
                           from + bounds[2 * p + 2], to + bounds[2 * p], EntryLess);
            }
        });
        if (runs % 2) std::copy(from + bounds[runs - 1], from + n, to + bounds[runs - 1]);
        std::vector<size_t> merged;
        for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
        if (merged.back() != n) merged.push_back(n);
        bounds.swap(merged);
        std::swap(from, to);
    }
    if (from != entries) std::copy(from, from + n, entries);
}

// A stable merge sort; every access is bounded, so a comparison that
// contradicts itself gives some order but never a fault.
template <class Less>
void StableSortRange(BulkVector<Entry>& entries, size_t begin, size_t end, Less less) {
    const size_t n = end - begin;
    Entry* data = entries.data() + begin;
    constexpr size_t kRun = 24;
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(lo + kRun, n);
        for (size_t i = lo + 1; i < hi; ++i) {
            const Entry value = data[i];
            size_t j = i;
            while (j > lo && less(value, data[j - 1])) {
                data[j] = data[j - 1];
                --j;
            }
            data[j] = value;
        }
    }
    if (n <= kRun) return;
    BulkVector<Entry> buffer(n);
    Entry* from = data;
    Entry* to = buffer.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) to[out++] = less(from[b], from[a]) ? from[b++] : from[a++];
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != data) std::copy(from, from + n, data);
}

class LevelSorter {
public:
    LevelSorter(const ReportModel& model, std::span<ReportRecord* const> level, std::vector<ColumnKeys>& columns)
        : source_(model.GetCellSource()), level_(level), columns_(columns), first_(columns.front()) {}

    BulkVector<Entry> Sort(int workers) {
        const size_t n = level_.size();
        exact_ = !first_.places.empty();
        skip_ = exact_ ? 0 : CommonCaptionPrefix(workers);
        BulkVector<Entry> entries(n);
        RunInChunks(n, workers, [&](size_t begin, size_t end, int) {
            for (size_t i = begin; i < end; ++i) entries[i] = MakeEntry(static_cast<uint32_t>(i), 0);
        });
        SortEntries(entries.data(), n, workers);
        // Entries of equal coarse keys need a closer look.
        std::vector<Task> tasks;
        ForEachRun(entries, 0, n, [&](size_t begin, size_t end) {
            // Equal numbers or equal captions with no later column keep record order already.
            const Rank rank = FirstKey(entries[begin]).rank;
            if (columns_.size() == 1 && (rank == kNumberRank || (rank == kCaptionRank && exact_))) return;
            tasks.push_back({begin, end, 8});
        });
        ResolveRuns(entries, tasks, workers);
        return entries;
    }

private:
    // Runs of up to this many captions are ordered by whole comparisons: their
    // captions stay in the cache, where one more pass of coarse keys costs more.
    static constexpr size_t kSmallRun = 256;

    struct Task {
        size_t begin, end, depth;  // the run's captions agree in bytes [skip_, skip_ + depth)
        bool sharesNoMore = false;  // and no further: their shared bytes were skipped
    };

    // Each run of equal coarse keys is ordered on its own: on the worker
    // threads (the largest runs first where they are few enough to rank),
    // unless a source compares cells itself (its comparison is only ever
    // called from one thread).
    void ResolveRuns(BulkVector<Entry>& entries, std::vector<Task>& tasks, int workers) const {
        const bool anyCustom =
            std::any_of(columns_.begin(), columns_.end(), [](const ColumnKeys& c) { return c.anyCustom; });
        if (workers <= 1 || anyCustom) {
            while (!tasks.empty()) {
                const Task task = tasks.back();
                tasks.pop_back();
                Resolve(entries, task, tasks, 1);
            }
            return;
        }
        // A run too large for one thread is taken one step at a time by all.
        const size_t large = std::max<size_t>(entries.size() / (2 * static_cast<size_t>(workers)), 65536);
        for (;;) {
            const auto big = std::find_if(tasks.begin(), tasks.end(),
                                          [&](const Task& task) { return task.end - task.begin >= large; });
            if (big == tasks.end()) break;
            const Task task = *big;
            tasks.erase(big);
            Resolve(entries, task, tasks, workers);
        }
        if (tasks.size() <= 65536) {
            std::sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
                return a.end - a.begin != b.end - b.begin ? a.end - a.begin > b.end - b.begin : a.begin < b.begin;
            });
        }
        std::atomic<size_t> next{0};
        RunInChunks(static_cast<size_t>(workers), workers, [&](size_t, size_t, int) {
            std::vector<Task> local;
            for (size_t t = next++; t < tasks.size(); t = next++) {
                local.push_back(tasks[t]);
                while (!local.empty()) {
                    const Task task = local.back();
                    local.pop_back();
                    Resolve(entries, task, local, 1);
                }
            }
        });
    }

    // The bytes that every caption of the first column starts with need no comparing.
    size_t CommonCaptionPrefix(int workers) const {
        const auto found = std::find_if(first_.keys.begin(), first_.keys.end(),
                                        [](const SortKey& key) { return key.rank == kCaptionRank; });
        if (found == first_.keys.end()) return 0;
        return SharedWith(*found, 0, first_.keys.size(), [&](size_t i) -> const SortKey& { return first_.keys[i]; },
                          workers);
    }

    Entry MakeEntry(uint32_t index, size_t depth) const {
        const SortKey& key = first_.keys[index];
        uint64_t coarse = 0;
        if (key.rank == kNumberRank) coarse = NumberKey(key.number);
        if (key.rank == kCaptionRank) coarse = exact_ ? first_.places[index] : CaptionKey(key, skip_ + depth);
        if (!first_.ascending) return {~coarse, kCustomRank - key.rank, index};
        return {coarse, key.rank, index};
    }

    bool Ascending() const { return first_.ascending; }
    const SortKey& FirstKey(const Entry& entry) const { return first_.keys[entry.index]; }

    template <class Fn>
    static void ForEachRun(const BulkVector<Entry>& entries, size_t begin, size_t end, Fn&& fn) {
        for (size_t i = begin; i < end;) {
            size_t j = i + 1;
            while (j < end && entries[j].rank == entries[i].rank && entries[j].key == entries[i].key) ++j;
            if (j - i > 1) fn(i, j);
            i = j;
        }
    }

    void Resolve(BulkVector<Entry>& entries, const Task& task, std::vector<Task>& tasks, int workers) const {
        const Rank rank = FirstKey(entries[task.begin]).rank;
        if (rank != kCaptionRank || exact_) {
            // Equal numbers or equal captions: the later sort columns and
            // record order decide; custom cells: the source too.
            if (rank == kCustomRank || columns_.size() > 1) SortByAllColumns(entries, task.begin, task.end);
            return;
        }
        if (task.end - task.begin <= kSmallRun) {
            SortByAllColumns(entries, task.begin, task.end);
            return;
        }
        // The run agrees in its first skip_ + depth bytes, zero-padded. A caption
        // ending there is a prefix of every longer one.
        const size_t covered = skip_ + task.depth;
        const auto finished = [&](const Entry& e) { return FirstKey(e).length <= covered; };
        const auto middle = std::stable_partition(entries.begin() + static_cast<std::ptrdiff_t>(task.begin),
                                                  entries.begin() + static_cast<std::ptrdiff_t>(task.end),
                                                  [&](const Entry& e) { return finished(e) == Ascending(); });
        const size_t split = static_cast<size_t>(middle - entries.begin());
        const size_t doneBegin = Ascending() ? task.begin : split, doneEnd = Ascending() ? split : task.end;
        const size_t openBegin = Ascending() ? split : task.begin, openEnd = Ascending() ? task.end : split;
        // Finished captions: shorter first, equal ones by the later columns.
        if (doneEnd - doneBegin > 1) {
            std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(doneBegin),
                             entries.begin() + static_cast<std::ptrdiff_t>(doneEnd), [&](const Entry& a, const Entry& b) {
                                 const uint32_t la = FirstKey(a).length, lb = FirstKey(b).length;
                                 return Ascending() ? la < lb : la > lb;
                             });
            if (columns_.size() > 1) {
                for (size_t i = doneBegin; i < doneEnd;) {
                    size_t j = i + 1;
                    while (j < doneEnd && FirstKey(entries[j]).length == FirstKey(entries[i]).length) ++j;
                    if (j - i > 1) SortByAllColumns(entries, i, j);
                    i = j;
                }
            }
        }
        // The others: skip the bytes they all share, then compare the next eight.
        if (openEnd - openBegin > 1) {
            const size_t shared = task.sharesNoMore ? 0 : SharedBytes(entries, openBegin, openEnd, covered, workers);
            if (shared > 0) {
                tasks.push_back({openBegin, openEnd, task.depth + shared, true});
                return;
            }
            RunInChunks(openEnd - openBegin, workers, [&](size_t begin, size_t end, int) {
                for (size_t i = openBegin + begin; i < openBegin + end; ++i) {
                    entries[i] = MakeEntry(entries[i].index, task.depth);
                }
            });
            SortEntries(entries.data() + openBegin, openEnd - openBegin, workers);
            ForEachRun(entries, openBegin, openEnd,
                       [&](size_t begin, size_t end) { tasks.push_back({begin, end, task.depth + 8}); });
        }
    }

    // How many bytes from `from` on the captions of the entries all share.
    size_t SharedBytes(const BulkVector<Entry>& entries, size_t begin, size_t end, size_t from, int workers) const {
        return SharedWith(FirstKey(entries[begin]), from, end - begin,
                          [&](size_t i) -> const SortKey& { return FirstKey(entries[begin + i]); }, workers);
    }

    // How many bytes from `from` on every caption among `count` keys
    // (`keyAt(i)`, each at least `from` long) shares with `reference`; keys of
    // the other ranks are passed over. Counted in chunks on the worker threads.
    template <class KeyAt>
    static size_t SharedWith(const SortKey& reference, size_t from, size_t count, const KeyAt& keyAt, int workers) {
        std::vector<size_t> shares(static_cast<size_t>(workers), reference.length - from);
        RunInChunks(count, workers, [&](size_t first, size_t last, int chunk) {
            size_t shared = reference.length - from;
            for (size_t i = first; i < last && shared > 0; ++i) {
                const SortKey& key = keyAt(i);
                if (key.rank != kCaptionRank) continue;
                const size_t limit = std::min<size_t>(shared, key.length - from);
                size_t n = 0;
                while (n < limit && key.text[from + n] == reference.text[from + n]) ++n;
                shared = n;
            }
            shares[static_cast<size_t>(chunk)] = shared;
        });
        return *std::min_element(shares.begin(), shares.end());
    }

    // Every sort column in turn, then record order.
    void SortByAllColumns(BulkVector<Entry>& entries, size_t begin, size_t end) const {
        StableSortRange(entries, begin, end, [&](const Entry& ea, const Entry& eb) {
            const uint32_t a = ea.index, b = eb.index;
            for (const ColumnKeys& column : columns_) {
                const SortKey& keyA = column.keys[a];
                const SortKey& keyB = column.keys[b];
                int c;
                if (keyA.rank != keyB.rank) {
                    c = keyA.rank < keyB.rank ? -1 : 1;
                } else if (keyA.rank == kNumberRank) {
                    c = CompareNumbers(keyA.number, keyB.number);
                } else if (keyA.rank == kCaptionRank && !column.places.empty()) {
                    const uint32_t pa = column.places[a], pb = column.places[b];
                    c = pa < pb ? -1 : pa > pb ? 1 : 0;
                } else if (keyA.rank == kCustomRank && source_) {
                    const std::optional<int> custom = source_->CompareCells(*level_[a], *level_[b], column.item);
                    c = custom ? (*custom < 0 ? -1 : *custom > 0 ? 1 : 0) : CompareCaptions(keyA, keyB);
                } else {
                    c = CompareCaptions(keyA, keyB);
                }
                if (c != 0) return column.ascending ? c < 0 : c > 0;
            }
            return a < b;
        });
    }

    const CellSource* source_;
    std::span<ReportRecord* const> level_;
    const std::vector<ColumnKeys>& columns_;
    const ColumnKeys& first_;
    size_t skip_ = 0;
    bool exact_ = false;  // the first column's caption keys are their places
};

}  // namespace

void SortRecords(const ReportModel& model, const std::vector<SortColumn>& order, std::span<ReportRecord*> level,
                 int workers) {
    if (level.size() < 2 || level.size() > UINT32_MAX) return;
    if (workers < 1) workers = 1;
    std::vector<ColumnKeys> columns;
    for (const SortColumn& entry : order) {
        if (!model.FindColumn(entry.item)) continue;
        const bool repeated = std::any_of(columns.begin(), columns.end(),
                                          [&](const ColumnKeys& c) { return c.item == entry.item; });
        if (!repeated) columns.push_back({entry.item, entry.ascending, {}, {}, {}});
    }
    if (columns.empty()) return;
    for (ColumnKeys& column : columns) ReadKeys(model, level, column, workers);
    const BulkVector<Entry> entries = LevelSorter(model, level, columns).Sort(workers);
    BulkVector<ReportRecord*> sorted(level.size());
    RunInChunks(entries.size(), workers, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) sorted[i] = level[entries[i].index];
    });
    std::copy(sorted.begin(), sorted.end(), level.begin());
}

}  // namespace velmora::ui
