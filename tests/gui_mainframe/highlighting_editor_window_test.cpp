// The highlighting rule editor in the whole window fed by velmora-engine: a
// saved rule reaches the engine as settings (never with the user name) and
// colours the outbound grid's rows; its regex tester reads the selected
// session; a pattern that does not compile is stored as typed and colours
// nothing.
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "tools/tool_pane_dialogs.h"
#include "views/syntax_edit_control.h"

using std::chrono::seconds;
using velmora::rules::HighlightRule;
using velmora::rules::RulesStore;
using velmora::session::HttpTransaction;

namespace {

// Number of transactions the engine is asked to generate. SetUp waits until both the store and the
// outbound grid hold exactly this many, so every row exists before a test reads its styles.
constexpr size_t kRuleCount = 60;
constexpr COLORREF kPostColour = 0xE07A1B;     // a colour no built-in rule uses
constexpr COLORREF kPatternColour = 0x1BE07A;  // the same for the rule that cannot match

// The engine runs with a fixed seed, no rate limit, no inbound traffic and HTTP/1 only, so every
// generated transaction lands in the outbound grid that the tests inspect.
class HighlightingEditorWindow : public MainFrameWithStandInProcess {
protected:
    testsupport::ScopedRulesStore rulesStore_;
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        // The panes publish through the process's client, as in the program:
        // the window is made with that one.
        standIn_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(kRuleCount), "--seed", "17", "--rate", "0", "--sizes",
                                           "small", "--inbound", "0", "--protocols", "http1=100"});
        // If the engine never reports ready, its stderr is printed with the failure.
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        frame_ = CreateShownFrame(false, profile_, IPCControllerClient::Instance());
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(10, 10, 1400, 900));
        // All five conditions must hold together, for up to 90 seconds. The engine must have
        // logged "source done", the store count must reach kRuleCount, the reader and scheduler
        // queues must be empty, and the grid must have that many rows. Checking the store alone
        // could let a test start while queued messages are not yet rows.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return !standIn_->Lines("source done").empty() && frame_->Store().Count() == kRuleCount &&
                       frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0 &&
                       frame_->OutboundGrid()->GetRowCount() == static_cast<int>(kRuleCount);
            },
            seconds(90)))
            << frame_->Store().Count();
    }
    // The client is a process-wide instance, so it is stopped explicitly after the base teardown.
    void TearDown() override {
        MainFrameWithStandInProcess::TearDown();
        IPCControllerClient::Instance().Stop();
    }

    // EXPECT_TRUE is used rather than ASSERT_TRUE because ASSERT only works in functions returning
    // void. On a timeout the dialog pointer is still returned, and callers check it against
    // nullptr.
    CHighlightingRuleDlg* ShowEditor() {
        frame_->ShowToolPane(ToInt(PaneId::HighlightingRule));
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->DockLayer()->ContentWindow(PaneId::HighlightingRule) != nullptr; }, seconds(30)));
        return frame_->ToolDialog<CHighlightingRuleDlg>();
    }
    // The reference dynamic_cast throws std::bad_cast if the outbound grid is not a
    // CDirectionGrid.
    DirectionSessionsGrid& Core() { return dynamic_cast<CDirectionGrid&>(*frame_->OutboundGrid()).GetCore(); }
    // The rows each of whose visible cells has the text colour.
    size_t RowsColoured(COLORREF colour, bool post) {
        DirectionSessionsGrid& core = Core();
        size_t rows = 0;
        // Walks the store, not the grid. It keeps only transactions whose method matches `post`:
        // POST when true, any other method when false. Transactions without a grid record are
        // skipped and never counted.
        for (const auto& t : frame_->Store().Transactions()) {
            if ((t->Method == "POST") != post) continue;
            const ReportRecord* row = core.FindRecord(t->Id);
            if (row == nullptr) continue;
            bool all = true;
            for (const ReportColumn* column : core.Model().GetVisibleColumns())
                all = all && core.Model().GetCellStyle(*row, column->GetItemIndex()).textColor == colour;
            // A row counts only if every visible column's text colour equals `colour`. Adding the
            // bool adds 1 or 0.
            rows += all;
        }
        return rows;
    }
    // Whether the painted Method cell of `t`'s row holds the colour.
    bool PaintedMethodHas(const HttpTransaction& t, COLORREF colour) {
        DirectionSessionsGrid& core = Core();
        const ReportRecord* row = core.FindRecord(t.Id);
        if (row == nullptr) return false;
        const int methodItem = core.GetColumnByKind(ColumnKind::Method)->GetItemIndex();
        const std::vector<const ReportColumn*> shown = core.Model().GetVisibleColumns();
        // The Method column's place among the visible columns, not its item index, because
        // CellRect takes the on-screen column position.
        const int position = static_cast<int>(
            std::find_if(shown.begin(), shown.end(), [&](const ReportColumn* c) { return c->GetItemIndex() == methodItem; }) -
            shown.begin());
        CGrid* report = frame_->OutboundGrid()->GetReport();
        const int index = core.Model().GetRowIndex(row);
        // The row is scrolled into view before painting so its rectangle lies in the client area.
        // The rectangle is then clipped to that area, and an empty result gives false.
        report->ScrollToRow(index);
        const wxSize size = report->GetClientSize();
        const wxImage image = testsupport::RenderToImage(size, 0, [&](wxDC& dc) { report->PaintTo(dc, wxRect(size)); });
        const ReportViewGeometry& geometry = report->GetGeometry();
        const ViewRect cell = geometry.CellRect(geometry.RowRect(index), position);
        const wxRect area = wxRect(cell.x, cell.y, cell.width, cell.height).Intersect(wxRect(size));
        return !area.IsEmpty() && testsupport::AreaHasColor(image, area, colour);
    }

};

TEST_F(HighlightingEditorWindow, SavedRulesReachTheEngineAndColourTheRowsTheyMatch) {
    const size_t settingsBefore = standIn_->Lines("settings").size();
    const size_t commandsBefore = standIn_->LoggedCommandCodes().size();
    // Keeps the last POST in store order.
    const HttpTransaction* post = nullptr;
    for (const auto& t : frame_->Store().Transactions())
        if (t->Method == "POST") post = t.get();
    ASSERT_NE(post, nullptr) << "the seed gives a POST";
    // Checked before any rule exists, so the later positive check shows that the new rule caused
    // the colour.
    EXPECT_FALSE(PaintedMethodHas(*post, kPostColour));

    CHighlightingRuleDlg* editor = ShowEditor();
    ASSERT_NE(editor, nullptr);
    HighlightRule rule;
    rule.Name = "POST rows";
    rule.Column = static_cast<int32_t>(ColumnKind::Method);
    rule.Expression = static_cast<int32_t>(velmora::rules::HighlightOperator::Equal);
    rule.Val1 = "POST";
    // With EntireRow set, RowsColoured expects every visible cell of a matching row to be
    // coloured, not only the Method cell.
    rule.EntireRow = 1;
    // The same colour for both themes, so the checks hold whichever theme is current.
    rule.DarkThemeColor = kPostColour;
    rule.WhiteThemeColor = kPostColour;
    editor->LoadRule(rule);
    ASSERT_TRUE(editor->Save());
    ASSERT_FALSE(RulesStore::Instance().HighlightRules.empty());
    // Save appends to the process-wide rule list. Comparing its last entry with `rule` checks that
    // the rule was stored field for field.
    EXPECT_EQ(RulesStore::Instance().HighlightRules.back(), rule);

    // Waits until the engine has logged more "settings" lines than it had before the save.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return standIn_->Lines("settings").size() > settingsBefore; },
                                             seconds(30)));
    size_t posts = 0;
    for (const auto& t : frame_->Store().Transactions()) posts += t->Method == "POST";
    // Exactly as many fully coloured rows as there are POSTs in the store, and none among other
    // methods.
    EXPECT_EQ(RowsColoured(kPostColour, true), posts);
    EXPECT_EQ(RowsColoured(kPostColour, false), 0u);
    // Selection is cleared so the sampled row is painted unselected.
    frame_->OutboundGrid()->ClearSelection();
    EXPECT_TRUE(PaintedMethodHas(*post, kPostColour));
    // Lets pending events run so any command sent after the save is logged before the codes are
    // read.
    for (int i = 0; i < 20; ++i) wxYield();
    const std::vector<int> codes = standIn_->LoggedCommandCodes();
    // Only codes logged after commandsBefore are counted, and none of them may be 2.
    EXPECT_EQ(std::count(codes.begin() + static_cast<long>(commandsBefore), codes.end(), 2), 0) << "no user name";

    // The tester opened from the editor reads the selected session; a pattern
    // that does not compile is stored as typed and colours nothing.
    const HttpTransaction* selected = frame_->Store().Transactions().front().get();
    // Selects the first stored transaction so the tester has a session to read.
    frame_->OutboundGrid()->SelectTransactions({selected->Id});
    ASSERT_EQ(frame_->GetSelectedTransaction(), selected);
    editor = ShowEditor();
    ASSERT_NE(editor, nullptr);
    rule = HighlightRule();
    rule.Name = "cannot compile";
    rule.UseRegex = 1;
    rule.Expression = static_cast<int32_t>(velmora::rules::HeaderSide::Response);
    // The group opened by "(" is never closed, so the pattern does not compile.
    rule.Val1 = "HTTP/1\\.1 (2";
    rule.EntireRow = 1;
    rule.DarkThemeColor = kPatternColour;
    rule.WhiteThemeColor = kPatternColour;
    editor->LoadRule(rule);
    std::string shown;
    std::string line;
    // Replaces the tester's normal run: it records the text and the result line, then closes the
    // dialog with Cancel, so no user input is needed.
    editor->SetTesterRunner([&](CRegexTesterDlg& tester) {
        shown = tester.TextView()->GetText();
        line = tester.ResultLine()->GetLabel().utf8_string();
        tester.Finish(wxID_CANCEL);
        return tester.GetReturnCode();
    });
    editor->OnTestRegex();
    // The tester shows the selected transaction's response header, matching the rule's Expression
    // of HeaderSide::Response.
    EXPECT_EQ(shown, selected->Response.Header);
    EXPECT_EQ(line, "Invalid Regex");

    ASSERT_TRUE(editor->Save());
    // Kept exactly as typed even though it does not compile.
    EXPECT_EQ(RulesStore::Instance().HighlightRules.back().Val1, "HTTP/1\\.1 (2");
    // No row, POST or otherwise, carries the uncompilable rule's colour.
    EXPECT_EQ(RowsColoured(kPatternColour, true) + RowsColoured(kPatternColour, false), 0u);
}

}  // namespace
