#pragma once
// Where a report's cells come from. The report model keeps no cells of its
// own: drawing, filtering, sorting and exporting ask the grid's cell source for
// the one cell they need, by record and column item index, when they need it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/report_view_hit_test.h"  // PlacedItemButton, ViewRect

namespace velmora::ui {

class ReportRecord;

// What kind of cell a record holds in a column. Grids that draw cells of their
// own number their classes from Custom upward.
enum class CellClass : uint8_t {
    None = 0,    // the record has no cell in that column
    Plain = 1,   // a plain item: an optional caption, icon and tooltip
    Text = 2,    // a text cell: sorted by caption
    Number = 3,  // a number cell: sorted by value
    Custom = 16,
};

// How a cell's button looks: a plain push button, the rounded chip with a
// count and a small arrow that the sessions grids' URL cells show, or a check
// box (the rule lists' enabled box), drawn ticked while `checked`.
enum class ItemButtonLook : uint8_t { Standard, Chip, CheckBox };

// A button drawn inside a cell. The view places it when it draws the cell.
struct ItemButton {
    int id = 0;
    std::string caption;
    int icon = -1;  // index in the grid's row icons, -1 for none
    bool enabled = true;
    int width = 0;  // 0: fitted to the caption and icon
    int height = 0;
    ItemButtonLook look = ItemButtonLook::Standard;
    bool checked = false;  // a check box's state
};

class CellSource {
public:
    virtual ~CellSource() = default;

    virtual CellClass GetCellClass(const ReportRecord& record, int item) const = 0;
    // The cell's caption into `out` (replacing what it held): its display text
    // without the blank that the view adds in a right-aligned column. Empty for
    // a cell of class None.
    virtual void GetCaption(const ReportRecord& record, int item, std::string& out) const = 0;
    // The same caption, for reading at once: a source that keeps the text (or
    // reads it from what the record shows) answers a view of it; otherwise it
    // is made in `buffer`. The view is valid while the record and `buffer`
    // stay unchanged. Filters and sorts read every cell through it.
    virtual std::string_view GetCaptionView(const ReportRecord& record, int item, std::string& buffer) const {
        GetCaption(record, item, buffer);
        return buffer;
    }
    // The text a text cell was made with, before any format string; a cell
    // class derived from the text cell answers its own value (a label it
    // shows shortened answers in full). Other cells answer their caption.
    // The exports read it.
    virtual void GetValueText(const ReportRecord& record, int item, std::string& out) const {
        GetCaption(record, item, out);
    }
    // The short text a badge cell shows after its own (empty: none). Asked
    // when drawing only.
    virtual void GetBadgeText(const ReportRecord& record, int item, std::string& out) const { out.clear(); }
    // The value of a number cell; 0 for other cells.
    virtual double GetNumber(const ReportRecord& record, int item) const { return 0; }
    virtual int GetIcon(const ReportRecord& record, int item) const { return -1; }
    virtual std::string GetTooltip(const ReportRecord& record, int item) const { return {}; }
    // The cell's buttons into `out` (replacing what it held).
    virtual void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const {
        out.clear();
    }
    // The tooltip of a part of the cell at a point (such as a button's hint):
    // the text and the rectangle it covers, given the cell's buttons as the
    // last paint placed them. False leaves the cell's own tooltip.
    virtual bool GetToolTipAt(const ReportRecord& record, int item, int x, int y,
                              const std::vector<PlacedItemButton>& buttons, std::string& text, ViewRect& rect) const {
        return false;
    }

    // The order of two cells of one column when both are of a custom class:
    // negative, zero or positive; none to order them by caption. The sort
    // stays safe whatever this answers.
    virtual std::optional<int> CompareCells(const ReportRecord& a, const ReportRecord& b, int item) const {
        return std::nullopt;
    }

    // A pass over many records will soon read `record`'s cells: a source whose
    // cells live in memory of their own may start loading it now. A hint only:
    // it reads nothing a concurrent pass could not, and may do nothing.
    virtual void PrefetchCells(const ReportRecord& record) const {}
    // How many records ahead of its reads a pass over many records asks for
    // them: this hint, or a prefetch of the record's own memory.
    static constexpr size_t kPrefetchAhead = 8;

    // True when the getters above may run on several threads at once while the
    // model filters or sorts (the caller waits and nothing changes meanwhile).
    virtual bool AllowsConcurrentReads() const { return false; }

    // The record left the model (with its subtree, each record once); forget
    // what is kept for it. It is never asked for again.
    virtual void OnRecordRemoved(const ReportRecord& record) {}
    // Every record left the model.
    virtual void OnAllRecordsRemoved() {}
};

}  // namespace velmora::ui
