#include "grid/core/highlighting.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "grid/core/parallel_chunks.h"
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

// The common form of a number text, [-]digits[.digits] with at most 15
// digits and no exponent, hexadecimal prefix or second point after it, read
// as strtod reads it: digits below 2^53 divided by an exact power of ten are
// rounded once, to the same double. False leaves the text to strtod.
bool ReadShortDecimal(std::string_view text, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0) return false;
    if (i < text.size() && std::string_view("eEpPxX.").find(text[i]) != std::string_view::npos) return false;
    value = static_cast<double>(digits) / kPowersOfTen[fraction];
    if (negative) value = -value;
    return true;
}

// A number cell's caption follows the process locale ("5,500" under a
// decimal-comma LC_NUMERIC); the number operators read it with '.' again.
std::string WithPointAsDecimal(std::string_view caption, std::string_view point) {
    std::string text(caption);
    for (size_t at = text.find(point); at != std::string::npos; at = text.find(point, at + 1)) {
        text.replace(at, point.size(), ".");
    }
    return text;
}

bool IsNumberOperator(int32_t op) {
    return op >= static_cast<int32_t>(HighlightOperator::NumberEqual) &&
           op <= static_cast<int32_t>(HighlightOperator::NumberBetween);
}

}  // namespace

double RoundedHighlightNumber(std::string_view text) {
    double value = 0;
    if (!ReadShortDecimal(text, value)) value = ScanDouble(std::string(text)).value_or(0.0);
    constexpr double kFactor = 1000.0;
    return std::floor(value * kFactor + 0.5) / kFactor;
}

bool CompareByOperator(std::string_view cellText, int32_t op, std::string_view val1, std::string_view val2) {
    switch (static_cast<HighlightOperator>(op)) {
    case HighlightOperator::Equal: return EqualsNoCase(cellText, val1);
    case HighlightOperator::StartsWith: return StartsWithNoCase(cellText, val1);
    case HighlightOperator::EndsWith: return EndsWithNoCase(cellText, val1);
    case HighlightOperator::Contains: return ContainsNoCase(cellText, val1);
    default: break;
    }
    if (!IsNumberOperator(op)) return false;
    return CompareRoundedNumbers(RoundedHighlightNumber(cellText), op, RoundedHighlightNumber(val1),
                                 op == static_cast<int32_t>(HighlightOperator::NumberBetween)
                                     ? RoundedHighlightNumber(val2)
                                     : 0.0);
}

bool CompareRoundedNumbers(double cell, int32_t op, double first, double second) {
    switch (static_cast<HighlightOperator>(op)) {
    case HighlightOperator::NumberEqual: return cell == first;
    case HighlightOperator::NumberAtMost: return cell <= first;
    case HighlightOperator::NumberAtLeast: return cell >= first;
    case HighlightOperator::NumberBetween: return first <= cell && cell <= second;
    default: return false;
    }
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

void SessionsGridHost::ApplyHighlightingToList(std::span<HttpTransaction* const> transactions) {
    ApplyHighlightRules(transactions, RulesStore::Instance().HighlightRules, GetTheme());
}

void SessionsGridHost::ShowHighlightingTheme() { model_.ShowDarkStyles(GetTheme() == ThemeId::Dark); }

namespace {

constexpr size_t kKinds = kLastColumnKind + 1;

// What one highlighting pass reads of a row, kept between passes so that its
// text buffers keep their storage.
struct HighlightScratch {
    std::array<std::string, kKinds> buffers;  // texts made for the pass
    std::array<std::string_view, kKinds> texts;
    std::array<double, kKinds> numbers;
    std::array<double, kKinds> values;
    std::array<double, kKinds> margins;
    std::array<int, kKinds> items;
    ReportModel::StyleSet light, dark;
    // The bounds of the rules at each list position, as read last.
    struct Bounds {
        std::string text1, text2;
        double first = 0, second = 0;
    };
    std::vector<Bounds> bounds;
    std::vector<const CompiledRegex*> patterns;  // by rule position, for the single-row pass
};

// The half step of the last of `decimals` decimals.
double HalfLastDecimal(int decimals) {
    static constexpr double kHalves[] = {0.5, 0.05, 0.005, 0.0005, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};
    return decimals < static_cast<int>(std::size(kHalves)) ? kHalves[decimals] : 0;
}

// A cell shown by a bare "%.<n>f" differs from its value by at most half its
// last decimal; read back and rounded to three decimals by at most 0.0005
// more (and the doubles' own error, far below 0.000001 for values under
// 10^9). A rule's bound further away from the value than `margin` is decided
// by the value alone.
enum class Decided { No, Passes, Fails };
Decided DecideByValue(double value, double margin, int32_t op, double first, double second) {
    const auto below = [&](double bound) { return value < bound - margin; };
    const auto above = [&](double bound) { return value > bound + margin; };
    switch (static_cast<HighlightOperator>(op)) {
    case HighlightOperator::NumberEqual:
        return below(first) || above(first) ? Decided::Fails : Decided::No;
    case HighlightOperator::NumberAtMost:
        return below(first) ? Decided::Passes : above(first) ? Decided::Fails : Decided::No;
    case HighlightOperator::NumberAtLeast:
        return above(first) ? Decided::Passes : below(first) ? Decided::Fails : Decided::No;
    case HighlightOperator::NumberBetween:
        if (below(first) || above(second)) return Decided::Fails;
        return above(first) && below(second) ? Decided::Passes : Decided::No;
    default: return Decided::No;
    }
}

}  // namespace

namespace {

// Each thread's scratch: the single-row pass runs on the thread that owns the
// grid, the pass over many rows also on the shared workers.
HighlightScratch& ThreadScratch() {
    static thread_local HighlightScratch scratch;
    return scratch;
}

// The compiled pattern of every pattern rule a pass evaluates, by list
// position (null for the others and for patterns that do not compile).
void ResolvePatterns(HighlightPatternCache& cache, const std::vector<HighlightRule>& rules,
                     std::vector<const CompiledRegex*>& out) {
    out.assign(rules.size(), nullptr);
    for (size_t position = 0; position < rules.size(); ++position) {
        const HighlightRule& rule = rules[position];
        if (rule.Enabled == 0 || rule.Column > kLastColumnKind || rule.UseRegex == 0) continue;
        out[position] = GetCachedRegex(cache, rule.Val1);
    }
}

// Leaves the row's styles under the rules in scratch.light and scratch.dark
// (default styles left out). Only reads the grid, so rows may be searched on
// several threads at once, each with its own scratch. `point` is the decimal
// point of the process locale, or a view without data to read it when needed.
void SearchRowStyles(const SessionsGridHost& host, const HttpTransaction* transaction, const ReportRecord* record,
                     const std::vector<HighlightRule>& rules, const std::vector<const CompiledRegex*>& patterns,
                     std::string_view point, HighlightScratch& scratch) {
    const ReportModel& model = host.Model();
    // This pass's style of every column's cell, by item index, in the light
    // theme and in the dark one: a theme switch then shows the other set
    // without searching again.
    ReportModel::StyleSet& light = scratch.light;
    ReportModel::StyleSet& dark = scratch.dark;
    light.clear();
    const int columnCount = model.GetColumnCount();
    for (int i = 0; i < columnCount; ++i) light.emplace_back(model.GetColumn(i)->GetItemIndex(), CellStyle{});
    const auto byItem = [](const std::pair<int, CellStyle>& a, const std::pair<int, CellStyle>& b) {
        return a.first < b.first;
    };
    if (!std::is_sorted(light.begin(), light.end(), byItem)) std::sort(light.begin(), light.end(), byItem);
    dark = light;
    const auto paintCell = [&light, &dark](int item, CellStyle lightStyle, CellStyle darkStyle) {
        const auto it = std::lower_bound(light.begin(), light.end(), item,
                                         [](const std::pair<int, CellStyle>& entry, int i) { return entry.first < i; });
        if (it == light.end() || it->first != item) return;
        it->second = lightStyle;
        dark[static_cast<size_t>(it - light.begin())].second = darkStyle;
    };

    // Column items, cell texts and the numbers the number operators read are
    // taken once per pass, on first use; a bit per column kind tells which.
    uint32_t itemsRead = 0, textsRead = 0, numbersRead = 0, valuesRead = 0;
    const auto itemOfKind = [&](int32_t column) {
        if (!IsValidColumnKind(column)) return -1;
        const auto at = static_cast<size_t>(column);
        if ((itemsRead & (1u << at)) == 0) {
            const ReportColumn* found = host.GetColumnByKind(static_cast<ColumnKind>(column));
            scratch.items[at] = found != nullptr ? found->GetItemIndex() : -1;
            itemsRead |= 1u << at;
        }
        return scratch.items[at];
    };
    const auto cellText = [&](int32_t column) -> std::string_view {
        const auto at = static_cast<size_t>(column);
        if ((textsRead & (1u << at)) == 0) {
            scratch.texts[at] = host.GetCellTextView(record, static_cast<ColumnKind>(column), scratch.buffers[at]);
            textsRead |= 1u << at;
        }
        return scratch.texts[at];
    };
    const auto decimalPoint = [&point] {
        if (point.data() == nullptr) point = std::localeconv()->decimal_point;
        return point;
    };
    // A number cell's value with the margin within which its caption decides
    // (DecideByValue); a margin below 0 when the caption must be read: the
    // cell has an override or its format is not a bare "%.<n>f".
    const auto cellValue = [&](int32_t column, double& margin) -> double {
        const auto at = static_cast<size_t>(column);
        if ((valuesRead & (1u << at)) == 0) {
            const int item = itemOfKind(column);
            scratch.margins[at] = -1;
            const ReportColumn* found = item >= 0 ? model.FindColumn(item) : nullptr;
            const int decimals = found != nullptr ? found->GetCompiledNumberFormat().BareFixedDecimals() : -1;
            if (decimals >= 0 && column != HighlightColumn::Status &&
                model.GetCellClass(*record, item) == CellClass::Number &&
                model.FindCellOverride(*record, item) == nullptr) {
                const double value = model.GetNumber(*record, item);
                if (std::isfinite(value) && std::fabs(value) < 1e9) {
                    scratch.values[at] = value;
                    scratch.margins[at] = HalfLastDecimal(decimals) + 0.001;
                }
            }
            valuesRead |= 1u << at;
        }
        margin = scratch.margins[at];
        return scratch.values[at];
    };
    // The number operators read a status line's code, and a number cell's
    // caption with '.' as its decimal mark.
    const auto cellNumber = [&](int32_t column) -> double {
        const auto at = static_cast<size_t>(column);
        if ((numbersRead & (1u << at)) == 0) {
            const int item = itemOfKind(column);
            double& number = scratch.numbers[at];
            if (column == HighlightColumn::Status) {
                number = RoundedHighlightNumber(StatusNumberText(cellText(column)));
            } else if (item >= 0 && model.GetCellClass(*record, item) == CellClass::Number) {
                const std::string_view point = decimalPoint();
                const std::string_view caption = cellText(column);
                number = point.empty() || point == "." || caption.find(point) == std::string_view::npos
                             ? RoundedHighlightNumber(caption)
                             : RoundedHighlightNumber(WithPointAsDecimal(caption, point));
            } else {
                number = RoundedHighlightNumber(cellText(column));
            }
            numbersRead |= 1u << at;
        }
        return scratch.numbers[at];
    };

    // A number rule's bounds, read again only when their texts changed.
    if (scratch.bounds.size() < rules.size()) scratch.bounds.resize(rules.size());
    const auto boundsOf = [&](size_t position, const HighlightRule& rule) -> const HighlightScratch::Bounds& {
        HighlightScratch::Bounds& bounds = scratch.bounds[position];
        if (bounds.text1 != rule.Val1) {
            bounds.text1 = rule.Val1;
            bounds.first = RoundedHighlightNumber(rule.Val1);
        }
        if (bounds.text2 != rule.Val2) {
            bounds.text2 = rule.Val2;
            bounds.second = RoundedHighlightNumber(rule.Val2);
        }
        return bounds;
    };

    for (size_t position = 0; position < rules.size(); ++position) {
        const HighlightRule& rule = rules[position];
        if (rule.Enabled == 0 || rule.Column > kLastColumnKind) continue;
        if (rule.UseRegex != 0) {
            const CompiledRegex* regex = patterns[position];
            const std::string& head = rule.Expression == static_cast<int32_t>(HeaderSide::Request)
                                          ? transaction->Request.Header
                                          : transaction->Response.Header;
            const RegexSearchResult found = regex != nullptr ? regex->Find(head) : RegexSearchResult::NoMatch;
            if (found == RegexSearchResult::LimitReached) ReportRegexLimit("highlighting rule", rule.Name, rule.Val1);
            if (found != RegexSearchResult::Match) continue;
        } else if (IsNumberOperator(rule.Expression)) {
            const HighlightScratch::Bounds& bounds = boundsOf(position, rule);
            Decided decided = Decided::No;
            if (IsValidColumnKind(rule.Column)) {
                double margin = -1;
                const double value = cellValue(rule.Column, margin);
                if (margin >= 0) decided = DecideByValue(value, margin, rule.Expression, bounds.first, bounds.second);
            }
            if (decided == Decided::Fails) continue;
            if (decided == Decided::No) {
                const double number = IsValidColumnKind(rule.Column) ? cellNumber(rule.Column) : 0.0;
                if (!CompareRoundedNumbers(number, rule.Expression, bounds.first, bounds.second)) continue;
            }
        } else {
            const std::string_view text = IsValidColumnKind(rule.Column) ? cellText(rule.Column) : std::string_view();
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
}

// Rows searched on the workers at a time before they are painted in order:
// enough for every worker the model would give a pass over them.
constexpr size_t kHighlightBlock = size_t{1} << 17;

// What one worker found for its consecutive rows of a block: each row's
// light styles, then its dark ones, end to end in one list.
struct SearchedRows {
    struct Row {
        ReportRecord* record;
        size_t lightEnd, darkEnd;
    };
    std::vector<Row> rows;
    ReportModel::StyleSet styles;
};

}  // namespace

void SessionsGridHost::PaintHighlightedRow(ReportRecord& record, std::span<const std::pair<int, CellStyle>> light,
                                           std::span<const std::pair<int, CellStyle>> dark) {
    // A row painted as before keeps its interned pair.
    const ReportModel::ThemedStyleSet& current = model_.GetThemedCellStyles(record);
    if (std::equal(current.first.begin(), current.first.end(), light.begin(), light.end()) &&
        std::equal(current.second.begin(), current.second.end(), dark.begin(), dark.end())) {
        return;
    }
    model_.SetThemedCellStyles(record, ReportModel::StyleSet(light.begin(), light.end()),
                               ReportModel::StyleSet(dark.begin(), dark.end()));
}

void SessionsGridHost::ApplyHighlightRules(const HttpTransaction* transaction, const std::vector<HighlightRule>& rules,
                                           ThemeId theme) {
    ReportRecord* record = RecordOfTransaction(transaction);
    if (record == nullptr) return;
    model_.ShowDarkStyles(theme == ThemeId::Dark);
    HighlightScratch& scratch = ThreadScratch();
    ResolvePatterns(patternCache_, rules, scratch.patterns);
    SearchRowStyles(*this, transaction, record, rules, scratch.patterns, {}, scratch);
    PaintHighlightedRow(*record, scratch.light, scratch.dark);
}

void SessionsGridHost::ApplyHighlightRules(std::span<HttpTransaction* const> transactions,
                                           const std::vector<HighlightRule>& rules, ThemeId theme) {
    model_.ShowDarkStyles(theme == ThemeId::Dark);
    // Patterns are compiled here, before the workers only read the cache.
    std::vector<const CompiledRegex*> patterns;
    ResolvePatterns(patternCache_, rules, patterns);
    const std::string_view point = std::localeconv()->decimal_point;
    std::vector<SearchedRows> searched;
    for (size_t from = 0; from < transactions.size(); from += kHighlightBlock) {
        const size_t count = std::min(kHighlightBlock, transactions.size() - from);
        const int chunks = model_.WorkerCount(count);
        searched.resize(static_cast<size_t>(chunks));
        for (SearchedRows& rows : searched) rows.rows.clear();  // a chunk left empty paints nothing
        RunInChunks(count, chunks, [&](size_t begin, size_t end, int chunk) {
            HighlightScratch& scratch = ThreadScratch();
            SearchedRows& out = searched[static_cast<size_t>(chunk)];
            out.styles.clear();
            for (size_t i = begin; i < end; ++i) {
                const HttpTransaction* transaction = transactions[from + i];
                ReportRecord* record = RecordOfTransaction(transaction);
                if (record == nullptr) continue;
                SearchRowStyles(*this, transaction, record, rules, patterns, point, scratch);
                out.styles.insert(out.styles.end(), scratch.light.begin(), scratch.light.end());
                const size_t lightEnd = out.styles.size();
                out.styles.insert(out.styles.end(), scratch.dark.begin(), scratch.dark.end());
                out.rows.push_back({record, lightEnd, out.styles.size()});
            }
        });
        // Chunks are consecutive slices: painted chunk by chunk, the rows keep the list's order.
        for (int chunk = 0; chunk < chunks; ++chunk) {
            const SearchedRows& found = searched[static_cast<size_t>(chunk)];
            size_t start = 0;
            for (const SearchedRows::Row& row : found.rows) {
                const auto at = found.styles.begin();
                PaintHighlightedRow(*row.record, std::span(at + start, at + row.lightEnd),
                                    std::span(at + row.lightEnd, at + row.darkEnd));
                start = row.darkEnd;
            }
        }
    }
}

}  // namespace velmora::ui
