#include "views/core/stream_row_cells.h"

#include "views/core/stream_pane.h"

namespace velmora::ui {

void StreamRowCells::SetRow(const ReportRecord& record, const StreamDisplayItem& item) {
    Row row;
    const std::array<std::string, 6> texts = StreamRowTexts(item);
    size_t length = 0;
    for (const std::string& text : texts) length += text.size();
    row.texts.reserve(length);
    for (size_t i = 0; i < texts.size(); ++i) {
        row.texts += texts[i];
        row.ends[i] = static_cast<uint32_t>(row.texts.size());
    }
    row.direction = item.Direction;
    rows_[&record] = std::move(row);
}

const StreamRowCells::Row* StreamRowCells::Find(const ReportRecord& record) const {
    auto found = rows_.find(&record);
    return found != rows_.end() ? &found->second : nullptr;
}

CellClass StreamRowCells::GetCellClass(const ReportRecord& record, int item) const {
    return item >= 0 && item < 6 && Find(record) != nullptr ? CellClass::Text : CellClass::None;
}

void StreamRowCells::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    out.clear();
    const Row* row = Find(record);
    if (row == nullptr || item < 0 || item >= 6) return;
    const size_t begin = item == 0 ? 0 : row->ends[static_cast<size_t>(item) - 1];
    out.assign(row->texts, begin, row->ends[static_cast<size_t>(item)] - begin);
}

std::string StreamRowCells::GetTooltip(const ReportRecord& record, int item) const {
    const Row* row = Find(record);
    if (row == nullptr || item != 1) return {};
    if (row->direction == StreamDirection::Sent) return std::string(kSentCaption);
    if (row->direction == StreamDirection::Received) return std::string(kReceivedCaption);
    return {};
}

}  // namespace velmora::ui
