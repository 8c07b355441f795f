#pragma once
// The menu of a chart row, without its window: a right click on a row of the
// sizes, durations, domains or types chart offers to highlight the sessions
// of that row's URL origin, domain or content type. The chart takes the
// values from the row, keeps only the commands they allow in the menu's
// "Highlight" sub-menu, and hands the values to the main window while the
// menu is open; the commands themselves are the main window's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/core/chart_rule_values.h"
#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

class ChartReport;
class ReportRecord;

// The main window's highlighting commands a chart row's menu offers.
inline constexpr int kChartHighlightUrlCommand = 33393;     // URL starts with the origin
inline constexpr int kChartHighlightDomainCommand = 33394;  // domain equals
inline constexpr int kChartHighlightTypeCommand = 33396;    // type equals
inline constexpr int kChartHighlightNewRuleCommand = 33401;
inline constexpr int kChartHighlightListCommand = 33375;    // the highlighting rules pane

// The one sub-menu of the outer menu that is kept.
inline constexpr std::string_view kChartHighlightMenuCaption = "Highlight";

// Not empty and not "[empty]".
bool IsUsableChartValue(std::string_view value);

// The first cell's text of `record` as stored (a session row: its URL while
// the session exists); empty without a record.
std::string GetFirstCellText(const ChartReport& chart, const ReportRecord* record);

// The values of a row for the menu kind (chart_rows.h): a session row gives
// its origin (GetUrlOrigin) and server name, or its first cell's text as the
// URL once the session is gone; a domain row its text as the domain, a type
// row its text as the content type; any other kind nothing.
ChartRuleValues GetChartRowValues(const ChartReport& chart, const ReportRecord& record, int kind);

// The menu every chart row's menu is cut from: the outer menu holding
// "Highlight" with the five commands.
std::vector<PopupMenuItem> ChartRowMenuModel();

// Cuts `model` down for `values`: the first item of the outer menu captioned
// exactly "Highlight" must be a sub-menu (else nothing); in it, commands the
// values do not allow go, then separators that lead, follow another or end;
// every other item of the outer menu goes.
std::optional<std::vector<PopupMenuItem>> PruneChartRowMenu(std::vector<PopupMenuItem> model,
                                                           const ChartRuleValues& values);

struct ChartRowMenu {
    ChartRuleValues values;
    std::vector<PopupMenuItem> items;
};

// The menu a right click on `record` shows in a chart of menu kind `kind`:
// nothing for a summary row, a kind without a menu, a row without a usable
// value, or a model without its "Highlight" sub-menu.
std::optional<ChartRowMenu> PrepareChartRowMenu(const ChartReport& chart, const ReportRecord* record, int kind,
                                                const std::vector<PopupMenuItem>& model = ChartRowMenuModel());

}  // namespace velmora::ui
