/*
 * Computes the rule-list pane's header and grid rectangles, its row tints and its row-button
 * placement. RuleListCells feeds the report grid its cells, and click handlers turn clicks into
 * RuleListEffects. RuleListCells owns one heap Row per rule, and that Row's address is its
 * record's key, so RowOf maps a record back to its Row. The new-rule row is keyed by the address
 * of a private char and has no Row. Click handlers check the index against the slots' own rule
 * count, call the slot, and report what the window must publish or rearm.
 */
#include "tools/core/rule_list_pane.h"

#include <algorithm>

#include "grid/core/report_model.h"
#include "platform/text_bytes.h"
#include "tools/core/rules_grid_state.h"
#include "widgets/core/dpi.h"
#include "widgets/core/report_cells.h"

namespace velmora::ui {

namespace {

// Sizes at 96 DPI; each is scaled on its own, so the header height and the button layout use the
// same rounded values.
constexpr int kHeaderButton = 23;  // square, at 96 DPI
constexpr int kHeaderMargin = 4;
constexpr int kHeaderTop = 0;
constexpr int kHeaderGap = 4;
constexpr int kBarGap = 1;
constexpr int kBarFloor = 10;

// Fixed item numbers of the check and name columns; the hit and button items follow them and are
// set by CreateColumns.
constexpr int kCheckItem = 0;
constexpr int kNameItem = 1;

}  // namespace

// ---- Layout --------------------------------------------------------------------

int RuleListHeaderHeight(bool hasHeader, int dpi) {
    if (!hasHeader) return 0;
    // This matches LayoutRuleListHeader term by term, so the strip is exactly a button plus its
    // margin tall: at 96 DPI, 23 + 4 + 0 = 27.
    return ScaleByDpi(kHeaderButton, dpi) + ScaleByDpi(kHeaderMargin, dpi) + ScaleByDpi(kHeaderTop, dpi);
}

RuleListHeaderLayout LayoutRuleListHeader(const ViewRect& header, bool hasResetButton, int dpi) {
    const int margin = ScaleByDpi(kHeaderMargin, dpi);
    const int button = ScaleByDpi(kHeaderButton, dpi);
    const int gap = ScaleByDpi(kHeaderGap, dpi);
    const int top = header.y + ScaleByDpi(kHeaderTop, dpi);
    const int left = header.x;
    const int right = header.Right();

    RuleListHeaderLayout layout;
    // The max keeps buttons inside the left margin on a narrow header: at 96 DPI in a 20-wide
    // strip, export x = max(4, -7) = 4, and reset lands on 4 as well.
    const int exportX = std::max(left + margin, right - button - margin);
    layout.exportButton = {exportX, top, button, button};
    int leftmost = exportX;
    if (hasResetButton) {
        const int resetX = std::max(left + margin, exportX - button - gap);
        layout.resetButton = {resetX, top, button, button};
        leftmost = resetX;
    }
    // The filter box runs from the left margin to a gap before the leftmost button, and its width
    // is never negative. For example, a 300-wide header at 96 DPI with a reset button puts export
    // at 273, reset at 246 and the filter box at 4 with width 238.
    layout.filterBox = {left + margin, top, std::max(0, leftmost - margin - left - gap), button};
    return layout;
}

// A 17-pixel system bar gives 13; the floor of 10 applies below 14 and is not scaled by DPI.
int RuleListBarWidth(int systemBarWidth) { return std::max(kBarFloor, systemBarWidth - 4); }

RuleListGridLayout LayoutRuleListGrid(const ViewRect& area, int headerHeight, bool barShown, int systemBarWidth) {
    // A negative header height counts as zero, and an area shorter than the header gives a
    // zero-height grid.
    const int top = area.y + std::max(0, headerHeight);
    const int height = std::max(area.Bottom(), top) - top;
    RuleListGridLayout layout;
    if (!barShown) {
        layout.grid = {area.x, top, std::max(0, area.width), height};
        return layout;
    }
    const int barWidth = RuleListBarWidth(systemBarWidth);
    // The bar and its gap come off the grid's width: an area 200 wide with a 13-pixel bar leaves a
    // 186-wide grid and puts the bar at x + 187.
    const int gridWidth = std::max(0, area.width - barWidth - kBarGap);
    layout.grid = {area.x, top, gridWidth, height};
    layout.bar = {area.x + gridWidth + kBarGap, top, barWidth, height};
    return layout;
}

// ---- Colours -------------------------------------------------------------------

COLORREF Blend(COLORREF back, COLORREF toward, int percent) {
    // The clamp keeps the unsigned mix from going negative. For back 255, toward 0 and percent 18,
    // the channel is 255 * 82 / 100 = 209, truncated.
    const unsigned p = static_cast<unsigned>(std::clamp(percent, 0, 100));
    const auto mix = [p](unsigned a, unsigned b) { return (a * (100 - p) + b * p) / 100; };
    return MakeColorRef(mix(ColorRefRed(back), ColorRefRed(toward)), mix(ColorRefGreen(back), ColorRefGreen(toward)),
                        mix(ColorRefBlue(back), ColorRefBlue(toward)));
}

std::optional<COLORREF> RuleRowBackground(ThemeId theme, bool newRuleRow, bool hot, bool selected, COLORREF back,
                                          COLORREF text) {
    // The new-rule row ignores hot and selected, so it never takes a tint.
    if (newRuleRow) return back;
    const bool dark = theme != ThemeId::Light;
    // Hot wins over selected, and every theme but Light blends further toward the text colour.
    if (hot) return Blend(back, text, dark ? 18 : 12);
    if (selected) return Blend(back, text, dark ? 12 : 9);
    return std::nullopt;
}

COLORREF RowButtonFill(ThemeId theme, COLORREF back, COLORREF text) {
    return Blend(back, text, theme != ThemeId::Light ? 22 : 16);
}

bool IsRowButtonShown(RowButton kind, bool rowHot, bool buttonHotOrPressed) {
    return kind == RowButton::Add || rowHot || buttonHotOrPressed;
}

std::vector<ViewRect> PlaceRowButtons(const ViewRect& cell, int count, int size) {
    std::vector<ViewRect> rects;
    if (count <= 0 || size <= 0) return rects;
    const int y = cell.y + (cell.height - size) / 2;
    // A group wider than the cell starts at its left edge instead of centring. A 20-wide cell with
    // two 16-pixel buttons places the first at cell.x and blanks the second.
    int x = cell.x + (cell.width - count * size) / 2;
    x = std::max(x, cell.x);
    for (int i = 0; i < count; ++i, x += size) {
        const ViewRect rect{x, y, size, size};
        // The result always has `count` entries, so callers can index it by button position even
        // when a button is blanked.
        rects.push_back(rect.Right() <= cell.Right() ? rect : ViewRect{});
    }
    return rects;
}

// ---- Rows and cells -------------------------------------------------------------

RuleListCells::RuleListCells(ReportModel& model) : model_(model) {}

RuleListCells::~RuleListCells() = default;

void RuleListCells::CreateColumns(bool hitCounts) {
    // Columns and sort order are rebuilt from scratch, so the button item becomes 2 without counts
    // and 3 with them.
    model_.RemoveAllColumns();
    model_.ClearSortOrder();
    const auto add = [this](int item, std::string_view caption, int width, bool fixed) {
        ReportColumn* column = model_.AddColumn(item, caption, width);
        column->SetSortable(false);
        column->SetHideable(false);
        column->SetAutoSize(!fixed);
        return column;
    };
    add(kCheckItem, "", 18, true);
    add(kNameItem, "Name", 100, false);
    // Reset before numbering, so HasHitColumn is false whenever this call adds no count column.
    hitItem_ = -1;
    int next = 2;
    if (hitCounts) {
        hitItem_ = next++;
        ReportColumn* hits = add(hitItem_, "Hits", 55, false);
        hits->SetAlignment(CellAlignment::Right);
        hits->SetHeaderAlignment(CellAlignment::Right);
    }
    buttonsItem_ = next;
    ReportColumn* buttons = add(buttonsItem_, "", 36, true);
    buttons->SetFilterable(false);
}

void RuleListCells::Clear() {
    model_.RemoveAllRecords();
    rows_.clear();
    newRuleRow_ = nullptr;
}

ReportRecord* RuleListCells::AddNewRuleRow() {
    // Repeated calls return the same record instead of pinning a second one.
    if (newRuleRow_ == nullptr) newRuleRow_ = model_.AddPinnedRecord(&newRuleKey_, RecordPin::Header);
    return newRuleRow_;
}

ReportRecord* RuleListCells::AddRuleRow(std::string_view name, bool enabled, std::optional<double> hits) {
    // Each Row lives on the heap so its address, the record's key, stays fixed while rows_ grows
    // or shrinks.
    auto row = std::make_unique<Row>();
    row->name = name;
    row->enabled = enabled;
    row->hits = hits;
    row->record = model_.AddRecord(row.get());
    rows_.push_back(std::move(row));
    return rows_.back()->record;
}

bool RuleListCells::RemoveRuleRow(int index) {
    if (index < 0 || index >= RuleRowCount()) return false;
    // The record goes first: the model may ask the source about it on its way out.
    model_.RemoveRecord(rows_[index]->record);
    // Erasing shifts every later row down one, so indices held by callers past `index` now name
    // the next rule.
    rows_.erase(rows_.begin() + index);
    return true;
}

// A linear search in body order; rows hidden by the filter still count toward the index.
int RuleListCells::IndexOf(const ReportRecord* record) const {
    if (record == nullptr || record == newRuleRow_) return -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->record == record) return static_cast<int>(i);
    }
    return -1;
}

ReportRecord* RuleListCells::RecordAt(int index) const {
    return index >= 0 && index < RuleRowCount() ? rows_[index]->record : nullptr;
}

bool RuleListCells::IsChecked(int index) const { return index >= 0 && index < RuleRowCount() && rows_[index]->enabled; }

void RuleListCells::SetChecked(int index, bool checked) {
    if (index >= 0 && index < RuleRowCount()) rows_[index]->enabled = checked;
}

std::optional<double> RuleListCells::HitsAt(int index) const {
    return index >= 0 && index < RuleRowCount() ? rows_[index]->hits : std::nullopt;
}

void RuleListCells::SetHits(int index, double hits) {
    // Only a row added with a count takes a new one; a row added without one keeps showing none.
    if (index >= 0 && index < RuleRowCount() && rows_[index]->hits) rows_[index]->hits = hits;
}

const RuleListCells::Row* RuleListCells::RowOf(const ReportRecord& record) const {
    const void* key = record.GetKey();
    // The new-rule row's key is the address of newRuleKey_, which is not a Row, so it is filtered
    // out before the cast.
    if (key == nullptr || key == &newRuleKey_) return nullptr;
    return static_cast<const Row*>(key);
}

CellClass RuleListCells::GetCellClass(const ReportRecord& record, int item) const {
    if (item == kNameItem) return CellClass::Text;
    // Only a row that has a count gets a Number cell; a row without one, and the new-rule row,
    // draw as Plain.
    if (item == hitItem_) return RowOf(record) != nullptr && RowOf(record)->hits ? CellClass::Number : CellClass::Plain;
    if (item == kCheckItem || item == buttonsItem_) return CellClass::Plain;
    return CellClass::None;
}

void RuleListCells::GetCaption(const ReportRecord& record, int item, std::string& out) const {
    out.clear();
    const Row* row = RowOf(record);
    if (row == nullptr) return;
    if (item == kNameItem) {
        // The name is passed through EscapeControlBytes for display only; the stored name is left
        // as it was.
        out = platform::EscapeControlBytes(row->name);
    } else if (item == hitItem_ && row->hits) {
        // %.0f rounds to a whole number, so 1234.6 shows as 1235.
        out = CXTPReportRecordItemNumberQel(*row->hits, "%.0f").GetDisplayText(CellAlignment::Left);
    }
}

double RuleListCells::GetNumber(const ReportRecord& record, int item) const {
    const Row* row = RowOf(record);
    return row != nullptr && item == hitItem_ && row->hits ? *row->hits : 0;
}

void RuleListCells::GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const {
    out.clear();
    const auto button = [](RowButton kind) {
        ItemButton b;
        b.id = static_cast<int>(kind);
        b.icon = b.id - 1;
        b.width = kRowButtonSize;
        b.height = kRowButtonSize;
        return b;
    };
    const Row* row = RowOf(record);
    if (item == kCheckItem) {
        // Only rule rows get a check box; the new-rule row's check cell stays empty.
        if (row != nullptr) out.push_back(MakeRuleCheckBox(row->enabled));
    } else if (item == buttonsItem_) {
        if (row != nullptr) {
            out.push_back(button(RowButton::Edit));
            out.push_back(button(RowButton::Delete));
        } else if (&record == newRuleRow_) {
            out.push_back(button(RowButton::Add));
        }
    }
}

// ---- Clicks ---------------------------------------------------------------------

namespace {

// Bounds come from the slots' own RuleCount, not from RuleListCells' rows.
bool IsListed(const RuleListSlots& list, int index) { return index >= 0 && index < list.RuleCount(); }

}  // namespace

RuleListEffects ClickRuleCheckBox(RuleListSlots& list, int index, bool enabled) {
    RuleListEffects effects;
    if (!IsListed(list, index)) return effects;
    bool sendUserName = false;
    // sendUserName starts false, so a slot that leaves it alone asks for no user name; a check box
    // click on a listed rule always publishes.
    list.SetRuleEnabled(index, enabled, sendUserName);
    effects.publish = true;
    effects.sendUserName = sendUserName;
    return effects;
}

RuleListEffects DoubleClickRule(RuleListSlots& list, int index) {
    RuleListEffects effects;
    if (!IsListed(list, index)) return effects;
    bool sendUserName = false;
    // A false return leaves every effect off, sendUserName included.
    if (list.OpenRuleEditor(index, sendUserName)) {
        effects.publish = true;
        effects.sendUserName = sendUserName;
    }
    return effects;
}

RuleListEffects PressRowButton(RuleListSlots& list, RowButton kind, int index) {
    RuleListEffects effects;
    switch (kind) {
        case RowButton::Add:
            list.NewRule();
            break;
        case RowButton::Edit:
            if (!IsListed(list, index)) return effects;
            // Edit takes the double-click path, so it publishes exactly when OpenRuleEditor
            // returns true.
            effects = DoubleClickRule(list, index);
            break;
        case RowButton::Delete: {
            if (!IsListed(list, index)) return effects;
            bool sendUserName = false;
            if (list.DeleteRule(index, sendUserName)) {
                effects.publish = true;
                effects.sendUserName = sendUserName;
            }
            break;
        }
        default:
            return effects;
    }
    // This is reached only after Add, or after Edit or Delete on a listed index, and it is reached
    // whether or not the slot changed anything.
    effects.rearmStatusTimer = true;
    return effects;
}

}  // namespace velmora::ui
