#include "grid/core/record_sort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include "grid/core/parallel_chunks.h"
#include "grid/core/report_model.h"
#include "platform/ascii_case.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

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
    std::vector<SortKey> keys;
    std::vector<std::string> arenas;  // the captions' bytes, one arena per chunk
};

void ReadKeys(const ReportModel& model, const std::vector<ReportRecord*>& level, ColumnKeys& column, int workers) {
    column.keys.assign(level.size(), SortKey{});
    column.arenas.assign(static_cast<size_t>(workers), std::string());
    RunInChunks(level.size(), workers, [&](size_t begin, size_t end, int chunk) {
        std::string& arena = column.arenas[static_cast<size_t>(chunk)];
        arena.reserve((end - begin) * 64);  // pages are only taken as they fill
        std::string caption;
        std::vector<size_t> offsets;
        offsets.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            SortKey& key = column.keys[i];
            offsets.push_back(arena.size());
            key.rank = RankOf(model.GetCellClass(*level[i], column.item));
            if (key.rank == kNumberRank) {
                key.number = model.GetNumber(*level[i], column.item);
                if (key.number == 0) key.number = 0;  // -0 equals 0
                continue;
            }
            const std::string_view text = model.GetCaptionView(*level[i], column.item, caption);
            const size_t at = arena.size();
            arena.append(text);
            for (size_t k = at; k < arena.size(); ++k) arena[k] = AsciiToLower(arena[k]);
            key.length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
        }
        // The arena stopped growing: point the keys into it.
        for (size_t i = begin; i < end; ++i) column.keys[i].text = arena.data() + offsets[i - begin];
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

bool EntryLess(const Entry& a, const Entry& b) {
    return std::tie(a.rank, a.key, a.index) < std::tie(b.rank, b.key, b.index);
}

// Sorts by (rank, key, index), a strict total order: in chunks on the worker
// threads, then merged pairwise.
void SortEntries(std::vector<Entry>& entries, int workers) {
    const size_t n = entries.size();
    if (workers <= 1 || n < 4096) {
        std::sort(entries.begin(), entries.end(), EntryLess);
        return;
    }
    const size_t step = (n + static_cast<size_t>(workers) - 1) / static_cast<size_t>(workers);
    std::vector<size_t> bounds;
    for (size_t begin = 0; begin < n; begin += step) bounds.push_back(begin);
    bounds.push_back(n);
    RunInChunks(bounds.size() - 1, static_cast<int>(bounds.size() - 1), [&](size_t first, size_t last, int) {
        for (size_t c = first; c < last; ++c) {
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(bounds[c]),
                      entries.begin() + static_cast<std::ptrdiff_t>(bounds[c + 1]), EntryLess);
        }
    });
    std::vector<Entry> buffer(n);
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1, pairs = runs / 2;
        RunInChunks(pairs, static_cast<int>(pairs), [&](size_t first, size_t last, int) {
            for (size_t p = first; p < last; ++p) {
                const auto at = [&](size_t i) { return static_cast<std::ptrdiff_t>(bounds[i]); };
                std::merge(entries.begin() + at(2 * p), entries.begin() + at(2 * p + 1), entries.begin() + at(2 * p + 1),
                           entries.begin() + at(2 * p + 2), buffer.begin() + at(2 * p), EntryLess);
            }
        });
        if (runs % 2) {
            std::copy(entries.begin() + static_cast<std::ptrdiff_t>(bounds[runs - 1]), entries.end(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(bounds[runs - 1]));
        }
        std::vector<size_t> merged;
        for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
        if (merged.back() != n) merged.push_back(n);
        bounds.swap(merged);
        entries.swap(buffer);
    }
}

// A stable merge sort; every access is bounded, so a comparison that
// contradicts itself gives some order but never a fault.
template <class Less>
void StableSortRange(std::vector<Entry>& entries, size_t begin, size_t end, Less less) {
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
    std::vector<Entry> buffer(n);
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
    LevelSorter(const ReportModel& model, const std::vector<ReportRecord*>& level, std::vector<ColumnKeys>& columns)
        : source_(model.GetCellSource()), level_(level), columns_(columns), first_(columns.front()) {}

    std::vector<Entry> Sort(int workers) {
        const size_t n = level_.size();
        skip_ = CommonCaptionPrefix();
        std::vector<Entry> entries(n);
        RunInChunks(n, workers, [&](size_t begin, size_t end, int) {
            for (size_t i = begin; i < end; ++i) entries[i] = MakeEntry(static_cast<uint32_t>(i), 0);
        });
        SortEntries(entries, workers);
        // Entries of equal coarse keys need a closer look.
        std::vector<Task> tasks;
        ForEachRun(entries, 0, n, [&](size_t begin, size_t end) { tasks.push_back({begin, end, 8}); });
        while (!tasks.empty()) {
            const Task task = tasks.back();
            tasks.pop_back();
            Resolve(entries, task, tasks);
        }
        return entries;
    }

private:
    struct Task {
        size_t begin, end, depth;  // the run's captions agree in bytes [skip_, skip_ + depth)
        bool sharesNoMore = false;  // and no further: their shared bytes were skipped
    };

    // The bytes that every caption of the first column starts with need no comparing.
    size_t CommonCaptionPrefix() const {
        const SortKey* reference = nullptr;
        size_t common = 0;
        for (const SortKey& key : first_.keys) {
            if (key.rank != kCaptionRank) continue;
            if (!reference) {
                reference = &key;
                common = key.length;
                continue;
            }
            const size_t limit = std::min<size_t>(common, key.length);
            size_t i = 0;
            while (i < limit && key.text[i] == reference->text[i]) ++i;
            common = i;
            if (common == 0) break;
        }
        return common;
    }

    Entry MakeEntry(uint32_t index, size_t depth) const {
        const SortKey& key = first_.keys[index];
        uint64_t coarse = 0;
        if (key.rank == kNumberRank) coarse = NumberKey(key.number);
        if (key.rank == kCaptionRank) coarse = CaptionKey(key, skip_ + depth);
        if (!first_.ascending) return {~coarse, kCustomRank - key.rank, index};
        return {coarse, key.rank, index};
    }

    bool Ascending() const { return first_.ascending; }
    const SortKey& FirstKey(const Entry& entry) const { return first_.keys[entry.index]; }

    template <class Fn>
    static void ForEachRun(const std::vector<Entry>& entries, size_t begin, size_t end, Fn&& fn) {
        for (size_t i = begin; i < end;) {
            size_t j = i + 1;
            while (j < end && entries[j].rank == entries[i].rank && entries[j].key == entries[i].key) ++j;
            if (j - i > 1) fn(i, j);
            i = j;
        }
    }

    void Resolve(std::vector<Entry>& entries, const Task& task, std::vector<Task>& tasks) const {
        const Rank rank = FirstKey(entries[task.begin]).rank;
        if (rank != kCaptionRank) {
            // Equal numbers: the later sort columns and record order decide;
            // custom cells: the source too.
            if (rank == kCustomRank || columns_.size() > 1) SortByAllColumns(entries, task.begin, task.end);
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
            const size_t shared = task.sharesNoMore ? 0 : SharedBytes(entries, openBegin, openEnd, covered);
            if (shared > 0) {
                tasks.push_back({openBegin, openEnd, task.depth + shared, true});
                return;
            }
            for (size_t i = openBegin; i < openEnd; ++i) entries[i] = MakeEntry(entries[i].index, task.depth);
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(openBegin),
                      entries.begin() + static_cast<std::ptrdiff_t>(openEnd), EntryLess);
            ForEachRun(entries, openBegin, openEnd,
                       [&](size_t begin, size_t end) { tasks.push_back({begin, end, task.depth + 8}); });
        }
    }

    // How many bytes from `from` on the captions of the entries all share.
    size_t SharedBytes(const std::vector<Entry>& entries, size_t begin, size_t end, size_t from) const {
        const SortKey& reference = FirstKey(entries[begin]);
        size_t shared = reference.length - from;
        for (size_t i = begin + 1; i < end && shared > 0; ++i) {
            const SortKey& key = FirstKey(entries[i]);
            const size_t limit = std::min<size_t>(shared, key.length - from);
            size_t n = 0;
            while (n < limit && key.text[from + n] == reference.text[from + n]) ++n;
            shared = n;
        }
        return shared;
    }

    // Every sort column in turn, then record order.
    void SortByAllColumns(std::vector<Entry>& entries, size_t begin, size_t end) const {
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
    const std::vector<ReportRecord*>& level_;
    const std::vector<ColumnKeys>& columns_;
    const ColumnKeys& first_;
    size_t skip_ = 0;
};

}  // namespace

void SortRecords(const ReportModel& model, const std::vector<SortColumn>& order, std::vector<ReportRecord*>& level,
                 int workers) {
    if (level.size() < 2 || level.size() > UINT32_MAX) return;
    if (workers < 1) workers = 1;
    std::vector<ColumnKeys> columns;
    for (const SortColumn& entry : order) {
        if (!model.FindColumn(entry.item)) continue;
        const bool repeated = std::any_of(columns.begin(), columns.end(),
                                          [&](const ColumnKeys& c) { return c.item == entry.item; });
        if (!repeated) columns.push_back({entry.item, entry.ascending, {}, {}});
    }
    if (columns.empty()) return;
    for (ColumnKeys& column : columns) ReadKeys(model, level, column, workers);
    const std::vector<Entry> entries = LevelSorter(model, level, columns).Sort(workers);
    std::vector<ReportRecord*> sorted(level.size());
    for (size_t i = 0; i < entries.size(); ++i) sorted[i] = level[entries[i].index];
    level.swap(sorted);
}

}  // namespace velmora::ui
