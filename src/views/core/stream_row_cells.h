#pragma once
// The cells of the stream-messages list: each row keeps the six texts it was
// added with (AppendStreamRowTexts) one after another, and the direction its
// tooltip names. A list of a long stream holds one such row per message, so a
// row is kept small: no cell objects of its own, and its texts in blocks the
// cells share (a live stream adds thousands of rows a second: their texts
// take a block's room, not a heap block each). The list keys its records by
// small positive numbers (the pane by the item's number), and the rows are
// kept in a table indexed by the key: a row is added without hashing, and a
// growing list never moves nor rehashes the rows it holds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/cell_source.h"
#include "views/core/chunked_vector.h"
#include "views/core/stream_display.h"

namespace velmora::ui {

class StreamRowCells : public CellSource {
public:
    // The row of `record` shows `item`. A record whose key is no number from
    // 1 up gets no row.
    void SetRow(const ReportRecord& record, const StreamDisplayItem& item);
    size_t RowCount() const { return count_; }

    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    std::string GetTooltip(const ReportRecord& record, int item) const override;
    bool AllowsConcurrentReads() const override { return true; }
    void OnRecordRemoved(const ReportRecord& record) override;
    void OnAllRecordsRemoved() override;

private:
    struct Row {
        const char* texts = nullptr;      // the six texts one after another
        std::array<uint32_t, 6> ends{};   // where each ends from `texts`
        StreamDirection direction = StreamDirection::None;
        const ReportRecord* record = nullptr;  // null: no row at this key
    };
    // The place of `record`'s key in rows_, or SIZE_MAX for a key that is no
    // number from 1 up.
    static size_t SlotOf(const ReportRecord& record);
    const Row* Find(const ReportRecord& record) const;
    // A copy of `texts` that stays where it is until every row is removed:
    // in the last text block, or a new one when it does not fit there, or in
    // a block of its own when it is longer than a block. The room of a row
    // removed or set again is not used again before then.
    const char* KeepTexts(std::string_view texts);

    static constexpr size_t kTextBlockBytes = 4096;
    using TextBlock = std::array<char, kTextBlockBytes>;

    ChunkedVector<Row> rows_;  // at key - 1
    size_t count_ = 0;         // rows with a record
    ChunkedVector<TextBlock, 16> textBlocks_;
    size_t lastBlockUsed_ = kTextBlockBytes;  // bytes taken in the last text block
    std::vector<std::unique_ptr<char[]>> longTexts_;
    std::string scratch_;  // a row's texts as they are made
};

}  // namespace velmora::ui
