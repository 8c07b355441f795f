/*
 * Formats report cells: the base class picks an explicit caption over the value formatted by the
 * subclass, then adds the right-alignment blank.
 */
#include "widgets/core/report_cells.h"

#include "widgets/core/cell_format.h"
#include "widgets/core/tooltip_text.h"

namespace velmora::ui {

std::string ReportFormattedCell::GetDisplayText(CellAlignment alignment) const {
    // A right-aligned column gets one trailing blank, on the caption as well as on the formatted
    // value.
    const char* suffix = alignment == CellAlignment::Right ? " " : "";
    if (!caption_.empty()) return caption_ + suffix;
    return FormatValue() + suffix;
}

void ReportFormattedCell::SetTooltip(std::string_view text) { tooltip_ = WrapToolTipText(text); }

// A null pointer becomes an empty value.
CXTPReportRecordItemTextQel::CXTPReportRecordItemTextQel(const char* text)
    : ReportFormattedCell("%s"), value_(text ? text : "") {}

CXTPReportRecordItemTextQel::CXTPReportRecordItemTextQel(std::string_view text)
    : ReportFormattedCell("%s"), value_(text) {}

std::string CXTPReportRecordItemTextQel::FormatValue() const {
    // Exactly "%s" returns the value unchanged, without passing through FormatTextValue.
    if (GetFormatString() == "%s") return value_;
    return FormatTextValue(GetFormatString(), value_);
}

CXTPReportRecordItemNumberQel::CXTPReportRecordItemNumberQel(double value, std::string_view format)
    : ReportFormattedCell(format), value_(value) {}

std::string CXTPReportRecordItemNumberQel::FormatValue() const {
    return FormatNumberValue(GetFormatString(), value_);
}

}  // namespace velmora::ui
