#include "grid/core/record_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "grid/core/parallel_chunks.h"
#include "grid/core/report_model.h"
#include "platform/ascii_case.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

// What one record's cell in one sort column is compared by.
struct SortKey {
    uint64_t prefix = 0;  // the first 8 caption bytes, big-endian, zero-padded
    const char* text = nullptr;
    uint32_t length = 0;
    CellClass cls = CellClass::None;
    double number = 0;
};

struct ColumnKeys {
    int item;
    bool ascending;
    std::vector<SortKey> keys;
    std::vector<std::string> arenas;  // lower-cased captions, one arena per chunk
};

uint64_t PrefixOf(const char* text, size_t length) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
        prefix <<= 8;
        if (i < length) prefix |= static_cast<unsigned char>(text[i]);
    }
    return prefix;
}

int CompareCaptions(const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const size_t common = std::min(a.length, b.length);
    if (common > 8) {
        const int c = std::memcmp(a.text + 8, b.text + 8, common - 8);
        if (c != 0) return c;
    }
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

int CompareNumbers(double a, double b) {
    if (a < b) return -1;
    if (b < a) return 1;
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA != nanB) return nanA ? 1 : -1;  // NaN after every number
    return 0;
}

void ReadKeys(const ReportModel& model, const std::vector<ReportRecord*>& level, ColumnKeys& column, int workers) {
    column.keys.assign(level.size(), SortKey{});
    column.arenas.assign(static_cast<size_t>(workers), std::string());
    RunInChunks(level.size(), workers, [&](size_t begin, size_t end, int chunk) {
        std::string& arena = column.arenas[static_cast<size_t>(chunk)];
        std::string caption;
        std::vector<size_t> offsets;
        offsets.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            SortKey& key = column.keys[i];
            offsets.push_back(arena.size());
            key.cls = model.GetCellClass(*level[i], column.item);
            if (key.cls == CellClass::Number) {
                key.number = model.GetNumber(*level[i], column.item);
                continue;
            }
            model.GetCaption(*level[i], column.item, caption);
            for (char& ch : caption) ch = AsciiToLower(ch);
            arena.append(caption);
            key.length = static_cast<uint32_t>(std::min<size_t>(caption.size(), UINT32_MAX));
        }
        // The arena stopped growing: point the keys into it.
        for (size_t i = begin; i < end; ++i) {
            SortKey& key = column.keys[i];
            key.text = arena.data() + offsets[i - begin];
            key.prefix = PrefixOf(key.text, key.length);
        }
    });
}

// A stable merge sort of indices; every access is bounded, so a comparison
// that contradicts itself gives some order but never a fault.
template <class Less>
void StableSortIndices(std::vector<uint32_t>& order, Less less) {
    const size_t n = order.size();
    constexpr size_t kRun = 24;
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(lo + kRun, n);
        for (size_t i = lo + 1; i < hi; ++i) {
            const uint32_t value = order[i];
            size_t j = i;
            while (j > lo && less(value, order[j - 1])) {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = value;
        }
    }
    if (n <= kRun) return;
    std::vector<uint32_t> buffer(n);
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) buffer[out++] = less(order[b], order[a]) ? order[b++] : order[a++];
            while (a < mid) buffer[out++] = order[a++];
            while (b < hi) buffer[out++] = order[b++];
        }
        order.swap(buffer);
    }
}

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

    const CellSource* source = model.GetCellSource();
    auto less = [&](uint32_t a, uint32_t b) {
        for (const ColumnKeys& column : columns) {
            const SortKey& keyA = column.keys[a];
            const SortKey& keyB = column.keys[b];
            int c;
            const bool numberA = keyA.cls == CellClass::Number, numberB = keyB.cls == CellClass::Number;
            if (numberA && numberB) {
                c = CompareNumbers(keyA.number, keyB.number);
            } else if (numberA != numberB) {
                c = numberA ? -1 : 1;  // number cells come before the others
            } else if (keyA.cls >= CellClass::Custom && keyB.cls >= CellClass::Custom && source) {
                const std::optional<int> custom = source->CompareCells(*level[a], *level[b], column.item);
                c = custom ? (*custom < 0 ? -1 : *custom > 0 ? 1 : 0) : CompareCaptions(keyA, keyB);
            } else {
                c = CompareCaptions(keyA, keyB);
            }
            if (c != 0) return column.ascending ? c < 0 : c > 0;
        }
        return a < b;
    };
    std::vector<uint32_t> indices(level.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
    StableSortIndices(indices, less);
    std::vector<ReportRecord*> sorted(level.size());
    for (size_t i = 0; i < indices.size(); ++i) sorted[i] = level[indices[i]];
    level.swap(sorted);
}

}  // namespace velmora::ui
