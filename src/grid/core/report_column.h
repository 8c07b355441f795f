#pragma once
// One column of a report. Its item index is its identity: records' cells,
// value filters, the sort order and the saved column state name a column by
// it. Its position in the model's column list is the display order, which a
// drag or a saved order changes.
#include <string>
#include <string_view>

#include "widgets/core/cell_format.h"
#include "widgets/core/report_cells.h"  // CellAlignment

namespace velmora::ui {

class ReportColumn {
public:
    ReportColumn(int item, std::string_view caption, int width) : item_(item), caption_(caption), width_(width) {}

    int GetItemIndex() const { return item_; }

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(std::string_view caption) { caption_ = caption; }
    // The header cell's tooltip.
    const std::string& GetTooltip() const { return tooltip_; }
    void SetTooltip(std::string_view text) { tooltip_ = text; }

    int GetWidth() const { return width_; }
    void SetWidth(int width) { width_ = width < 0 ? 0 : width; }

    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // The word and value filters look at its cells.
    bool IsFilterable() const { return filterable_; }
    void SetFilterable(bool filterable) { filterable_ = filterable; }
    // A header click may sort by it.
    bool IsSortable() const { return sortable_; }
    void SetSortable(bool sortable) { sortable_ = sortable; }
    // The auto-size mode may change its width.
    bool IsAutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    // The user may hide it from the header menu.
    bool IsHideable() const { return hideable_; }
    void SetHideable(bool hideable) { hideable_ = hideable; }

    CellAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(CellAlignment alignment) { alignment_ = alignment; }
    CellAlignment GetHeaderAlignment() const { return headerAlignment_; }
    void SetHeaderAlignment(CellAlignment alignment) { headerAlignment_ = alignment; }

    // The format that the column's number cells share (such as "%.3f"), when
    // they share one: overriding a cell's number formats it with this, and the
    // word filter skips number cells for words no such caption can hold.
    const std::string& GetNumberFormat() const { return numberFormat_; }
    void SetNumberFormat(std::string_view format) {
        numberFormat_ = format;
        compiledFormat_ = NumberFormat(format);
    }
    // A value's caption in that format (checked once, when it was set).
    void FormatNumber(double value, std::string& out) const { compiledFormat_.Format(value, out); }
    const NumberFormat& GetCompiledNumberFormat() const { return compiledFormat_; }

private:
    int item_;
    std::string caption_;
    std::string tooltip_;
    int width_;
    bool visible_ = true;
    bool filterable_ = true;
    bool sortable_ = true;
    bool autoSize_ = true;
    bool hideable_ = true;
    CellAlignment alignment_ = CellAlignment::Left;
    CellAlignment headerAlignment_ = CellAlignment::Left;
    std::string numberFormat_;
    NumberFormat compiledFormat_;
};

}  // namespace velmora::ui
