#pragma once
// The cells of the stream-messages list: each row keeps the six texts it was
// added with (StreamRowTexts) in one string, and the direction its tooltip
// names. A list of a long stream holds one such row per message, so a row is
// kept small: no cell objects of its own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "grid/core/cell_source.h"
#include "views/core/stream_display.h"

namespace velmora::ui {

class StreamRowCells : public CellSource {
public:
    // The row of `record` shows `item`.
    void SetRow(const ReportRecord& record, const StreamDisplayItem& item);
    size_t RowCount() const { return rows_.size(); }

    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    std::string GetTooltip(const ReportRecord& record, int item) const override;
    bool AllowsConcurrentReads() const override { return true; }
    void OnRecordRemoved(const ReportRecord& record) override { rows_.erase(&record); }
    void OnAllRecordsRemoved() override { rows_.clear(); }

private:
    struct Row {
        std::string texts;                // the six texts one after another
        std::array<uint32_t, 6> ends{};   // where each ends in `texts`
        StreamDirection direction = StreamDirection::None;
    };
    const Row* Find(const ReportRecord& record) const;

    std::unordered_map<const ReportRecord*, Row> rows_;
};

}  // namespace velmora::ui
