#pragma once
// The toolkit-free half of the name/value grid: its columns, its rows (section
// rows pinned above the body, plain, number and header-edit rows), the search
// text and the rule that filters the body rows by it, and where the search box
// lies over the value column's header cell.
#include <cstdint>
#include <string>
#include <string_view>

#include "grid/core/report_model.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/stored_cells.h"

namespace velmora::ui {

enum class PropertyGridMode { ReadOnly = 0, HeaderEdit = 1 };

// Column item indices.
inline constexpr int kPropertyFirstItem = 0;  // empty, or the action in header-edit mode
inline constexpr int kPropertyNameItem = 1;
inline constexpr int kPropertyValueItem = 2;

inline constexpr std::string_view kPropertyActionCaption = "Action";
inline constexpr std::string_view kPropertyValueCaption = "Value";
// What the action cell offers, in this order; other texts are kept as typed.
inline constexpr std::string_view kHeaderEditActions[] = {"APPEND", "REPLACE", "REMOVE"};
// Number rows show whole numbers without grouping.
inline constexpr std::string_view kPropertyNumberFormat = "%.0f";

// The search text as the filter compares it: without white space around it,
// ASCII letters lower-cased.
std::string NormalizeNameValueSearch(std::string_view text);

// Switches every body record of `model` on or off by the name/value rule:
// with an empty `search` (already normalized) everything shows; otherwise a
// record shows when its name or value cell, lower-cased, holds the text, or
// when one of its children shows. Children are judged by their own cells.
// Pinned (section) records are not touched. The next populate applies it.
void ApplyNameValueFilter(ReportModel& model, std::string_view search, int nameItem, int valueItem);

// The search box's rectangle in grid coordinates: the value column's header
// cell (`valuePosition` among the shown columns), shrunk by 1 pixel left,
// 2 at the top, 1 right and 1 at the bottom, following the horizontal scroll.
// Empty (the box hides) when the header area is empty or the column is not
// shown.
ViewRect SearchBoxRect(const ReportViewGeometry& geometry, int valuePosition);

class NameValueGrid {
public:
    // Builds the columns on `model` and makes `cells` its source.
    NameValueGrid(ReportModel& model, std::string_view nameCaption, PropertyGridMode mode);
    ~NameValueGrid();
    NameValueGrid(const NameValueGrid&) = delete;
    NameValueGrid& operator=(const NameValueGrid&) = delete;

    PropertyGridMode GetMode() const { return mode_; }
    ReportModel& GetModel() { return model_; }
    StoredCellSource& GetCells() { return cells_; }

    // Rows; the returned records stay valid until the next ClearRows and
    // serve only as parents. Texts are bytes; cells show them as display text.
    ReportRecord* AddSectionRow(std::string_view name, std::string_view value);
    ReportRecord* AddRow(std::string_view name, std::string_view value, bool bold = false,
                         ReportRecord* parent = nullptr);
    ReportRecord* AddNumberRow(std::string_view name, int64_t value, ReportRecord* parent = nullptr);
    ReportRecord* AddHeaderEditRow(std::string_view pattern, std::string_view value, std::string_view action);
    void ClearRows();

    // The name column carries the tree's expand buttons (rows with children).
    void SetNameTreeColumn(bool on);

    // The search: on, the body is filtered on every populate by the stored
    // text, which survives ClearRows.
    void EnableSearch();
    bool IsSearchOn() const { return searchOn_; }
    void SetSearchText(std::string_view text) { searchText_ = text; }
    const std::string& GetSearchText() const { return searchText_; }
    // Expands the rows added since the last call, and sets the records'
    // visibility by the search (everything when it is off); the caller
    // populates the model.
    void FilterRows();

    // The action cell's text (header-edit rows), and changing it.
    std::string GetAction(const ReportRecord& record) const;
    void SetAction(ReportRecord& record, std::string_view action);
    // A text cell (`item` one of the three items) as shown, and changing it to
    // `text` (display text, UTF-8).
    std::string GetCellText(const ReportRecord& record, int item) const;
    void SetCellText(ReportRecord& record, int item, std::string_view text);

private:
    ReportRecord* NewRecord(ReportRecord* parent, RecordPin pin);
    // An empty first cell, then the name and the value as text cells.
    void SetNameValueCells(const ReportRecord& record, std::string_view name, std::string_view value);

    ReportModel& model_;
    StoredCellSource cells_;
    PropertyGridMode mode_;
    bool searchOn_ = false;
    std::string searchText_;
    uintptr_t nextKey_ = 1;
    bool newRows_ = false;  // added since the last FilterRows
};

}  // namespace velmora::ui
