#include "views/core/selection_stats.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>

#include "platform/text_bytes.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

std::string FormatStatValue(const SelectionStat& stat) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f kb (%" PRId64 ")", static_cast<double>(stat.Bytes) / 1024.0, stat.Count);
    return text;
}

// A section of one row per key, in byte order of the keys (shown as text).
SelectionStatSection KeySection(std::string_view caption, const SelectionStatMap& map) {
    SelectionStatSection section{std::string(caption), {}};
    section.Rows.reserve(map.size());
    for (const auto& [key, stat] : map.SortedEntries()) {
        section.Rows.push_back({platform::BytesToUtf8(key), FormatStatValue(stat)});
    }
    return section;
}

SelectionStatRow NumberRow(std::string_view name, int64_t number) { return {std::string(name), {}, number, true}; }

}  // namespace

SelectionStat& SelectionStatMap::operator[](std::string_view key) {
    const size_t hash = std::hash<std::string_view>{}(key);
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const size_t slot = SlotOf(key, hash);
    if (slots_[slot] == 0) {
        entries_.push_back({hash, std::string(key), {}});
        slots_[slot] = static_cast<uint32_t>(entries_.size());
    }
    return entries_[slots_[slot] - 1].Stat;
}

const SelectionStat* SelectionStatMap::Find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const size_t slot = SlotOf(key, std::hash<std::string_view>{}(key));
    return slots_[slot] == 0 ? nullptr : &entries_[slots_[slot] - 1].Stat;
}

size_t SelectionStatMap::SlotOf(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = slots_[slot];
        if (index == 0) return slot;
        const Entry& entry = entries_[index - 1];
        if (entry.Hash == hash && entry.Key == key) return slot;
    }
}

void SelectionStatMap::Grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t slot = entries_[i].Hash & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<uint32_t>(i + 1);
    }
}

std::vector<std::pair<std::string_view, SelectionStat>> SelectionStatMap::SortedEntries() const {
    std::vector<std::pair<std::string_view, SelectionStat>> sorted;
    sorted.reserve(entries_.size());
    for (const Entry& entry : entries_) sorted.emplace_back(entry.Key, entry.Stat);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

void AddSelectionStat(SelectionStatMap& map, std::string_view key, int64_t bytes) {
    SelectionStat& stat = map[key.empty() ? kEmptyStatKey : key];
    stat.Bytes += bytes;
    stat.Count += 1;
}

void SelectionStats::Add(const HttpTransaction* transaction) {
    ++rows_;
    if (transaction == nullptr) return;
    const MessagePart& part = SidePart(*transaction, side_);
    const int64_t head = static_cast<int64_t>(part.Header.size());
    const int64_t content = part.ContentSizeRaw;
    const int64_t bytes = head + content;
    headBytes_ += head;
    contentBytes_ += content;
    totalBytes_ += bytes;
    if (side_ == ViewSide::Request) {
        AddSelectionStat(methods_, transaction->Method, bytes);
        AddSelectionStat(contentTypes_, transaction->RequestContentType, bytes);
        AddSelectionStat(hosts_, transaction->ServerName, bytes);
    } else {
        AddSelectionStat(statusLines_, transaction->StatusCode, bytes);
        AddSelectionStat(contentTypes_, transaction->ResponseContentType, bytes);
    }
}

std::vector<SelectionStatSection> SelectionStats::Sections() const {
    std::vector<SelectionStatSection> sections;
    if (rows_ == 0) return sections;
    const bool request = side_ == ViewSide::Request;
    sections.push_back({std::string(kStatsMainCaption),
                        {NumberRow(request ? kStatsRequestsCaption : kStatsResponsesCaption, rows_),
                         NumberRow(kStatsHeaderSizeCaption, headBytes_),
                         NumberRow(kStatsContentSizeCaption, contentBytes_),
                         NumberRow(kStatsTotalSizeCaption, totalBytes_)}});
    if (request) {
        sections.push_back(KeySection(kStatsMethodCaption, methods_));
        if (!contentTypes_.empty()) sections.push_back(KeySection(kStatsContentTypeCaption, contentTypes_));
        sections.push_back(KeySection(kStatsHostCaption, hosts_));
    } else {
        sections.push_back(KeySection(kStatsStatusCaption, statusLines_));
        if (!contentTypes_.empty()) sections.push_back(KeySection(kStatsContentTypeCaption, contentTypes_));
    }
    return sections;
}

}  // namespace velmora::ui
