#pragma once
// The rule lists' pane without its window: where the header strip, the grid
// and its outside bar go, how a row is tinted, which cells a row shows, and
// what a click, a double click or a row button does to the list, answered as
// the effects the window then carries out.
//
// Rule row i is the i-th body record in the order the rows were added (the
// list's order); the new-rule row is a pinned header record of its own. The
// name filter hides rows and never renumbers them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/cell_source.h"
#include "grid/core/report_view_geometry.h"
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

class ReportModel;
class ReportRecord;

// ---- Layout --------------------------------------------------------------------

// The header strip's height: none without the strip, else a button's height
// and the margin below it.
int RuleListHeaderHeight(bool hasHeader, int dpi);

struct RuleListHeaderLayout {
    ViewRect exportButton;
    ViewRect resetButton;  // empty without the reset button
    ViewRect filterBox;
};

// The export button at the right, the reset button left of it, the filter
// box taking the rest from the left margin; none starts left of the margin.
RuleListHeaderLayout LayoutRuleListHeader(const ViewRect& header, bool hasResetButton, int dpi);

// The outside bar's width from the system's scroll-bar width: 4 less, at least 10.
int RuleListBarWidth(int systemBarWidth);

struct RuleListGridLayout {
    ViewRect grid;
    ViewRect bar;  // empty when the bar is hidden
};

// The grid below the header within `area` (the grid's rectangle as the pane
// keeps it), the bar at its right with a 1-pixel gap when shown.
RuleListGridLayout LayoutRuleListGrid(const ViewRect& area, int headerHeight, bool barShown, int systemBarWidth);

// ---- Colours -------------------------------------------------------------------

// Per channel (back * (100 - p) + toward * p) / 100, p clamped to 0..100.
COLORREF Blend(COLORREF back, COLORREF toward, int percent);

// The background of a row; none keeps the colour the report gives it (a
// rule row neither hot nor selected). The new-rule row is always `back`.
std::optional<COLORREF> RuleRowBackground(ThemeId theme, bool newRuleRow, bool hot, bool selected, COLORREF back,
                                          COLORREF text);

// The fill under a hot or pressed row button.
COLORREF RowButtonFill(ThemeId theme, COLORREF back, COLORREF text);

// ---- Rows and cells -------------------------------------------------------------

// The row buttons' ids, which are also their kinds; each button's icon is its
// kind less one in the pane's row icons (0 add, 1 edit, 2 delete).
enum class RowButton : int { Add = 1, Edit = 2, Delete = 3 };
inline constexpr int kRowButtonSize = 16;

// Whether a row button is drawn: the add button always, edit and delete on the
// hot row or while the button itself is hot or pressed.
bool IsRowButtonShown(RowButton kind, bool rowHot, bool buttonHotOrPressed);

// The rectangles of a cell's `count` row buttons, `size` square, centred
// vertically: side by side, the group centred in the cell; empty for a
// button that would pass the cell's right edge.
std::vector<ViewRect> PlaceRowButtons(const ViewRect& cell, int count, int size);

// The cells of a rule list's grid: item 0 the check box, item 1 the name, item
// 2 the hit count when the list has one, the last item the row buttons. Each
// rule row keeps the name, check state and count it was added with; the
// list's window changes them as the rules change.
class RuleListCells : public CellSource {
public:
    explicit RuleListCells(ReportModel& model);
    ~RuleListCells() override;
    RuleListCells(const RuleListCells&) = delete;
    RuleListCells& operator=(const RuleListCells&) = delete;

    // The default columns; `hitCounts` adds the count column.
    void CreateColumns(bool hitCounts);
    bool HasHitColumn() const { return hitItem_ >= 0; }
    int HitItem() const { return hitItem_; }
    int ButtonsItem() const { return buttonsItem_; }

    // Every record goes; then the new-rule row is pinned above the body.
    void Clear();
    ReportRecord* AddNewRuleRow();
    ReportRecord* NewRuleRow() const { return newRuleRow_; }
    // A rule row after the last; `hits` none when the row shows no count.
    ReportRecord* AddRuleRow(std::string_view name, bool enabled, std::optional<double> hits);
    // Removes rule row `index`; false when there is none.
    bool RemoveRuleRow(int index);

    int RuleRowCount() const { return static_cast<int>(rows_.size()); }
    // The index of a rule row's record; -1 for the new-rule row, null and
    // any other record.
    int IndexOf(const ReportRecord* record) const;
    ReportRecord* RecordAt(int index) const;
    bool IsNewRuleRow(const ReportRecord* record) const { return record != nullptr && record == newRuleRow_; }

    bool IsChecked(int index) const;
    void SetChecked(int index, bool checked);
    std::optional<double> HitsAt(int index) const;
    void SetHits(int index, double hits);

    // CellSource.
    CellClass GetCellClass(const ReportRecord& record, int item) const override;
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override;
    double GetNumber(const ReportRecord& record, int item) const override;
    void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const override;

private:
    struct Row {
        ReportRecord* record = nullptr;
        std::string name;
        bool enabled = false;
        std::optional<double> hits;
    };
    const Row* RowOf(const ReportRecord& record) const;

    ReportModel& model_;
    std::vector<std::unique_ptr<Row>> rows_;  // in body order; each row's address is its record's key
    ReportRecord* newRuleRow_ = nullptr;
    char newRuleKey_ = 0;
    int hitItem_ = -1;
    int buttonsItem_ = 2;
};

// ---- Clicks ---------------------------------------------------------------------

// What a rule list does for its rules: the slots each list fills.
class RuleListSlots {
public:
    // The rules in the list now.
    virtual int RuleCount() const = 0;
    // Stores the rule's enabled flag; sets `sendUserName` when the engine must
    // learn the user again.
    virtual void SetRuleEnabled(int index, bool enabled, bool& sendUserName) = 0;
    // Asks for the rule's editor; true when the store is to be published.
    virtual bool OpenRuleEditor(int index, bool& sendUserName) = 0;
    // Erases the rule and its row; true when the store is to be published.
    virtual bool DeleteRule(int index, bool& sendUserName) = 0;
    // Starts a new rule.
    virtual void NewRule() = 0;

protected:
    ~RuleListSlots() = default;
};

struct RuleListEffects {
    bool publish = false;            // the rules store to the engine, save flag 1
    bool sendUserName = false;       // then the user name (engine command 2)
    bool rearmStatusTimer = false;   // the main window's status-bar timer, 150 ms
    friend bool operator==(const RuleListEffects&, const RuleListEffects&) = default;
};

inline constexpr int kStatusTimerRearmMs = 150;

// The check box of rule `index` clicked to `enabled`. An index outside the
// list (the list changed behind the rows) does nothing.
RuleListEffects ClickRuleCheckBox(RuleListSlots& list, int index, bool enabled);
// A double click on rule `index` (and the edit button's work).
RuleListEffects DoubleClickRule(RuleListSlots& list, int index);
// A row button; `index` the rule row's (ignored for Add).
RuleListEffects PressRowButton(RuleListSlots& list, RowButton kind, int index);

}  // namespace velmora::ui
