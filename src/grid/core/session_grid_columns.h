#pragma once
// The column sets of the outbound and inbound sessions grids, as data: one
// table per grid, a column's item index being its place in the table (the
// state-icon column first), and the reader of each kind's cells. The
// captions are the keys by which the facets and the exports find columns.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "grid/core/column_kind.h"
#include "grid/core/sessions_grid_host.h"
#include "widgets/core/report_cells.h"

namespace velmora::ui {

inline constexpr std::string_view kNumberCaption = "#";
inline constexpr std::string_view kOffsetCaption = "Offset";
inline constexpr std::string_view kDurationCaption = "Duration";
inline constexpr std::string_view kMethodCaption = "Method";
inline constexpr std::string_view kVersionCaption = "Version";
inline constexpr std::string_view kUrlCaption = "Url";
inline constexpr std::string_view kStatusCaption = "Status";
inline constexpr std::string_view kTypeCaption = "Type";
inline constexpr std::string_view kSizeCaption = "Size";
inline constexpr std::string_view kSpeedCaption = "Speed";
inline constexpr std::string_view kApplicationCaption = "Application";
inline constexpr std::string_view kDomainCaption = "Domain";
inline constexpr std::string_view kIpAddressCaption = "IP Address";
inline constexpr std::string_view kUserCaption = "User";
inline constexpr std::string_view kTypeCategoryCaption = "Type Category (Internal)";

// Header tooltips that name a column's unit.
inline constexpr std::string_view kSecondsTooltip = "In seconds";
inline constexpr std::string_view kKilobytesTooltip = "In kilobytes (1 KB = 1024 bytes)";
inline constexpr std::string_view kKilobytesPerSecondTooltip = "In kilobytes per second";

struct SessionColumnSpec {
    ColumnKind kind;
    std::string_view caption;
    int width;
    CellAlignment alignment;
    bool visible;  // by default
    CellClass cellClass;
    std::string_view numberFormat;   // number cells
    std::string_view headerTooltip;  // empty: none
};

// A typical cell text of a column whose default width must hold it at the
// toolkit's font ("HTTP/1.1 200 OK", a six-digit number); empty for the others.
std::string_view TypicalCellText(ColumnKind kind);

// The default width of a column: its table width, widened so that its caption
// and its typical cell text fit when `cellWidth` gives the width a cell needs
// for a text at the toolkit's font (none: the table width).
int DefaultColumnWidth(const SessionColumnSpec& spec, const std::function<int(std::string_view)>& cellWidth);

// The outbound grid's 16 columns and the inbound grid's 12, in item order.
std::span<const SessionColumnSpec> OutboundGridColumns();
std::span<const SessionColumnSpec> InboundGridColumns();

// How the cells of a column of `kind` are read from the row (the Icon
// column's come from the host's slot).
SessionCellReader ReaderOfKind(ColumnKind kind);

// A text from traffic as a cell shows it: well-formed UTF-8 as it is, any
// other byte as the character of the same value, so nothing is lost.
std::string TrafficText(std::string_view bytes);
// The same without a copy where the bytes show as they are: `bytes` itself,
// or the converted text made in `buffer`.
std::string_view TrafficTextView(std::string_view bytes, std::string& buffer);

// Request and response raw sizes and WebSocket wire bytes, summed in 64 bits.
int64_t GetGridSizeBytes(const session::HttpTransaction& transaction);
// The row of the transaction's content category in the category table; -1
// outside it.
int8_t GetCategoryRow(const session::HttpTransaction& transaction);
// The key of a category row; empty outside the table.
std::string GetCategoryKeyText(int row);

}  // namespace velmora::ui
