/*
 * Builds the highlight menu for a chart row. It takes the row's URL origin, domain or content type
 * according to the chart's kind, and keeps only the commands whose value is usable. Separators
 * left at the start, doubled or trailing are dropped. PrepareChartRowMenu runs these steps in
 * order and gives no menu for footer rows, for rows with no usable value, or for a model without
 * the highlight submenu.
 */
#include "tools/core/chart_row_menu.h"

#include <algorithm>

#include "formats/url_folder.h"
#include "grid/core/report_record.h"
#include "session/http_transaction.h"
#include "tools/core/chart_report.h"
#include "tools/core/chart_rows.h"

namespace velmora::ui {

// A value counts only when it is non-empty and not equal to kEmptyChartKey.
bool IsUsableChartValue(std::string_view value) { return !value.empty() && value != kEmptyChartKey; }

std::string GetFirstCellText(const ChartReport& chart, const ReportRecord* record) {
    std::string text;
    // Item 0 is the label column; with a null record the text stays empty.
    if (record != nullptr) chart.GetCaption(*record, 0, text);
    return text;
}

ChartRuleValues GetChartRowValues(const ChartReport& chart, const ReportRecord& record, int kind) {
    ChartRuleValues values;
    switch (kind) {
        case kSessionChartMenu:
            // A live session gives its origin and server name; otherwise the label column's text
            // stands in as the URL, and for a session that is no longer found that text is empty,
            // so no URL command is kept.
            if (const session::HttpTransaction* transaction = chart.TransactionOf(record)) {
                values.Url = formats::GetUrlOrigin(transaction);
                values.Domain = transaction->ServerName;
            } else {
                values.Url = GetFirstCellText(chart, &record);
            }
            break;
        // The row's label text is taken as the domain or content type as it stands.
        case kDomainChartMenu: values.Domain = GetFirstCellText(chart, &record); break;
        case kTypeChartMenu: values.ContentType = GetFirstCellText(chart, &record); break;
        // Unknown kinds give all-empty values, which PrepareChartRowMenu turns down.
        default: break;
    }
    return values;
}

std::vector<PopupMenuItem> ChartRowMenuModel() {
    return {PopupMenuItem::SubMenu(std::string(kChartHighlightMenuCaption),
                                   {
                                       PopupMenuItem::Command(kChartHighlightUrlCommand, "URL begins with this origin"),
                                       PopupMenuItem::Command(kChartHighlightDomainCommand, "This domain"),
                                       PopupMenuItem::Command(kChartHighlightTypeCommand, "This content type"),
                                       PopupMenuItem::Separator(),
                                       PopupMenuItem::Command(kChartHighlightNewRuleCommand, "New custom rule..."),
                                       PopupMenuItem::Separator(),
                                       PopupMenuItem::Command(kChartHighlightListCommand, "Highlighting rules"),
                                   })};
}

std::optional<std::vector<PopupMenuItem>> PruneChartRowMenu(std::vector<PopupMenuItem> model,
                                                           const ChartRuleValues& values) {
    const auto highlight = std::find_if(model.begin(), model.end(), [](const PopupMenuItem& item) {
        // A separator never matches, even one that has the same caption.
        return item.kind != PopupMenuItem::Kind::Separator && item.caption == kChartHighlightMenuCaption;
    });
    // A match that is not a submenu gives no menu, just as a missing one does.
    if (highlight == model.end() || highlight->kind != PopupMenuItem::Kind::SubMenu) return std::nullopt;

    // Unknown command ids are dropped; the new-rule and list commands stay whatever the values
    // are.
    const auto allowed = [&values](int id) {
        switch (id) {
            case kChartHighlightUrlCommand: return IsUsableChartValue(values.Url);
            case kChartHighlightDomainCommand: return IsUsableChartValue(values.Domain);
            case kChartHighlightTypeCommand: return IsUsableChartValue(values.ContentType);
            case kChartHighlightNewRuleCommand:
            case kChartHighlightListCommand: return true;
            default: return false;
        }
    };
    std::vector<PopupMenuItem> kept;
    // model was taken by value, so its children can be moved out.
    for (PopupMenuItem& item : highlight->children) {
        const bool separator = item.kind == PopupMenuItem::Kind::Separator;
        // Items that are neither commands nor separators, such as nested submenus, are kept as
        // they are.
        if (item.kind == PopupMenuItem::Kind::Command && !allowed(item.id)) continue;
        // A separator is dropped at the start or after a kept separator; with no usable value the
        // first separator would lead and is dropped, leaving new rule, separator, list.
        if (separator && (kept.empty() || kept.back().kind == PopupMenuItem::Kind::Separator)) continue;
        kept.push_back(std::move(item));
    }
    while (!kept.empty() && kept.back().kind == PopupMenuItem::Kind::Separator) kept.pop_back();
    // Only the highlight submenu is returned; other top-level items of the model are left out.
    return std::vector<PopupMenuItem>{PopupMenuItem::SubMenu(std::move(highlight->caption), std::move(kept))};
}

std::optional<ChartRowMenu> PrepareChartRowMenu(const ChartReport& chart, const ReportRecord* record, int kind,
                                                const std::vector<PopupMenuItem>& model) {
    // No record, kNoChartMenu or a footer (summary) row means no menu.
    if (record == nullptr || kind == kNoChartMenu || record->GetPin() == RecordPin::Footer) return std::nullopt;
    ChartRuleValues values = GetChartRowValues(chart, *record, kind);
    // At least one value must be usable, or the menu would hold only the rule commands.
    if (!IsUsableChartValue(values.Url) && !IsUsableChartValue(values.Domain) &&
        !IsUsableChartValue(values.ContentType))
        return std::nullopt;
    // The model is copied into the call, since pruning moves items out of its copy.
    std::optional<std::vector<PopupMenuItem>> items = PruneChartRowMenu(model, values);
    if (!items) return std::nullopt;
    // The values are returned beside the pruned items, unchanged by the pruning.
    return ChartRowMenu{std::move(values), std::move(*items)};
}

}  // namespace velmora::ui
