// The main window on a desktop: openbox manages the test's display, the
// pointer and the keys are real input through the X server and popups are
// read from the screen. velmora-engine feeds the grids.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/core/report_model.h"
#include "grid/direction_grids.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "support/gui/desktop_session.h"
#include "grid/find_grid_content_dlg.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"
#include "shell/core/help_links.h"
#include "shell/core/selection_feed.h"
#include "shell/main_ribbon.h"
#include "views/http_view_pane.h"
#include "widgets/active_find_window.h"
#include "widgets/core/modal_seam.h"
#include "widgets/message_box.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class DesktopWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
    }
    // The stand-in sends `count` outbound HTTP/1 sessions at once; the window
    // is up with every one of them in the outbound grid.
    void StartWithSessions(int count) {
        Start({"--count", std::to_string(count), "--rate", "0", "--seed", "80", "--sizes", "small", "--inbound",
               "0", "--protocols", "http1=100"});
        ASSERT_FALSE(HasFatalFailure());
        frame_->Raise();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetRowCount() == count; }, seconds(60)));
    }
    CGridControl* Grid() const { return frame_->OutboundGrid(); }
    CGrid* Report() const { return Grid()->GetReport(); }
    const ReportModel& Model() const { return dynamic_cast<CDirectionGrid&>(*Grid()).GetCore().Model(); }
    uint32_t RowId(int row) const {
        const GridRowEntry* entry = Grid()->GetRowEntry(Model().GetRowRecord(row));
        return entry != nullptr ? entry->transactionId : 0;
    }
    // The middle of the URL-ish first text of a row, in screen coordinates.
    wxPoint RowPoint(int row, int x = 200) const {
        const ViewRect rect = Report()->GetGeometry().RowRect(row);
        return Report()->ClientToScreen(wxPoint(x, rect.y + rect.height / 2));
    }
    void MoveTo(const wxPoint& point) { testsupport::MovePointerTo(sim_, point); }
    void ClickAt(const wxPoint& point) {
        MoveTo(point);
        sim_.MouseClick();
        testsupport::PumpPendingEvents();
    }
    void Key(int code, int modifiers = wxMOD_NONE) {
        sim_.Char(code, modifiers);
        testsupport::PumpPendingEvents();
    }
    bool ViewsShow(uint32_t id) const {
        for (PaneId pane : {PaneId::RequestView, PaneId::ResponseView}) {
            const CPaneHttpView* view = frame_->ViewPane(pane);
            if (view == nullptr || view->ShownTransactionId() != id) return false;
        }
        return true;
    }
    std::vector<uint32_t> SelectedIds() const { return ::SelectedIds(*Grid()); }
    // Where the sessions `ids` lie in the grid, for a failure's message.
    std::string RowsText(const std::vector<uint32_t>& ids) const {
        std::string text = "selected rows:";
        for (uint32_t id : ids) {
            int row = 0;
            while (row < Grid()->GetRowCount() && RowId(row) != id) ++row;
            text += row < Grid()->GetRowCount() ? " " + std::to_string(row) : " (id " + std::to_string(id) + ")";
        }
        return text;
    }

    // Who has the keys, for a failure's message.
    static std::string FocusName() {
        const wxWindow* focus = testsupport::FocusedWindow();
        if (focus == nullptr) return "focus: none";
        std::string chain;
        for (const wxWindow* w = focus; w != nullptr; w = w->GetParent())
            chain += std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + "(" +
                     std::string(w->GetName().utf8_str()) + ") < ";
        return "focus: " + chain;
    }

    // What a popup menu showed before the test clicked its item.
    struct MenuSeen {
        bool drawn = false;
        double changed = 0;  // share of the item's pixels unlike the screen before the menu
        std::string labels;
    };
    // For a PopupMenuDriver: once the item `label` is drawn on the screen (its
    // pixels differ from `before`, the screen before the menu, and hold its
    // text), clicks it with the pointer.
    std::function<bool(const testsupport::ShownMenu&)> ClickItemOnceDrawn(const std::string& label,
                                                                          const wxImage& before, MenuSeen& seen) {
        return [this, label, &before, &seen](const testsupport::ShownMenu& menu) {
            seen.labels.clear();
            for (const testsupport::ShownMenu::Item& item : menu.items) seen.labels += item.label + "|";
            const testsupport::ShownMenu::Item* item = menu.Find(label);
            if (item == nullptr || !item->enabled) return false;
            const wxRect area = item->rect.Intersect(wxRect(0, 0, before.GetWidth(), before.GetHeight()));
            if (area.IsEmpty()) return false;
            const wxImage now = testsupport::ScreenPixels(area);
            if (!now.IsOk()) return false;
            seen.changed = testsupport::ChangedShare(before.GetSubImage(area), now, wxRect(area.GetSize()));
            const bool text = !testsupport::InkBounds(now, testsupport::PixelAt(now, 0, 0)).IsEmpty();
            // Not drawn yet: the screen there still shows what lay under the menu
            // (a light menu over a light grid differs by its text alone, about 6 %).
            if (seen.changed < 0.01 || !text) return false;
            seen.drawn = true;
            sim_.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
            sim_.MouseClick();
            return true;
        };
    }

    static inline const wxRect kScreen{0, 0, 1920, 1200};
    testsupport::WindowManager wm_;
    wxUIActionSimulator sim_;
};

// A click gives the grid the keyboard: Down twice selects the third row and
// the views show it; the grid keeps the keys while the panes refresh.
TEST_F(DesktopWindow, AClickedGridKeepsTheKeysAndTheViewsFollowTheSelection) {
    StartWithSessions(12);
    ClickAt(RowPoint(0));
    ASSERT_TRUE(testsupport::WaitForFocusIn(Report())) << FocusName();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return ViewsShow(RowId(0)); }, seconds(20)));
    Key(WXK_DOWN);
    Key(WXK_DOWN);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds() == std::vector<uint32_t>{RowId(2)}; },
                                             seconds(20)));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return ViewsShow(RowId(2)); }, seconds(20)));
    // The refreshes that follow leave the keys with the grid.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(600));
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), Report())) << FocusName();
    Key(WXK_UP);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds() == std::vector<uint32_t>{RowId(1)}; },
                                             seconds(20)));

    // A box over the window takes the keys while it is up; once the user
    // closes it, the grid has them again and a click keeps them there.
    frame_->ShowMemoryMessageBox("A box.");
    CMessageBoxDlg* box = frame_->MemoryMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(testsupport::WaitForFocusIn(box)) << FocusName() << "\n" << testsupport::FocusState();
    ASSERT_TRUE(testsupport::ClickNativeButton(sim_, box->GetOkButton())) << "the pointer never got onto OK";
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !box->IsShown(); }, seconds(20)));
    EXPECT_TRUE(testsupport::WaitForFocusIn(Report())) << FocusName();
    ClickAt(RowPoint(4));
    // openbox holds a click on a window until it has acted on it, but lets
    // keys through meanwhile: the key waits until the click has selected.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds() == std::vector<uint32_t>{RowId(4)}; },
                                             seconds(20)))
        << RowsText(SelectedIds());
    EXPECT_TRUE(testsupport::WaitForFocusIn(Report())) << FocusName();
    Key(WXK_DOWN);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds() == std::vector<uint32_t>{RowId(5)}; },
                                             seconds(20)))
        << RowsText(SelectedIds());
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return ViewsShow(RowId(5)); }, seconds(20)));
}

// Views that change their tabs for a session selected while a box is up
// leave the box the keys: the main window does not come back over it.
TEST_F(DesktopWindow, ViewsChangingTheirTabsUnderABoxLeaveItTheKeys) {
    StartWithSessions(12);
    auto tabsShown = [&] {
        std::vector<int> tabs;
        for (PaneId pane : {PaneId::RequestView, PaneId::ResponseView})
            for (int id : frame_->ViewPane(pane)->TabStrip()->TabIds()) tabs.push_back(id);
        return tabs;
    };
    auto showRow = [&](int row) {
        // As traffic or a rule does it: the selection changes, nobody asks for the keys.
        Grid()->SelectTransactions({RowId(row)});
        Report()->NotifySelectionChanged();
        return testsupport::PumpEventsUntil([&] { return ViewsShow(RowId(row)); }, seconds(20));
    };
    ClickAt(RowPoint(0));
    ASSERT_TRUE(testsupport::WaitForFocusIn(Report())) << FocusName();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return ViewsShow(RowId(0)); }, seconds(20)));
    const std::vector<int> firstTabs = tabsShown();
    // A session whose views show other tabs than the first row's.
    int other = 1;
    for (; other < Grid()->GetRowCount(); ++other) {
        ASSERT_TRUE(showRow(other));
        if (tabsShown() != firstTabs) break;
    }
    ASSERT_LT(other, Grid()->GetRowCount()) << "every session shows the same tabs";
    const std::vector<int> otherTabs = tabsShown();
    ASSERT_TRUE(showRow(0));
    ASSERT_EQ(tabsShown(), firstTabs);

    frame_->ShowMemoryMessageBox("A box.");
    CMessageBoxDlg* box = frame_->MemoryMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(testsupport::WaitForFocusIn(box)) << FocusName() << "\n" << testsupport::FocusState();
    ASSERT_TRUE(showRow(other));
    EXPECT_EQ(tabsShown(), otherTabs);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(600));
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), box))
        << FocusName() << "\n" << testsupport::FocusState();
    ASSERT_TRUE(testsupport::ClickNativeButton(sim_, box->GetOkButton())) << "the pointer never got onto OK";
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !box->IsShown(); }, seconds(20)));
}

// Several rows selected with the pointer go with Delete; Ctrl+F in the grid
// opens the find window, and its hit is what the views show.
TEST_F(DesktopWindow, DeleteRemovesTheSelectedRowsAndCtrlFFindsIntoTheViews) {
    StartWithSessions(12);
    // A box (a text found nowhere) is answered, never waited on.
    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    const std::vector<uint32_t> chosen = {RowId(1), RowId(2), RowId(3)};
    ClickAt(RowPoint(1));
    ASSERT_TRUE(testsupport::WaitForFocusIn(Report()));
    // Shift is let go once the click has selected: the window manager holds a
    // click until it has dealt with it, and a key can pass it meanwhile.
    sim_.KeyDown(WXK_SHIFT);
    ClickAt(RowPoint(3));
    const bool extended = testsupport::PumpEventsUntil([&] { return SelectedIds() == chosen; }, seconds(20));
    sim_.KeyUp(WXK_SHIFT);
    ASSERT_TRUE(extended);
    Key(WXK_DELETE);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetRowCount() == 9; }, seconds(20)));
    for (uint32_t id : chosen) EXPECT_EQ(frame_->Store().FindTransaction(id), nullptr) << id;
    // The grid still has the keys after the removal.
    EXPECT_TRUE(testsupport::WaitForFocusIn(Report()));

    // The sixth row's URL path, looked for while the last row is shown: the
    // hit (the first row that holds it) is what the views show next.
    const std::string& fullUrl = frame_->Store().FindTransaction(RowId(5))->Url;
    const size_t pathAt = fullUrl.find('/', fullUrl.find("//") + 2);
    ASSERT_NE(pathAt, std::string::npos);
    const std::string url = fullUrl.substr(pathAt);
    const int last = Grid()->GetRowCount() - 1;
    ClickAt(RowPoint(last));
    ASSERT_TRUE(testsupport::WaitForFocusIn(Report()));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return ViewsShow(RowId(last)); }, seconds(20)));
    Key('F', wxMOD_CONTROL);
    CFindGridContentDlg* find = nullptr;
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            find = dynamic_cast<CFindGridContentDlg*>(ActiveFindWindow());
            return find != nullptr && find->IsShown() && testsupport::FocusedWindow() == find->Edit();
        },
        seconds(20)));
    find->Edit()->ChangeValue(wxString::FromUTF8(url));
    find->Scope()->SetSelection(static_cast<int>(FindScope::HeadsAndContent));
    find->FindNext();
    EXPECT_TRUE(presenter.Requests().empty()) << "no box: the text is found";
    const std::vector<uint32_t> hit = SelectedIds();
    ASSERT_EQ(hit.size(), 1u);
    ASSERT_NE(hit.front(), RowId(last));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return ViewsShow(hit.front()); }, seconds(20)));
    find->Close();
}

// With the pointer resting on a row, its tip shows beside the pointer, never
// under it; a click where the tip lies selects the row below the tip.
TEST_F(DesktopWindow, ARowsTipLiesBesideThePointerAndLetsTheClickThrough) {
    StartWithSessions(20);
    const CPointerToolTip* tip = Report()->GetPointerToolTip();
    ASSERT_NE(tip, nullptr);
    const wxRect screen(0, 0, 1920, 1200);
    const wxImage before = testsupport::ScreenPixels(screen);
    // A point of the fourth row that has a tip.
    const ViewRect row = Report()->GetGeometry().RowRect(3);
    int tipX = -1;
    for (int x = 10; x < Report()->GetClientSize().x && tipX < 0; x += 15)
        if (!Report()->FindToolTip(x, row.y + row.height / 2).text.empty()) tipX = x;
    ASSERT_GE(tipX, 0) << "no cell of the row has a tip";
    // A motion that reaches the grid before it takes the pointer is lost; the
    // pointer then moves again by a pixel within the same cell.
    wxPoint rest = RowPoint(3, tipX);
    bool shown = false;
    for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
        rest = RowPoint(3, tipX + attempt % 2);
        MoveTo(rest);
        shown = testsupport::PumpEventsUntil([&] { return tip->IsShown(); }, seconds(2));
    }
    ASSERT_TRUE(shown);
    const wxRect tipRect = tip->GetScreenRect();
    EXPECT_FALSE(tipRect.Contains(rest));
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));
    EXPECT_GE(testsupport::ChangedShare(before, testsupport::ScreenPixels(screen), tipRect), 0.5)
        << "the tip did not draw";

    // The click lands inside the tip's rectangle, on the row below it.
    const wxPoint inside(tipRect.x + std::min(tipRect.width / 2, 40), tipRect.y + tipRect.height / 2);
    const int target = Report()->GetGeometry().RowAtY(Report()->ScreenToClient(inside).y);
    ASSERT_GT(target, 3);
    ClickAt(inside);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return SelectedIds() == std::vector<uint32_t>{RowId(target)}; }, seconds(20)));
    EXPECT_FALSE(tip->IsShown());
}

// The messages pane takes the title of the selected session's kind, and
// keeps it when the docking changes lay the captions out again.
TEST_F(DesktopWindow, TheMessagesPaneIsTitledByTheSelectedSessionsKind) {
    Start({"--count", "40", "--rate", "0", "--seed", "82", "--sizes", "small", "--inbound", "0", "--protocols",
           "http1=10,websocket=10,grpc=10,sse=10"});
    frame_->Raise();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetRowCount() >= 30; }, seconds(60)));
    using velmora::session::HttpTransaction;
    const auto rowOf = [&](const std::function<bool(const HttpTransaction&)>& kind) {
        for (int row = 0; row < Grid()->GetRowCount(); ++row)
            if (const GridRowEntry* entry = Grid()->GetRowEntry(Model().GetRowRecord(row)))
                if (entry->transaction != nullptr && kind(*entry->transaction)) return row;
        return -1;
    };
    const struct {
        const char* title;
        std::function<bool(const HttpTransaction&)> kind;
    } kinds[] = {
        {kWebSocketPaneTitle, [](const HttpTransaction& t) { return t.IsWebsocket != 0; }},
        {kGrpcPaneTitle, [](const HttpTransaction& t) { return t.IsWebsocket == 0 && IsGrpcTransaction(&t); }},
        {kSsePaneTitle,
         [](const HttpTransaction& t) { return t.IsWebsocket == 0 && !IsGrpcTransaction(&t) && t.IsSse != 0; }},
        {kMessagesPaneTitle,
         [](const HttpTransaction& t) { return t.IsWebsocket == 0 && !IsGrpcTransaction(&t) && t.IsSse == 0; }},
    };
    frame_->ShowToolPane(ToInt(PaneId::MessagesEvents));
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.title);
        const int row = rowOf(kind.kind);
        ASSERT_GE(row, 0);
        Report()->ScrollToRow(row);
        ClickAt(RowPoint(row));
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->MessagesPaneTitle() == wxString::FromUTF8(kind.title); }, seconds(20)))
            << frame_->MessagesPaneTitle();
        // Another pane to the front and the messages pane back: the title holds.
        frame_->ShowToolPane(ToInt(PaneId::Summary));
        frame_->ShowToolPane(ToInt(PaneId::MessagesEvents));
        testsupport::PumpPendingEvents();
        EXPECT_EQ(frame_->MessagesPaneTitle(), wxString::FromUTF8(kind.title));
    }
}

// The offsets of rows already shown stay while more traffic arrives.
TEST_F(DesktopWindow, OffsetsOfShownRowsNeverChange) {
    Start({"--rate", "200", "--seed", "81", "--sizes", "small", "--inbound", "0"});
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetRowCount() >= 20; }, seconds(60)));
    const auto offsets = [&] {
        std::map<uint32_t, std::string> shown;
        const ReportColumn* column = Grid()->GetColumnByKind(ColumnKind::Offset);
        EXPECT_NE(column, nullptr);
        if (column == nullptr) return shown;
        for (int row = 0; row < Grid()->GetRowCount(); ++row)
            if (const ReportRecord* record = Model().GetRowRecord(row))
                Model().GetCellSource()->GetCaption(*record, column->GetItemIndex(), shown[RowId(row)]);
        return shown;
    };
    const std::map<uint32_t, std::string> first = offsets();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetRowCount() >= static_cast<int>(first.size()) + 100; },
                                             seconds(60)));
    const std::map<uint32_t, std::string> later = offsets();
    for (const auto& [id, text] : first) {
        ASSERT_TRUE(later.count(id)) << id;
        EXPECT_EQ(later.at(id), text) << id;
    }
}

// A right click on a row brings the row menu onto the screen over the grid,
// drawn; the item clicked there runs its command.
TEST_F(DesktopWindow, TheRowMenuIsDrawnAndItsClickedItemRuns) {
    StartWithSessions(12);
    ClickAt(RowPoint(2));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds() == std::vector<uint32_t>{RowId(2)}; },
                                             seconds(20)));
    const wxImage before = testsupport::ScreenPixels(kScreen);
    MenuSeen seen;
    // The menu's own loop runs inside the click's handling below.
    testsupport::PopupMenuDriver driver(ClickItemOnceDrawn("Select All", before, seen), seconds(60));
    MoveTo(RowPoint(2));
    sim_.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return driver.Done(); }, seconds(90)));
    EXPECT_FALSE(driver.GaveUp()) << "items: " << seen.labels << " changed: " << seen.changed;
    EXPECT_TRUE(seen.drawn);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds().size() == 12u; }, seconds(20)))
        << SelectedIds().size();
}

// A ribbon button's drop-down menu is drawn below it; the item clicked there
// runs its command at the window.
TEST_F(DesktopWindow, ARibbonDropDownIsDrawnAndItsClickedItemRuns) {
    StartWithSessions(3);
    CMainRibbon* ribbon = frame_->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    wxRibbonBar* bar = ribbon->Bar();
    for (size_t page = 0; page < bar->GetPageCount(); ++page)
        if (bar->GetPage(page)->GetLabel() == "Help") bar->SetActivePage(page);
    CRibbonButtonBar* buttons = ribbon->ButtonBarOf(cmd::SurveyMenu);
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return buttons->IsShownOnScreen(); }, seconds(20)));
    profile_.WriteInt("", kSurveyShownValue, 0);
    std::map<int, int> raised;
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        ++raised[event.GetId()];
        event.Skip();
    });
    const wxRect button = buttons->GetItemRect(cmd::SurveyMenu);
    const wxPoint centre = buttons->ClientToScreen(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    MoveTo(centre);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));  // the hover drawn
    const wxImage before = testsupport::ScreenPixels(kScreen);
    MenuSeen seen;
    testsupport::PopupMenuDriver driver(ClickItemOnceDrawn("Not now", before, seen), seconds(60));
    sim_.MouseClick();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return driver.Done(); }, seconds(90)));
    EXPECT_FALSE(driver.GaveUp()) << "items: " << seen.labels << " changed: " << seen.changed;
    EXPECT_TRUE(seen.drawn);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return raised[cmd::DismissSurvey] == 1; }, seconds(20)));
    EXPECT_EQ(profile_.GetInt("", kSurveyShownValue, -1), 1);
}

}  // namespace
