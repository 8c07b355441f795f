/*
 * Builds and filters the rows of a name/value grid kept on a ReportModel whose cells live in the
 * grid's own StoredCellSource. The constructor makes that source the model's and lays out three
 * columns: an empty or action column, the name and the value. Each Add call goes through
 * NewRecord, which hands out a fresh key and notes that rows were added, and then stores three
 * cells for the record. FilterRows expands newly added rows once and applies the search, which
 * walks the record tree recursively comparing lower-cased captions. The destructor removes the
 * records and detaches the cell source only while it is still this grid's.
 */
#include "views/core/name_value_grid.h"

#include "platform/ascii_case.h"
#include "platform/text_bytes.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// The same six characters the C locale counts as white space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whether the record or one of its children shows; sets the flags on the way.
bool FilterRecord(ReportModel& model, ReportRecord* record, std::string_view search, int nameItem, int valueItem,
                  std::string& caption) {
    // An empty search shows every record without reading any caption.
    bool visible = search.empty();
    if (!visible) {
        model.GetCaption(*record, nameItem, caption);
        // Only ASCII letters are lowered, matching NormalizeNameValueSearch: "Content-Type" holds
        // "type".
        visible = AsciiLowerCopy(caption).find(search) != std::string::npos;
    }
    if (!visible) {
        model.GetCaption(*record, valueItem, caption);
        visible = AsciiLowerCopy(caption).find(search) != std::string::npos;
    }
    // Children are walked even when the record already shows, so each gets its own flag; the call
    // stands before the || so it is never skipped.
    for (ReportRecord* child : model.GetChildren(record))
        visible = FilterRecord(model, child, search, nameItem, valueItem, caption) || visible;
    model.SetRecordVisible(record, visible);
    return visible;
}

}  // namespace

std::string NormalizeNameValueSearch(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return AsciiLowerCopy(text);
}

void ApplyNameValueFilter(ReportModel& model, std::string_view search, int nameItem, int valueItem) {
    // One caption buffer serves the whole walk.
    std::string caption;
    for (ReportRecord* record : model.GetChildren(nullptr))
        FilterRecord(model, record, search, nameItem, valueItem, caption);
}

ViewRect SearchBoxRect(const ReportViewGeometry& geometry, int valuePosition) {
    const ViewRect header = geometry.GetHeaderRect();
    const auto& widths = geometry.GetColumnWidths();
    // An empty header, a negative position or one past the shown columns gives an empty rectangle.
    if (header.IsEmpty() || valuePosition < 0 || valuePosition >= static_cast<int>(widths.size())) return {};
    ViewRect box{geometry.ColumnLeft(valuePosition), header.y, widths[valuePosition], header.height};
    box.x += 1;
    box.y += 2;
    box.width -= 2;
    // A header cell at x 200, y 0, 120 wide, 24 high gives {201, 2, 118, 21}.
    box.height -= 3;
    // A column too narrow or a header too low to hold the shrunk box hides it.
    if (box.IsEmpty()) return {};
    return box;
}

NameValueGrid::NameValueGrid(ReportModel& model, std::string_view nameCaption, PropertyGridMode mode)
    : model_(model), mode_(mode) {
    model_.SetCellSource(&cells_);
    model_.RemoveAllColumns();
    const bool readOnly = mode == PropertyGridMode::ReadOnly;
    // Read-only grids get a blank 15-pixel first column; header-edit grids an "Action" column 75
    // wide.
    ReportColumn* first = model_.AddColumn(kPropertyFirstItem, readOnly ? "" : kPropertyActionCaption, readOnly ? 15 : 75);
    first->SetAutoSize(false);
    first->SetSortable(false);
    first->SetHideable(false);
    for (auto [item, caption] : {std::pair{kPropertyNameItem, nameCaption}, {kPropertyValueItem, kPropertyValueCaption}}) {
        ReportColumn* column = model_.AddColumn(item, caption, 80);
        // In read-only mode name and value size themselves and sort; in header-edit mode only the
        // name sizes itself and neither sorts.
        column->SetAutoSize(readOnly || item == kPropertyNameItem);
        column->SetSortable(readOnly);
        column->SetHideable(false);
    }
    // Header rows show only in read-only mode.
    model_.SetHeaderRowsShown(readOnly);
    model_.SetHeaderRowsPinned(true);
}

NameValueGrid::~NameValueGrid() {
    // The model may outlive this half (its window goes after it).
    model_.RemoveAllRecords();
    // Another source may have been set on the model since; that one is left in place.
    if (model_.GetCellSource() == &cells_) model_.SetCellSource(nullptr);
}

ReportRecord* NameValueGrid::NewRecord(ReportRecord* parent, RecordPin pin) {
    // Keys are counter values cast to pointers, starting at 1 so none is null, and never reused,
    // not even after ClearRows.
    void* key = reinterpret_cast<void*>(nextKey_++);
    ReportRecord* record = pin == RecordPin::None ? model_.AddRecord(key, parent) : model_.AddPinnedRecord(key, pin);
    // A failed add leaves the flag as it was.
    if (record) newRows_ = true;
    return record;
}

void NameValueGrid::SetNameValueCells(const ReportRecord& record, std::string_view name, std::string_view value) {
    std::vector<std::unique_ptr<StoredCell>> cells;
    cells.push_back(MakePlainCell());
    cells.push_back(MakeTextCell(BytesToUtf8(name)));
    cells.push_back(MakeTextCell(BytesToUtf8(value)));
    cells_.SetCells(record, std::move(cells));
}

ReportRecord* NameValueGrid::AddSectionRow(std::string_view name, std::string_view value) {
    // Section rows are pinned among the header rows, with name and value both bold.
    ReportRecord* record = NewRecord(nullptr, RecordPin::Header);
    if (!record) return nullptr;
    SetNameValueCells(*record, name, value);
    model_.SetCellStyle(*record, kPropertyNameItem, {kDefaultCellColor, true});
    model_.SetCellStyle(*record, kPropertyValueItem, {kDefaultCellColor, true});
    return record;
}

ReportRecord* NameValueGrid::AddRow(std::string_view name, std::string_view value, bool bold, ReportRecord* parent) {
    ReportRecord* record = NewRecord(parent, RecordPin::None);
    if (!record) return nullptr;
    SetNameValueCells(*record, name, value);
    if (bold) model_.SetCellStyle(*record, kPropertyNameItem, {kDefaultCellColor, true});
    return record;
}

ReportRecord* NameValueGrid::AddNumberRow(std::string_view name, int64_t value, ReportRecord* parent) {
    ReportRecord* record = NewRecord(parent, RecordPin::None);
    if (!record) return nullptr;
    std::vector<std::unique_ptr<StoredCell>> cells;
    cells.push_back(MakePlainCell());
    cells.push_back(MakeTextCell(BytesToUtf8(name)));
    cells.push_back(MakeNumberCell(static_cast<double>(value), kPropertyNumberFormat));
    cells_.SetCells(*record, std::move(cells));
    return record;
}

ReportRecord* NameValueGrid::AddHeaderEditRow(std::string_view pattern, std::string_view value,
                                              std::string_view action) {
    // Header-edit rows are top-level body rows, with the action in the first cell instead of an
    // empty one.
    ReportRecord* record = NewRecord(nullptr, RecordPin::None);
    if (!record) return nullptr;
    std::vector<std::unique_ptr<StoredCell>> cells;
    cells.push_back(MakeTextCell(BytesToUtf8(action)));
    cells.push_back(MakeTextCell(BytesToUtf8(pattern)));
    cells.push_back(MakeTextCell(BytesToUtf8(value)));
    cells_.SetCells(*record, std::move(cells));
    return record;
}

void NameValueGrid::ClearRows() { model_.RemoveAllRecords(); }

void NameValueGrid::SetNameTreeColumn(bool on) { model_.SetTreeColumn(on ? kPropertyNameItem : -1); }

void NameValueGrid::EnableSearch() {
    searchOn_ = true;
    // The search box sits over the value column's header cell, so sorting on name and value is
    // switched off and the value caption cleared.
    model_.ClearSortOrder();
    for (int item : {kPropertyNameItem, kPropertyValueItem})
        if (ReportColumn* column = model_.FindColumn(item)) column->SetSortable(false);
    if (ReportColumn* value = model_.FindColumn(kPropertyValueItem)) value->SetCaption("");
}

void NameValueGrid::FilterRows() {
    // Rows start expanded: new rows are expanded once, before their first populate.
    if (newRows_) model_.ExpandAll();
    newRows_ = false;
    // With search off an empty text is passed, which shows every record.
    ApplyNameValueFilter(model_, searchOn_ ? NormalizeNameValueSearch(searchText_) : std::string(), kPropertyNameItem,
                         kPropertyValueItem);
}

std::string NameValueGrid::GetAction(const ReportRecord& record) const {
    return model_.GetCaption(record, kPropertyFirstItem);
}

void NameValueGrid::SetAction(ReportRecord& record, std::string_view action) {
    SetCellText(record, kPropertyFirstItem, action);
}

std::string NameValueGrid::GetCellText(const ReportRecord& record, int item) const {
    return model_.GetCaption(record, item);
}

void NameValueGrid::SetCellText(ReportRecord& record, int item, std::string_view text) {
    // The text goes in without BytesToUtf8, as display text already.
    cells_.SetCell(record, item, MakeTextCell(text));
}

}  // namespace velmora::ui
