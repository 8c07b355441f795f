#include "grid/core/highlighting.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "grid/core/sessions_grid_host.h"
#include "platform/ascii_case.h"
#include "platform/number_scan.h"
#include "rules/compiled_regex.h"
#include "rules/head_split.h"
#include "rules/regex_limit_notice.h"
#include "rules/rule_records.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "widgets/core/theme.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::rules;
using namespace velmora::session;

namespace {

// The text read as a number and rounded to three decimals; 0 when nothing reads.
double RoundedNumber(std::string_view text) {
    const double value = ScanDouble(std::string(text)).value_or(0.0);
    constexpr double kFactor = 1000.0;
    return std::floor(value * kFactor + 0.5) / kFactor;
}

// A number cell's caption follows the process locale ("5,500" under a
// decimal-comma LC_NUMERIC); the number operators read it with '.' again.
std::string WithPointAsDecimal(std::string caption) {
    const std::string_view point = std::localeconv()->decimal_point;
    if (point.empty() || point == ".") return caption;
    for (size_t at = caption.find(point); at != std::string::npos; at = caption.find(point, at + 1)) {
        caption.replace(at, point.size(), ".");
    }
    return caption;
}

bool IsNumberOperator(int32_t op) {
    return op >= static_cast<int32_t>(HighlightOperator::NumberEqual) &&
           op <= static_cast<int32_t>(HighlightOperator::NumberBetween);
}

}  // namespace

bool CompareByOperator(std::string_view cellText, int32_t op, std::string_view val1, std::string_view val2) {
    switch (static_cast<HighlightOperator>(op)) {
    case HighlightOperator::Equal: return EqualsNoCase(cellText, val1);
    case HighlightOperator::StartsWith: return StartsWithNoCase(cellText, val1);
    case HighlightOperator::EndsWith: return EndsWithNoCase(cellText, val1);
    case HighlightOperator::Contains: return ContainsNoCase(cellText, val1);
    case HighlightOperator::NumberEqual: return RoundedNumber(cellText) == RoundedNumber(val1);
    case HighlightOperator::NumberAtMost: return RoundedNumber(cellText) <= RoundedNumber(val1);
    case HighlightOperator::NumberAtLeast: return RoundedNumber(cellText) >= RoundedNumber(val1);
    case HighlightOperator::NumberBetween: {
        const double cell = RoundedNumber(cellText);
        return RoundedNumber(val1) <= cell && cell <= RoundedNumber(val2);
    }
    }
    return false;
}

std::string StatusNumberText(std::string_view statusText) {
    const size_t start = std::min(statusText.find_first_not_of(' '), statusText.size());
    const std::string_view firstWord = statusText.substr(start, statusText.find(' ', start) - start);
    if (firstWord.find('/') == std::string_view::npos) return std::string(statusText);
    return SplitStatusCodeAndReason(statusText).first;
}

const CompiledRegex* GetCachedRegex(HighlightPatternCache& cache, std::string_view pattern) {
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        auto regex = std::make_shared<const CompiledRegex>(pattern);
        CachedPattern entry;
        entry.valid = regex->IsValid();
        if (entry.valid) entry.regex = std::move(regex);
        it = cache.emplace(std::string(pattern), std::move(entry)).first;
    }
    return it->second.valid ? it->second.regex.get() : nullptr;
}

// ---- SessionsGridHost ---------------------------------------------------------------

const CompiledRegex* SessionsGridHost::GetCachedRegex(std::string_view pattern) {
    return ui::GetCachedRegex(patternCache_, pattern);
}

void SessionsGridHost::ApplyHighlighting(HttpTransaction* transaction) {
    ApplyHighlightRules(transaction, RulesStore::Instance().HighlightRules, GetTheme());
}

void SessionsGridHost::ShowHighlightingTheme() { model_.ShowDarkStyles(GetTheme() == ThemeId::Dark); }

void SessionsGridHost::ApplyHighlightRules(const HttpTransaction* transaction, const std::vector<HighlightRule>& rules,
                                           ThemeId theme) {
    ReportRecord* record = RecordOfTransaction(transaction);
    if (record == nullptr) return;
    model_.ShowDarkStyles(theme == ThemeId::Dark);

    // This pass's style of every column's cell, by item index, in the light
    // theme and in the dark one: a theme switch then shows the other set
    // without searching again.
    const int columnCount = model_.GetColumnCount();
    ReportModel::StyleSet light;
    light.reserve(static_cast<size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) light.emplace_back(model_.GetColumn(i)->GetItemIndex(), CellStyle{});
    std::sort(light.begin(), light.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ReportModel::StyleSet dark = light;
    const auto paintCell = [&light, &dark](int item, CellStyle lightStyle, CellStyle darkStyle) {
        const auto it = std::lower_bound(light.begin(), light.end(), item,
                                         [](const std::pair<int, CellStyle>& entry, int i) { return entry.first < i; });
        if (it == light.end() || it->first != item) return;
        it->second = lightStyle;
        dark[static_cast<size_t>(it - light.begin())].second = darkStyle;
    };
    const auto itemOfKind = [this](int32_t column) {
        const ReportColumn* found = IsValidColumnKind(column) ? GetColumnByKind(static_cast<ColumnKind>(column)) : nullptr;
        return found != nullptr ? found->GetItemIndex() : -1;
    };

    // Cell texts are read once per pass, on first use; the number operators
    // read a status line's code and a number cell's caption with '.'.
    std::array<std::optional<std::string_view>, kLastColumnKind + 1> texts;
    std::array<std::string, kLastColumnKind + 1> buffers;  // the texts that were made for the pass
    std::array<std::optional<std::string>, kLastColumnKind + 1> numberTexts;
    const auto cellText = [&](int32_t column) -> std::string_view {
        const auto at = static_cast<size_t>(column);
        if (!texts[at]) texts[at] = GetCellTextView(record, static_cast<ColumnKind>(column), buffers[at]);
        return *texts[at];
    };
    const auto numberText = [&](int32_t column) -> std::string_view {
        std::optional<std::string>& text = numberTexts[static_cast<size_t>(column)];
        if (!text) {
            const int item = itemOfKind(column);
            if (column == HighlightColumn::Status) text = StatusNumberText(cellText(column));
            else if (item >= 0 && model_.GetCellClass(*record, item) == CellClass::Number)
                text = WithPointAsDecimal(std::string(cellText(column)));
            else return cellText(column);
        }
        return *text;
    };

    for (const HighlightRule& rule : rules) {
        if (rule.Enabled == 0 || rule.Column > kLastColumnKind) continue;
        if (rule.UseRegex != 0) {
            const CompiledRegex* regex = GetCachedRegex(rule.Val1);
            const std::string& head = rule.Expression == static_cast<int32_t>(HeaderSide::Request)
                                          ? transaction->Request.Header
                                          : transaction->Response.Header;
            const RegexSearchResult found = regex != nullptr ? regex->Find(head) : RegexSearchResult::NoMatch;
            if (found == RegexSearchResult::LimitReached) ReportRegexLimit("highlighting rule", rule.Name, rule.Val1);
            if (found != RegexSearchResult::Match) continue;
        } else {
            const std::string_view text = !IsValidColumnKind(rule.Column)       ? std::string_view()
                                          : IsNumberOperator(rule.Expression) ? numberText(rule.Column)
                                                                              : cellText(rule.Column);
            if (!CompareByOperator(text, rule.Expression, rule.Val1, rule.Val2)) continue;
        }
        const CellStyle lightStyle{rule.WhiteThemeColor, rule.Bold == 1};
        const CellStyle darkStyle{rule.DarkThemeColor, rule.Bold == 1};
        if (rule.EntireRow != 0) {
            for (auto& entry : light) entry.second = lightStyle;
            for (auto& entry : dark) entry.second = darkStyle;
        } else {
            paintCell(itemOfKind(rule.Column), lightStyle, darkStyle);
        }
    }
    if (transaction->IsError != 0) {
        const CellStyle error{kErrorStatusColor, true};
        paintCell(itemOfKind(HighlightColumn::Status), error, error);
    }

    const auto isDefault = [](const std::pair<int, CellStyle>& entry) { return entry.second == CellStyle{}; };
    std::erase_if(light, isDefault);
    std::erase_if(dark, isDefault);
    model_.SetThemedCellStyles(*record, std::move(light), std::move(dark));
}

}  // namespace velmora::ui
