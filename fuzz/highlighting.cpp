// The sessions grids' highlighting over a captured transaction: a row added
// to a real grid (outbound or inbound), then a rule list from the input
// (cell operators over any column, number operators over the number cells,
// patterns over either head) applied to it one row at a time and as a list.
//
// Beyond surviving: a single cell rule paints its cell exactly when its
// operator passes over the cell's text (a text cell's stored text, another
// cell's caption: the number operators read a number as the grid shows it,
// however the pass decides), and a pattern
// rule exactly when its pattern is found in its head; the pass over a list
// of rows leaves the row as the pass over the one row does.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "grid/core/direction_sessions_grid.h"
#include "grid/core/highlighting.h"
#include "rules/compiled_regex.h"
#include "session/http_transaction.h"

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::ui;
using rules::HighlightRule;

namespace {

// A colour no cell has by default, and one per rule of a list.
constexpr uint32_t kRuleColor = 0x010203;

std::unique_ptr<DirectionSessionsGrid> MakeGrid(bool outbound) {
    auto grid = std::make_unique<DirectionSessionsGrid>(1001, outbound);
    grid->Model().SetWorkerThreads(0);
    grid->CreateAllColumns();
    return grid;
}

HighlightRule ReadRule(FuzzInput& in, uint32_t color) {
    HighlightRule rule;
    const uint8_t control = in.U8();
    rule.UseRegex = control & 1;
    rule.EntireRow = (control >> 1) & 1;
    rule.Bold = (control >> 2) & 1;
    rule.Enabled = (control >> 3) & 1 ? 0 : 1;
    rule.Column = in.U8() % (kLastColumnKind + 2);  // 0 and kLastColumnKind + 1 name no column
    rule.Expression = static_cast<int32_t>(in.U8() % 10) - 1;  // -1 and 8 lie outside the operators
    rule.Val1 = in.PieceText(128);
    rule.Val2 = in.PieceText(32);
    rule.WhiteThemeColor = color;
    rule.DarkThemeColor = color ^ 0xFFFFFF;
    return rule;
}

// Whether the one rule (enabled, one cell) passes over the row as its
// documentation says.
bool RulePasses(const SessionsGridHost& grid, const ReportRecord& record, const session::HttpTransaction& t,
                const HighlightRule& rule) {
    if (rule.UseRegex != 0) {
        const rules::CompiledRegex regex(rule.Val1);
        const std::string& head = rule.Expression == 0 ? t.Request.Header : t.Response.Header;
        return regex.Find(head) == rules::RegexSearchResult::Match;
    }
    const std::string caption = grid.GetCellText(&record, static_cast<ColumnKind>(rule.Column));
    if (rule.Expression >= 4 && rule.Expression <= 7) {
        const std::string number = rule.Column == rules::HighlightColumn::Status ? StatusNumberText(caption) : caption;
        return CompareRoundedNumbers(RoundedHighlightNumber(number), rule.Expression, RoundedHighlightNumber(rule.Val1),
                                     RoundedHighlightNumber(rule.Val2));
    }
    return CompareByOperator(caption, rule.Expression, rule.Val1, rule.Val2);
}

std::vector<CellStyle> StylesOf(const SessionsGridHost& grid, const ReportRecord& record) {
    std::vector<CellStyle> styles;
    for (int i = 0; i < grid.Model().GetColumnCount(); ++i) {
        styles.push_back(grid.Model().GetCellStyle(record, grid.Model().GetColumn(i)->GetItemIndex()));
    }
    return styles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    session::HttpTransaction t;
    t.Id = 1;
    t.IsClient = control & 1;
    t.ClientId = t.IsClient ? 1 : 0;
    t.ServerId = t.IsClient ? 0 : 1;
    t.IsError = 0;
    t.ProtocolVersion = static_cast<int32_t>(in.U8() % 5);
    t.Response.ContentSizeRaw = in.U32();
    t.Request.ContentSizeRaw = in.U32();
    t.Timings.sendStart = in.U32();
    t.Timings.recvEnd = (control & 2) ? 0 : t.Timings.sendStart + in.U32();
    t.Timings.captureStart = in.U16();
    t.Method = in.PieceText(32);
    t.SetUrl(in.PieceText(256));
    t.StatusCode = in.PieceText(64);
    t.User = in.PieceText(32);
    t.App = in.PieceText(64);
    t.IpAddr = in.PieceText(48);
    t.ResponseContentType = in.PieceText(64);
    t.Request.Header = in.PieceText(1024);
    t.Response.Header = in.PieceText(1024);

    // The first rule alone, painting one cell.
    HighlightRule single = ReadRule(in, kRuleColor);
    single.Enabled = 1;
    single.EntireRow = 0;
    std::vector<HighlightRule> list;
    for (uint32_t i = 0, count = in.U8() % 5; i < count && !in.Empty(); ++i) {
        list.push_back(ReadRule(in, 0x102030 * (i + 2)));
    }

    const std::unique_ptr<DirectionSessionsGrid> grid = MakeGrid(t.IsClient != 0);
    std::vector<session::HttpTransaction*> rows{&t};
    grid->AddTransactions(&rows, nullptr, nullptr);
    const ReportRecord* record = grid->FindRecord(t.Id);
    FUZZ_CHECK(record != nullptr);

    grid->ApplyHighlightRules(&t, {single}, ThemeId::Light);
    if (const ReportColumn* column = IsValidColumnKind(single.Column)
                                         ? grid->GetColumnByKind(static_cast<ColumnKind>(single.Column))
                                         : nullptr) {
        const int item = column->GetItemIndex();
        const bool painted = grid->Model().GetCellStyle(*record, item) == CellStyle{kRuleColor, single.Bold == 1};
        FUZZ_CHECK(painted == RulePasses(*grid, *record, t, single));
    }

    // The list over the one row, then over a list of that row in a second grid.
    list.insert(list.begin(), single);
    t.IsError = (control >> 2) & 1;
    const ThemeId theme = (control & 8) ? ThemeId::Dark : ThemeId::Light;
    grid->ApplyHighlightRules(&t, list, theme);
    const std::unique_ptr<DirectionSessionsGrid> other = MakeGrid(t.IsClient != 0);
    other->AddTransactions(&rows, nullptr, nullptr);
    other->ApplyHighlightRules(std::span<session::HttpTransaction* const>(rows), list, theme);
    FUZZ_CHECK(StylesOf(*grid, *record) == StylesOf(*other, *other->FindRecord(t.Id)));
    return 0;
}
