#pragma once
// Report cells whose shown text comes from their value and a format string.
// The report control asks a cell for its display text with the alignment of the
// column being drawn; a right-aligned column gets one trailing blank so the text
// keeps clear of the column's edge.
#include <string>
#include <string_view>

namespace velmora::ui {

// A column's horizontal alignment as drawn, that is after right-to-left mirroring.
enum class CellAlignment { Left, Center, Right };

// What both formatted cells share: an optional explicit caption, the format
// string and the tooltip.
class ReportFormattedCell {
public:
    virtual ~ReportFormattedCell() = default;

    // An explicit caption shows instead of the formatted value when not empty.
    void SetCaption(std::string_view caption) { caption_ = caption; }
    const std::string& GetCaption() const { return caption_; }

    void SetFormatString(std::string_view format) { format_ = format; }
    const std::string& GetFormatString() const { return format_; }

    // Stored after WrapToolTipText, so long tooltips are cut and broken into lines.
    void SetTooltip(std::string_view text);
    const std::string& GetTooltip() const { return tooltip_; }

    // The text drawn in a column with `alignment`.
    std::string GetDisplayText(CellAlignment alignment) const;

protected:
    explicit ReportFormattedCell(std::string_view format) : format_(format) {}
    // The value formatted with the format string.
    virtual std::string FormatValue() const = 0;

private:
    std::string caption_;
    std::string format_;
    std::string tooltip_;
};

// A text cell: its value is a string, shown through the format when the format
// is anything but exactly "%s".
class CXTPReportRecordItemTextQel : public ReportFormattedCell {
public:
    explicit CXTPReportRecordItemTextQel(const char* text = nullptr);
    explicit CXTPReportRecordItemTextQel(std::string_view text);

    virtual void SetValue(std::string_view text) { value_ = text; }
    void SetValue(const char* text) { SetValue(text ? std::string_view(text) : std::string_view()); }
    virtual std::string GetValue() const { return value_; }

    // The in-place editor changed the cell's text.
    virtual void OnEditChanged(std::string_view text) { SetValue(text); }

protected:
    std::string FormatValue() const override;

private:
    std::string value_;
};

// A number cell: a double shown through its format.
class CXTPReportRecordItemNumberQel : public ReportFormattedCell {
public:
    CXTPReportRecordItemNumberQel(double value, std::string_view format);

    void SetValue(double value) { value_ = value; }
    double GetValue() const { return value_; }

protected:
    std::string FormatValue() const override;

private:
    double value_;
};

}  // namespace velmora::ui
