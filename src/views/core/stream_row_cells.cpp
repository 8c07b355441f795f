/*
 * Keeps, for each list record keyed by a positive number, the six cell texts and the direction of
 * one stream message, and answers the list's cell queries from them. SetRow builds the texts into
 * a scratch string, copies them into shared text storage through KeepTexts, and stores a Row at
 * slot key - 1. Find serves every query and returns a row only when its stored record pointer
 * matches. Removing one record clears its row and trims empty slots from the end. Removing all
 * records also drops the text storage, and that is the only point where text room is given back.
 */
#include "views/core/stream_row_cells.h"

#include <cstdint>
#include <cstring>

#include "grid/core/report_record.h"
#include "views/core/stream_pane.h"

namespace velmora::ui {

void StreamRowCells::SetRow(const ReportRecord& record, const StreamDisplayItem& item) {
    // A key outside 1..INT32_MAX returns here, so any earlier row stays and nothing is added.
    const size_t slot = SlotOf(record);
    if (slot == SIZE_MAX) return;
    Row row;
    scratch_.clear();
    AppendStreamRowTexts(item, scratch_, row.ends);
    row.texts = KeepTexts(scratch_);
    row.direction = item.Direction;
    row.record = &record;
    while (rows_.size() <= slot) rows_.emplace_back();
    // Only a slot that held no record raises the count, so setting a row again for the same key
    // leaves RowCount unchanged.
    if (rows_[slot].record == nullptr) ++count_;
    rows_[slot] = std::move(row);
}

const char* StreamRowCells::KeepTexts(std::string_view texts) {
    if (texts.size() > kTextBlockBytes) {
        longTexts_.push_back(std::make_unique_for_overwrite<char[]>(texts.size()));
        std::memcpy(longTexts_.back().get(), texts.data(), texts.size());
        return longTexts_.back().get();
    }
    // lastBlockUsed_ starts at kTextBlockBytes, so the first call opens a block. With 4000 bytes
    // used, a 200-byte text does not fit the 96 bytes left and opens a new block.
    if (textBlocks_.empty() || kTextBlockBytes - lastBlockUsed_ < texts.size()) {
        textBlocks_.emplace_back();
        lastBlockUsed_ = 0;
    }
    char* kept = textBlocks_.back().data() + lastBlockUsed_;
    if (!texts.empty()) std::memcpy(kept, texts.data(), texts.size());
    lastBlockUsed_ += texts.size();
    return kept;
}

size_t StreamRowCells::SlotOf(const ReportRecord& record) {
    const auto key = reinterpret_cast<intptr_t>(record.GetKey());
    // Keys past the int range are no item number either.
    return key >= 1 && key <= INT32_MAX ? static_cast<size_t>(key) - 1 : SIZE_MAX;
}

const StreamRowCells::Row* StreamRowCells::Find(const ReportRecord& record) const {
    const size_t slot = SlotOf(record);
    if (slot >= rows_.size() || rows_[slot].record != &record) return nullptr;
    return &rows_[slot];
}

void StreamRowCells::OnRecordRemoved(const ReportRecord& record) {
    const size_t slot = SlotOf(record);
    if (slot >= rows_.size() || rows_[slot].record != &record) return;
    rows_[slot] = Row{};
    --count_;
    while (!rows_.empty() && rows_.back().record == nullptr) rows_.pop_back();
}

void StreamRowCells::OnAllRecordsRemoved() {
    rows_.clear();
    count_ = 0;
    textBlocks_.clear();
    lastBlockUsed_ = kTextBlockBytes;
    longTexts_.clear();
}

CellClass StreamRowCells::GetCellClass(const ReportRecord& record, int item) const {
    return item >= 0 && item < 6 && Find(record) != nullptr ? CellClass::Text : CellClass::None;
}

void StreamRowCells::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    out.clear();
    const Row* row = Find(record);
    if (row == nullptr || item < 0 || item >= 6) return;
    // Item 0 starts at 0 and each later item starts where the one before ends, so ends {3, 3, ...}
    // make item 1 empty.
    const size_t begin = item == 0 ? 0 : row->ends[static_cast<size_t>(item) - 1];
    out.assign(row->texts + begin, row->ends[static_cast<size_t>(item)] - begin);
}

std::string StreamRowCells::GetTooltip(const ReportRecord& record, int item) const {
    const Row* row = Find(record);
    if (row == nullptr || item != 1) return {};
    if (row->direction == StreamDirection::Sent) return std::string(kSentCaption);
    if (row->direction == StreamDirection::Received) return std::string(kReceivedCaption);
    return {};
}

}  // namespace velmora::ui
