/*
 * Tests the grid control on a live window through GridFixture. They cover scrolling by wheel, keys
 * and bars, an outside scroll bar kept in step both ways, horizontal scrolling in pixels with
 * auto-sized columns, and where Delete, posted commands and selection notices are delivered. They
 * also cover the layout observer and update brackets, removals inside a bracket, and the report
 * theme colours. Each test acts through the grid's events or methods, then reads back the top row,
 * the geometry, the bar's state or counters kept by the grid and the fixture.
 */
#include <gtest/gtest.h>

#include "grid/core/grid_commands.h"
#include "grid/grid_control.h"
#include "grid/handler_command.h"
#include "grid_fixture.h"
#include "panes/core/main_ids.h"
#include "widgets/themed_scroll_bar.h"

using namespace testsupport;

namespace {

// An empty subclass, so these tests run under their own suite name on GridFixture.
class GridBehaviourTest : public GridFixture {};

TEST_F(GridBehaviourTest, WheelKeysAndBarMoveByRows) {
    AddRows(100);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Rotation −120 over a delta of 120 is one notch down; with 3 lines per action it scrolls 3
    // rows. The later +240 is two notches up, 6 rows, and stops at row 0.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    grid_->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(grid_->GetTopRow(), 3);
    wheel.m_wheelRotation = 240;
    grid_->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(grid_->GetTopRow(), 0);

    // A line step moves one row and a page step moves GetPageRows rows. The native position equals
    // the top row, so the vertical bar counts in rows.
    wxScrollWinEvent lineDown(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    grid_->GetEventHandler()->ProcessEvent(lineDown);
    EXPECT_EQ(grid_->GetTopRow(), 1);
    wxScrollWinEvent pageDown(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
    grid_->GetEventHandler()->ProcessEvent(pageDown);
    EXPECT_EQ(grid_->GetTopRow(), 1 + grid_->GetGeometry().GetPageRows());
    EXPECT_EQ(grid_->GetScrollPos(wxVERTICAL), grid_->GetTopRow());

    // End shows the last page, and the vertical range equals the row count, 100.
    grid_->HandleKey(WXK_END, false, false);
    EXPECT_EQ(grid_->GetTopRow(), grid_->GetGeometry().GetMaxTopRow());
    EXPECT_EQ(grid_->GetScrollRange(wxVERTICAL), 100);
}

TEST_F(GridBehaviourTest, OutsideBarStaysInStepBothWays) {
    // Made on the fixture's panel; once SetOutsideScrollBar hands it to the grid, its range is the
    // row count and its page size is the page rows.
    auto* bar = new CThemedScrollBar;
    ASSERT_TRUE(CreateThemedScrollBar(*bar, panel_, wxID_ANY));
    int hookCalls = 0;
    // Counts every call of the hook, so each step below can check that the bars were reported as
    // changed.
    grid_->SetScrollBarsChangedHook([&] { ++hookCalls; });
    AddRows(100);
    grid_->SetOutsideScrollBar(wxVERTICAL, bar);
    const int page = grid_->GetGeometry().GetPageRows();
    EXPECT_EQ(bar->GetRange(), 100);
    EXPECT_EQ(bar->GetPageSize(), page);
    EXPECT_EQ(bar->GetThumbPosition(), 0);
    EXPECT_LE(grid_->GetScrollRange(wxVERTICAL), 1);  // the own bar is gone (GTK keeps a range of 1)

    int before = hookCalls;
    // Adding 50 rows widens the outside bar's range to 150 and calls the hook.
    AddRows(50);
    EXPECT_EQ(bar->GetRange(), 150);
    EXPECT_GT(hookCalls, before);

    // The bar moves the rows.
    bar->SetThumbPosition(40);
    // A thumb-track event from the bar at 40 moves the grid's top row to 40.
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), 40, wxVERTICAL);
    track.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(grid_->GetTopRow(), 40);

    // Rows taken away: the top row and the bar follow.
    before = hookCalls;
    ReportModel& model = grid_->GetModel();
    while (model.GetRowCount() > 45) model.RemoveRecord(Row(model.GetRowCount() - 1));
    // With 45 rows left, a top row of 40 would leave the page part empty, so it drops to 45 −
    // page, the last full page; a page of 20 gives 25. The thumb follows.
    grid_->Populate();
    EXPECT_EQ(bar->GetRange(), 45);
    EXPECT_EQ(grid_->GetTopRow(), 45 - page);
    EXPECT_EQ(bar->GetThumbPosition(), grid_->GetTopRow());
    EXPECT_GT(hookCalls, before);

    // The grid moves the bar.
    grid_->HandleKey(WXK_HOME, false, false);
    EXPECT_EQ(bar->GetThumbPosition(), 0);

    // A destroyed bar gives the direction back to the own bar.
    bar->Destroy();
    // Pending events are pumped before AdjustLayout, which then hands the vertical range, 45, back
    // to the grid's own bar.
    testsupport::PumpPendingEvents();
    grid_->AdjustLayout();
    EXPECT_EQ(grid_->GetScrollRange(wxVERTICAL), 45);
}

TEST_F(GridBehaviourTest, HorizontalScrollByPixelsAndAutoSize) {
    // Column 2 is widened to 900 pixels, and the horizontal range of 1120 counts in pixels.
    grid_->GetModel().GetColumn(2)->SetWidth(900);
    grid_->RefreshLayout();
    const int client = grid_->GetGeometry().GetClientWidth();
    EXPECT_EQ(grid_->GetScrollRange(wxHORIZONTAL), 1120);
    grid_->ScrollToX(37);
    EXPECT_EQ(grid_->GetGeometry().GetScrollX(), 37);
    EXPECT_EQ(grid_->GetScrollPos(wxHORIZONTAL), 37);
    // A thumb at 5000, beyond the range, stops at the last offset, 1120 minus the client width.
    wxScrollWinEvent thumb(wxEVT_SCROLLWIN_THUMBTRACK, 5000, wxHORIZONTAL);
    grid_->GetEventHandler()->ProcessEvent(thumb);
    EXPECT_EQ(grid_->GetGeometry().GetScrollX(), 1120 - client);

    // Auto-size fits the three columns to the client width exactly. The offset returns to 0, the
    // bar has no range left, and the widths are summed one by one to check the fit.
    grid_->SetAutoSizeColumns(true);
    EXPECT_EQ(grid_->GetGeometry().GetTotalWidth(), client);
    EXPECT_EQ(grid_->GetGeometry().GetScrollX(), 0);
    EXPECT_LE(grid_->GetScrollRange(wxHORIZONTAL), 1);
    int sum = 0;
    for (int i = 0; i < 3; ++i) sum += grid_->GetModel().GetColumn(i)->GetWidth();
    EXPECT_EQ(sum, client);
    // A later resize fits the columns again to the new client width.
    grid_->SetSize(300, 300);
    EXPECT_EQ(grid_->GetGeometry().GetTotalWidth(), grid_->GetGeometry().GetClientWidth());
}

TEST_F(GridBehaviourTest, DeleteGoesToTheOwnerAloneAndIsNotPassedOn) {
    auto* inner = new wxPanel(panel_);
    int frameCalls = 0, panelCalls = 0, innerCalls = 0;
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++frameCalls; }, cmd::RemoveSelected);
    panel_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++panelCalls; }, cmd::RemoveSelected);
    inner->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++innerCalls; }, cmd::RemoveSelected);
    // Sends Delete to the grid and returns whether a handler took it.
    auto pressDelete = [&] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        key.SetEventObject(grid_);
        return grid_->GetEventHandler()->ProcessEvent(key);
    };

    // With the frame as owner, the frame alone gets RemoveSelected; panel_, the grid's parent,
    // gets nothing.
    MakeGrid(frame_);  // the frame as owner
    EXPECT_TRUE(pressDelete());
    EXPECT_EQ(frameCalls, 1);
    EXPECT_EQ(panelCalls, 0);

    MakeGrid(inner);  // a panel inside the frame as owner: the frame sees nothing
    EXPECT_TRUE(pressDelete());
    EXPECT_EQ(innerCalls, 1);
    EXPECT_EQ(frameCalls, 1);
    EXPECT_EQ(panelCalls, 0);

    MakeGrid(nullptr);  // no owner: the parent
    EXPECT_TRUE(pressDelete());
    EXPECT_EQ(panelCalls, 1);
    EXPECT_EQ(frameCalls, 1);

    // Keys the grid does not use are passed on.
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    // 'A' is not handled, so ProcessEvent returns false.
    EXPECT_FALSE(grid_->GetEventHandler()->ProcessEvent(other));
}

TEST_F(GridBehaviourTest, PostedCommandReachesItsHandlerAloneLater) {
    auto* inner = new wxPanel(panel_);
    int innerCalls = 0, frameCalls = 0;
    inner->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++innerCalls; }, cmd::RemoveSelected);
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++frameCalls; });
    // The command is posted, not sent, so the handler runs only once the event loop is pumped.
    PostCommandToHandler(inner, cmd::RemoveSelected);
    EXPECT_EQ(innerCalls, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return innerCalls == 1; }));
    // A command nobody at the handler takes goes no further either.
    EXPECT_FALSE(SendCommandToHandler(inner, cmd::RemoveSelected + 1));
    PumpPendingEvents();
    EXPECT_EQ(frameCalls, 0);
    EXPECT_EQ(innerCalls, 1);
}

TEST_F(GridBehaviourTest, SelectionChangeNotifiesTheOwnerOnly) {
    auto* inner = new wxPanel(panel_);
    std::vector<GridNotifyEvent> atInner;
    int atFrame = 0, atPanel = 0;
    inner->Bind(wxEVT_GRID_NOTIFY, [&](GridNotifyEvent& e) { atInner.push_back(e); });
    panel_->Bind(wxEVT_GRID_NOTIFY, [&](GridNotifyEvent&) { ++atPanel; });
    frame_->Bind(wxEVT_GRID_NOTIFY, [&](GridNotifyEvent&) { ++atFrame; });
    MakeGrid(inner);
    AddRows(10);
    // Down moves the selection, and only the owner, inner, gets one notice, of code
    // SelectionChanged with id 4321.
    EXPECT_TRUE(grid_->HandleKey(WXK_DOWN, false, false));
    ASSERT_EQ(atInner.size(), 1u);
    EXPECT_EQ(atInner[0].code, GridNotifyCode::SelectionChanged);
    EXPECT_EQ(atInner[0].GetId(), 4321);
    EXPECT_EQ(atFrame + atPanel, 0);
    // Ctrl moves the focus only: no notice.
    grid_->HandleKey(WXK_DOWN, false, true);
    // With Ctrl held, Down moves the focus only, and no notice is sent.
    EXPECT_EQ(atInner.size(), 1u);
    EXPECT_EQ(atFrame + atPanel, 0);
}

TEST_F(GridBehaviourTest, BandAndObserverAfterEveryKindOfLayout) {
    // Without a band the header starts at y 0.
    int headerTop = grid_->GetGeometry().GetHeaderRect().y;
    EXPECT_EQ(headerTop, 0);
    int calls = observer_.calls;
    // Setting the height lays out again but leaves the band hidden. Once shown, the band spans the
    // client width at the top and pushes the header down by its 30 pixels.
    grid_->SetBandHeight(30);
    EXPECT_GT(observer_.calls, calls);
    EXPECT_TRUE(grid_->GetBandRect().IsEmpty());  // set but hidden
    calls = observer_.calls;
    grid_->ShowBand(true);
    EXPECT_GT(observer_.calls, calls);
    EXPECT_EQ(grid_->GetBandRect(), wxRect(0, 0, grid_->GetGeometry().GetClientWidth(), 30));
    EXPECT_EQ(grid_->GetGeometry().GetHeaderRect().y, 30);
    grid_->ShowBand(false);
    EXPECT_EQ(grid_->GetGeometry().GetHeaderRect().y, 0);

    // Each kind of layout pass must call the observer exactly once, no more.
    struct Pass {
        const char* name;
        std::function<void()> run;
    } const passes[] = {
        {"resize", [&] { grid_->SetSize(350, 250); }},
        {"columns", [&] { grid_->GetModel().GetColumn(0)->SetWidth(80); grid_->RefreshLayout(); }},
        {"band", [&] { grid_->SetBandHeight(20); }},
        {"populate", [&] { AddRows(2); }},
        {"bracket", [&] { grid_->BeginUpdate(); grid_->EndUpdate(); }},
    };
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        calls = observer_.calls;
        pass.run();
        EXPECT_EQ(observer_.calls, calls + 1);
    }
}

TEST_F(GridBehaviourTest, NestedBracketsLayOutAndPaintOnceAfter) {
    AddRows(5);
    frame_->SetClientSize(500, 400);
    // Waiting for a first paint means the paint counts below start from a grid already drawn.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid_->GetPaintCount() > 0; }));
    const int layouts = grid_->GetLayoutCount();
    const int observed = observer_.calls;
    // Inside two nested brackets, adding rows, resizing, the inner EndUpdate and an explicit
    // Refresh plus Update must neither lay out, call the observer nor paint.
    grid_->BeginUpdate();
    grid_->BeginUpdate();
    AddRows(5);
    grid_->SetSize(380, 280);
    grid_->EndUpdate();
    const int paints = grid_->GetPaintCount();
    grid_->Refresh();
    grid_->Update();
    testsupport::PumpPendingEvents();
    EXPECT_EQ(grid_->GetLayoutCount(), layouts);
    EXPECT_EQ(observer_.calls, observed);
    EXPECT_EQ(grid_->GetPaintCount(), paints);
    // The outermost EndUpdate lays out once and calls the observer once, and exactly one paint
    // follows.
    grid_->EndUpdate();
    EXPECT_EQ(grid_->GetLayoutCount(), layouts + 1);
    EXPECT_EQ(observer_.calls, observed + 1);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid_->GetPaintCount() > paints; }));
    testsupport::PumpPendingEvents();
    EXPECT_EQ(grid_->GetPaintCount(), paints + 1);
    grid_->EndUpdate();  // one end too many changes nothing
    EXPECT_EQ(grid_->GetLayoutCount(), layouts + 1);
}

TEST_F(GridBehaviourTest, RemovalsInsideABracketLeaveRowsSelectionFocusAndTopRowRight) {
    AddRows(40);
    ReportModel& model = grid_->GetModel();
    model.SelectRows({Row(5), Row(6), Row(7), Row(30)});
    model.SetFocusedRecord(Row(30));
    grid_->ScrollToRow(20);
    ReportRecord* top = Row(20);
    std::vector<ReportRecord*> removed{Row(0), Row(1), Row(2), Row(3), Row(4),  // before the top row
                                       Row(6)};                                 // a selected one
    // The removals run inside nested brackets, and the model must be consistent once the outer one
    // ends.
    grid_->BeginUpdate();
    grid_->BeginUpdate();
    for (ReportRecord* record : removed) model.RemoveRecord(record);
    grid_->EndUpdate();
    grid_->EndUpdate();

    // 40 − 6 = 34 rows; keys 5 to 39, without 6, remain in order.
    ASSERT_EQ(model.GetRowCount(), 34);
    std::vector<intptr_t> keys;
    for (int i = 0; i < model.GetRowCount(); ++i) keys.push_back(CountingSource::Key(*Row(i)));
    std::vector<intptr_t> expected;
    for (intptr_t k = 5; k < 40; ++k) if (k != 6) expected.push_back(k);
    EXPECT_EQ(keys, expected);
    std::vector<intptr_t> selected;
    for (ReportRecord* record : model.GetSelectedRecords()) selected.push_back(CountingSource::Key(*record));
    // Row 6 left the selection with its record, and the focus stays on key 30.
    EXPECT_EQ(selected, (std::vector<intptr_t>{5, 7, 30}));
    EXPECT_EQ(CountingSource::Key(*model.GetFocusedRecord()), 30);
    EXPECT_EQ(grid_->GetTopRow(), grid_->GetGeometry().GetTopRow());
    EXPECT_EQ(grid_->GetModel().GetTopRowIndex(), grid_->GetTopRow());
    // The same record, key 20, stays the top row. It now sits at index 14, because all six removed
    // rows lay above it.
    EXPECT_EQ(Row(grid_->GetTopRow()), top);
    // A paint after the bracket draws the remaining rows only.
    Paint();
    // source_.asked holds the records the paint asked the source about, and none may be a removed
    // one.
    for (const ReportRecord* record : source_.asked) EXPECT_FALSE(record->IsRemoved());
}

TEST_F(GridBehaviourTest, ReportControlThemeOnARealGrid) {
    struct Case {
        ThemeId theme;
        COLORREF expected;
    } const cases[] = {{ThemeId::Light, 0x0C0C0C}, {ThemeId::Dark, 0xE1E1E1}, {kOdd, 0x123456}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        SetTheme(c.theme);
        grid_->SetReportTextColor(0x123456);
        ApplyReportControlTheme(grid_);
        EXPECT_EQ(grid_->GetPaintManager().Colors().Text(), c.expected);
        EXPECT_EQ(grid_->GetPaintManager().GetEditorColors().text, c.expected);
    }
    // After a font is set on the paint manager, applying the theme marks the tooltip context
    // themed, caps its width at kThemedToolTipMaxWidth and keeps that font.
    wxFont font(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE));
    grid_->GetPaintManager().SetTextFont(font);
    ApplyReportControlTheme(grid_);
    const ToolTipContext* tips = grid_->GetToolTipContext();
    EXPECT_TRUE(tips->themed);
    EXPECT_EQ(tips->maxTipWidth, kThemedToolTipMaxWidth);
    EXPECT_EQ(tips->font, font);
}

}  // namespace
