#pragma once
// What the headers tab of a view shows while several sessions (or none) are
// selected: counts and byte totals of the view's side, and the bytes and
// sessions per method, content type and host (request view) or per status
// line and content type (response view). One grid row per distinct key,
// whatever the number of sessions.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/http_transaction.h"
#include "views/core/view_side.h"

namespace velmora::ui {

// Captions of the sections and their number rows.
inline constexpr std::string_view kStatsMainCaption = "Main";
inline constexpr std::string_view kStatsRequestsCaption = "Requests";
inline constexpr std::string_view kStatsResponsesCaption = "Responses";
inline constexpr std::string_view kStatsHeaderSizeCaption = "Header size";
inline constexpr std::string_view kStatsContentSizeCaption = "Content size";
inline constexpr std::string_view kStatsTotalSizeCaption = "Total size";
inline constexpr std::string_view kStatsMethodCaption = "Method";
inline constexpr std::string_view kStatsContentTypeCaption = "Content type";
inline constexpr std::string_view kStatsHostCaption = "Host";
inline constexpr std::string_view kStatsStatusCaption = "Status";
// The key of the sessions whose method, type, host or status line is empty.
inline constexpr std::string_view kEmptyStatKey = "[empty]";

// One key's share of the selection: the bytes (head plus raw body of the
// side) and the number of sessions.
struct SelectionStat {
    int64_t Bytes = 0;
    int64_t Count = 0;
};

// Keys to their shares. An open-addressing table: a fill looks up a few keys
// per selected session, a million times over, so a lookup costs one hash and
// mostly one probe, and only a new key is copied.
class SelectionStatMap {
public:
    // The share of `key`, added with nothing counted when it is new.
    SelectionStat& operator[](std::string_view key);
    // The share of `key`, null when it has none.
    const SelectionStat* Find(std::string_view key) const;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Every key with its share, the keys in byte order.
    std::vector<std::pair<std::string_view, SelectionStat>> SortedEntries() const;
    // Adds every share of `other` to the share of its key here.
    void AddShares(const SelectionStatMap& other);

private:
    struct Entry {
        size_t Hash;
        std::string Key;
        SelectionStat Stat;
    };
    // The slot that holds `key`, or the empty slot where it belongs.
    size_t SlotOf(std::string_view key, size_t hash) const;
    void Grow();

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // entry index + 1; 0 empty; a power of two long
};

// Counts one session of `bytes` under `key` (kEmptyStatKey for an empty key).
void AddSelectionStat(SelectionStatMap& map, std::string_view key, int64_t bytes);

// A row under a section: a number row (the main section's counts and sizes,
// shown as whole numbers) or a key with its value "<kb> kb (<sessions>)",
// the kilobytes with three decimals in the process locale's notation.
struct SelectionStatRow {
    std::string Name;
    std::string Value;    // key rows
    int64_t Number = 0;   // number rows
    bool IsNumber = false;

    bool operator==(const SelectionStatRow&) const = default;
};

// A bold top-level row with an empty value, and its rows.
struct SelectionStatSection {
    std::string Caption;
    std::vector<SelectionStatRow> Rows;
};

// A selection of at least twice this many rows is counted by several
// threads (at most kSelectionStatsMaxWorkers, and no more than the processors
// the process may use), each its own run of the rows, and their counts are
// then added up: the sections are the same as one thread's.
inline constexpr size_t kSelectionStatsRowsPerWorker = 65536;
inline constexpr int kSelectionStatsMaxWorkers = 4;

// The statistics of one fill; fed the selected rows one by one.
class SelectionStats {
public:
    explicit SelectionStats(ViewSide side) : side_(side) {}

    // One selected row; null for a row without a transaction (a connection
    // row), which is counted in the main section but adds no bytes or keys.
    void Add(const session::HttpTransaction* transaction);
    // Every row of `rows`, as Add does, reading ahead: a selection of a
    // million sessions costs little more than fetching them from memory, and
    // a large one is shared among threads (kSelectionStatsRowsPerWorker).
    void AddAll(const std::vector<const session::HttpTransaction*>& rows);

    // The main section, then (request view) the methods, the content types
    // when any session was counted, and the hosts (also when none was), or
    // (response view) the status lines and the content types when any
    // session was counted. Keys in byte order. Nothing when no row was added.
    std::vector<SelectionStatSection> Sections() const;

private:
    // Rows [begin, end) of `rows` in turn on this thread.
    void AddRun(const std::vector<const session::HttpTransaction*>& rows, size_t begin, size_t end);
    // Adds the counts of `other` (of the same side) to these.
    void AddCounts(const SelectionStats& other);

    ViewSide side_;
    int64_t rows_ = 0;
    int64_t headBytes_ = 0;
    int64_t contentBytes_ = 0;
    int64_t totalBytes_ = 0;
    SelectionStatMap methods_;        // request view
    SelectionStatMap hosts_;          // request view
    SelectionStatMap statusLines_;    // response view
    SelectionStatMap contentTypes_;   // the side's
};

}  // namespace velmora::ui
