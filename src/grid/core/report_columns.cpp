// The column list of ReportModel and its saved state.
#include <algorithm>
#include <cstring>
#include <set>

#include "grid/core/report_model.h"

namespace velmora::ui {

namespace {

// Column state: "VRCS", version, the columns in display order (item index,
// caption, width, visible, alignment), then the sort order. Little-endian.
constexpr char kStateMagic[4] = {'V', 'R', 'C', 'S'};
// LoadColumnState refuses a state carrying any other version number.
constexpr uint16_t kStateVersion = 1;
// Widths are saved clamped to this and any larger stored width is refused on load, so a width
// always fits comfortably in an int.
constexpr int32_t kMaxStoredWidth = 1 << 20;

// Appends values to a byte buffer, low byte first.
class StateWriter {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        // The value's two's-complement bytes, lowest first: 0x01020304 is written 04 03 02 01 and
        // -1 is written FF FF FF FF.
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<uint8_t>(u >> shift));
    }
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

// Every read is checked against the end; a failed read leaves the reader failed.
class StateReader {
public:
    // A null buffer counts as empty, so its first read fails instead of touching memory.
    StateReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    bool Bytes(void* out, size_t size) {
        // Comparing against the bytes left (size_ - pos_, never negative since pos_ <= size_)
        // means a huge `size` cannot wrap around; once a read fails, ok_ stays false and every
        // later read fails too.
        if (!ok_ || size_ - pos_ < size) return ok_ = false;
        if (size) std::memcpy(out, data_ + pos_, size);
        pos_ += size;
        return true;
    }
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool U16(uint16_t& v) {
        uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        v = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool I32(int32_t& v) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
        return true;
    }
    // True only when no read failed and every byte was consumed; trailing bytes make the state
    // invalid.
    bool AtEnd() const { return ok_ && pos_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// One column as read and checked, held back until the whole state has proved valid.
struct SavedColumn {
    int32_t item;
    std::string caption;
    int32_t width;
    bool visible;
    CellAlignment alignment;
};

}  // namespace

ReportColumn* ReportModel::AddColumn(int item, std::string_view caption, int width) {
    // A negative item or an item already in the list gives nullptr; a negative width is stored as
    // 0.
    if (item < 0 || FindColumn(item)) return nullptr;
    columns_.push_back(std::make_unique<ReportColumn>(item, caption, width < 0 ? 0 : width));
    return columns_.back().get();
}

void ReportModel::RemoveAllColumns() {
    columns_.clear();
    sortOrder_.clear();
    treeColumn_ = -1;
}

ReportColumn* ReportModel::GetColumn(int position) const {
    return position >= 0 && position < GetColumnCount() ? columns_[static_cast<size_t>(position)].get() : nullptr;
}

ReportColumn* ReportModel::FindColumn(int item) const {
    for (const auto& column : columns_) {
        if (column->GetItemIndex() == item) return column.get();
    }
    return nullptr;
}

int ReportModel::GetColumnPosition(int item) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i]->GetItemIndex() == item) return static_cast<int>(i);
    }
    return -1;
}

bool ReportModel::MoveColumn(int item, int position) {
    const int from = GetColumnPosition(item);
    if (from < 0) return false;
    // The column is taken out before it is put back in, so `to` indexes the shortened list: with 5
    // columns, position 9 clamps to 4, which puts the column last.
    const int to = std::clamp(position, 0, GetColumnCount() - 1);
    auto column = std::move(columns_[static_cast<size_t>(from)]);
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, std::move(column));
    return true;
}

int ReportModel::FindColumnByCaption(std::string_view caption) const {
    for (const auto& column : columns_) {
        if (column->GetCaption() == caption) return column->GetItemIndex();
    }
    return -1;
}

std::vector<const ReportColumn*> ReportModel::GetVisibleColumns() const {
    std::vector<const ReportColumn*> visible;
    for (const auto& column : columns_) {
        if (column->IsVisible()) visible.push_back(column.get());
    }
    return visible;
}

std::vector<uint8_t> ReportModel::SaveColumnState() const {
    StateWriter out;
    out.Bytes(kStateMagic, sizeof kStateMagic);
    out.U16(kStateVersion);
    out.U16(static_cast<uint16_t>(columns_.size()));
    for (const auto& column : columns_) {
        out.I32(column->GetItemIndex());
        const std::string& caption = column->GetCaption();
        // A caption longer than 65,535 bytes is saved cut short, and that column's state then
        // fails the caption check on load.
        const size_t length = std::min<size_t>(caption.size(), UINT16_MAX);
        out.U16(static_cast<uint16_t>(length));
        out.Bytes(caption.data(), length);
        out.I32(std::min(column->GetWidth(), kMaxStoredWidth));
        out.U8(column->IsVisible() ? 1 : 0);
        out.U8(static_cast<uint8_t>(column->GetAlignment()));
    }
    out.U16(static_cast<uint16_t>(sortOrder_.size()));
    for (const SortColumn& entry : sortOrder_) {
        out.I32(entry.item);
        out.U8(entry.ascending ? 1 : 0);
    }
    return out.Take();
}

bool ReportModel::LoadColumnState(const uint8_t* data, size_t size) {
    StateReader in(data, size);
    char magic[sizeof kStateMagic];
    uint16_t version = 0, count = 0;
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kStateMagic, sizeof magic) != 0) return false;
    if (!in.U16(version) || version != kStateVersion) return false;
    // The state must hold exactly as many columns as the model has now; a state from a different
    // column set is refused.
    if (!in.U16(count) || count != columns_.size()) return false;

    std::vector<SavedColumn> saved;
    std::set<int32_t> seen;
    for (uint16_t i = 0; i < count; ++i) {
        SavedColumn column{};
        uint16_t length = 0;
        uint8_t visible = 0, alignment = 0;
        if (!in.I32(column.item) || !in.U16(length)) return false;
        column.caption.resize(length);
        if (!in.Bytes(column.caption.data(), length) || !in.I32(column.width) || !in.U8(visible) ||
            !in.U8(alignment)) {
            return false;
        }
        // Alignment bytes beyond CellAlignment::Right are refused, as are widths outside 0 to
        // kMaxStoredWidth and visibility bytes other than 0 or 1.
        if (column.width < 0 || column.width > kMaxStoredWidth || visible > 1 ||
            alignment > static_cast<uint8_t>(CellAlignment::Right)) {
            return false;
        }
        const ReportColumn* existing = FindColumn(column.item);
        // Each saved column must exist with the same caption and appear only once; together with
        // the count check this means the state names every current column exactly once.
        if (!existing || existing->GetCaption() != column.caption || !seen.insert(column.item).second) return false;
        column.visible = visible != 0;
        column.alignment = static_cast<CellAlignment>(alignment);
        saved.push_back(std::move(column));
    }
    uint16_t sortCount = 0;
    if (!in.U16(sortCount)) return false;
    std::vector<SortColumn> sort;
    std::set<int32_t> sorted;
    for (uint16_t i = 0; i < sortCount; ++i) {
        int32_t item = 0;
        uint8_t ascending = 0;
        if (!in.I32(item) || !in.U8(ascending) || ascending > 1) return false;
        // A sort entry must name one of the saved columns and may appear only once.
        if (!seen.count(item) || !sorted.insert(item).second) return false;
        sort.push_back({item, ascending != 0});
    }
    // Nothing has been changed up to this point, so a refused state leaves the model as it was.
    if (!in.AtEnd()) return false;

    // It reads whole and names exactly these columns: apply it.
    std::vector<std::unique_ptr<ReportColumn>> ordered;
    for (const SavedColumn& column : saved) {
        const int position = GetColumnPosition(column.item);
        // The position is looked up afresh each time because every erase shifts the columns that
        // follow it.
        ordered.push_back(std::move(columns_[static_cast<size_t>(position)]));
        columns_.erase(columns_.begin() + position);
        ReportColumn& target = *ordered.back();
        target.SetWidth(column.width);
        target.SetVisible(column.visible);
        target.SetAlignment(column.alignment);
    }
    // At this point every column has been moved into `ordered`, so columns_ is empty and is simply
    // replaced.
    columns_ = std::move(ordered);
    sortOrder_ = std::move(sort);
    return true;
}

}  // namespace velmora::ui
